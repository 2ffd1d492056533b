#pragma once
// The outer level of an exported function that reads or writes outside data (files,
// packets, JSON, XML): no exception leaves the library; the first one is logged once with
// the function's context and the function's failure value is returned.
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

// The body's result, or `failure` when it throws.
template <class Result, class Body>
Result CatchAtBoundary(const kivcore::utility::StringValue& context, Result failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    LogAtBoundary(context);
    return failure;
  }
}

// For a body without a result: true when it ran to its end.
template <class Body>
bool CatchAtBoundary(const kivcore::utility::StringValue& context, Body&& body) noexcept {
  static_assert(std::is_void_v<std::invoke_result_t<Body>>);
  try {
    std::forward<Body>(body)();
    return true;
  } catch (...) {
    LogAtBoundary(context);
    return false;
  }
}

}  // namespace kivcaptioning::detail
