// The dialog in the user's language: the panels' labels, titles and alerts from their per-language
// tables, the PPD's own texts (pop-up items, the summary's values) from its translations, both
// chosen by the one resolver of the user's languages, with the fallbacks a user meets: a region
// to its language, a language not shipped to English, a key a table lacks to English. The
// Security fields count widths the same in every language.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "dialog_support.h"

namespace vezel4::dialog::testing {
namespace {

namespace fs = std::filesystem;

// The four variables the user's languages come from, set for the scope's duration (null: unset)
// and put back afterwards.
class ScopedLocaleVariables {
 public:
  ScopedLocaleVariables(const char* language, const char* lang, const char* lcAll = nullptr) {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(value != nullptr ? std::optional<std::string>{value} : std::nullopt);
    }
    set("LANGUAGE", language);
    set("LC_ALL", lcAll);
    set("LC_MESSAGES", nullptr);
    set("LANG", lang);
  }
  ScopedLocaleVariables(const ScopedLocaleVariables&) = delete;
  ScopedLocaleVariables& operator=(const ScopedLocaleVariables&) = delete;
  ~ScopedLocaleVariables() {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
  }

 private:
  static void set(const char* name, const char* value) {
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

std::string title(const toolkit::NSControl* control) {
  if (const auto* button = dynamic_cast<const toolkit::NSButton*>(control)) {
    return button->title() != nullptr ? button->title()->utf8() : "";
  }
  if (const auto* field = dynamic_cast<const toolkit::NSTextField*>(control)) {
    return field->stringValue()->utf8();
  }
  return "(no such control)";
}

std::vector<std::string> itemTitles(const toolkit::NSPopUpButton* popUp) {
  std::vector<std::string> titles;
  for (long i = 0; popUp != nullptr && i < popUp->numberOfItems(); ++i) {
    const cf::String* shown = popUp->itemAtIndex(i)->title();
    titles.push_back(shown != nullptr ? shown->utf8() : "(null)");
  }
  return titles;
}

std::vector<std::string> panelNames(const PrintDialog& dialog) {
  std::vector<std::string> names;
  for (const DialogPanel& panel : dialog.panels()) names.push_back(panel.name);
  return names;
}

// --- The PPD's translated texts on the panels ----------------------------------------------------

// The fixture's texts: a Japanese one of 80 bytes (the most a libcups text field holds), one of
// 81 bytes, which no field holds whole, and one written with hexadecimal substrings.
constexpr const char* kJapanesePlain =
    "\u666e\u901a\u7d19\u666e\u901a\u7d19\u666e\u901a\u7d19\u666e\u901a\u7d19\u666e\u901a\u7d19"
    "\u666e\u901a\u7d19\u666e\u901a\u7d19\u666e\u901a\u7d19\u518d\u751f12";

struct PpdTextsCase {
  const char* name;
  const char* language;  // LANGUAGE
  const char* lang;      // LANG
  std::vector<std::string> items;
  std::string summaryTitle;
};

class TranslatedPpdTexts : public ::testing::TestWithParam<PpdTextsCase> {};

// The dialog puts the PPD's translations into the PPD it hands the panels, in UTF-8 as they are in
// the file (which says ISO Latin 1): the pop-up gets them byte for byte, never cut.
TEST_P(TranslatedPpdTexts, ReachThePopUpWholeInTheLanguageOfThePanel) {
  const ScopedLocaleVariables locale{GetParam().language, GetParam().lang};
  const PluginFolder folder{{{"SetupPanel.bundle", kSetupBundle}}};
  const OpenDialog dialog{folder.path(), fixture("translated.ppd")};
  ASSERT_TRUE(dialog);
  const auto* popUp = dialog.control<toolkit::NSPopUpButton>("SetupPanel", "mediaTypePopUp");
  ASSERT_NE(popUp, nullptr);
  EXPECT_EQ(itemTitles(popUp), GetParam().items);
  const std::vector<SummaryLine> lines = summaryLines(dialog->panels().front());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().title, GetParam().summaryTitle);
  EXPECT_EQ(lines.front().value, GetParam().items.front());
}

INSTANTIATE_TEST_SUITE_P(
    All, TranslatedPpdTexts,
    ::testing::Values(
        PpdTextsCase{"japanese",
                     nullptr,
                     "ja_JP.UTF-8",
                     {kJapanesePlain, "Thick Paper", "Labels", "OHP \u30b7\u30fc\u30c8"},
                     "\u7528\u7d19\u306e\u7a2e\u985e"},
        PpdTextsCase{"frenchOfCanada",
                     nullptr,
                     "fr_CA.UTF-8",
                     {"Papier ordinaire", "Papier \u00e9pais", "\u00c9tiquettes", "Transparent"},
                     "Type de papier"},
        // LANGUAGE counts under the C locale too; Portuguese is not shipped, Japanese comes next.
        PpdTextsCase{"languageList",
                     "pt_BR:ja",
                     "C",
                     {kJapanesePlain, "Thick Paper", "Labels", "OHP \u30b7\u30fc\u30c8"},
                     "\u7528\u7d19\u306e\u7a2e\u985e"},
        PpdTextsCase{"notShipped",
                     nullptr,
                     "pt_BR.UTF-8",
                     {"Plain Paper", "Thick Paper", "Labels", "Transparency"},
                     "Paper type"},
        PpdTextsCase{"english",
                     nullptr,
                     "C.UTF-8",
                     {"Plain Paper", "Thick Paper", "Labels", "Transparency"},
                     "Paper type"}),
    CaseName{});

// --- The panels' own texts ------------------------------------------------------------------------

struct PanelTextsCase {
  const char* name;
  const char* lang;
  std::vector<std::string> panelNames;
  std::string waitModeLabel;   // a static text with its colon
  std::string authentication;  // a check box's title
  std::string privateUser;     // a radio cell
  std::string normalPrint;     // the first item of the PPD's output modes
  std::string secureIdAlert;   // printing a secure job without its identifier
};

class PanelTexts : public ::testing::TestWithParam<PanelTextsCase> {};

TEST_P(PanelTexts, AreTheLanguagesOwnLabelsTitlesAndAlerts) {
  const ScopedLocaleVariables locale{nullptr, GetParam().lang};
  const PluginFolder folder{productBundles()};
  const OpenDialog dialog{folder.path()};
  ASSERT_TRUE(dialog);
  EXPECT_EQ(panelNames(*dialog), GetParam().panelNames);
  EXPECT_EQ(title(dialog.control<toolkit::NSTextField>("SecurityPanel", "waitModeStaticText")),
            GetParam().waitModeLabel);
  EXPECT_EQ(title(dialog.control<toolkit::NSButton>("SecurityPanel", "userAuthenticationCheckBox")),
            GetParam().authentication);
  const auto* users = dialog.control<toolkit::NSMatrix>("SecurityPanel", "userRadioButton");
  ASSERT_NE(users, nullptr);
  ASSERT_EQ(users->cells().size(), 2U);
  EXPECT_EQ(users->cells()[1]->title()->utf8(), GetParam().privateUser);
  EXPECT_EQ(
      itemTitles(dialog.control<toolkit::NSPopUpButton>("SecurityPanel", "waitModePopUp")).front(),
      GetParam().normalPrint);

  ASSERT_EQ(dialog->selectChoice("WaitMode", "secure"), ActionStatus::kDone);
  EXPECT_FALSE(dialog->runPrintStep().mayPrint);
  EXPECT_EQ(dialog->alerts(), std::vector<std::string>{GetParam().secureIdAlert + "\n"});
}

INSTANTIATE_TEST_SUITE_P(
    All, PanelTexts,
    ::testing::Values(
        PanelTextsCase{
            "french",
            "fr_FR.UTF-8",
            {"S\u00e9curit\u00e9", "Qualit\u00e9 de l\u2019image", "Finalisation",
             "Configuration du papier"},
            "Mode de sortie\u00a0:",
            "Authentification de l\u2019utilisateur",
            "Utilisateur enregistr\u00e9",
            "Impression normale",
            "Le champ \u00ab\u00a0Identifiant d\u2019impression\u00a0\u00bb est vide. "
            "\u00ab\u00a0Impression s\u00e9curis\u00e9e\u00a0\u00bb en a besoin\u00a0: renseignez "
            "le champ \u00ab\u00a0Identifiant d\u2019impression\u00a0\u00bb, puis relancez "
            "l\u2019impression."},
        PanelTextsCase{
            "japanese",
            "ja_JP.UTF-8",
            {"\u30bb\u30ad\u30e5\u30ea\u30c6\u30a3", "\u753b\u8cea", "\u4ed5\u4e0a\u3052",
             "\u7528\u7d19\u8a2d\u5b9a"},
            "\u51fa\u529b\u30e2\u30fc\u30c9:",
            "\u30e6\u30fc\u30b6\u30fc\u8a8d\u8a3c",
            "\u767b\u9332\u30e6\u30fc\u30b6\u30fc",
            "\u901a\u5e38\u5370\u5237",
            "\u300c\u6a5f\u5bc6\u5370\u5237 ID\u300d\u304c\u5165\u529b\u3055\u308c\u3066\u3044"
            "\u307e\u305b\u3093\u3002\u300c\u6a5f\u5bc6\u5370\u5237\u300d\u306b\u306f\u5fc5\u8981"
            "\u3067\u3059\u3002\u300c\u6a5f\u5bc6\u5370\u5237 ID\u300d\u3092\u5165\u529b\u3057"
            "\u3066\u304b\u3089\u3001\u3082\u3046\u4e00\u5ea6\u5370\u5237\u3057\u3066\u304f\u3060"
            "\u3055\u3044\u3002"},
        // A language the product does not ship: every text is English, as it always was.
        PanelTextsCase{"notShipped",
                       "pt_BR.UTF-8",
                       {"Security", "Image Quality", "Finishing", "Paper Setup"},
                       "Output mode:",
                       "User authentication",
                       "Private user",
                       "Normal Print",
                       "Secure print ID is empty. Secure print needs it: enter the Secure print "
                       "ID, then print again."}),
    CaseName{});

// A key the French table of a panel lacks is shown in English (with the French colon, which the
// French table gives), the other labels of that panel in French: the Paper setup bundle, copied,
// with one line taken out of its French table.
TEST(PanelTextsFallBack, AKeyMissingFromTheLanguageIsEnglish) {
  const TemporaryFolder copy;
  const fs::path bundle = copy.path() / "SetupPanel.bundle";
  fs::copy(kSetupBundle, bundle, fs::copy_options::recursive);
  const fs::path table = bundle / "Resources/fr.lproj/Localizable.strings";
  std::ostringstream read;
  read << std::ifstream{table}.rdbuf();
  const std::string text = read.str();
  const std::string without =
      std::regex_replace(text, std::regex{"\"FrontCoverTray\" = [^\n]*\n"}, "");
  ASSERT_NE(without, text);
  std::ofstream{table, std::ios::trunc} << without;

  const ScopedLocaleVariables locale{nullptr, "fr_BE.UTF-8"};
  const OpenDialog dialog{copy.path().string()};
  ASSERT_TRUE(dialog);
  EXPECT_EQ(title(dialog.control<toolkit::NSTextField>("SetupPanel", "frontCoverTrayStaticText")),
            "Front cover tray\u00a0:");
  EXPECT_EQ(title(dialog.control<toolkit::NSTextField>("SetupPanel", "frontCoverPageStaticText")),
            "Couverture avant\u00a0:");
}

// --- The Security fields' widths ------------------------------------------------------------------

// The box file name takes 30 width units; a character of East Asian width "ambiguous" above
// Latin-1 (Greek letters such as Ω, box drawing), which terminals outside East Asia draw narrow,
// counts 2 whatever the interface language: 15 of them fit, 16 are refused.
TEST(SecurityFieldWidths, AreTheSameInEveryLanguage) {
  const std::string fifteen = [] {
    std::string text;
    for (int i = 0; i < 15; ++i) text += "\u03a9";
    return text;
  }();
  for (const char* lang : {"C", "en_US.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8", "zh_CN.UTF-8"}) {
    const ScopedLocaleVariables locale{nullptr, lang, lang};
    const PluginFolder folder{productBundles()};
    const OpenDialog dialog{folder.path()};
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->selectChoice("WaitMode", "store"), ActionStatus::kDone);
    const auto key = "local.orvane.printers.vezel4.boxFileName";
    const TypingResult fits = dialog->typeText(key, *cf::String::createWithUTF8(fifteen));
    EXPECT_EQ(fits.status, ActionStatus::kDone) << lang;
    EXPECT_EQ(fits.after->utf8(), fifteen) << lang;
    const TypingResult over =
        dialog->typeText(key, *cf::String::createWithUTF8(fifteen + "\u03a9"));
    EXPECT_EQ(over.status, ActionStatus::kRefused) << lang;
    EXPECT_EQ(over.after->utf8(), fifteen) << lang;
  }
}

}  // namespace
}  // namespace vezel4::dialog::testing
