#include "codec/private_values.h"

#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace vezel4::codec {
namespace {

constexpr std::string_view kBegin = "begin ";
constexpr std::string_view kEnd = "end";
constexpr std::string_view kDscFirstLine = "%!PS-Adobe-";
constexpr std::string_view kEndComments = "%%EndComments";

bool isVisibleAscii(char c) noexcept { return c >= 0x21 && c <= 0x7E; }

bool isWord(std::string_view text) noexcept {
  for (const char c : text) {
    if (!isVisibleAscii(c)) return false;
  }
  return true;
}

// Reads into `buffer` until it is full or the input ends; the number of bytes read, or -1.
std::ptrdiff_t readFully(int fd, std::span<char> buffer) noexcept {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return static_cast<std::ptrdiff_t>(filled);
}

}  // namespace

std::optional<std::string> newPrivateToken() {
  std::array<unsigned char, kPrivateTokenBytes> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    filled += static_cast<std::size_t>(got);
  }
  constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char b : bytes) {
    token += kDigits[b >> 4U];
    token += kDigits[b & 0x0FU];
  }
  return token;
}

std::optional<std::string> privateBlock(std::string_view token, const PrivateValues& values) {
  if (token.empty() || !isWord(token)) return std::nullopt;
  std::string block;
  const auto addLine = [&block](std::string_view first, std::string_view second) {
    const std::size_t length = kPrivateLinePrefix.size() + first.size() + second.size() + 1;
    if (length > kMaxPrivateLine) return false;
    block += kPrivateLinePrefix;
    block += first;
    block += second;
    block += '\n';
    return true;
  };
  if (!addLine(kBegin, token)) return std::nullopt;
  for (const auto& [key, value] : values) {
    if (key.empty() || !isWord(key) || key.find('=') != std::string::npos || !isWord(value)) {
      return std::nullopt;
    }
    if (!addLine(key + '=', value)) return std::nullopt;
  }
  if (!addLine(kEnd, {})) return std::nullopt;
  return block;
}

PrivateLine readPrivateLine(std::string_view text) noexcept {
  if (!text.starts_with(kPrivateLinePrefix)) return {};
  text.remove_prefix(kPrivateLinePrefix.size());
  constexpr PrivateLine kInvalid{PrivateLine::Kind::kInvalid, {}, {}};
  if (text == kEnd) return {PrivateLine::Kind::kEnd, {}, {}};
  if (text.starts_with(kBegin)) {
    const std::string_view token = text.substr(kBegin.size());
    if (token.empty() || !isWord(token)) return kInvalid;
    return {PrivateLine::Kind::kBegin, token, {}};
  }
  const std::size_t equals = text.find('=');
  if (equals == 0 || equals == std::string_view::npos || !isWord(text)) return kInvalid;
  return {PrivateLine::Kind::kValue, text.substr(0, equals), text.substr(equals + 1)};
}

std::optional<std::size_t> lineLength(std::string_view text, bool more) noexcept {
  const std::size_t end = text.find_first_of("\r\n");
  if (end == std::string_view::npos) return std::nullopt;
  std::size_t length = end + 1;
  if (text[end] == '\r') {
    if (length == text.size() && more) return std::nullopt;  // an LF may follow
    if (length < text.size() && text[length] == '\n') ++length;
  }
  return length;
}

std::optional<std::size_t> privateLineLength(std::string_view text, bool more) noexcept {
  const auto length = lineLength(text, more);
  if (!length || *length > kMaxPrivateLine) return std::nullopt;
  return length;
}

bool opensDscPostScript(std::string_view line) noexcept { return line.starts_with(kDscFirstLine); }

bool endsHeaderComments(std::string_view line) noexcept { return line.starts_with(kEndComments); }

DocumentKind documentKind(std::string_view head) noexcept {
  if (opensDscPostScript(head)) return DocumentKind::kDscPostScript;
  if (head.starts_with("%!")) return DocumentKind::kPostScript;
  if (head.starts_with("%PDF-")) return DocumentKind::kPdf;
  return DocumentKind::kOther;
}

std::optional<BlockPlace> privateBlockPlace(std::string_view head, bool more) noexcept {
  constexpr std::size_t kLimit = kMaxPrivateHeader / 2;
  const auto first = privateLineLength(head, more);
  if (!first || !opensDscPostScript(head)) return std::nullopt;
  for (std::size_t at = *first; at <= kLimit;) {
    const std::string_view rest = head.substr(at);
    if (rest.empty() && !more) return BlockPlace{at, true};  // nothing but header comments
    if (!rest.empty() && rest.front() != '%') return BlockPlace{at, true};
    const auto length = lineLength(rest, more);
    if (!length) {
      if (more) return std::nullopt;  // the header goes on beyond what was read
      return BlockPlace{head.size(), true};  // a last comment without a line end
    }
    at += *length;
    if (endsHeaderComments(rest)) return at <= kLimit ? std::optional{BlockPlace{at, false}} : std::nullopt;
  }
  return std::nullopt;
}

DocumentHead examineDocument(int fd) {
  std::string head(kMaxPrivateHeader, '\0');
  std::size_t filled = 0;
  while (filled < head.size()) {
    const ssize_t got = ::pread(fd, head.data() + filled, head.size() - filled, static_cast<off_t>(filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {DocumentKind::kOther, false, errno};
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  const std::string_view bytes{head.data(), filled};
  return {documentKind(bytes), privateBlockPlace(bytes, filled == head.size()).has_value(), 0};
}

CopyResult copyDocument(int fd, std::string_view block, const DocumentWriter& write) {
  constexpr std::size_t kBlockSize = kMaxPrivateHeader;
  std::string buffer(kBlockSize, '\0');
  const std::span<char> whole{buffer.data(), buffer.size()};
  std::ptrdiff_t got = readFully(fd, whole);
  if (got < 0) return {CopyResult::Status::kReadFailed, errno};
  if (!block.empty()) {
    const auto head = static_cast<std::size_t>(got);
    const auto place = privateBlockPlace({buffer.data(), head}, head == buffer.size());
    if (!place) return {CopyResult::Status::kNoPlace, 0};
    constexpr std::string_view kEndLine = "%%EndComments\n";
    if (!write({buffer.data(), place->offset}) ||
        (place->addEndComments && !write({kEndLine.data(), kEndLine.size()})) ||
        !write({block.data(), block.size()}) ||
        !write({buffer.data() + place->offset, head - place->offset})) {
      return {CopyResult::Status::kWriteFailed, 0};
    }
    got = readFully(fd, whole);
  }
  while (got != 0) {
    if (got < 0) return {CopyResult::Status::kReadFailed, errno};
    if (!write({buffer.data(), static_cast<std::size_t>(got)})) {
      return {CopyResult::Status::kWriteFailed, 0};
    }
    got = readFully(fd, whole);
  }
  return {};
}

}  // namespace vezel4::codec
