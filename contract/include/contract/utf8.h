#pragma once
// Reading UTF-8 one code point at a time: the one decoder behind codec's UTF-8 check and the
// Security fields' rules on UTF-8 values.

#include <cstddef>
#include <optional>
#include <string_view>

namespace vezel4::contract {

struct Utf8CodePoint {
  char32_t value;
  std::size_t size;  // its bytes in the text, 1 to 4
};

// The code point whose UTF-8 form starts at byte `at` of `text` (at < text.size()), or nothing
// when the bytes there are no well-formed UTF-8: a continuation byte, an overlong form (C0, C1,
// or a longer form than the value needs), a surrogate (U+D800 … U+DFFF), a value above U+10FFFF,
// a lead byte F5 … FF, or a character cut short by the end of the text. NUL is a character.
[[nodiscard]] constexpr std::optional<Utf8CodePoint> decodeUtf8At(std::string_view text,
                                                                  std::size_t at) noexcept {
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byteAt(at);
  if (lead < 0x80U) return Utf8CodePoint{lead, 1};
  std::size_t size = 0;
  char32_t min = 0;
  char32_t value = 0;
  if (lead >= 0xC2U && lead <= 0xDFU) {
    size = 2, min = 0x80, value = lead & 0x1FU;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    size = 3, min = 0x800, value = lead & 0x0FU;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    size = 4, min = 0x10000, value = lead & 0x07U;
  } else {
    return std::nullopt;  // continuation byte, C0/C1 overlong lead, or F5..FF
  }
  if (text.size() - at < size) return std::nullopt;
  for (std::size_t i = 1; i < size; ++i) {
    const unsigned char next = byteAt(at + i);
    if ((next & 0xC0U) != 0x80U) return std::nullopt;
    value = (value << 6U) | (next & 0x3FU);
  }
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return Utf8CodePoint{value, size};
}

// Calls `visit(codePoint)` for each code point of `text` in order. False when `text` is no
// well-formed UTF-8 (the code points before the fault have been visited), else true.
template <typename Visit>
[[nodiscard]] constexpr bool forEachUtf8CodePoint(std::string_view text, Visit&& visit) {
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<Utf8CodePoint> decoded = decodeUtf8At(text, at);
    if (!decoded) return false;
    visit(decoded->value);
    at += decoded->size;
  }
  return true;
}

}  // namespace vezel4::contract
