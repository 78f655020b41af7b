/*
 * Builds the argument list and environment of a CUPS filter from a job, spawns it and blocks until
 * it ends.
 */
#include "dialog/filter_run.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "cupsapi/options.h"

extern char** environ;

namespace vezel4::dialog {

int runFilter(const FilterJob& job, std::string* error) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // Any inherited PPD entry is dropped, so the child sees just the one appended below.
    if (std::string_view{*entry}.substr(0, 4) != "PPD=") environment.emplace_back(*entry);
  }
  environment.push_back("PPD=" + job.ppdPath);
  const std::vector<std::string> arguments = {
      job.printer, "1", job.user, job.title, "1", cupsapi::optionString(job.options), job.file};

  // These pointers borrow from `arguments` and `environment`, which must stay alive and unchanged
  // until the spawn returns.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawn returns the error number itself, hence strerror(failed) and not errno.
  const int failed = ::posix_spawn(&pid, job.program.c_str(), nullptr, nullptr, argv.data(),
                                   envp.data());
  if (failed != 0) {
    if (error != nullptr) *error = "cannot run " + job.program + ": " + std::strerror(failed);
    return -1;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    // A signal caught here merely interrupts the wait, so it is retried.
    if (errno != EINTR) {
      if (error != nullptr) *error = "lost the filter " + job.program + ": " + std::strerror(errno);
      return -1;
    }
  }
  // A filter killed by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace vezel4::dialog
