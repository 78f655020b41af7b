// OVVezel4Filter: the CUPS filter. Everything but the process set-up lives in runFilter.

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "filter/filter.h"

namespace {

vezel4::filter::CancelFlag cancelRequested = 0;

// The spooler cancels a job with SIGTERM. Reads and writes in progress are interrupted (no
// SA_RESTART) and the output no longer blocks, so the filter can close the PJL job and exit.
extern "C" void onTerminate(int /*signal*/) {
  cancelRequested = 1;
  const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
  if (flags >= 0) ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
}

void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGTERM, &action, nullptr);
  // A backend that goes away must show as a write error, not kill the filter silently.
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main(int argc, char* argv[]) {
  installSignalHandlers();
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  vezel4::filter::FdSource input{STDIN_FILENO, &cancelRequested};
  vezel4::filter::FdSink output{STDOUT_FILENO, &cancelRequested};
  vezel4::filter::FdSink errors{STDERR_FILENO};
  vezel4::filter::FilterConfig config;
  config.cancel = &cancelRequested;
  return vezel4::filter::runFilter(arguments, std::getenv("PPD"), {input, output, errors}, config);
}
