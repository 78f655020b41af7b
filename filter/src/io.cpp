#include "filter/io.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vezel4::filter {
namespace {

bool cancelled(const CancelFlag* cancel) noexcept { return cancel != nullptr && *cancel != 0; }

ReadResult readFd(int fd, std::span<char> into, const CancelFlag* cancel) noexcept {
  for (;;) {
    if (cancelled(cancel)) return {0, ECANCELED};
    const ssize_t n = ::read(fd, into.data(), into.size());
    if (n >= 0) return {static_cast<std::size_t>(n), 0};
    if (errno != EINTR) return {0, errno};
  }
}

}  // namespace

ReadResult FdSource::read(std::span<char> into) noexcept { return readFd(fd_, into, cancel_); }

FileSource::FileSource(const char* path, const CancelFlag* cancel) noexcept : cancel_(cancel) {
  do {
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) openError_ = errno;
}

FileSource::~FileSource() {
  if (fd_ >= 0) ::close(fd_);
}

ReadResult FileSource::read(std::span<char> into) noexcept { return readFd(fd_, into, cancel_); }

int FdSink::write(std::span<const char> bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) return EIO;  // a regular file or pipe never takes zero bytes of a non-empty write
    if (errno != EINTR) return errno;
    if (cancelled(cancel_)) return ECANCELED;
  }
  return 0;
}

ReadResult MemorySource::read(std::span<char> into) noexcept {
  std::size_t n = std::min(into.size(), bytes_.size());
  if (chunk_ != 0) n = std::min(n, chunk_);
  std::memcpy(into.data(), bytes_.data(), n);
  bytes_.remove_prefix(n);
  return {n, 0};
}

int StringSink::write(std::span<const char> bytes) noexcept {
  try {
    target_->append(bytes.data(), bytes.size());
  } catch (...) {
    return ENOMEM;
  }
  return 0;
}

int OstreamSink::write(std::span<const char> bytes) noexcept {
  try {
    target_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  } catch (...) {
    return EIO;
  }
  return target_->good() ? 0 : EIO;
}

Output::Output(ByteSink& sink, std::size_t blockSize)
    : sink_(sink), buffer_(new char[blockSize]), capacity_(blockSize) {}

void Output::send(std::span<const char> bytes) noexcept {
  if (error_ == 0 && !bytes.empty()) error_ = sink_.write(bytes);
}

void Output::putBytes(std::span<const char> bytes) noexcept {
  if (error_ != 0) return;
  if (bytes.size() >= capacity_ / 2) {
    flush();
    send(bytes);
    return;
  }
  if (used_ + bytes.size() > capacity_) flush();
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

bool Output::flush() noexcept {
  send({buffer_.get(), used_});
  used_ = 0;
  return error_ == 0;
}

}  // namespace vezel4::filter
