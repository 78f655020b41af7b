#pragma once
// Running the printer's filter on a job as the spooler would, so that what the printer would
// receive can be seen without a spooler.

#include <string>

#include "dialog/print_dialog.h"

namespace vezel4::dialog {

// A filter job: the CUPS filter command line `printer job-id user title copies options file`
// with the environment variable PPD naming the PPD.
struct FilterJob {
  std::string program;  // the filter program
  std::string ppdPath;
  std::string printer;  // argv[0], the queue's name as the spooler gives it
  std::string user;
  std::string title;
  OptionList options;   // the fifth argument, as one option string
  std::string file;     // the sixth: the document
};

// Runs the filter with this process's standard output and error and waits for it: the filter's
// exit status (128 + the signal when a signal ended it); -1, with the reason in *error, when it
// cannot be started.
int runFilter(const FilterJob& job, std::string* error);

}  // namespace vezel4::dialog
