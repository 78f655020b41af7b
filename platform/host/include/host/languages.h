#pragma once
// The user's languages: the one answer that the panels' strings tables, the PPD's translations
// and vezel4-print's own texts all follow, so that a panel, the PPD's choices on it and the window
// around it never speak two languages.
//
// Where the answer comes from, first to last:
//   LANGUAGE      a colon-separated list of languages ("fr_CA:fr:de"), read whatever the locale,
//                 even "C" (gettext alone would ignore it then: the window follows this answer,
//                 not gettext's, see vezel4-print's catalogue setup)
//   LC_ALL, LC_MESSAGES, LANG
//                 the first of them that is set and not empty: one locale name,
//                 language[_REGION][.codeset][@modifier]
// Each entry gives its language with its region first ("fr_CA"), then the language alone ("fr"):
// a region falls back to its language. "C", "POSIX" and "en…" stand for English, which ends the
// list: a language after English is never used. An entry that is no language name is skipped.
//
// Chinese is told by its script, as the desktop platform names its folders: "zh-Hant"
// (Traditional) for the regions TW, HK and MO and for the script Hant (zh-Hant, zh_TW, zh@Hant),
// "zh-Hans" (Simplified) for every other Chinese (zh, zh_CN, zh_SG, zh-Hans).
//
// The list is worked out again at every call (nothing cached), unless a process sets its own
// list (setPreferredLanguages), which then wins over the environment: a host that writes output
// that must never change with the language sets English.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cf/api.h"

namespace vezel4::host {

// English, the language of every default text.
inline constexpr std::string_view kEnglish = "en";

// Reads one environment variable; null when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The user's languages from `environment` (see the header comment), most wanted first: tags such
// as "fr_CA", "fr", "ja", "zh-Hans", each once, ending with "en" (also when nothing is set).
[[nodiscard]] VEZEL4_PLATFORM_API std::vector<std::string> languagesFromEnvironment(
    const EnvironmentLookup& environment);

// The process's list: the one set with setPreferredLanguages, else languagesFromEnvironment of
// the process environment.
[[nodiscard]] VEZEL4_PLATFORM_API std::vector<std::string> preferredLanguages();

// Sets the process's list (its entries as LANGUAGE entries are read); nothing returns to the
// environment's answer.
VEZEL4_PLATFORM_API void setPreferredLanguages(std::optional<std::vector<std::string>> languages);

// The first of the user's languages (in `preferred` order) that `available` offers, or none when
// English comes first or nothing matches (then the English texts are used). `available` holds
// tags as above ("fr", "zh-Hans", "pt_BR").
[[nodiscard]] VEZEL4_PLATFORM_API std::optional<std::string> chooseLanguage(
    std::span<const std::string> preferred, std::span<const std::string> available);

// The tag of one language name (a LANGUAGE entry, a locale name, a *cupsLanguages entry): its
// most specific tag ("fr_CA", "zh-Hans" for "zh_CN"), "en" for English, empty for no language.
[[nodiscard]] VEZEL4_PLATFORM_API std::string languageTag(std::string_view name);

// The name a tag has in the POSIX world (gettext's catalogue folders, a PPD's *cupsLanguages and
// "ll." translations): "zh-Hans" is "zh_CN", "zh-Hant" is "zh_TW", every other tag is itself.
[[nodiscard]] VEZEL4_PLATFORM_API std::string posixLanguageName(std::string_view tag);

}  // namespace vezel4::host
