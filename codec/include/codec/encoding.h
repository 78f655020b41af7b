#pragma once
// The text encodings in which the Security panel's values travel to the filter as job options.
//
// Nibble text: each byte b becomes the two characters 0x30 + (b >> 4) and 0x30 + (b & 0x0F), an
// alphabet of the sixteen characters "0".."9" ":" ";" "<" "=" ">" "?". Decoding takes the
// characters in pairs (c1, c2) and yields ((c1 - 0x30) * 16 + (c2 - 0x30)) modulo 256.
//
// Hex text: each character becomes its code as two lowercase hexadecimal digits (applied to nibble
// text only, so every character gives exactly two digits, the first "3"). Decoding reads each pair
// of characters the way strtol(…, 16) reads a two-character string and keeps the low eight bits.
//
// Password text (see cipher.h): 72 cipher bytes as nibble text (144 characters), that as hex text
// (288 characters).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vezel4::codec {

// Longest value, in bytes, that the encoders accept and the filter's work buffers hold
// (1024-byte buffers including the terminating NUL).
inline constexpr std::size_t kMaxValueBytes = 1023;

// The value of one hexadecimal digit of either case; nullopt for any other character.
[[nodiscard]] constexpr std::optional<std::uint8_t> hexDigitValue(char c) noexcept {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

// Raw steps, no limits. `bytes` may hold any byte values.
[[nodiscard]] std::string nibbleEncode(std::string_view bytes);
[[nodiscard]] std::string hexEncode(std::string_view text);

// One byte from a nibble pair. `low` is the second character, NUL for a lone last character.
[[nodiscard]] constexpr char nibblePair(char high, char low) noexcept {
  const auto value =
      (static_cast<unsigned char>(high) - 0x30) * 16 + (static_cast<unsigned char>(low) - 0x30);
  return static_cast<char>(static_cast<unsigned char>(value & 0xFF));
}

// Decodes every pair of `text`. An odd last character is paired with NUL as its low character
// (the panel side's rule).
[[nodiscard]] std::string nibbleDecode(std::string_view text);

// One byte from a hex pair, read as strtol(…, 16) reads the NUL-terminated text high, low: leading
// blanks, a sign and a "0x" prefix are accepted, reading stops at the first non-digit, and the low
// eight bits of the number are kept (so "-1" gives 0xFF and "zz" gives 0).
[[nodiscard]] char hexPair(char high, char low) noexcept;

// Decodes every pair of `text` with hexPair; an odd last character is paired with NUL.
[[nodiscard]] std::string hexDecode(std::string_view text);

// ---- The forms the encoders write ------------------------------------------------------------

// True for the sixteen characters of nibble text, "0" (0x30) to "?" (0x3F).
[[nodiscard]] constexpr bool isNibbleCharacter(char c) noexcept { return c >= 0x30 && c <= 0x3F; }

// True for 0-9, a-f and A-F.
[[nodiscard]] constexpr bool isHexDigit(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The index of the first character of `text` that is no nibble character, or npos. With an even
// length and no such character, `text` is nibble text as OVCFStringEncode writes it.
[[nodiscard]] std::size_t findNonNibbleCharacter(std::string_view text) noexcept;

// The index of the first pair of `text` that is not "3" and a hex digit (the hex text of a nibble
// character), or npos. With a length of 288 (kPasswordTextLength, cipher.h) and no such pair,
// `text` has the form of a password text; whether it decrypts is not looked at.
[[nodiscard]] std::size_t findNonPasswordTextPair(std::string_view text) noexcept;

// ---- Panel side -------------------------------------------------------------------------------

// The nibble text of the UTF-8 text `utf8`; nothing when it is longer than kMaxValueBytes or is
// not valid UTF-8.
[[nodiscard]] std::optional<std::string> OVCFStringEncode(std::string_view utf8);

// The text whose nibble text is `encoded`; nothing when `encoded` is not ASCII, is longer than
// kMaxValueBytes characters, or decodes to bytes that are not valid UTF-8.
[[nodiscard]] std::optional<std::string> OVCFStringDecode(std::string_view encoded);

// ---- Filter side ------------------------------------------------------------------------------
// These never fail: malformed input yields whatever bytes the rules give. They write into a
// caller's buffer and never past it.

// Decodes the nibble text `in` into `out`, pair by pair, stopping at the end of `in` or at a NUL
// character that would begin a pair. A lone last character yields no byte. At most
// out.size() - 1 bytes are stored (the rest of the input is dropped), then a NUL. Returns the
// number of bytes stored; 0 and nothing written when `out` is empty or `in` has no data.
std::size_t OVCStringDecode(std::string_view in, std::span<char> out) noexcept;

// Decodes the first `length` characters of the hex text `in` (characters past the end of `in`
// count as NUL) into `out`, one byte per pair, and terminates the output with a NUL. The output
// would be (length + 1) / 2 bytes; at most out.size() - 1 are stored. Returns the number stored.
std::size_t OVCStringDecodeASCII(std::string_view in, std::span<char> out,
                                 std::size_t length) noexcept;

}  // namespace vezel4::codec
