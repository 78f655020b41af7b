#pragma once
// The password cipher: single DES (FIPS 46-3) in ECB mode, each 8-byte block on its own, with
// PKCS #5 padding as an option, over a caller's buffer in place; and the password text built on it.
//
// The key comes from a key table (key_table.h) by key id and key sub-id; the nibble order of the
// table turns the 8 key bytes into the 64-bit DES key. The key schedule lives in a value made for
// each call, so calls may run on several threads at once.
//
// Password text: the password's UTF-8 bytes, then "+" up to index 63 when shorter than 64 bytes,
// then 0x08 up to index 71: a 72-byte plaintext block (a longer text contributes its first 72
// bytes). It is encrypted with padding (80 bytes), the first 72 cipher bytes are written as nibble
// text (144 characters) and that as hex text (288 characters, every even-indexed one "3").

#include <nettle/des.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "codec/encoding.h"
#include "codec/key_table.h"

namespace vezel4::codec {

inline constexpr std::size_t kDesBlockBytes = 8;

// Length of the plaintext block of a password, and of the cipher bytes a password text carries.
inline constexpr std::size_t kPasswordBlockBytes = 72;

// Longest password that restores exactly: decryption ends the text at index 64.
inline constexpr std::size_t kMaxPasswordBytes = 64;

// Length of every password text.
inline constexpr std::size_t kPasswordTextLength = kPasswordBlockBytes * 4;

// Longest text OVCFStringDecodeWithDecrypt reads: its hex decoding must fit 1023 bytes.
inline constexpr std::size_t kMaxPasswordTextLength = 2 * kMaxValueBytes;

// Sixteen four-bit values forming one 64-bit DES key, slot 0 the most significant four bits.
using NibbleSlots = std::array<std::uint8_t, 16>;

// Direction flag of MakeKey.
enum class DesDirection : std::uint8_t { decryption = 0, encryption = 1 };

// Padding flag of DesEncryption and DesDecryption.
enum class DesPadding : std::uint8_t { none = 0, pkcs5 = 1 };

// The key schedule of one DES key in one direction. Erased when it goes out of scope.
class DesKeySchedule {
 public:
  DesKeySchedule(const DesKeySchedule&) = delete;
  DesKeySchedule& operator=(const DesKeySchedule&) = delete;
  DesKeySchedule(DesKeySchedule&&) = delete;
  DesKeySchedule& operator=(DesKeySchedule&&) = delete;
  ~DesKeySchedule();

  [[nodiscard]] DesDirection direction() const noexcept { return direction_; }

 private:
  DesKeySchedule(const NibbleSlots& slots, DesDirection direction) noexcept;

  friend DesKeySchedule MakeKey(const NibbleSlots& slots, DesDirection direction) noexcept;
  friend void DesMain(const DesKeySchedule& schedule,
                      std::span<std::uint8_t, kDesBlockBytes> block) noexcept;

  des_ctx context_{};
  DesDirection direction_;
};

// The nibble slots of `key`: byte k's high four bits go to slot order[2k], its low four bits to
// slot order[2k + 1] (slot numbers modulo 16). With the plain order 0, 1, ..., 15 the slots are the
// key's nibbles in sequence.
[[nodiscard]] NibbleSlots KeyDecode(const DesKey& key, const NibbleOrder& order) noexcept;

// The key schedule of the DES key that the 16 slots form, read in slot order (slot 0 gives key bits
// 1 to 4 in FIPS numbering; only the low four bits of each slot are used), for `direction`. Parity
// bits are ignored, and weak keys are used as they are.
[[nodiscard]] DesKeySchedule MakeKey(const NibbleSlots& slots, DesDirection direction) noexcept;

// Encrypts or decrypts, as the schedule's direction says, one block in place; byte 0 holds bits 1
// to 8.
void DesMain(const DesKeySchedule& schedule,
             std::span<std::uint8_t, kDesBlockBytes> block) noexcept;

// Encrypts the first `length` bytes of `buffer` in place with the key that `table` gives for
// `keyId` and `keySubId`. Whole blocks are encrypted. Without padding the 0 to 7 bytes after the
// last whole block stay as they are and the result is `length`. With DesPadding::pkcs5 the r bytes
// after the last whole block are followed by 8 - r bytes of value 8 - r (eight bytes of 8 when r
// is 0) and that block is encrypted too; the result, a multiple of 8 greater than `length`, is
// (length / 8 + 1) * 8, and `buffer` must be at least that long.
// Returns the resulting length; nothing, with `buffer` unchanged, when `length` exceeds the buffer
// or the padding does not fit in it.
[[nodiscard]] std::optional<std::size_t> DesEncryption(std::span<std::uint8_t> buffer,
                                                       std::size_t length, DesPadding padding,
                                                       std::uint32_t keyId, std::uint32_t keySubId,
                                                       const KeyTable& table) noexcept;

// Decrypts `buffer` in place with the key that `table` gives for `keyId` and `keySubId`: the first
// block always, then each further whole block within `length`, so the buffer must hold at least 8
// bytes and at least `length` rounded down to a block. With DesPadding::pkcs5, when the last byte v
// of the last block decrypted is 1 to 8, a NUL is written v bytes before that block's end (the
// other padding bytes are not examined). No length is reported.
// Returns false, with `buffer` unchanged, when the buffer is shorter than `length` or than the
// blocks to decrypt.
[[nodiscard]] bool DesDecryption(std::span<std::uint8_t> buffer, std::size_t length,
                                 DesPadding padding, std::uint32_t keyId, std::uint32_t keySubId,
                                 const KeyTable& table) noexcept;

// The password text of the UTF-8 text `utf8` under the key that `table` gives for `keyId` and
// `keySubId` (the panel passes 4 and 0). Always 288 characters; nothing when the text is longer
// than 1023 bytes or is not valid UTF-8. Texts longer than 64 bytes do not restore exactly.
[[nodiscard]] std::optional<std::string> OVCFStringEncodeWithEncrypt(std::string_view utf8,
                                                                     std::uint32_t keyId,
                                                                     std::uint32_t keySubId,
                                                                     const KeyTable& table);

// The text whose password text is `encoded`: the hex text is decoded, that as nibble text (up to
// the first NUL it yields), giving n bytes; n = 0 gives the empty text. Otherwise the bytes are
// filled with "+" up to index 63, decrypted with padding and cut at the first "+" or NUL, or at n.
// Nothing when `encoded` is not ASCII, is longer than kMaxPasswordTextLength (2046) characters, or
// the result is not valid UTF-8. A wrong key is not detected: it gives some other text or nothing.
[[nodiscard]] std::optional<std::string> OVCFStringDecodeWithDecrypt(std::string_view encoded,
                                                                     std::uint32_t keyId,
                                                                     std::uint32_t keySubId,
                                                                     const KeyTable& table);

}  // namespace vezel4::codec
