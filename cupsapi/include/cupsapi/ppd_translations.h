#pragma once
// The translations a localised PPD carries for other languages, as CUPS documents them: the
// languages in *cupsLanguages ("fr de ja zh_CN"), and for each language ll (or ll_CC) the lines
//   *ll.Translation Keyword/Text: ""          a group's or an option's text
//   *ll.Option Choice/Text: ""                a choice's text
//   *ll.CustomOption True/Text: ""            the text of the option's custom choice
//   *ll.ParamCustomOption Name/Text: ""       a custom parameter's text
// whose texts are UTF-8, whatever the file's LanguageEncoding.
//
// libcups itself keeps only the translations of the process locale when it opens a PPD (and
// reads that locale from LC_ALL, LC_MESSAGES and LANG, never from LANGUAGE), so a host whose
// language is chosen otherwise reads the lines of its language from the file here, and puts
// them into the open PPD as libcups's own ppdLocalize would: the panels, which read the texts
// of the PPD the dialog hands them, then show them in that language.

#include <cups/ppd.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vezel4::cupsapi {

// The languages of *cupsLanguages, in its order (empty when the PPD names none).
[[nodiscard]] std::vector<std::string> ppdLanguages(ppd_file_t& ppd);

// The translations of one language: text by (main keyword without the "ll." prefix, option
// keyword), e.g. ("Translation", "WaitMode"), ("WaitMode", "secure").
using PpdTranslations = std::map<std::pair<std::string, std::string>, std::string>;

// The translations of `language` (a *cupsLanguages entry, "fr" or "zh_CN") in the PPD text
// `ppdText` (the whole file): every line that begins "*<language>." and has an option keyword
// and a translation text, the text's hexadecimal substrings (<E3 81 82>) decoded. A keyword given
// twice keeps its first text, as libcups finds it.
[[nodiscard]] PpdTranslations readPpdTranslations(std::string_view ppdText,
                                                  std::string_view language);

// Puts `translations` into `ppd`: the texts of its groups (and subgroups), options, choices and
// custom parameters are replaced by their translations. A translation that is no UTF-8, or
// longer than the libcups field it goes into (80 bytes; a group's text 39), is left out, so a
// text is never cut: that one stays as it was. Returns the number of texts replaced.
int applyPpdTranslations(ppd_file_t& ppd, const PpdTranslations& translations);

}  // namespace vezel4::cupsapi
