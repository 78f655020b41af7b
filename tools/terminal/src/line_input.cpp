/*
 * Clears the terminal's ECHO flag for an object's lifetime, and reads one length-limited line byte
 * by byte.
 */
#include "terminal/line_input.h"

#include <unistd.h>

#include <istream>

namespace vezel4::terminal {

EchoOff::EchoOff() {
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
  termios quiet = saved_;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // Stays false on failure, so the destructor restores only what was changed.
  active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
}

EchoOff::~EchoOff() {
  if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
}

LineStatus readLine(std::istream& in, std::size_t maxLength, std::string& line) {
  line.clear();
  bool any = false;
  char c = 0;
  while (in.get(c)) {
    any = true;
    if (c == '\n') break;
    // A CR counts too: with maxLength 3, "abc\r\n" is too long.
    if (line.size() == maxLength) {
      line.clear();
      return LineStatus::kTooLong;
    }
    line.push_back(c);
  }
  // End of input alone doesn't set badbit, so a last line without LF still yields kRead.
  if (in.bad()) return LineStatus::kReadError;
  if (!any) return LineStatus::kNoInput;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return LineStatus::kRead;
}

}  // namespace vezel4::terminal
