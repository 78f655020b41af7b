// OVVezel4Filter: the CUPS filter. Everything but the process set-up lives in runFilter.

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "filter/filter.h"

namespace {

vezel4::filter::CancelFlag cancelRequested = 0;

// The spooler cancels a job with SIGTERM. The handler only notes it: a read in progress is
// interrupted (no SA_RESTART) and no more input is read, while a write in progress is resumed,
// so that what the filter still holds and the PJL trailer reach a reader that goes on draining
// after the cancel, as CUPS's socket backend does (it ignores SIGTERM). A reader that never
// drains keeps the filter waiting in write() until the spooler kills it: cupsd sends SIGKILL
// JobKillDelay seconds after the SIGTERM (30 by default), the time its administrator gives a
// cancelled job to end, which the filter does not cut short.
extern "C" void onTerminate(int /*signal*/) { cancelRequested = 1; }

void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGTERM, &action, nullptr);
  // A backend that goes away must show as a write error, not kill the filter silently.
  std::signal(SIGPIPE, SIG_IGN);
}

// A failed job's "ERROR:" line must be the job's message: the filter leaves only once the
// spooler has read it (io.h, awaitReader), and never hangs on a spooler that does not read it.
// A cancelled job leaves at once: its message is the spooler's own.
int leave(int status) {
  constexpr std::chrono::seconds kStatusReadLimit{10};
  if (status != 0 && cancelRequested == 0) {
    static_cast<void>(
        vezel4::filter::awaitReader(STDERR_FILENO, &cancelRequested, kStatusReadLimit));
  }
  return status;
}

int filter(int argc, char* argv[], vezel4::filter::ByteSink& errors) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  vezel4::filter::FdSource input{STDIN_FILENO, &cancelRequested};
  vezel4::filter::FdSink output{STDOUT_FILENO};
  vezel4::filter::FilterConfig config;
  config.cancel = &cancelRequested;
  const char* fileType = std::getenv("CUPS_FILETYPE");
  config.jobSheet = fileType != nullptr && std::string_view{fileType} == "job-sheet";
  return vezel4::filter::runFilter(arguments, std::getenv("PPD"), {input, output, errors}, config);
}

}  // namespace

int main(int argc, char* argv[]) {
  installSignalHandlers();
  vezel4::filter::FdSink errors{STDERR_FILENO};
  try {
    return leave(filter(argc, argv, errors));
  } catch (const std::bad_alloc&) {
    // The C++ runtime's one way of saying that memory ran out: the job ends as a failure the
    // spooler reports, with what was left unwritten dropped.
    static_cast<void>(
        errors.write(std::string_view{"ERROR: out of memory\n"}));  // nowhere left to report
    return leave(1);
  }
}
