// The value decoders on any text: they never read or write outside their buffers, and the panel
// side's encode/decode pairs give back what they were given.
#include <array>
#include <cstdlib>
#include <string>

#include "codec/cipher.h"
#include "codec/encoding.h"
#include "codec/key_table.h"
#include "codec/utf8.h"
#include "fuzz_support.h"

using namespace vezel4::codec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vezel4::fuzz::Bytes in{data, size};
  const std::size_t capacity = 1 + in.byte() * 5U;
  const std::string_view text = in.rest();

  // The filter's decoders, into buffers of every size, with a guard the decoders must not touch.
  std::string out(capacity + 1, '\x5A');
  const std::size_t n = OVCStringDecode(text, {out.data(), capacity});
  if (n >= capacity || out[n] != '\0' || out[capacity] != '\x5A') std::abort();
  const std::size_t h = OVCStringDecodeASCII(text, {out.data(), capacity}, text.size());
  if (h >= capacity || out[h] != '\0' || out[capacity] != '\x5A') std::abort();

  // The panel side's pair.
  if (const auto encoded = OVCFStringEncode(text)) {
    // The decoder reads at most 1023 characters, so only texts of up to 511 bytes come back.
    if (encoded->size() <= kMaxValueBytes && OVCFStringDecode(*encoded) != std::string{text})
      std::abort();
    if (hexDecode(hexEncode(*encoded)) != *encoded) std::abort();
  } else if (text.size() <= kMaxValueBytes && isValidUtf8(text)) {
    std::abort();
  }
  if (const auto decoded = OVCFStringDecode(text)) {
    if (!isValidUtf8(*decoded)) std::abort();
  }
  // The password pair: any text decodes without harm; a password (at most 64 bytes of UTF-8
  // without "+" or NUL) comes back exactly.
  static const KeyTable table = KeyTable::builtIn();
  if (const auto decrypted = OVCFStringDecodeWithDecrypt(text, 4, 0, table)) {
    if (!isValidUtf8(*decrypted)) std::abort();
  }
  const std::string_view password = text.substr(0, kMaxPasswordBytes);
  if (isValidUtf8(password) &&
      password.find_first_of(std::string_view{"+\0", 2}) == std::string_view::npos) {
    const auto stored = OVCFStringEncodeWithEncrypt(password, 4, 0, table);
    if (!stored || stored->size() != kPasswordTextLength) std::abort();
    if (OVCFStringDecodeWithDecrypt(*stored, 4, 0, table) != std::string{password}) std::abort();
  }

  const std::string_view cut = truncateUtf8(text, capacity);
  if (cut.size() > capacity || (isValidUtf8(text) && !isValidUtf8(cut))) std::abort();
  return 0;
}
