#include "codec/encoding.h"

#include <cstdlib>

#include "codec/utf8.h"

namespace vezel4::codec {
namespace {

constexpr char kNibbleBase = 0x30;
constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

std::size_t findNonNibbleCharacter(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!isNibbleCharacter(text[i])) return i;
  }
  return std::string_view::npos;
}

std::size_t findNonPasswordTextPair(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size(); i += 2) {
    if (text[i] != '3' || i + 1 >= text.size() || !isHexDigit(text[i + 1])) return i;
  }
  return std::string_view::npos;
}

std::string nibbleEncode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Byte 0xAF gives 0x30 + 10 and 0x30 + 15, the characters ":" and "?"; the cast to unsigned
    // above keeps bytes from 0x80 up from shifting as negative numbers.
    out.push_back(static_cast<char>(kNibbleBase + (b >> 4U)));
    out.push_back(static_cast<char>(kNibbleBase + (b & 0x0FU)));
  }
  return out;
}

std::string nibbleDecode(std::string_view text) {
  std::string out;
  out.reserve((text.size() + 1) / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    out.push_back(nibblePair(text[i], i + 1 < text.size() ? text[i + 1] : '\0'));
  }
  return out;
}

std::string hexEncode(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x10U) out.push_back(kHexDigits[b >> 4U]);  // codes below 0x10 give one digit
    out.push_back(kHexDigits[b & 0x0FU]);
  }
  return out;
}

char hexPair(char high, char low) noexcept {
  const char pair[3] = {high, low, '\0'};
  const long value = std::strtol(pair, nullptr, 16);
  // The detour through unsigned long makes a negative number wrap: "-f" reads as -15 and gives
  // 0xF1.
  return static_cast<char>(static_cast<unsigned char>(static_cast<unsigned long>(value) & 0xFFU));
}

std::string hexDecode(std::string_view text) {
  std::string out;
  out.reserve((text.size() + 1) / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    out.push_back(hexPair(text[i], i + 1 < text.size() ? text[i + 1] : '\0'));
  }
  return out;
}

std::optional<std::string> OVCFStringEncode(std::string_view utf8) {
  if (utf8.size() > kMaxValueBytes || !isValidUtf8(utf8)) return std::nullopt;
  return nibbleEncode(utf8);
}

std::optional<std::string> OVCFStringDecode(std::string_view encoded) {
  if (encoded.size() > kMaxValueBytes || !isAscii(encoded)) return std::nullopt;
  std::string bytes = nibbleDecode(encoded);
  if (!isValidUtf8(bytes)) return std::nullopt;
  return bytes;
}

std::size_t OVCStringDecode(std::string_view in, std::span<char> out) noexcept {
  if (out.empty() || in.data() == nullptr) return 0;
  const std::size_t capacity = out.size() - 1;
  std::size_t stored = 0;
  // Testing i + 1 drops a lone last character, and testing capacity keeps one place free for the
  // NUL written after the loop.
  for (std::size_t i = 0; i + 1 < in.size() && stored < capacity; i += 2) {
    if (in[i] == '\0') break;
    // A NUL low character is the end of a NUL-terminated text: the lone high character is dropped.
    if (in[i + 1] == '\0') break;
    out[stored++] = nibblePair(in[i], in[i + 1]);
  }
  out[stored] = '\0';
  return stored;
}

std::size_t OVCStringDecodeASCII(std::string_view in, std::span<char> out,
                                 std::size_t length) noexcept {
  if (out.empty()) return 0;
  const std::size_t capacity = out.size() - 1;
  const auto at = [in](std::size_t i) noexcept { return i < in.size() ? in[i] : '\0'; };
  std::size_t stored = 0;
  for (std::size_t i = 0; i < length && stored < capacity; i += 2) {
    out[stored++] = hexPair(at(i), at(i + 1));
  }
  out[stored] = '\0';
  return stored;
}

}  // namespace vezel4::codec
