#include "codec/utf8.h"

#include "contract/utf8.h"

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
  return contract::forEachUtf8CodePoint(text, [](char32_t) {});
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
