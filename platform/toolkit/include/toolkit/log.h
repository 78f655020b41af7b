#pragma once
// The system log, below the toolkit and the host so that both (and the panels) write to it.
//
// NSLog formats like printf and writes one line (a line feed is added) to the log sink: standard
// error unless a sink is installed. The sink is process-wide; lines from any thread reach it one
// at a time.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cf/api.h"

namespace vezel4::toolkit {

// Writes one log line. Arguments are the caller's; a format from data must go through "%s".
VEZEL4_PLATFORM_API void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every log line, without its line feed.
using LogSink = std::function<void(std::string_view line)>;
// Installs `sink` and returns the one it replaces; an empty sink restores standard error.
VEZEL4_PLATFORM_API LogSink setLogSink(LogSink sink);

// Collects the log lines written during its lifetime (and keeps them from standard error).
class VEZEL4_PLATFORM_API ScopedLogCapture {
 public:
  ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
  ~ScopedLogCapture();
  [[nodiscard]] const std::vector<std::string>& lines() const noexcept { return lines_; }

 private:
  std::vector<std::string> lines_;
  LogSink previous_;
};

}  // namespace vezel4::toolkit
