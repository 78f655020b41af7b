#include "filter/io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

namespace vezel4::filter {
namespace {

bool cancelled(const CancelFlag* cancel) noexcept { return cancel != nullptr && *cancel != 0; }

ReadResult readFd(int fd, std::span<char> into, const CancelFlag* cancel) noexcept {
  for (;;) {
    if (cancelled(cancel)) return Unexpected{ECANCELED};
    const ssize_t n = ::read(fd, into.data(), into.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return Unexpected{errno};
  }
}

// Waits until `fd` takes more bytes (or has failed, which the next write reports). False when
// it cannot be waited for.
bool waitWritable(int fd) noexcept {
  pollfd watch{fd, POLLOUT, 0};
  while (::poll(&watch, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Whether a write that failed with `error` is to be tried again: after an interruption, and
// once a descriptor opened non-blocking takes more.
bool retryWrite(int fd, int error) noexcept {
  if (error == EINTR) return true;
  return (error == EAGAIN || error == EWOULDBLOCK) && waitWritable(fd);
}

}  // namespace

ReadResult FdSource::read(std::span<char> into) noexcept { return readFd(fd_, into, cancel_); }

Expected<FileSource, int> FileSource::open(const char* path, const CancelFlag* cancel) noexcept {
  int fd = -1;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Unexpected{errno};
  return FileSource{fd, cancel};
}

FileSource::FileSource(FileSource&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), cancel_(other.cancel_) {}

FileSource& FileSource::operator=(FileSource&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    cancel_ = other.cancel_;
  }
  return *this;
}

FileSource::~FileSource() {
  if (fd_ >= 0) ::close(fd_);
}

ReadResult FileSource::read(std::span<char> into) noexcept { return readFd(fd_, into, cancel_); }

WriteResult ByteSink::writeRuns(std::span<const std::span<const char>> runs) noexcept {
  for (const auto run : runs) {
    if (WriteResult written = write(run); !written) return written;
  }
  return {};
}

WriteResult FdSink::write(std::span<const char> bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0)
      return Unexpected{EIO};  // a regular file or pipe never takes zero bytes of a non-empty write
    if (const int error = errno; !retryWrite(fd_, error)) return Unexpected{error};
  }
  return {};
}

WriteResult FdSink::writeRuns(std::span<const std::span<const char>> runs) noexcept {
  constexpr std::size_t kBatch =
      Output::kMaxRuns;    // one write for what Output gathers; IOV_MAX is 1024
  std::size_t next = 0;    // the first run not completely written
  std::size_t offset = 0;  // what of it is written
  while (next < runs.size()) {
    std::array<iovec, kBatch> vectors;  // only the first `count` are filled
    int count = 0;
    for (std::size_t i = next; i < runs.size() && count < static_cast<int>(kBatch); ++i) {
      const std::size_t skip = i == next ? offset : 0;
      if (runs[i].size() == skip) continue;
      // writev only reads through iov_base.
      vectors[static_cast<std::size_t>(count++)] = {const_cast<char*>(runs[i].data() + skip),
                                                    runs[i].size() - skip};
    }
    if (count == 0) return {};
    const ssize_t n = ::writev(fd_, vectors.data(), count);
    if (n > 0) {
      for (auto left = static_cast<std::size_t>(n); left > 0;) {
        const std::size_t rest = runs[next].size() - offset;
        if (left < rest) {
          offset += left;
          break;
        }
        left -= rest;
        ++next;
        offset = 0;
      }
      continue;
    }
    if (n == 0) return Unexpected{EIO};
    if (const int error = errno; !retryWrite(fd_, error)) return Unexpected{error};
  }
  return {};
}

bool awaitReader(int fd, const CancelFlag* cancel, std::chrono::milliseconds limit) noexcept {
  using namespace std::chrono;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return true;
  const auto deadline = steady_clock::now() + limit;
  // The kernel tells no writer when a pipe empties: it is looked at, at first often (a reader
  // that is running takes the bytes within microseconds), then every few milliseconds.
  nanoseconds pause = microseconds{20};
  for (;;) {
    int unread = 0;
    if (::ioctl(fd, FIONREAD, &unread) != 0) return false;
    if (unread == 0) return true;
    pollfd watch{fd, 0, 0};  // POLLERR comes unasked once no reader is left
    if (::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLERR | POLLHUP)) != 0) return false;
    if (cancelled(cancel) || steady_clock::now() >= deadline) return false;
    const timespec wait{0, static_cast<long>(pause.count())};
    ::nanosleep(&wait, nullptr);  // a signal cuts it short, and the cancel is seen next round
    pause = std::min<nanoseconds>(pause * 2, milliseconds{5});
  }
}

