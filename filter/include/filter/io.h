#pragma once
// Byte sources and sinks of the filter: the spooler's pipes and files, or memory in tests.

#include <csignal>
#include <cstddef>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace vezel4::filter {

// Set (to non-zero) by the SIGTERM handler when the spooler cancels the job. Readers and writers
// that are interrupted while it is set give up with ECANCELED instead of retrying.
using CancelFlag = volatile std::sig_atomic_t;

struct ReadResult {
  std::size_t bytes = 0;  // bytes stored; 0 with error 0 means end of input
  int error = 0;          // errno of a failed read, ECANCELED when cancelled
};

// Where the job comes from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to into.size() (> 0) bytes into `into`.
  virtual ReadResult read(std::span<char> into) noexcept = 0;
};

// Where the job goes.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all of `bytes`; returns 0, or the errno of the failure (ECANCELED when cancelled).
  virtual int write(std::span<const char> bytes) noexcept = 0;
};

// A file descriptor, read with read(2). Does not own the descriptor.
class FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd, const CancelFlag* cancel = nullptr) noexcept : fd_(fd), cancel_(cancel) {}
  ReadResult read(std::span<char> into) noexcept override;

 private:
  int fd_;
  const CancelFlag* cancel_;
};

// A file opened for reading as raw bytes; closed when the object goes away.
class FileSource final : public ByteSource {
 public:
  // Opens `path`; on failure valid() is false and openError() holds the errno.
  FileSource(const char* path, const CancelFlag* cancel = nullptr) noexcept;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource() override;
  [[nodiscard]] bool valid() const noexcept { return fd_ >= 0; }
  [[nodiscard]] int openError() const noexcept { return openError_; }
  ReadResult read(std::span<char> into) noexcept override;

 private:
  int fd_ = -1;
  int openError_ = 0;
  const CancelFlag* cancel_;
};

// A file descriptor, written with write(2) until every byte is out. Does not own the descriptor.
class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd, const CancelFlag* cancel = nullptr) noexcept : fd_(fd), cancel_(cancel) {}
  int write(std::span<const char> bytes) noexcept override;

 private:
  int fd_;
  const CancelFlag* cancel_;
};

// Bytes held in memory. `chunk` limits what one read returns (0: no limit), so tests can model
// a pipe that delivers the job in small pieces.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t chunk = 0) noexcept
      : bytes_(bytes), chunk_(chunk) {}
  ReadResult read(std::span<char> into) noexcept override;

 private:
  std::string_view bytes_;
  std::size_t chunk_;
};

// Appends to a string owned by the caller.
class StringSink final : public ByteSink {
 public:
  explicit StringSink(std::string& target) noexcept : target_(&target) {}
  int write(std::span<const char> bytes) noexcept override;

 private:
  std::string* target_;
};

// Writes to a std::ostream owned by the caller; a stream in a failed state reports EIO.
class OstreamSink final : public ByteSink {
 public:
  explicit OstreamSink(std::ostream& target) noexcept : target_(&target) {}
  int write(std::span<const char> bytes) noexcept override;

 private:
  std::ostream* target_;
};

// Buffered writer over a sink. Small pieces are gathered in a block; a piece at least half a
// block long goes to the sink directly (after what is buffered), so long unchanged stretches
// of a job are never copied. The first error is kept and every later write is skipped.
class Output {
 public:
  static constexpr std::size_t kBlockSize = 128 * 1024;

  explicit Output(ByteSink& sink, std::size_t blockSize = kBlockSize);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() = default;  // does not flush: a caller that wants the bytes out calls flush()

  void putBytes(std::span<const char> bytes) noexcept;
  void put(std::string_view text) noexcept { putBytes({text.data(), text.size()}); }
  void put(char byte) noexcept { putBytes({&byte, 1}); }

  // Hands every buffered byte to the sink. Returns false when a write has failed.
  bool flush() noexcept;

  // 0, or the errno of the first failed write.
  [[nodiscard]] int error() const noexcept { return error_; }

 private:
  void send(std::span<const char> bytes) noexcept;

  ByteSink& sink_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  int error_ = 0;
};

}  // namespace vezel4::filter
