#pragma once
// The job options that cross from the dialog side (the panels, vezel4-print, the jobs that
// vezel4-codec's values make) to OVVezel4Filter: every key spelled once, and which of them carry
// a password. The panels store their values under these keys in the print settings, the print
// system hands every top-level string entry and every marked PPD option to the filter as a job
// option of the same name, and the filter reads them by the same constants; so a key misspelt on
// either side does not compile.
//
// A new key is one constant here; a new password key is also named in kPasswordKeys.

#include <algorithm>
#include <array>
#include <string_view>

namespace vezel4::contract {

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

// True when `key` is exactly one of kPasswordKeys (case-sensitive, as the print settings are).
[[nodiscard]] constexpr bool isPasswordKey(std::string_view key) noexcept {
  return std::find(kPasswordKeys.begin(), kPasswordKeys.end(), key) != kPasswordKeys.end();
}

}  // namespace vezel4::contract
