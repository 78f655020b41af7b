#pragma once
// The job options that cross from the dialog side (the panels, vezel4-print, the jobs that
// vezel4-codec's values make) to OVVezel4Filter: every key spelled once, and which of them carry
// a password. The panels store their values under these keys in the print settings, the print
// system hands every top-level string entry and every marked PPD option to the filter as a job
// option of the same name, and the filter reads them by the same constants; so a key misspelt on
// either side does not compile.
//
// A new key is one constant here; a new password key is also named in kPasswordKeys. What the
// Security fields take is security_fields.h, the output modes output_modes.h, the private block
// that carries a job's passwords in its document private_block.h.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vezel4::contract {

// How the filter compares the values of on/off options and output modes: whole values, without
// regard to ASCII case.
[[nodiscard]] constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// --- The Security page's values (print-settings keys that are no PPD options) ------------------
// Names and numbers travel as nibble text, passwords as password text (codec/encoding.h).

// The user's full name, plain UTF-8; and "public" or "private" (user authentication).
inline constexpr const char* kLoginName = "local.orvane.printers.vezel4.loginName";
inline constexpr const char* kUserType = "local.orvane.printers.vezel4.userType";
inline constexpr const char* kSecureName = "local.orvane.printers.vezel4.secureName";
inline constexpr const char* kSecureKey = "local.orvane.printers.vezel4.secureKey";
inline constexpr const char* kBoxNumber = "local.orvane.printers.vezel4.boxNumber";
inline constexpr const char* kBoxFileName = "local.orvane.printers.vezel4.boxFileName";
inline constexpr const char* kUserName = "local.orvane.printers.vezel4.userName";
inline constexpr const char* kUserKey = "local.orvane.printers.vezel4.userKey";
inline constexpr const char* kSectionName = "local.orvane.printers.vezel4.sectionName";
inline constexpr const char* kSectionKey = "local.orvane.printers.vezel4.sectionKey";

// --- PPD options of the Security page, read as job options of the same name ---------------------

inline constexpr const char* kWaitMode = "WaitMode";
inline constexpr const char* kAuthentication = "OVAuthentication";
inline constexpr const char* kSectionManagement = "OVSectionManagement";
// Written by no panel: "true" (any case) keeps the private passwords out of the header.
inline constexpr const char* kAdvancedSecurity = "OVAdvancedSecurity";

// --- The Security fields as typed values: PPD options for every other print dialog -------------
// Each is "None" or "Custom.TEXT" with the text as typed (GTK's dialog, CUPS's web interface,
// lp). The filter checks the text with its field's rules and turns it into the field's own
// value (fieldKey), which wins when a job carries both. The Security page and vezel4-print never
// send them: their fields travel encoded.

struct TypedFieldOption {
  const char* option;    // the PPD option
  const char* fieldKey;  // the Security field whose value it gives (security_fields.h)
};

inline constexpr std::array<TypedFieldOption, 8> kTypedFieldOptions{{
    {"OVSecureID", kSecureName},
    {"OVSecurePassword", kSecureKey},
    {"OVBoxNumber", kBoxNumber},
    {"OVBoxFileName", kBoxFileName},
    {"OVUserName", kUserName},
    {"OVUserPassword", kUserKey},
    {"OVSectionName", kSectionName},
    {"OVSectionPassword", kSectionKey},
}};

// The typed option named exactly `option`, or null.
[[nodiscard]] constexpr const TypedFieldOption* findTypedFieldOption(
    std::string_view option) noexcept {
  for (const TypedFieldOption& typed : kTypedFieldOptions) {
    if (option == typed.option) return &typed;
  }
  return nullptr;
}

// The typed option whose field is `fieldKey`, or empty. (A name, not a pointer: GCC cannot fold
// a comparison of a table element's address with null under the sanitizers.)
[[nodiscard]] constexpr std::string_view typedOptionOfField(std::string_view fieldKey) noexcept {
  for (const TypedFieldOption& typed : kTypedFieldOptions) {
    if (fieldKey == typed.fieldKey) return typed.option;
  }
  return {};
}

