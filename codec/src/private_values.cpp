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

bool isVisibleAscii(char c) noexcept { return c >= 0x21 && c <= 0x7E; }

bool isWord(std::string_view text) noexcept {
  for (const char c : text) {
    if (!isVisibleAscii(c)) return false;
  }
  return true;
}

// The first line of `head` without its line end, when it ends within kMaxPrivateLine bytes.
std::optional<std::string_view> firstLineText(std::string_view head, bool more) noexcept {
  const auto length = privateLineLength(head, more);
  if (!length) return std::nullopt;
  std::string_view line = head.substr(0, *length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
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

bool isPrivateKey(std::string_view key) noexcept {
  for (const PrivateKey& allowed : kPrivateKeys) {
    if (key == allowed.key) return true;
  }
  return false;
}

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

std::optional<std::size_t> privateLineLength(std::string_view text, bool more) noexcept {
  const std::size_t end = text.find_first_of("\r\n");
  if (end == std::string_view::npos) return std::nullopt;
  std::size_t length = end + 1;
  if (text[end] == '\r') {
    if (length == text.size() && more) return std::nullopt;  // an LF may follow
    if (length < text.size() && text[length] == '\n') ++length;
  }
  if (length > kMaxPrivateLine) return std::nullopt;
  return length;
}

bool opensDscPostScript(std::string_view line) noexcept { return line.starts_with(kDscFirstLine); }

DocumentKind documentKind(std::string_view head) noexcept {
  if (opensDscPostScript(head)) return DocumentKind::kDscPostScript;
  if (head.starts_with("%!")) return DocumentKind::kPostScript;
  if (head.starts_with("%PDF-")) return DocumentKind::kPdf;
  return DocumentKind::kOther;
}

std::optional<std::size_t> privateBlockOffset(std::string_view head, bool more) noexcept {
  const auto line = firstLineText(head, more);
  if (!line || !opensDscPostScript(*line)) return std::nullopt;
  return privateLineLength(head, more);
}

CopyResult copyDocument(int fd, std::string_view block, const DocumentWriter& write) {
  constexpr std::size_t kBlockSize = 64 * 1024;
  static_assert(kBlockSize > kMaxPrivateLine);
  std::string buffer(kBlockSize, '\0');
  const std::span<char> whole{buffer.data(), buffer.size()};
  std::ptrdiff_t got = readFully(fd, whole);
  if (got < 0) return {CopyResult::Status::kReadFailed, errno};
  if (!block.empty()) {
    const auto head = static_cast<std::size_t>(got);
    const std::string_view bytes{buffer.data(), head};
    const auto offset = privateBlockOffset(bytes, head == buffer.size());
    if (!offset) return {CopyResult::Status::kNotDscPostScript, 0};
    if (!write({buffer.data(), *offset}) || !write({block.data(), block.size()}) ||
        !write({buffer.data() + *offset, head - *offset})) {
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
