#pragma once
// Running the printer's filter on a job as the spooler would, so that what the printer would
// receive can be seen without a spooler; and the other programs the dialog runs.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cupsapi/queue.h"
#include "dialog/print_dialog.h"

namespace vezel4::dialog {

// A program run and waited for.
struct ProgramRun {
  std::string program;  // a path, or a name looked up in PATH
  std::vector<std::string> arguments;  // argv, argv[0] included
  // The environment; this process's when none.
  std::optional<std::vector<std::string>> environment;
  // Standard output goes to this file descriptor; -1 keeps this process's.
  int output = -1;
  // When set, standard input is a pipe and this writes the input into it (the pipe is closed
  // after it); false, with the reason in *error, when it could not. Otherwise standard input is
  // this process's.
  cupsapi::DocumentSource input;
};

// Starts the program and waits for it: its exit status (128 + the signal when a signal ended it);
// -1, with the reason in *error, when it cannot be started or its input cannot be written. A
// program that ends before it has read all of its input does not stop this process.
int runProgram(const ProgramRun& run, std::string* error);

// A filter job: the CUPS filter command line `printer job-id user title copies options [file]`
// with the environment variable PPD naming the PPD.
struct FilterJob {
  std::string program;  // the filter program
  std::string ppdPath;
  std::string printer;  // argv[0], the queue's name as the spooler gives it
  std::string user;
  std::string title;
  OptionList options;   // the fifth argument, as one option string
  std::string file;     // the sixth: the document, when there is no `input`
  // When set, the document goes to the filter's standard input instead, written by this, and
  // the filter gets five arguments, as the spooler runs it after another filter.
  cupsapi::DocumentSource input;
};

// Runs the filter with this process's standard output and error and waits for it: the filter's
// exit status (128 + the signal when a signal ended it); -1, with the reason in *error, when it
// cannot be started or fed.
int runFilter(const FilterJob& job, std::string* error);

}  // namespace vezel4::dialog
