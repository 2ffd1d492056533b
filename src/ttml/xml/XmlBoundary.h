#pragma once
// What a timed-text boundary does with each kind of exception. The XML library's own
// exceptions (XML and DOM) are not std::exceptions: where one is logged, its own message
// is the reason.
#include <string>

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "kivcore/KivString.h"
#include "model/CatchAtBoundary.h"

namespace kivcaptioning::detail {

enum class XmlReaction {
  kLog,     // one line with the context and the reason, then the failure value
  kQuiet,   // the failure value, nothing logged
  kPassOn,  // rethrown to the caller's own boundary
};

template <XmlReaction Xml, XmlReaction Dom, XmlReaction Other>
struct XmlBoundaryPolicy {
  static constexpr bool kContains =
      Xml != XmlReaction::kPassOn && Dom != XmlReaction::kPassOn && Other != XmlReaction::kPassOn;

  static void Handle(const kivcore::utility::StringValue& context) noexcept(kContains) {
    try {
      throw;
    } catch (const xercesc::XMLException& e) {
      React<Xml>(context, e.getMessage());
    } catch (const xercesc::DOMException& e) {
      React<Dom>(context, e.getMessage());
    } catch (...) {
      React<Other>(context, nullptr);
    }
  }

 private:
  // Runs inside the handler of the exception it reacts to, so that it can rethrow it.
  template <XmlReaction Reaction>
  static void React(const kivcore::utility::StringValue& context, const XMLCh* message) {
    if constexpr (Reaction == XmlReaction::kPassOn) {
      throw;
    } else if constexpr (Reaction == XmlReaction::kLog) {
      std::string reason;
      try {
        if (message) reason = kivcore::string::UTF16to8(kivcore::UTF16String(message));
      } catch (...) {
      }
      if (reason.empty()) {
        LogAtBoundary(context);
      } else {
        LogAtBoundary(context, reason);
      }
    }
  }
};

// Every exception logged, the XML library's with their messages.
using LogEveryXmlException = XmlBoundaryPolicy<XmlReaction::kLog, XmlReaction::kLog, XmlReaction::kLog>;
// The XML library's exceptions are a failed parse or write and stay out of the log.
using QuietXmlLibrary = XmlBoundaryPolicy<XmlReaction::kQuiet, XmlReaction::kQuiet, XmlReaction::kLog>;
// Only DOM exceptions stay out of the log.
using QuietDomExceptions = XmlBoundaryPolicy<XmlReaction::kLog, XmlReaction::kQuiet, XmlReaction::kLog>;
// Inside a boundary: the XML library's exceptions give the failure value, any other goes on
// to the boundary that logs it.
using QuietXmlLibraryPassOthers = XmlBoundaryPolicy<XmlReaction::kQuiet, XmlReaction::kQuiet, XmlReaction::kPassOn>;

}  // namespace kivcaptioning::detail
