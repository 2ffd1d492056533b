#pragma once
#include <exception>
#include <functional>
#include <string>

#include "kivcore/KivString.h"

namespace kivcore::utility {
// A context text for a log line.
class StringValue {
 public:
  StringValue(const char* text) : mText(text ? text : "") {}
  StringValue(std::string text) : mText(std::move(text)) {}
  // The writers build their context from the function's name and an empty second text;
  // the two are kept in that order.
  StringValue(std::string text, const std::string& second) : mText(std::move(text) + second) {}
  const std::string& Text() const { return mText; }
 private:
  std::string mText;
};
}  // namespace kivcore::utility

namespace kivcore::logging {

// Writes one line with the exception's message and the context to the sink.
void LogException(std::exception_ptr exception, const utility::StringValue& context, void* = nullptr);
// The current exception, from inside a catch block.
inline void LogCurrentException(const utility::StringValue& context) {
  LogException(std::current_exception(), context);
}

// The host can replace the sink (default: one line on standard error). An empty function
// restores the default. Returns the previous sink.
using LogSink = std::function<void(const std::string& line)>;
LogSink SetLogSink(LogSink sink);

// Writes one line as it stands to the sink.
void LogLine(const std::string& line);

}  // namespace kivcore::logging
