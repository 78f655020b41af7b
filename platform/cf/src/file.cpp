/*
 * Opens regular files for reading and collects a descriptor's contents into a Data. Failures come
 * back as values: an errno, or 0 in FileFailure for something that opened but is not a regular
 * file. Reading starts at the descriptor's current position and runs to end of file.
 */
#include "cf/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace vezel4::cf {

void FileDescriptor::reset(int fd) noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

std::string FileFailure::text() const {
  return error != 0 ? std::strerror(error) : "not a regular file";
}

Expected<RegularFile, FileFailure> openRegularFile(const char* path) {
  RegularFile file;
  // Opened without blocking, so that a FIFO without a writer cannot hold the open; only a regular
  // file is then kept, and in blocking mode again.
  FileDescriptor fd{::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (fd.get() < 0 || ::fstat(fd.get(), &file.info) != 0) return Unexpected{FileFailure{errno}};
  if (!S_ISREG(file.info.st_mode)) return Unexpected{FileFailure{0}};
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
    return Unexpected{FileFailure{errno}};
  file.fd = std::move(fd);
  return file;
}

Expected<DataRef, int> createDataWithContentsOfFileDescriptor(int fd, std::size_t limit) {
  if (limit > std::numeric_limits<std::uint32_t>::max())
    limit = std::numeric_limits<std::uint32_t>::max();
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return Data::create(bytes);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Unexpected{errno};
    }
    // Testing before the append keeps bytes.size() within limit, so the subtraction cannot wrap.
    // With limit 10 and 8 bytes held, a read of 3 exceeds the remaining 2 and gives EFBIG.
    if (static_cast<std::size_t>(n) > limit - bytes.size()) return Unexpected{EFBIG};
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace vezel4::cf
