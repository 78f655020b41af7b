#pragma once
// Running another program and waiting for it: pdftops for a PDF document, the printer's filter
// for vezel4-print --filter.

#include <optional>
#include <string>
#include <vector>

#include "cupsapi/queue.h"
#include "result/expected.h"

namespace vezel4::document {

// A program run and waited for.
struct ProgramRun {
  std::string program;                 // a path, or a name looked up in PATH
  std::vector<std::string> arguments;  // argv, argv[0] included
  // The environment; this process's when none.
  std::optional<std::vector<std::string>> environment;
  // Standard output goes to this file descriptor; -1 keeps this process's.
  int output = -1;
  // When set, standard input is a pipe and this writes the input into it (the pipe is closed
  // after it); a reason it gives (not an empty one: its writer said false, the program stopped
  // reading) is the run's. Otherwise standard input is this process's.
  cupsapi::DocumentSource input;
};

// Starts the program and waits for it: its exit status (128 + the signal when a signal ended it);
// the reason when it cannot be started or its input cannot be written. A program that ends
// before it has read all of its input does not stop this process.
[[nodiscard]] Expected<int, std::string> runProgram(const ProgramRun& run);

}  // namespace vezel4::document
