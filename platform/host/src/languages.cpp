/*
 * Turns the user's language settings into an ordered list of tags and picks from it the
 * localisation a bundle should use. The list comes from setPreferredLanguages or, failing that,
 * from the environment; either way addEntry expands each entry through tagsOf and drops repeats.
 * English closes the list, because it stands for the unlocalised texts and nothing after it could
 * be reached. chooseLanguage then returns the first tag a bundle has, or nothing once it meets
 * English.
 */
#include "host/languages.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace vezel4::host {
namespace {

// Unset means that the environment decides; a list that is set but empty gives English alone.
struct Values {
  std::optional<std::vector<std::string>> languages;
};

Values& values() {
  static Values v;
  return v;
}

// Tests ASCII letters by range, so the result does not depend on the C locale.
bool isLetters(std::string_view text, std::size_t least, std::size_t most) {
  return text.size() >= least && text.size() <= most &&
         std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

std::string lower(std::string_view text) {
  std::string result{text};
  for (char& c : result) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return result;
}

std::string upper(std::string_view text) {
  std::string result{text};
  for (char& c : result) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return result;
}

// The tags one entry (a LANGUAGE entry or a locale name) stands for, most specific first; empty
// for an entry that names no language. English gives {"en"}.
std::vector<std::string> tagsOf(std::string_view entry) {
  // The C locale under its usual names, such as "C.UTF-8", counts as English and so ends the list.
  if (entry == "C" || entry == "POSIX" || entry.starts_with("C.")) return {std::string{kEnglish}};
  std::string_view modifier;
  // The modifier is cut off before the encoding, so "de_DE.UTF-8@euro" leaves "de_DE".
  if (const auto at = entry.find('@'); at != std::string_view::npos) {
    modifier = entry.substr(at + 1);
    entry = entry.substr(0, at);
  }
  if (const auto dot = entry.find('.'); dot != std::string_view::npos) entry = entry.substr(0, dot);
  // language, then "_" or "-" and a region or a script
  const auto separator = entry.find_first_of("_-");
  const std::string language = lower(entry.substr(0, separator));
  if (!isLetters(language, 2, 3)) return {};
  std::string region;
  std::string script;
  if (separator != std::string_view::npos) {
    // Region and script may come in either order and are told apart by length: "zh-Hant-TW" gives
    // script "hant" and region "TW". Any other part, such as the digits in "es_419", voids the
    // whole entry; empty parts are skipped.
    for (std::string_view rest = entry.substr(separator + 1); !rest.empty();) {
      const auto next = rest.find_first_of("_-");
      const std::string_view part = rest.substr(0, next);
      if (isLetters(part, 4, 4)) {
        script = lower(part);
      } else if (isLetters(part, 2, 2)) {
        region = upper(part);
      } else if (!part.empty()) {
        return {};
      }
      rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
    }
  }
  if (isLetters(modifier, 4, 4)) script = lower(modifier);
  if (language == kEnglish) return {std::string{kEnglish}};
  // Chinese is split by script, not by region. A script that is given wins, so "zh-Hans-HK" is
  // "zh-Hans", while plain "zh_HK" is "zh-Hant" and plain "zh" is "zh-Hans".
  if (language == "zh") {
    const bool traditional =
        script == "hant" ||
        (script.empty() && (region == "TW" || region == "HK" || region == "MO"));
    return {traditional ? "zh-Hant" : "zh-Hans"};
  }
  if (region.empty()) return {language};
  // The bare language follows as a fallback: "de_AT" gives "de_AT", then "de".
  return {language + "_" + region, language};
}

// Adds the tags not yet listed and sets `ended` at English. "pt_BR" and then "pt_PT" give pt_BR,
// pt, pt_PT: the second "pt" is dropped.
void addEntry(std::vector<std::string>& languages, std::string_view entry, bool& ended) {
  for (std::string& tag : tagsOf(entry)) {
    if (ended) return;
    if (std::find(languages.begin(), languages.end(), tag) == languages.end()) {
      languages.push_back(tag);
    }
    ended = tag == kEnglish;
  }
}

}  // namespace

std::vector<std::string> languagesFromEnvironment(const EnvironmentLookup& environment) {
  std::vector<std::string> languages;
  bool ended = false;
  const auto variable = [&](const char* name) -> std::string_view {
    const char* value = environment ? environment(name) : nullptr;
    return value != nullptr ? std::string_view{value} : std::string_view{};
  };
  // LANGUAGE comes first and the locale is added after it: LANGUAGE "de" with LANG "fr_FR.UTF-8"
  // gives de, fr_FR, fr, en.
  for (std::string_view list = variable("LANGUAGE"); !list.empty() && !ended;) {
    const auto colon = list.find(':');
    addEntry(languages, list.substr(0, colon), ended);
    list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string_view locale = variable(name);
    if (locale.empty()) continue;
    addEntry(languages, locale, ended);
    // Only the first variable that is not empty counts, even when its value names no language.
    break;
  }
  if (!ended) languages.emplace_back(kEnglish);
  return languages;
}

std::vector<std::string> preferredLanguages() {
  // Entries set by the host take the same path as those of the environment, so they may be written
  // as locale names too.
  if (const auto& set = values().languages) {
    std::vector<std::string> languages;
    bool ended = false;
    for (const std::string& entry : *set) addEntry(languages, entry, ended);
    if (!ended) languages.emplace_back(kEnglish);
    return languages;
  }
  return languagesFromEnvironment([](const char* name) { return std::getenv(name); });
}

void setPreferredLanguages(std::optional<std::vector<std::string>> languages) {
  values().languages = std::move(languages);
}

// The match is exact, so a folder must be spelled like the tag: "zh-Hant" matches, "zh_TW" does
// not. For de_AT, de, en and the folders de and fr the answer is "de".
std::optional<std::string> chooseLanguage(std::span<const std::string> preferred,
                                          std::span<const std::string> available) {
  for (const std::string& tag : preferred) {
    if (tag == kEnglish) return std::nullopt;
    if (std::find(available.begin(), available.end(), tag) != available.end()) return tag;
  }
  return std::nullopt;
}

std::string languageTag(std::string_view name) {
  const std::vector<std::string> tags = tagsOf(name);
  // The front tag is the most specific one: "de_at.UTF-8" gives "de_AT", and "en_GB" gives "en".
  return tags.empty() ? std::string{} : tags.front();
}

std::string posixLanguageName(std::string_view tag) {
  if (tag == "zh-Hans") return "zh_CN";
  if (tag == "zh-Hant") return "zh_TW";
  return std::string{tag};
}

}  // namespace vezel4::host
