#include "filter/input_stream.h"

#include <algorithm>
#include <cstring>

namespace vezel4::filter {

namespace {
constexpr std::align_val_t kPage{4096};
}

void InputStream::AlignedDelete::operator()(char* p) const noexcept {
  ::operator delete[](p, kPage);
}

InputStream::InputStream(ByteSource& source, std::size_t blockSize)
    : source_(source),
      blockSize_(std::max<std::size_t>(blockSize, 1)),
      capacity_(kCarry + blockSize_ + kSlack),
      buffer_(static_cast<char*>(::operator new[](capacity_, kPage))),
      begin_(kCarry),
      end_(kCarry) {
  std::memset(buffer_.get(), 0, capacity_);
}

bool InputStream::readOnce() noexcept {
  if (ended_) return false;
  // Keep the unconsumed bytes right before the read position, so that every read fills a
  // page-aligned block (the kernel copies those fastest).
  const std::size_t kept = end_ - begin_;
  const std::size_t at = kept <= kCarry ? kCarry : 0;
  std::memmove(buffer_.get() + at - std::min(kept, at), buffer_.get() + begin_, kept);
  begin_ = at - std::min(kept, at);
  end_ = begin_ + kept;
  const std::size_t room = std::min(blockSize_, capacity_ - kSlack - end_);
  if (room == 0) return false;  // the caller holds a full buffer unconsumed
  const ReadResult r = source_.read({buffer_.get() + end_, room});
  const std::size_t got = r ? *r : 0;
  if (got == 0) {
    ended_ = true;
    error_ = r ? 0 : r.error();
  }
  end_ += got;
  // The slack after the data reads as zero bytes: no pattern of the scanners ends in NUL.
  std::memset(buffer_.get() + end_, 0, kSlack);
  return got > 0;
}

bool InputStream::fill(std::size_t want) noexcept {
  while (end_ - begin_ < want) {
    if (!readOnce()) return false;
  }
  return true;
}

bool InputStream::fillMore() noexcept { return readOnce(); }

namespace {

// First LF or CR in [p, p + n), or null.
const char* findLineEnd(const char* p, std::size_t n) noexcept {
  const auto* lf = static_cast<const char*>(std::memchr(p, '\n', n));
  const std::size_t before = lf != nullptr ? static_cast<std::size_t>(lf - p) : n;
  const auto* cr = static_cast<const char*>(std::memchr(p, '\r', before));
  return cr != nullptr ? cr : lf;
}

}  // namespace

std::optional<std::size_t> psgets(std::span<char> line, InputStream& input) noexcept {
  const std::size_t max = line.size() - 1;
  std::size_t stored = 0;
  while (stored < max) {
    if (input.available().empty() && !input.fill(1)) break;
    const std::span<const char> bytes = input.available();
    const std::size_t room = std::min(bytes.size(), max - stored);
    const char* end = findLineEnd(bytes.data(), room);
    const std::size_t take =
        end != nullptr ? static_cast<std::size_t>(end - bytes.data()) + 1 : room;
    std::memcpy(line.data() + stored, bytes.data(), take);
    stored += take;
    input.consume(take);
    if (end == nullptr) continue;
    if (*end == '\r' && stored < max && (!input.available().empty() || input.fill(1)) &&
        input.available().front() == '\n') {
      line[stored++] = '\n';
      input.consume(1);
    }
    break;
  }
  line[stored] = '\0';
  if (stored == 0) return std::nullopt;
  return stored;
}

}  // namespace vezel4::filter
