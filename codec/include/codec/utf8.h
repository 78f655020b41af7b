#pragma once
// UTF-8 checks shared by the encoders, the filter's header writer and the tools.

#include <cstddef>
#include <string_view>

namespace vezel4::codec {

// True when `text` is well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates (U+D800..U+DFFF) and nothing above U+10FFFF. The empty text is valid; NUL is a
// valid character.
[[nodiscard]] bool isValidUtf8(std::string_view text) noexcept;

// True when every byte of `text` is below 0x80.
[[nodiscard]] bool isAscii(std::string_view text) noexcept;

// The longest prefix of `text` that is at most `maxBytes` long and does not end inside a UTF-8
// character: when the cut would fall on a continuation byte, it moves back to the start of that
// character. Bytes that are not UTF-8 are treated as one-byte characters, so the result is never
// shorter than `maxBytes` minus 3 when `text` is longer than `maxBytes`.
[[nodiscard]] std::string_view truncateUtf8(std::string_view text, std::size_t maxBytes) noexcept;

}  // namespace vezel4::codec
