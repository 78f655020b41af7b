/*
 * Stores the page's values as encoded ASCII text in a dictionary, reads them back, and looks up
 * plain strings in a preference file. The public save and load functions only choose an encoding;
 * the shared save and load run the steps, from value to text to UTF-8 to encoded text, or the
 * reverse. A step that fails ends the call before anything is written, so the dictionary entry or
 * the out value stays as it was. Nothing is reported to the caller, who has to compare or preset
 * the value to notice.
 */
#include "security/security_values.h"

#include <stdlib.h>

#include <optional>

#include "codec/cipher.h"
#include "codec/encoding.h"
#include "codec/key_table.h"
#include "toolkit/log.h"
#include "panelkit/foundation.h"

namespace vezel4::security {
namespace {

// How a value is written as text and read back.
enum class Encoding { kNibble, kPassword };

// Either half being kNoPasswordKey turns the cipher off. Saving and loading both ask this, so a
// value has to be loaded with the same pair it was saved with.
bool usesCipher(std::uint32_t keyId, std::uint32_t keySubId) noexcept {
  return keyId != kNoPasswordKey && keySubId != kNoPasswordKey;
}

// The text of a value: a string as it is, another value its description.
cf::StringRef textOf(const cf::Object* value) {
  if (value == nullptr) return nullptr;
  if (const auto* string = cf::as<cf::String>(value)) return cf::String::createCopy(*string);
  // A number is stored by its description: 42 becomes the text "42".
  return cf::String::createWithUTF8(value->description());
}

// The installation's key table, or nothing (logged with a fixed line: the reason may quote the
// provisioning file, key material included).
std::optional<codec::KeyTable> passwordKeyTable() {
  // Asked for at each password save or load; this file keeps no copy of the table between calls.
  codec::KeyTableResult result = codec::installedKeyTable();
  if (!result) {
    toolkit::NSLog("[Security] no password key table: passwords are not stored");
    return std::nullopt;
  }
  return *std::move(result);
}

std::optional<std::string> encode(std::string_view utf8, Encoding encoding, std::uint32_t keyId,
                                  std::uint32_t keySubId) {
  // Nibble text returns before the key table is asked for, so names and numbers are stored even
  // when no table can be had.
  if (encoding == Encoding::kNibble) return codec::OVCFStringEncode(utf8);
  const std::optional<codec::KeyTable> table = passwordKeyTable();
  if (!table) return std::nullopt;
  return codec::OVCFStringEncodeWithEncrypt(utf8, keyId, keySubId, *table);
}

std::optional<std::string> decode(std::string_view encoded, Encoding encoding, std::uint32_t keyId,
                                  std::uint32_t keySubId) {
  if (encoding == Encoding::kNibble) return codec::OVCFStringDecode(encoded);
  const std::optional<codec::KeyTable> table = passwordKeyTable();
  if (!table) return std::nullopt;
  return codec::OVCFStringDecodeWithDecrypt(encoded, keyId, keySubId, *table);
}

void save(cf::MutableDictionary* dictionary, std::string_view key, const cf::Object* value,
          Encoding encoding, std::uint32_t keyId = kNoPasswordKey,
          std::uint32_t keySubId = kNoPasswordKey) {
  if (dictionary == nullptr) return;
  const cf::StringRef text = textOf(value);
  // Empty text neither stores nor removes anything. A caller who wants a cleared field to replace
  // an earlier value has to write that itself.
  if (text == nullptr || text->empty()) return;
  // Fails for text that has no UTF-8 form, such as an unpaired surrogate.
  const std::optional<std::string> utf8 = text->getCString(cf::kCFStringEncodingUTF8);
  if (!utf8) return;
  const std::optional<std::string> encoded = encode(*utf8, encoding, keyId, keySubId);
  if (!encoded) return;
  dictionary->setValue(key, cf::String::createWithUTF8(*encoded));
}

void load(const cf::Dictionary* dictionary, std::string_view key, cf::StringRef* out,
          Encoding encoding, std::uint32_t keyId = kNoPasswordKey,
          std::uint32_t keySubId = kNoPasswordKey) {
  if (dictionary == nullptr || out == nullptr) return;
  // An absent key and a value that is no string both end here. Unlike save, load does not turn a
  // number into text.
  const auto* stored = cf::as<cf::String>(dictionary->getValue(key));
  if (stored == nullptr) return;
  // Encoded text is ASCII, so a stored string with any other character was not written by save and
  // is left alone.
  const std::optional<std::string> encoded = stored->getCString(cf::kCFStringEncodingASCII);
  if (!encoded) return;
  const std::optional<std::string> decoded = decode(*encoded, encoding, keyId, keySubId);
  if (!decoded) return;
  // The decoded bytes may not be UTF-8, for instance after a foreign or damaged entry; the out
  // value is replaced only once a string has been made of them.
  if (cf::StringRef text = cf::String::createWithUTF8(*decoded)) *out = std::move(text);
}

}  // namespace

void SaveEditText(cf::MutableDictionary* dictionary, std::string_view key,
                  const cf::Object* value) {
  save(dictionary, key, value, Encoding::kNibble);
}

// The number is treated as text and never parsed, so "007" keeps its leading zeros.
void SaveEditTextNumber(cf::MutableDictionary* dictionary, std::string_view key,
                        const cf::Object* value) {
  save(dictionary, key, value, Encoding::kNibble);
}

void SaveEditTextPassword(cf::MutableDictionary* dictionary, std::string_view key,
                          std::uint32_t keyId, std::uint32_t keySubId, const cf::Object* value) {
  if (usesCipher(keyId, keySubId)) {
    save(dictionary, key, value, Encoding::kPassword, keyId, keySubId);
  } else {
    save(dictionary, key, value, Encoding::kNibble);
  }
}

void LoadEditText(const cf::Dictionary* dictionary, std::string_view key, cf::StringRef* out) {
  load(dictionary, key, out, Encoding::kNibble);
}

void LoadEditTextNumber(const cf::Dictionary* dictionary, std::string_view key,
                        cf::StringRef* out) {
  load(dictionary, key, out, Encoding::kNibble);
}

void LoadEditTextPassword(const cf::Dictionary* dictionary, std::string_view key,
                          std::uint32_t keyId, std::uint32_t keySubId, cf::StringRef* out) {
  if (usesCipher(keyId, keySubId)) {
    load(dictionary, key, out, Encoding::kPassword, keyId, keySubId);
  } else {
    load(dictionary, key, out, Encoding::kNibble);
  }
}

std::string securityPreferencesPath() {
  // secure_getenv gives null when the process runs with raised privileges, so the path from the
  // build is used there whatever the environment says.
  const char* override = ::secure_getenv(kPreferencesFileVariable);
  if (override != nullptr && *override != '\0') return override;
  return VEZEL4_SECURITY_PREFERENCES_FILE;
}

// Reads the file anew on each call, so a change to it is seen by the next one. The string is
// returned as it stands, without the decoding the Load functions do, and false means that out was
// not touched.
bool OVPropertyGetString(std::string_view key, cf::StringRef* out) {
  if (out == nullptr) return false;
  const cf::StringRef path = cf::String::createWithUTF8(securityPreferencesPath());
  // Holds the parsed tree while dictionary and value point into it, which is why the result is a
  // copy.
  const cf::ObjectRef root = panelkit::MyPListCreateDictionaryFromPath(path.get());
  const auto* dictionary = cf::as<cf::Dictionary>(root.get());
  if (dictionary == nullptr) return false;
  const auto* value = cf::as<cf::String>(dictionary->getValue(key));
  if (value == nullptr) return false;
  *out = cf::String::createCopy(*value);
  return true;
}

}  // namespace vezel4::security
