/*
 * Sends log lines to one process-wide sink, or to standard error while none is set. LogException
 * and LogLine both end in Emit, which copies the sink under the mutex that SetLogSink also takes.
 */
#include "kivcore/Logging.h"

#include <cstdio>
#include <mutex>

namespace kivcore::logging {

namespace {

struct SinkState {
  std::mutex mutex;
  LogSink sink;  // empty: standard error
};

SinkState& State() {
  static SinkState state;
  return state;
}

void Emit(const std::string& line) {
  LogSink sink;
  {
    SinkState& state = State();
    // A sink replaced through SetLogSink can still be running afterwards, because a thread that
    // copied it here calls its copy later.
    std::lock_guard lock(state.mutex);
    sink = state.sink;
  }
  // Called outside the lock so that a sink may log in turn.
  if (sink) {
    sink(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace

void LogException(std::exception_ptr exception, const utility::StringValue& context, void*) {
  std::string what = "unknown exception";
  if (exception) {
    try {
      std::rethrow_exception(exception);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
  }
  Emit(context.Text() + ": " + what);
}

LogSink SetLogSink(LogSink sink) {
  SinkState& state = State();
  std::lock_guard lock(state.mutex);
  LogSink previous = std::move(state.sink);
  state.sink = std::move(sink);
  return previous;
}

void LogLine(const std::string& line) { Emit(line); }

}  // namespace kivcore::logging
