#include "codec/cipher.h"

#include <string.h>  // explicit_bzero

#include <algorithm>

#include "codec/utf8.h"

namespace vezel4::codec {
namespace {

constexpr std::uint8_t kPasswordFill = '+';
constexpr std::uint8_t kPkcs5FullBlock = 0x08;

// Erases a work buffer that held a password or key material; unlike memset it is not optimised
// away. (The texts handed in and out are the caller's.)
void wipe(std::span<std::uint8_t> bytes) noexcept { explicit_bzero(bytes.data(), bytes.size()); }

std::span<std::uint8_t, kDesBlockBytes> blockAt(std::span<std::uint8_t> buffer,
                                                std::size_t offset) noexcept {
  return buffer.subspan(offset).first<kDesBlockBytes>();
}

DesKeySchedule scheduleFor(const KeyTable& table, std::uint32_t keyId, std::uint32_t keySubId,
                           DesDirection direction) noexcept {
  NibbleSlots slots = KeyDecode(table.lookupKey(keyId, keySubId), table.order());
  return MakeKey(slots, direction);
}

}  // namespace

// ---- Key preparation and the block step --------------------------------------------------------

DesKeySchedule::DesKeySchedule(const NibbleSlots& slots, DesDirection direction) noexcept
    : direction_(direction) {
  DesKey key{};
  for (std::size_t k = 0; k < key.size(); ++k) {
    key[k] = static_cast<std::uint8_t>(((slots[2 * k] & 0x0FU) << 4U) | (slots[2 * k + 1] & 0x0FU));
  }
  // Nettle ignores the parity bits and reports weak keys by returning 0, but sets the schedule for
  // them all the same; the cipher uses every key as it is, so the answer is not needed.
  des_set_key(&context_, key.data());
  wipe(key);
}

DesKeySchedule::~DesKeySchedule() { explicit_bzero(&context_, sizeof context_); }

NibbleSlots KeyDecode(const DesKey& key, const NibbleOrder& order) noexcept {
  NibbleSlots slots{};
  for (std::size_t k = 0; k < key.size(); ++k) {
    slots[order[2 * k] & 0x0FU] = static_cast<std::uint8_t>(key[k] >> 4U);
    slots[order[2 * k + 1] & 0x0FU] = static_cast<std::uint8_t>(key[k] & 0x0FU);
  }
  return slots;
}

DesKeySchedule MakeKey(const NibbleSlots& slots, DesDirection direction) noexcept {
  return DesKeySchedule(slots, direction);
}

void DesMain(const DesKeySchedule& schedule,
             std::span<std::uint8_t, kDesBlockBytes> block) noexcept {
  if (schedule.direction_ == DesDirection::encryption) {
    des_encrypt(&schedule.context_, block.size(), block.data(), block.data());
  } else {
    des_decrypt(&schedule.context_, block.size(), block.data(), block.data());
  }
}

// ---- ECB over a buffer -------------------------------------------------------------------------

std::optional<std::size_t> DesEncryption(std::span<std::uint8_t> buffer, std::size_t length,
                                         DesPadding padding, std::uint32_t keyId,
                                         std::uint32_t keySubId, const KeyTable& table) noexcept {
  if (length > buffer.size()) return std::nullopt;
  const bool pad = padding == DesPadding::pkcs5;
  const std::size_t wholeBlocksEnd = length / kDesBlockBytes * kDesBlockBytes;
  const std::size_t resultLength = pad ? wholeBlocksEnd + kDesBlockBytes : length;
  if (resultLength > buffer.size()) return std::nullopt;

  const DesKeySchedule schedule = scheduleFor(table, keyId, keySubId, DesDirection::encryption);
  for (std::size_t at = 0; at < wholeBlocksEnd; at += kDesBlockBytes)
    DesMain(schedule, blockAt(buffer, at));
  if (pad) {
    const auto value = static_cast<std::uint8_t>(resultLength - length);  // 1 to 8
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(length),
              buffer.begin() + static_cast<std::ptrdiff_t>(resultLength), value);
    DesMain(schedule, blockAt(buffer, wholeBlocksEnd));
  }
  return resultLength;
}

