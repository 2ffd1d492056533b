#pragma once
// The outer level of an exported function that reads or writes outside data (files,
// packets, JSON, XML): no exception leaves the library; the first one is logged once with
// the function's context and the function's failure value is returned.
#include <exception>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "kivcore/Logging.h"

namespace kivcaptioning::detail {

inline void LogAtBoundary(const kivcore::utility::StringValue& context) noexcept {
  try {
    kivcore::logging::LogCurrentException(context);
  } catch (...) {
    // A sink that fails cannot be reported anywhere else.
  }
}

// One line with the context and a reason of the caller's, for exceptions that carry their
// message in a form of their own.
inline void LogAtBoundary(const kivcore::utility::StringValue& context, const std::string& reason) noexcept {
  try {
    kivcore::logging::LogException(std::make_exception_ptr(std::runtime_error(reason)), context);
  } catch (...) {
  }
}

// A policy says what a boundary does with the exception in flight: `Handle` runs inside the
// catch block and logs it, lets it pass silently, or rethrows it (then `kContains` is false).
struct LogEveryException {
  static constexpr bool kContains = true;
  static void Handle(const kivcore::utility::StringValue& context) noexcept { LogAtBoundary(context); }
};

// A failure that the caller's own contract keeps out of the log.
struct LogNoException {
  static constexpr bool kContains = true;
  static void Handle(const kivcore::utility::StringValue&) noexcept {}
};

// The body's result, or `failure` when it throws.
template <class Policy = LogEveryException, class Result, class Body>
Result CatchAtBoundary(const kivcore::utility::StringValue& context, Result failure,
                       Body&& body) noexcept(Policy::kContains) {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    Policy::Handle(context);
    return failure;
  }
}

// For a body without a result: true when it ran to its end.
template <class Policy = LogEveryException, class Body>
bool CatchAtBoundary(const kivcore::utility::StringValue& context, Body&& body) noexcept(Policy::kContains) {
  static_assert(std::is_void_v<std::invoke_result_t<Body>>);
  try {
    std::forward<Body>(body)();
    return true;
  } catch (...) {
    Policy::Handle(context);
    return false;
  }
}

}  // namespace kivcaptioning::detail
