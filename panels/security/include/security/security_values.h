#pragma once
// How the Security page's values are kept in the model dictionary, and the one setting it reads
// from the preference file.
//
// Stored forms (codec/encoding.h, codec/cipher.h):
//   names and the box number   nibble text of the UTF-8 text
//   passwords                  password text (DES under the key of key id 4, key sub-id 0 of the
//                              installation's key table, codec::installedKeyTable)
//   an emptied field           "" itself, unencoded (so it overwrites an earlier value)
// The value helpers below store nothing for the empty text; the panel stores "" itself.
//
// Text is converted to UTF-8 exactly: a text that has no exact UTF-8 form (an unpaired
// surrogate) or is longer than the encoders take (1023 bytes) is not stored. No helper logs a
// value; the password helpers log one fixed line when the key table cannot be had
// ("[Security] no password key table: passwords are not stored"), never its reason, which may
// quote the provisioning file.

#include <cstdint>
#include <string>
#include <string_view>

#include "cf/cf.h"
#include "contract/job_options.h"

namespace vezel4::security {

// The key under which the panel's passwords are encrypted: the contract's, as the filter and
// vezel4-codec encrypt.
using contract::kPasswordKeyId;
using contract::kPasswordKeySubId;
// A key id or sub-id that selects no key: the password helpers then store and read plain nibble
// text.
inline constexpr std::uint32_t kNoPasswordKey = 0xFFFFFFFFU;

// --- Saving --------------------------------------------------------------------------------------

// Formats `value` as text (a string unchanged, another value its description) and, when that
// text is not empty, stores its nibble text under `key`. Nothing for a null dictionary or value,
// or a text that cannot be encoded.
void SaveEditText(cf::MutableDictionary* dictionary, std::string_view key, const cf::Object* value);
// The same, for the digits-only field.
void SaveEditTextNumber(cf::MutableDictionary* dictionary, std::string_view key,
                        const cf::Object* value);
// The same with the password text under (keyId, keySubId) when neither is kNoPasswordKey,
// else the nibble text. Nothing is stored when the text cannot be encrypted (no key table).
void SaveEditTextPassword(cf::MutableDictionary* dictionary, std::string_view key,
                          std::uint32_t keyId, std::uint32_t keySubId, const cf::Object* value);

// --- Loading -------------------------------------------------------------------------------------

// When `key` holds a string, *out becomes the text its nibble text decodes to; *out is left as
// it was when the key is absent, holds no string, or the string does not decode (not ASCII,
// longer than 1023 characters, not UTF-8 once decoded).
void LoadEditText(const cf::Dictionary* dictionary, std::string_view key, cf::StringRef* out);
void LoadEditTextNumber(const cf::Dictionary* dictionary, std::string_view key, cf::StringRef* out);
// The same for a password text under (keyId, keySubId) when neither is kNoPasswordKey, else a
// nibble text.
void LoadEditTextPassword(const cf::Dictionary* dictionary, std::string_view key,
                          std::uint32_t keyId, std::uint32_t keySubId, cf::StringRef* out);

// --- The preference file -------------------------------------------------------------------------

// The name of the environment variable that, when set and not empty, names the preference file
// instead of the build's setting (for tests and for installations that keep it elsewhere; it is
// ignored in a process running with raised privileges).
inline constexpr const char* kPreferencesFileVariable = "VEZEL4_SECURITY_PREFERENCES";

// The preference file: $VEZEL4_SECURITY_PREFERENCES when set and not empty, else the
// VEZEL4_SECURITY_PREFERENCES_FILE setting of the build
// (default "/Library/Preferences/local.orvane.printers.vezel4.plist").
[[nodiscard]] std::string securityPreferencesPath();

// Reads the preference file (an XML property list, never written by the panel): true and *out =
// the string stored under `key` in its root dictionary; false, *out untouched, when the file is
// missing or unreadable, its root is no dictionary, or the key is absent or holds no string.
bool OVPropertyGetString(std::string_view key, cf::StringRef* out);

}  // namespace vezel4::security