bool DesDecryption(std::span<std::uint8_t> buffer, std::size_t length, DesPadding padding,
                   std::uint32_t keyId, std::uint32_t keySubId, const KeyTable& table) noexcept {
  // The first block is decrypted even when `length` is shorter.
  const std::size_t end = std::max<std::size_t>(1, length / kDesBlockBytes) * kDesBlockBytes;
  if (length > buffer.size() || end > buffer.size()) return false;

  const DesKeySchedule schedule = scheduleFor(table, keyId, keySubId, DesDirection::decryption);
  for (std::size_t at = 0; at < end; at += kDesBlockBytes) DesMain(schedule, blockAt(buffer, at));
  if (padding == DesPadding::pkcs5) {
    const std::uint8_t value = buffer[end - 1];
    if (value >= 1 && value <= kDesBlockBytes) buffer[end - value] = 0;
  }
  return true;
}

// ---- Password text -----------------------------------------------------------------------------

std::optional<std::string> OVCFStringEncodeWithEncrypt(std::string_view utf8, std::uint32_t keyId,
                                                       std::uint32_t keySubId,
                                                       const KeyTable& table) {
  if (utf8.size() > kMaxValueBytes || !isValidUtf8(utf8)) return std::nullopt;

  // The plaintext block, with room for the padding block that the encryption adds and we drop.
  std::array<std::uint8_t, kPasswordBlockBytes + kDesBlockBytes> block{};
  const std::size_t copied = std::min(utf8.size(), kPasswordBlockBytes);
  std::copy_n(utf8.begin(), copied, block.begin());
  const std::size_t fillEnd = std::max(copied, kMaxPasswordBytes);
  std::fill(block.begin() + static_cast<std::ptrdiff_t>(copied),
            block.begin() + static_cast<std::ptrdiff_t>(fillEnd), kPasswordFill);
  std::fill(block.begin() + static_cast<std::ptrdiff_t>(fillEnd),
            block.begin() + static_cast<std::ptrdiff_t>(kPasswordBlockBytes), kPkcs5FullBlock);

  const auto encrypted =
      DesEncryption(block, kPasswordBlockBytes, DesPadding::pkcs5, keyId, keySubId, table);
  if (!encrypted) return std::nullopt;  // cannot happen: the block has room for its padding
  const std::string cipher(block.begin(),
                           block.begin() + static_cast<std::ptrdiff_t>(kPasswordBlockBytes));
  wipe(block);
  return hexEncode(nibbleEncode(cipher));
}

std::optional<std::string> OVCFStringDecodeWithDecrypt(std::string_view encoded,
                                                       std::uint32_t keyId, std::uint32_t keySubId,
                                                       const KeyTable& table) {
  // Longer texts would not fit the hex decoding's 1024-byte result; they are refused rather than
  // cut, since a cut text would decrypt to a wrong password without any sign of it.
  if (encoded.size() > kMaxPasswordTextLength || !isAscii(encoded)) return std::nullopt;

  std::array<char, kMaxValueBytes + 1> nibbleText{};
  const std::size_t stored = OVCStringDecodeASCII(encoded, nibbleText, encoded.size());
  // The hex decoding is a NUL-terminated text: a "00" pair ends it.
  const std::string_view nibbles(
      nibbleText.data(), std::min(stored, std::char_traits<char>::length(nibbleText.data())));
  std::string bytes = nibbleDecode(nibbles);
  const std::size_t n = bytes.size();
  if (n == 0) return std::string{};

  std::array<std::uint8_t, kMaxValueBytes + 2> buffer{};  // zeroed; n is at most 512
  std::copy(bytes.begin(), bytes.end(), buffer.begin());
  if (n < kMaxPasswordBytes) {
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(n),
              buffer.begin() + static_cast<std::ptrdiff_t>(kMaxPasswordBytes), kPasswordFill);
  }
  if (!DesDecryption(buffer, n, DesPadding::pkcs5, keyId, keySubId, table))
    return std::nullopt;  // cannot happen

  // The text ends at the first "+" before its first NUL, else at that NUL or at n, whichever is first.
  const auto begin = buffer.begin();
  const auto nul = std::find(begin, buffer.end(), std::uint8_t{0});
  const auto plus = std::find(begin, nul, kPasswordFill);
  const auto end = plus != nul ? plus : std::min(nul, begin + static_cast<std::ptrdiff_t>(n));
  std::string text(begin, end);
  wipe(buffer);
  if (!isValidUtf8(text)) return std::nullopt;
  return text;
}

}  // namespace vezel4::codec
