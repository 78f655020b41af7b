/*
 * Reads one language's texts out of the raw text of a PPD and writes them over the texts of an
 * opened one. The two halves meet in the PpdTranslations map: readPpdTranslations fills it line by
 * line, and applyPpdTranslations looks up each group, option and choice in it, then goes through
 * the map itself for the custom parameters. Each write passes through replaceText, which leaves a
 * field untouched unless the new text fits whole and is UTF-8.
 */
#include "cupsapi/ppd_translations.h"

#include <cstring>
#include <utility>

#include "codec/encoding.h"
#include "codec/utf8.h"
#include "cupsapi/ppd.h"

namespace vezel4::cupsapi {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A translation text with its hexadecimal substrings decoded; an unterminated or malformed
// substring is kept as it stands.
std::string decodeHex(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Without a closing ">" the "<" is copied like any other character.
    const std::size_t close = text[i] == '<' ? text.find('>', i) : std::string_view::npos;
    if (close == std::string_view::npos) {
      decoded += text[i];
      continue;
    }
    std::string bytes;
    // The first digit of a pair while its second is awaited, -1 when none is pending. For "E3" it
    // becomes 14, then 14 * 16 + 3 = 227 is appended. Blanks are skipped wherever they stand
    // between digits.
    int high = -1;
    bool valid = true;
    for (std::size_t j = i + 1; j < close && valid; ++j) {
      if (isBlank(text[j])) continue;
      const std::optional<std::uint8_t> digit = codec::hexDigitValue(text[j]);
      if (!digit) {
        valid = false;
      } else if (high < 0) {
        high = *digit;
      } else {
        bytes += static_cast<char>(high * 16 + *digit);
        high = -1;
      }
    }
    // A non-hex character or an odd number of digits makes the substring plain text. Only the "<"
    // is copied here and the loop goes on right behind it, so "a<b>" comes out unchanged and a
    // later "<" is still tried.
    if (!valid || high >= 0) {
      decoded += text[i];
      continue;
    }
    decoded += bytes;
    i = close;
  }
  return decoded;
}

// Puts `text` into the libcups field `field` when it fits whole and is UTF-8.
template <std::size_t N>
bool replaceText(char (&field)[N], const std::string& text) {
  // One byte is kept for the terminating NUL, which the copy below includes: a 40-byte field takes
  // at most 39 bytes of text.
  if (text.size() >= N || !codec::isValidUtf8(text)) return false;
  std::memcpy(field, text.c_str(), text.size() + 1);
  return true;
}

// N comes from the array itself, so the limit always matches the field written to. Returns 1 or 0
// for the callers to add up.
template <std::size_t N>
int translate(char (&field)[N], const PpdTranslations& translations, std::string keyword,
              std::string option) {
  const auto found = translations.find(std::pair{std::move(keyword), std::move(option)});
  if (found == translations.end()) return 0;
  return replaceText(field, found->second) ? 1 : 0;
}

int translateGroup(ppd_group_t& group, const PpdTranslations& translations) {
  int replaced = translate(group.text, translations, "Translation", group.name);
  for (int i = 0; i < group.num_options; ++i) {
    ppd_option_t& option = group.options[i];
    replaced += translate(option.text, translations, "Translation", option.keyword);
    for (int c = 0; c < option.num_choices; ++c) {
      // For an option PageSize, the choice A4 is looked up as ("PageSize", "A4") and the choice
      // Custom as ("CustomPageSize", "True").
      ppd_choice_t& choice = option.choices[c];
      // The custom choice takes the text of its *CustomOption line.
      replaced +=
          std::strcmp(choice.choice, "Custom") == 0
              ? translate(choice.text, translations, std::string{"Custom"} + option.keyword, "True")
              : translate(choice.text, translations, option.keyword, choice.choice);
    }
  }
  for (int i = 0; i < group.num_subgroups; ++i) {
    replaced += translateGroup(group.subgroups[i], translations);
  }
  return replaced;
}

}  // namespace

std::vector<std::string> ppdLanguages(ppd_file_t& ppd) {
  std::vector<std::string> languages;
  const ppd_attr_t* attribute = findAttribute(ppd, "cupsLanguages", nullptr);
  if (attribute == nullptr || attribute->value == nullptr) return languages;
  const std::string_view value = attribute->value;
  for (std::size_t at = 0; at < value.size();) {
    while (at < value.size() && isBlank(value[at])) ++at;
    std::size_t end = at;
    while (end < value.size() && !isBlank(value[end])) ++end;
    // Blanks at the end of the value leave an empty range, which is no language: "fr de " gives
    // "fr" and "de".
    if (end > at) languages.emplace_back(value.substr(at, end - at));
    at = end;
  }
  return languages;
}

PpdTranslations readPpdTranslations(std::string_view ppdText, std::string_view language) {
  PpdTranslations translations;
  if (language.empty()) return translations;
  // The closing dot keeps "fr" from also matching the lines of "fr_CA".
  const std::string prefix = "*" + std::string{language} + ".";
  for (std::size_t at = 0; at < ppdText.size();) {
    // Either character ends a line, so CR, LF and CRLF files all work; CRLF only adds an empty
    // line, which fails the prefix test.
    std::size_t end = ppdText.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = ppdText.size();
    const std::string_view line = ppdText.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with(prefix)) continue;
    // *ll.Keyword Option/Text: value
    const std::string_view rest = line.substr(prefix.size());
    const std::size_t blank = rest.find_first_of(" \t");
    const std::size_t colon = rest.find(':');
    // A colon before the first blank means that the line has no option keyword.
    if (blank == std::string_view::npos || colon == std::string_view::npos || colon < blank) {
      continue;
    }
    const std::string_view keyword = rest.substr(0, blank);
    // In "*fr.WaitMode secure/Attente: ..." the keyword is "WaitMode" and this becomes
    // "secure/Attente" once the blanks are gone. The text ends at the first colon, but one written
    // as <3A> survives, since decoding comes after the split.
    std::string_view spec = rest.substr(blank, colon - blank);
    while (!spec.empty() && isBlank(spec.front())) spec.remove_prefix(1);
    const std::size_t slash = spec.find('/');
    if (keyword.empty() || slash == std::string_view::npos || slash == 0) continue;
    // emplace leaves an existing entry alone, which is what makes the first of two equal keys win.
    translations.emplace(std::pair{std::string{keyword}, std::string{spec.substr(0, slash)}},
                         decodeHex(spec.substr(slash + 1)));
  }
  return translations;
}

int applyPpdTranslations(ppd_file_t& ppd, const PpdTranslations& translations) {
  if (translations.empty()) return 0;
  int replaced = 0;
  for (int i = 0; i < ppd.num_groups; ++i) replaced += translateGroup(ppd.groups[i], translations);
  // The walk over the groups does not reach custom parameters, so they are found from the map's
  // side: ("ParamCustomPageSize", "Width") leads to the parameter Width of the option PageSize. An
  // option without a custom value yields no parameters and the entry is passed over.
  for (const auto& [key, text] : translations) {
    if (!key.first.starts_with("ParamCustom")) continue;
    const std::string option = key.first.substr(std::strlen("ParamCustom"));
    for (ppd_cparam_t* parameter : customParameters(ppd, option.c_str())) {
      if (key.second == parameter->name && replaceText(parameter->text, text)) ++replaced;
    }
  }
  return replaced;
}

}  // namespace vezel4::cupsapi
