/*
 * Builds the command line and environment of a CUPS filter for one job and has
 * document::runProgram run it.
 */
#include "dialog/filter_run.h"

#include <string_view>
#include <vector>

#include "cupsapi/options.h"
#include "document/program.h"

extern char** environ;

namespace vezel4::dialog {

Expected<int, std::string> runFilter(const FilterJob& job) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // An inherited PPD entry is dropped, so that the one added below is the only one.
    if (std::string_view{*entry}.substr(0, 4) != "PPD=") environment.emplace_back(*entry);
  }
  environment.push_back("PPD=" + job.ppdPath);
  std::vector<std::string> arguments = {job.printer, "1", job.user,
                                        job.title,   "1", cupsapi::optionString(job.options)};
  // CUPS filters take the file as an optional last argument and read standard input without it.
  if (!job.input) arguments.push_back(job.file);
  return document::runProgram({.program = job.program,
                               .arguments = std::move(arguments),
                               .environment = std::move(environment),
                               .output = -1,
                               .input = job.input});
}

}  // namespace vezel4::dialog
