#pragma once
// The job's bytes as the filter reads them: a block buffer over a ByteSource.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "filter/io.h"

namespace vezel4::filter {

// Buffers a source in large blocks. The available bytes start at the current position; they are
// contiguous in memory and followed by at least kSlack readable bytes (zero once the source has
// ended), so scanners may look a little past the end without a bounds check.
class InputStream {
 public:
  // Large enough that reads cost no more than with larger blocks, small enough that a block stays
  // in the level-2 cache and the resident set small.
  static constexpr std::size_t kBlockSize = 64 * 1024;
  static constexpr std::size_t kSlack = 128;
  // Bytes a caller may keep unconsumed across fill() (one line piece and a scanner's look-ahead).
  // They move to just before the block that the next read fills, which stays page-aligned.
  static constexpr std::size_t kCarry = 4096;

  // `blockSize` is what one fill() asks the source for at most (tests use small blocks).
  explicit InputStream(ByteSource& source, std::size_t blockSize = kBlockSize);
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;
  ~InputStream() = default;

  // The bytes from the current position to the end of what has been read.
  [[nodiscard]] std::span<const char> available() const noexcept {
    return {buffer_.get() + begin_, end_ - begin_};
  }
  // Moves the current position `count` bytes forward (count <= available().size()).
  void consume(std::size_t count) noexcept {
    begin_ += count;
    consumed_ += count;
  }
  // Absolute offset of the current position in the job.
  [[nodiscard]] std::uint64_t position() const noexcept { return consumed_; }

  // Reads from the source until at least `want` bytes are available (want <= kCarry), or the
  // source ends or fails. The available bytes move to the start of the buffer, so pointers into
  // available() taken before are invalid afterwards. Returns whether `want` bytes are available.
  bool fill(std::size_t want) noexcept;
  // Reads one more block (as much as the source gives in one read). Returns false when nothing
  // more could be read.
  bool fillMore() noexcept;

  // True once the source has reported its end or an error: no more bytes will come.
  [[nodiscard]] bool ended() const noexcept { return ended_; }
  // 0, or the errno with which the source failed (ECANCELED when the job was cancelled).
  [[nodiscard]] int error() const noexcept { return error_; }

 private:
  bool readOnce() noexcept;

  struct AlignedDelete {
    void operator()(char* p) const noexcept;
  };

  ByteSource& source_;
  std::size_t blockSize_;
  std::size_t capacity_;
  std::unique_ptr<char[], AlignedDelete> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t consumed_ = 0;
  bool ended_ = false;
  int error_ = 0;
};

// Size of the filter's line buffer: a line piece holds at most kLineBufferSize - 1 bytes.
inline constexpr std::size_t kLineBufferSize = 1024;

// Reads one line piece into `line` (n = line.size() >= 2 bytes; the filter passes 1024):
// bytes are stored until n - 1 are stored, a line end is met, or input ends. LF ends the line and
// is stored. CR is stored and ends the line; when an LF follows it is stored too if there is room
// (fewer than n - 1 bytes stored), else it is left to begin the next piece. Any other byte, NUL
// included, is stored. The stored bytes are followed by a NUL.
// Returns the number of bytes stored, or nothing when input ended before any byte was read.
std::optional<std::size_t> psgets(std::span<char> line, InputStream& input) noexcept;

}  // namespace vezel4::filter
