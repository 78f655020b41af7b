/*
 * Checks text for ASCII and for strict UTF-8, and shortens it to a byte limit without splitting a
 * character. The validator decodes one character at a time and tests its value; truncation
 * validates nothing and only looks at bytes near the cut.
 */
#include "codec/utf8.h"

namespace vezel4::codec {
namespace {

constexpr bool isContinuation(unsigned char byte) noexcept { return (byte & 0xC0U) == 0x80U; }

}  // namespace

bool isAscii(std::string_view text) noexcept {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > 0x7FU) return false;
  }
  return true;
}

bool isValidUtf8(std::string_view text) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p < end) {
    const unsigned char lead = *p;
    if (lead < 0x80U) {
      ++p;
      continue;
    }
    std::size_t length = 0;
    char32_t min = 0;
    char32_t code = 0;
    if (lead >= 0xC2U && lead <= 0xDFU) {
      length = 2, min = 0x80, code = lead & 0x1FU;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
      length = 3, min = 0x800, code = lead & 0x0FU;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
      length = 4, min = 0x10000, code = lead & 0x07U;
    } else {
      return false;  // continuation byte, C0/C1 overlong lead, or F5..FF
    }
    // Checked before the loop so that p[i] stays inside the text when it stops in the middle of a
    // character.
    if (static_cast<std::size_t>(end - p) < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
      if (!isContinuation(p[i])) return false;
      code = (code << 6U) | (p[i] & 0x3FU);
    }
    // E0 80 80 decodes to 0, below the three-byte minimum of 0x800, so the overlong form fails; ED
    // A0 80 decodes to 0xD800, a surrogate.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    p += length;
  }
  return true;
}

std::string_view truncateUtf8(std::string_view text, std::size_t maxBytes) noexcept {
  if (text.size() <= maxBytes) return text;
  std::size_t cut = maxBytes;
  // Step back over at most three continuation bytes to the lead byte of the cut character.
  for (std::size_t back = 0; back < 3 && cut > 0; ++back) {
    // Index cut is readable because the text is longer than maxBytes. For C3 A9 and a limit of 1,
    // A9 moves the cut to 0 and the result is empty.
    if (!isContinuation(static_cast<unsigned char>(text[cut]))) break;
    --cut;
  }
  if (isContinuation(static_cast<unsigned char>(text[cut]))) cut = maxBytes;  // not UTF-8 here
  return text.substr(0, cut);
}

}  // namespace vezel4::codec
