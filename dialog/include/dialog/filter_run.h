#pragma once
// Running the printer's filter on a job as the spooler would, so that what the printer would
// receive can be seen without a spooler.

#include <string>

#include "cupsapi/queue.h"
#include "dialog/print_dialog.h"
#include "result/expected.h"

namespace vezel4::dialog {

// A filter job: the CUPS filter command line `printer job-id user title copies options [file]`
// with the environment variable PPD naming the PPD.
struct FilterJob {
  std::string program;  // the filter program
  std::string ppdPath;
  std::string printer;  // argv[0], the queue's name as the spooler gives it
  std::string user;
  std::string title;
  OptionList options;  // the fifth argument, as one option string
  std::string file;    // the sixth: the document, when there is no `input`
  // When set, the document goes to the filter's standard input instead, written by this, and
  // the filter gets five arguments, as the spooler runs it after another filter.
  cupsapi::DocumentSource input;
};

// Runs the filter with this process's standard output and error and waits for it: the filter's
// exit status (128 + the signal when a signal ended it); the reason when it cannot be started or
// fed (document::runProgram).
[[nodiscard]] Expected<int, std::string> runFilter(const FilterJob& job);

}  // namespace vezel4::dialog
