/*
 * Runs a child program with posix_spawnp, optionally feeds its standard input, and turns its end
 * into one number. The argument and environment arrays, the file actions and the pipe are prepared
 * first, because the spawn call takes them together. Once the child runs, the caller's input
 * source writes through the pipe, the pipe is closed, and only then is the child waited for. Small
 * owning types release the pipe ends, the file actions and the signal mask on each way out.
 */
#include "document/program.h"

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

extern char** environ;

namespace vezel4::document {
namespace {

// The pointers lead into `texts`, which must outlive the result and stay unchanged; the null at
// the end is the terminator that argv and envp need.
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

// A pipe may take fewer bytes than offered, so the rest is offered again; false means the write
// failed, such as EPIPE once the reader is gone.
bool writeAll(int fd, std::span<const char> bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// A child ended by signal 15 gives 128 + 15 = 143; one that exits with 3 gives 3.
Expected<int, std::string> waitFor(pid_t pid, const std::string& program) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Unexpected{"lost " + program + ": " + std::strerror(errno)};
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace

Expected<int, std::string> runProgram(const ProgramRun& run) {
  // Declared at function level because `envp` points into these strings until the spawn.
  std::vector<std::string> inherited;
  if (!run.environment) {
    for (char** entry = environ; *entry != nullptr; ++entry) inherited.emplace_back(*entry);
  }
  const std::vector<char*> argv = pointers(run.arguments);
  const std::vector<char*> envp = pointers(run.environment ? *run.environment : inherited);

  FileActions actions;
  Pipe input;
  if (run.input) {
    if (input.ends[0] < 0)
      return Unexpected{"cannot make a pipe for " + run.program + ": " + std::strerror(errno)};
    ::posix_spawn_file_actions_adddup2(actions.get(), input.ends[0], STDIN_FILENO);
  }
  if (run.output >= 0) ::posix_spawn_file_actions_adddup2(actions.get(), run.output, STDOUT_FILENO);

  pid_t pid = 0;
  const int failed =
      ::posix_spawnp(&pid, run.program.c_str(), actions.get(), nullptr, argv.data(), envp.data());
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (failed != 0) return Unexpected{"cannot run " + run.program + ": " + std::strerror(failed)};
  Expected<void, std::string> fed;
  if (run.input) {
    // With this process's read end still open, a write after the child's end could block on a full
    // pipe instead of failing.
    input.closeEnd(0);
    // Blocked only after the spawn, so the child does not inherit a mask that holds SIGPIPE back.
    const SigpipeHeld held;
    const int fd = input.ends[1];
    fed = run.input([fd](std::span<const char> bytes) { return writeAll(fd, bytes); });
    // The child sees the end of its input only now; waiting before this could last forever.
    input.closeEnd(1);
  }
  // The child is waited for even when feeding failed, so that it does not stay a zombie.
  Expected<int, std::string> status = waitFor(pid, run.program);
  // An empty reason is the writer's: the program stopped reading, and its status tells why.
  if (!fed && !fed.error().empty()) return Unexpected{std::move(fed).error()};
  return status;
}

}  // namespace vezel4::document