// --- The standard controls: PPD options for the clients that know only the standard names --------
// Two-sided printing as Duplex (IPP sides, GTK's and Qt's two-sided controls) and printer-resolution
// as SetResolution. The panels show neither, and vezel4-print sends neither: the job takes the
// queue's default of each, so the panels' own options decide as they always did.
inline constexpr const char* kStandardDuplex = "Duplex";
inline constexpr const char* kRequestedResolution = "SetResolution";
inline constexpr std::array<std::string_view, 2> kStandardControlOptions{kStandardDuplex,
                                                                         kRequestedResolution};

// True when `option` is exactly one of kStandardControlOptions.
[[nodiscard]] constexpr bool isStandardControlOption(std::string_view option) noexcept {
  return std::find(kStandardControlOptions.begin(), kStandardControlOptions.end(), option) !=
         kStandardControlOptions.end();
}

// --- The job's private values (private_block.h) -------------------------------------------------

// The token of the private block that carries a job's passwords in its document: a fresh word for
// each job, written by vezel4-print and vezel4-codec prepare, read by the filter.
inline constexpr const char* kPrivateToken = "local.orvane.printers.vezel4.privateToken";

// --- The print system's own settings ----------------------------------------------------------

inline constexpr const char* kJobName = "com.apple.print.JobInfo.PMJobName";
inline constexpr const char* kBorder = "com.apple.print.PrintSettings.PMBorder..b.";

// The product word: the top-level print-settings key of the product dictionary, which holds the
// panels' model dictionary of each print queue. A dictionary, so it never reaches the filter.
inline constexpr const char* kProductDictionaryKey = "vezel4";

// --- Passwords ---------------------------------------------------------------------------------

// The keys whose values are passwords: their values (password texts, or the typed passwords
// before they are encrypted) are never logged, shown, kept in a settings file or put on a
// command line.
inline constexpr std::array<std::string_view, 3> kPasswordKeys{kSecureKey, kUserKey, kSectionKey};

// The key of the installation's key table (codec/key_table.h) under which every password is
// encrypted into its password text: by the Security page, by the filter for a typed password or
// a PIN, by vezel4-codec.
inline constexpr std::uint32_t kPasswordKeyId = 4;
inline constexpr std::uint32_t kPasswordKeySubId = 0;

// True when `key` is exactly one of kPasswordKeys: the Security page's own passwords, the values a
// private block carries (private_block.h).
[[nodiscard]] constexpr bool isEncodedPasswordKey(std::string_view key) noexcept {
  return std::find(kPasswordKeys.begin(), kPasswordKeys.end(), key) != kPasswordKeys.end();
}

namespace detail {
constexpr std::size_t typedPasswordCount() noexcept {
  return static_cast<std::size_t>(std::count_if(
      kTypedFieldOptions.begin(), kTypedFieldOptions.end(),
      [](const TypedFieldOption& typed) { return isEncodedPasswordKey(typed.fieldKey); }));
}
}  // namespace detail

// The typed options that carry a password as typed (those whose field is a password): the same
// holds for their values.
inline constexpr auto kTypedPasswordOptions = [] {
  std::array<std::string_view, detail::typedPasswordCount()> options{};
  std::size_t i = 0;
  for (const TypedFieldOption& typed : kTypedFieldOptions) {
    if (isEncodedPasswordKey(typed.fieldKey)) options.at(i++) = typed.option;
  }
  return options;
}();

// True when `key` is exactly one of kPasswordKeys or kTypedPasswordOptions (case-sensitive, as
// the print settings are).
[[nodiscard]] constexpr bool isPasswordKey(std::string_view key) noexcept {
  return isEncodedPasswordKey(key) ||
         std::find(kTypedPasswordOptions.begin(), kTypedPasswordOptions.end(), key) !=
             kTypedPasswordOptions.end();
}

}  // namespace vezel4::contract
