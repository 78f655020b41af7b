#pragma once
// Byte sources and sinks of the filter: the spooler's pipes and files, or memory in tests.

#include <chrono>
#include <csignal>
#include <cstddef>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "result/expected.h"

namespace vezel4::filter {

// Set (to non-zero) by the SIGTERM handler when the spooler cancels the job. Readers given the
// flag read nothing more once it is set: an interrupted read gives up with ECANCELED. Writers
// take no flag: what a cancelled job still writes (its PJL trailer) must reach the device.
using CancelFlag = volatile std::sig_atomic_t;

// The bytes stored (0 at the end of the input), or the errno of a failed read (ECANCELED when
// cancelled).
using ReadResult = Expected<std::size_t, int>;
// Nothing, or the errno of a failed write.
using WriteResult = Expected<void, int>;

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
  // Writes all of `bytes`.
  virtual WriteResult write(std::span<const char> bytes) noexcept = 0;
  // Writes all of every run, in order, with the same result as one write of their bytes put
  // together. This form writes them one after the other; a sink that can gather overrides it.
  virtual WriteResult writeRuns(std::span<const std::span<const char>> runs) noexcept;
};

// A file descriptor, read with read(2). Does not own the descriptor.
class FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd, const CancelFlag* cancel = nullptr) noexcept
      : fd_(fd), cancel_(cancel) {}
  ReadResult read(std::span<char> into) noexcept override;

 private:
  int fd_;
  const CancelFlag* cancel_;
};

// A file opened for reading as raw bytes; closed when the object goes away. Move-only.
class FileSource final : public ByteSource {
 public:
  // Opens `path`; the errno when it cannot.
  [[nodiscard]] static Expected<FileSource, int> open(const char* path,
                                                      const CancelFlag* cancel = nullptr) noexcept;
  FileSource(FileSource&& other) noexcept;
  FileSource& operator=(FileSource&& other) noexcept;
  ~FileSource() override;
  ReadResult read(std::span<char> into) noexcept override;

 private:
  FileSource(int fd, const CancelFlag* cancel) noexcept : fd_(fd), cancel_(cancel) {}

  int fd_ = -1;
  const CancelFlag* cancel_;
};

// A file descriptor, written with write(2), or writev(2) for runs, until every byte is out: a
// write that a signal interrupts is resumed where it stopped, and a descriptor that takes
// nothing for now (a slow reader's full pipe) is waited for. Does not own the descriptor.
class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd) noexcept : fd_(fd) {}
  WriteResult write(std::span<const char> bytes) noexcept override;
  WriteResult writeRuns(std::span<const std::span<const char>> runs) noexcept override;

 private:
  int fd_;
};

// Waits until the reader of `fd` has taken every byte written to it so far, when `fd` is a
// pipe: for the spooler's status pipe, whose reader takes a filter's exit as it comes. cupsd
// (CUPS 2.4) reads the status pipe of a job in its select loop and reaps the job's processes
// between two rounds of it; a filter that exits non-zero before cupsd has read its "ERROR:" line
// gets cupsd's generic "Filter failed" as the job's message, and its own line no longer replaces
// it. Once the pipe holds nothing, cupsd has read the line, and it takes every whole line it has
// read before it looks at exits again. Returns true when the pipe was found empty, or `fd` is no
// pipe (a file or terminal holds what was written); false when its reader is gone, `cancel` is
// set, or `limit` passed first. Keeps `fd` open: while the filter lives its other ends (its
// standard input) stay open, so that no other process of the job fails before the line is read.
bool awaitReader(int fd, const CancelFlag* cancel, std::chrono::milliseconds limit) noexcept;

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
  WriteResult write(std::span<const char> bytes) noexcept override;

 private:
  std::string* target_;
};

// Writes to a std::ostream owned by the caller; a stream in a failed state reports EIO.
class OstreamSink final : public ByteSink {
 public:
  explicit OstreamSink(std::ostream& target) noexcept : target_(&target) {}
  WriteResult write(std::span<const char> bytes) noexcept override;

 private:
  std::ostream* target_;
};

// Buffered writer over a sink. Small pieces are copied into a block; a piece at least half a
// block long goes to the sink directly (after what is pending). Bytes that stay put for a while
// (the unchanged stretches of the job in the input block) are not copied at all: they are noted
// in place, and what is pending leaves in one gathered write of its runs. The first error is kept
// and every later write is skipped.
class Output {
 public:
  // Holds the rewritten lines and the short runs released with an input block.
  static constexpr std::size_t kBlockSize = 32 * 1024;
  // Runs one gathered write takes at most (buffered pieces and bytes in place, in order).
  static constexpr std::size_t kMaxRuns = 512;

  explicit Output(ByteSink& sink, std::size_t blockSize = kBlockSize);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() = default;  // does not flush: a caller that wants the bytes out calls flush()

  void putBytes(std::span<const char> bytes) noexcept;
  void put(std::string_view text) noexcept { putBytes({text.data(), text.size()}); }
  void put(char byte) noexcept { putBytes({&byte, 1}); }

  // Writes `bytes` without copying them: they must stay where they are, unchanged, until the
  // next release() or flush(). Bytes that directly follow the previous ones so put join them.
  void putInPlace(std::span<const char> bytes) noexcept;
  // After it nothing refers to the bytes put in place: when they are many they are written (with
  // everything before them), otherwise they are copied into the block.
  void release() noexcept;

  // Hands every pending byte to the sink; the errno of the first failed write, now or before.
  WriteResult flush() noexcept;

  // 0, or the errno of the first failed write: once a write has failed, the output keeps that
  // state and skips every later write, so its writer may check it once, at the end.
  [[nodiscard]] int error() const noexcept { return error_; }

 private:
  using Run = std::span<const char>;

  // Appends a run, joining it to the last one when that is of the same kind and it follows on.
  void addRun(Run run, bool inPlace) noexcept;
  // flush() where the error it may find stays in error_ for the writer to see.
  void flushKeepingError() noexcept { static_cast<void>(flush()); }
  void keep(const WriteResult& written) noexcept {
    if (!written) error_ = written.error();
  }

  ByteSink& sink_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;  // bytes of the block that are pending
  std::unique_ptr<Run[]> runs_;
  std::size_t runCount_ = 0;
  bool lastInPlace_ = false;  // the last run is bytes in place (not in the block)
  std::size_t inPlace_ = 0;   // pending bytes that are not in the block
  int error_ = 0;
};

}  // namespace vezel4::filter
