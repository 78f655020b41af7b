// The user's languages from the environment, and the choice among the languages a bundle or a
// PPD offers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/languages.h"
#include "test_support/case_name.h"

namespace vezel4::host {
namespace {

// Checks how a user's languages are worked out and matched against those on offer. Environment
// variables, or a list set by the process, become an ordered list of wanted languages, each region
// followed by its plain language and English at the end. `chooseLanguage` then takes the first
// wanted entry that is offered, with no value standing for English. The environment cases use a
// lookup function, so they never touch the real environment, whereas the list set by the process
// is global and has to be cleared again.
struct LanguagesCase {
  const char* name;
  std::map<std::string, std::string> environment;
  std::vector<std::string> languages;
};

class UserLanguages : public testing::TestWithParam<LanguagesCase> {};

TEST_P(UserLanguages, FollowLanguageThenTheLocale) {
  const auto& environment = GetParam().environment;
  // Behaves like `getenv`: null for a variable that is not set, an empty string for one that is
  // set but empty. The pointer stays valid because the map outlives the call.
  const auto lookup = [&](const char* name) -> const char* {
    const auto it = environment.find(name);
    return it != environment.end() ? it->second.c_str() : nullptr;
  };
  EXPECT_EQ(languagesFromEnvironment(lookup), GetParam().languages);
}

// With LANGUAGE "pt_BR:de" and LANG "it_IT.UTF-8" the list is pt_BR, pt, de, it_IT, it, en.
// English ends it early: "en_GB:fr" leaves just en. Chinese is named by script instead of region,
// so zh_CN becomes zh-Hans with no plain zh after it.
INSTANTIATE_TEST_SUITE_P(
    All, UserLanguages,
    testing::Values(
        LanguagesCase{"nothingSet", {}, {"en"}}, LanguagesCase{"cLocale", {{"LANG", "C"}}, {"en"}},
        LanguagesCase{"cUtf8", {{"LANG", "C.UTF-8"}}, {"en"}},
        LanguagesCase{"langWithRegion", {{"LANG", "fr_FR.UTF-8"}}, {"fr_FR", "fr", "en"}},
        LanguagesCase{"modifierDropped", {{"LANG", "de_DE@euro"}}, {"de_DE", "de", "en"}},
        LanguagesCase{"lcAllBeforeLcMessagesBeforeLang",
                      {{"LC_ALL", "ja_JP.UTF-8"}, {"LC_MESSAGES", "es_ES"}, {"LANG", "it_IT"}},
                      {"ja_JP", "ja", "en"}},
        LanguagesCase{"emptyLcAllIsUnset",
                      {{"LC_ALL", ""}, {"LC_MESSAGES", "es_ES"}, {"LANG", "it_IT"}},
                      {"es_ES", "es", "en"}},
        // gettext ignores LANGUAGE under the C locale; the panels and the window do not.
        LanguagesCase{"languageEvenUnderC", {{"LANGUAGE", "fr"}, {"LC_ALL", "C"}}, {"fr", "en"}},
        LanguagesCase{"languageListThenLocale",
                      {{"LANGUAGE", "pt_BR:de"}, {"LANG", "it_IT.UTF-8"}},
                      {"pt_BR", "pt", "de", "it_IT", "it", "en"}},
        LanguagesCase{"englishEndsTheList", {{"LANGUAGE", "en_GB:fr"}, {"LANG", "de_DE"}}, {"en"}},
        LanguagesCase{"nonsenseSkipped", {{"LANGUAGE", "::1x:fr"}}, {"fr", "en"}},
        LanguagesCase{"simplifiedChinese", {{"LANG", "zh_CN.UTF-8"}}, {"zh-Hans", "en"}},
        LanguagesCase{"singaporeIsSimplified", {{"LANG", "zh_SG.GB2312"}}, {"zh-Hans", "en"}},
        LanguagesCase{"plainChineseIsSimplified", {{"LANGUAGE", "zh"}}, {"zh-Hans", "en"}},
        LanguagesCase{"taiwanIsTraditional", {{"LANG", "zh_TW.UTF-8"}}, {"zh-Hant", "en"}},
        LanguagesCase{"hongKongIsTraditional", {{"LANG", "zh_HK"}}, {"zh-Hant", "en"}},
        LanguagesCase{
            "scriptTags", {{"LANGUAGE", "zh-Hant:zh-Hans-CN"}}, {"zh-Hant", "zh-Hans", "en"}}),
    testing_support::CaseName{});

TEST(ChooseLanguage, TakesTheFirstWantedThatIsOfferedAndStopsAtEnglish) {
  const std::vector<std::string> offered{"de", "fr", "ja", "zh-Hans"};
  using Wanted = std::vector<std::string>;
  EXPECT_EQ(chooseLanguage(Wanted{"fr_CA", "fr", "en"}, offered), "fr");
  EXPECT_EQ(chooseLanguage(Wanted{"pt_BR", "pt", "de", "en"}, offered), "de");
  EXPECT_EQ(chooseLanguage(Wanted{"pt_BR", "pt", "en"}, offered), std::nullopt);
  // French is offered, but English is wanted first, so the search ends without a choice.
  EXPECT_EQ(chooseLanguage(Wanted{"en", "fr"}, offered), std::nullopt);
  EXPECT_EQ(chooseLanguage(Wanted{"zh-Hant", "en"}, offered), std::nullopt);
  // When both are offered the region wins, because it comes first in the wanted list.
  EXPECT_EQ(chooseLanguage(Wanted{"fr_CA", "fr"}, std::vector<std::string>{"fr_CA", "fr"}),
            "fr_CA");
}

TEST(PreferredLanguages, AListSetByTheProcessWinsOverTheEnvironment) {
  setPreferredLanguages(std::vector<std::string>{"ja_JP.UTF-8"});
  EXPECT_EQ(preferredLanguages(), (std::vector<std::string>{"ja_JP", "ja", "en"}));
  setPreferredLanguages(std::vector<std::string>{"C"});
  EXPECT_EQ(preferredLanguages(), std::vector<std::string>{"en"});
  // The list is shared by the whole process, so leaving it set would change what later tests see.
  setPreferredLanguages(std::nullopt);
}

// Turns the script names back into the region form used by POSIX locales; other names pass through
// unchanged.
TEST(PosixLanguageName, NamesChineseByRegion) {
  EXPECT_EQ(posixLanguageName("zh-Hans"), "zh_CN");
  EXPECT_EQ(posixLanguageName("zh-Hant"), "zh_TW");
  EXPECT_EQ(posixLanguageName("fr"), "fr");
  EXPECT_EQ(posixLanguageName("pt_BR"), "pt_BR");
}

}  // namespace
}  // namespace vezel4::host
