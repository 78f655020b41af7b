#pragma once
// Reading one line of text, such as a password, from the standard input of a command-line tool,
// with the terminal's echo off while a password is typed.

#include <cstddef>
#include <iosfwd>
#include <string>

#include <termios.h>

#include "result/expected.h"

namespace vezel4::terminal {

// Switches the echo of the terminal on standard input off while it lives (nothing when standard
// input is no terminal). A signal that ends the process meanwhile (SIGINT, SIGQUIT, SIGTERM,
// SIGHUP, unless the process ignores it) first switches the echo back on: the terminal is never
// left silent. One at a time: the signal handler keeps the state in the process.
class EchoOff {
 public:
  EchoOff();
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  ~EchoOff();

 private:
  termios saved_{};
  bool active_ = false;
};

// Why no line was read.
enum class LineFailure {
  kNoInput,    // the input ended before any byte
  kTooLong,    // the line is longer than the limit; nothing of it is kept
  kReadError,  // the input could not be read
};

// One line of `in` (maybe empty), without its LF (and a CR before it), of at most `maxLength`
// bytes. Reads up to and with the LF, or to the end of the input; a line that is too long stops
// the reading where it passes the limit.
[[nodiscard]] Expected<std::string, LineFailure> readLine(std::istream& in, std::size_t maxLength);

}  // namespace vezel4::terminal