ReadResult MemorySource::read(std::span<char> into) noexcept {
  std::size_t n = std::min(into.size(), bytes_.size());
  if (chunk_ != 0) n = std::min(n, chunk_);
  std::memcpy(into.data(), bytes_.data(), n);
  bytes_.remove_prefix(n);
  return n;
}

WriteResult StringSink::write(std::span<const char> bytes) noexcept {
  try {
    target_->append(bytes.data(), bytes.size());
  } catch (...) {
    return Unexpected{ENOMEM};
  }
  return {};
}

WriteResult OstreamSink::write(std::span<const char> bytes) noexcept {
  try {
    target_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  } catch (...) {
    return Unexpected{EIO};
  }
  if (!target_->good()) return Unexpected{EIO};
  return {};
}

Output::Output(ByteSink& sink, std::size_t blockSize)
    : sink_(sink), buffer_(new char[blockSize]), capacity_(blockSize), runs_(new Run[kMaxRuns]) {}

void Output::addRun(Run run, bool inPlace) noexcept {
  if (runCount_ != 0 && lastInPlace_ == inPlace) {
    Run& last = runs_[runCount_ - 1];
    if (last.data() + last.size() == run.data()) {
      last = {last.data(), last.size() + run.size()};
      return;
    }
  }
  if (runCount_ == kMaxRuns) flushKeepingError();
  runs_[runCount_++] = run;
  lastInPlace_ = inPlace;
}

void Output::putBytes(std::span<const char> bytes) noexcept {
  if (error_ != 0 || bytes.empty()) return;
  if (bytes.size() >= capacity_ / 2) {
    flushKeepingError();
    if (error_ == 0) keep(sink_.write(bytes));
    return;
  }
  if (used_ + bytes.size() > capacity_ || runCount_ == kMaxRuns) flushKeepingError();
  char* const at = buffer_.get() + used_;
  std::memcpy(at, bytes.data(), bytes.size());
  used_ += bytes.size();
  addRun({at, bytes.size()}, false);
}

void Output::putInPlace(std::span<const char> bytes) noexcept {
  if (error_ != 0 || bytes.empty()) return;
  addRun(bytes, true);  // may flush, which forgets what was in place before
  inPlace_ += bytes.size();
}

void Output::release() noexcept {
  if (inPlace_ == 0) return;
  if (error_ != 0 || inPlace_ >= capacity_ / 2 || used_ + inPlace_ > capacity_) {
    flushKeepingError();
    return;
  }
  // Every run goes to its place in the block, the last first: the buffered runs tile the start
  // of the block in order and only move towards its end, so nothing is overwritten before it
  // has moved.
  std::size_t end = used_ + inPlace_;
  for (std::size_t i = runCount_; i-- > 0;) {
    end -= runs_[i].size();
    std::memmove(buffer_.get() + end, runs_[i].data(), runs_[i].size());
  }
  used_ += inPlace_;
  inPlace_ = 0;
  runs_[0] = {buffer_.get(), used_};
  runCount_ = 1;
  lastInPlace_ = false;
}

WriteResult Output::flush() noexcept {
  if (error_ == 0 && runCount_ != 0) {
    keep(runCount_ == 1 ? sink_.write(runs_[0]) : sink_.writeRuns({runs_.get(), runCount_}));
  }
  runCount_ = 0;
  used_ = 0;
  inPlace_ = 0;
  if (error_ != 0) return Unexpected{error_};
  return {};
}

}  // namespace vezel4::filter
