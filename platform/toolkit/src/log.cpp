/*
 * Formats each log line and hands it to the installed sink, or to stderr when there is none. One
 * mutex guards both the sink and its use, so lines from several threads do not mix. A sink runs
 * with that mutex held and must not call NSLog or setLogSink itself.
 */
#include "toolkit/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace vezel4::toolkit {
namespace {

struct Log {
  std::mutex mutex;
  LogSink sink;
};

Log& log() {
  static Log l;
  return l;
}

}  // namespace

void NSLog(const char* format, ...) {
  if (format == nullptr) return;
  std::va_list args;
  va_start(args, format);
  std::va_list copy;
  // Measuring uses up an argument list, so it works on a copy and the real pass keeps the
  // original.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line;
  if (length > 0) {
    // The extra character is room for the terminating null, cut off again below: "abc" needs 4,
    // then shrinks to 3.
    line.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(line.data(), line.size(), format, args);
    line.resize(static_cast<std::size_t>(length));
  }
  va_end(args);
  Log& l = log();
  const std::lock_guard lock{l.mutex};
  if (l.sink) {
    l.sink(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

LogSink setLogSink(LogSink sink) {
  Log& l = log();
  const std::lock_guard lock{l.mutex};
  return std::exchange(l.sink, std::move(sink));
}

ScopedLogCapture::ScopedLogCapture()
    : previous_(setLogSink([this](std::string_view line) { lines_.emplace_back(line); })) {}

ScopedLogCapture::~ScopedLogCapture() { setLogSink(std::move(previous_)); }

}  // namespace vezel4::toolkit
