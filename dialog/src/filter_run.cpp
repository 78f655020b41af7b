#include "dialog/filter_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <span>
#include <string_view>

#include "cupsapi/options.h"

extern char** environ;

namespace vezel4::dialog {
namespace {

std::vector<char*> pointers(const std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (const std::string& text : texts) result.push_back(const_cast<char*>(text.c_str()));
  result.push_back(nullptr);
  return result;
}

// posix_spawn's file actions, destroyed with the object.
class FileActions {
 public:
  FileActions() { ::posix_spawn_file_actions_init(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() noexcept { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

// The two ends of a pipe, each closed with the object unless released.
struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() {
    if (::pipe2(ends, O_CLOEXEC) != 0) ends[0] = ends[1] = -1;
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    closeEnd(0);
    closeEnd(1);
  }
  void closeEnd(int end) noexcept {
    if (ends[end] >= 0) ::close(ends[end]);
    ends[end] = -1;
  }
};

// While it lives, a write to a pipe whose reader is gone fails with EPIPE instead of ending this
// process; a SIGPIPE raised meanwhile is taken away before the old mask comes back.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;
  ~SigpipeHeld() {
    const timespec now{};
    while (::sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
    }
    ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }

 private:
  sigset_t pipe_{};
  sigset_t saved_{};
};

bool writeAll(int fd, std::span<const char> bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

int waitFor(pid_t pid, const std::string& program, std::string* error) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      if (error != nullptr) *error = "lost " + program + ": " + std::strerror(errno);
      return -1;
    }
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace

int runProgram(const ProgramRun& run, std::string* error) {
  std::vector<std::string> inherited;
  if (!run.environment) {
    for (char** entry = environ; *entry != nullptr; ++entry) inherited.emplace_back(*entry);
  }
  const std::vector<char*> argv = pointers(run.arguments);
  const std::vector<char*> envp = pointers(run.environment ? *run.environment : inherited);

  FileActions actions;
  Pipe input;
  if (run.input) {
    if (input.ends[0] < 0) {
      if (error != nullptr) *error = "cannot make a pipe for " + run.program + ": " + std::strerror(errno);
      return -1;
    }
    ::posix_spawn_file_actions_adddup2(actions.get(), input.ends[0], STDIN_FILENO);
  }
  if (run.output >= 0) ::posix_spawn_file_actions_adddup2(actions.get(), run.output, STDOUT_FILENO);

  pid_t pid = 0;
  const int failed = ::posix_spawnp(&pid, run.program.c_str(), actions.get(), nullptr, argv.data(),
                                    envp.data());
  if (failed != 0) {
    if (error != nullptr) *error = "cannot run " + run.program + ": " + std::strerror(failed);
    return -1;
  }
  std::string feedError;
  bool fed = true;
  if (run.input) {
    input.closeEnd(0);
    const SigpipeHeld held;
    const int fd = input.ends[1];
    fed = run.input([fd](std::span<const char> bytes) { return writeAll(fd, bytes); }, &feedError);
    input.closeEnd(1);
  }
  const int status = waitFor(pid, run.program, error);
  if (!fed && !feedError.empty()) {
    if (error != nullptr) *error = feedError;
    return -1;
  }
  return status;
}

int runFilter(const FilterJob& job, std::string* error) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string_view{*entry}.substr(0, 4) != "PPD=") environment.emplace_back(*entry);
  }
  environment.push_back("PPD=" + job.ppdPath);
  std::vector<std::string> arguments = {job.printer, "1", job.user, job.title, "1",
                                        cupsapi::optionString(job.options)};
  if (!job.input) arguments.push_back(job.file);
  return runProgram({.program = job.program,
                     .arguments = std::move(arguments),
                     .environment = std::move(environment),
                     .output = -1,
                     .input = job.input},
                    error);
}

}  // namespace vezel4::dialog
