#pragma once
// Files that are read whole (property lists, PPDs): opened without ever waiting on what a path
// names, and read to their end within a limit.

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <utility>

#include "cf/api.h"
#include "cf/values.h"
#include "result/expected.h"

namespace vezel4::cf {

// Owns a file descriptor (-1 for none): closed when the owner goes away.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) noexcept : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { reset(); }

  [[nodiscard]] int get() const noexcept { return fd_; }
  // Gives the descriptor up without closing it.
  int release() noexcept { return std::exchange(fd_, -1); }
  VEZEL4_PLATFORM_API void reset(int fd = -1) noexcept;

 private:
  int fd_;
};

// A file opened by openRegularFile.
struct RegularFile {
  FileDescriptor fd;    // open for reading, in blocking mode
  struct stat info {};  // the status of the open file
};

// Why openRegularFile did not open a file.
struct VEZEL4_PLATFORM_API FileFailure {
  int error = 0;  // the errno of a failed open or status; 0 for a file that is no regular file
  // "not a regular file", or the system's text for `error`.
  [[nodiscard]] std::string text() const;
};

// Opens the file at `path` (NUL-terminated; a relative path counts from the current folder) for
// reading when it is a regular file. The open itself never waits (on a FIFO without a writer, a
// device), and the type is checked on what was opened, so a FIFO, a device or a folder is refused
// at once and never read.
[[nodiscard]] VEZEL4_PLATFORM_API Expected<RegularFile, FileFailure> openRegularFile(
    const char* path);

// The bytes of the open descriptor `fd` from its offset to its end; the errno when they cannot be
// read without error or are more than `limit` bytes (EFBIG; the limit is capped at 4 GiB − 1).
[[nodiscard]] VEZEL4_PLATFORM_API Expected<DataRef, int> createDataWithContentsOfFileDescriptor(
    int fd, std::size_t limit);

}  // namespace vezel4::cf
