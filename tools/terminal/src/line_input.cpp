#include "terminal/line_input.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <istream>
#include <iterator>

namespace vezel4::terminal {
namespace {

// The signals that end a process at a prompt: a person's interrupt or quit, a kill, a hang-up.
constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// What the signal handler puts back: the terminal's state before its echo went off, and each
// signal's disposition before the handler took it. Written only while no handler is installed.
termios gSavedTerminal{};
struct sigaction gPreviousActions[std::size(kEndingSignals)]{};
bool gHandled[std::size(kEndingSignals)]{};

extern "C" void restoreEchoAndEnd(int signal) {
  const int savedErrno = errno;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
  // The signal's own disposition again, and the signal once more: once this handler returns, the
  // process ends (or the handler it replaced runs) as it would have without the prompt.
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (kEndingSignals[i] == signal) ::sigaction(signal, &gPreviousActions[i], nullptr);
  }
  ::raise(signal);
  errno = savedErrno;
}

void handleEndingSignals() {
  struct sigaction action {};
  action.sa_handler = restoreEchoAndEnd;
  ::sigemptyset(&action.sa_mask);
  for (const int signal : kEndingSignals) ::sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    gHandled[i] = false;
    if (::sigaction(kEndingSignals[i], nullptr, &gPreviousActions[i]) != 0) continue;
    // A signal the process ignores (a job started with nohup) stays ignored.
    if (gPreviousActions[i].sa_handler == SIG_IGN) continue;
    gHandled[i] = ::sigaction(kEndingSignals[i], &action, nullptr) == 0;
  }
}

void restoreEndingSignals() {
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (gHandled[i]) ::sigaction(kEndingSignals[i], &gPreviousActions[i], nullptr);
    gHandled[i] = false;
  }
}

}  // namespace

EchoOff::EchoOff() {
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
  gSavedTerminal = saved_;
  handleEndingSignals();
  termios quiet = saved_;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
  if (!active_) restoreEndingSignals();
}

EchoOff::~EchoOff() {
  if (!active_) return;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  restoreEndingSignals();
}

Expected<std::string, LineFailure> readLine(std::istream& in, std::size_t maxLength) {
  std::string line;
  bool any = false;
  char c = 0;
  while (in.get(c)) {
    any = true;
    if (c == '\n') break;
    if (line.size() == maxLength) return Unexpected{LineFailure::kTooLong};
    line.push_back(c);
  }
  if (in.bad()) return Unexpected{LineFailure::kReadError};
  if (!any) return Unexpected{LineFailure::kNoInput};
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace vezel4::terminal
