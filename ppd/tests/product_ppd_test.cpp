// The product PPD as libcups reads it: the facts that the four panels, the filter and the
// spooler rely on. cupstestppd checks conformance; this checks our own promises.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "contract/product.h"
#include "contract/job_options.h"
#include "contract/security_fields.h"
#include "cupsapi/ppd.h"
#include "cupsapi/ppd_translations.h"
#include "test_support/case_name.h"

namespace vezel4::ppd {
namespace {

using testing_support::PrintedName;

// Opens the product PPD once; every test stops at once when it cannot be read.
class ProductPpd : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(file(), nullptr) << "cannot open " << VEZEL4_PRODUCT_PPD; }
  static ppd_file_t& ppd() { return *file(); }

 private:
  static ppd_file_t* file() {
    static const cupsapi::PpdFile ppd = cupsapi::openPpd(VEZEL4_PRODUCT_PPD);
    return ppd.get();
  }
};

template <typename Param>
class ProductPpdWith : public ProductPpd, public testing::WithParamInterface<Param> {};

std::span<const ppd_choice_t> choicesOf(const ppd_option_t& option) {
  return {option.choices, static_cast<std::size_t>(option.num_choices)};
}

std::vector<std::string> choiceKeywords(ppd_file_t& ppd, const char* keyword) {
  std::vector<std::string> keywords;
  if (const ppd_option_t* option = cupsapi::findOption(ppd, keyword)) {
    for (const ppd_choice_t& choice : choicesOf(*option)) keywords.emplace_back(choice.choice);
  }
  return keywords;
}

// The PPD is a file of its own, so it spells the product's facts again: they must be the build's
// (vezel4-print finds the product's queues by the model name).
TEST_F(ProductPpd, NamesTheModelAndVersionOfThisBuildAndRunsTheFilter) {
  EXPECT_STREQ(ppd().manufacturer, "Orvane");
  const auto text = [](const char* value) {
    return std::string_view{value != nullptr ? value : ""};
  };
  EXPECT_EQ(text(ppd().modelname), contract::kProductModelName);
  EXPECT_EQ(text(ppd().shortnickname), contract::kProductModelName);
  EXPECT_EQ(text(ppd().nickname), std::string{contract::kProductModelName} + ", " +
                                      std::string{contract::kDriverVersion});
  const ppd_attr_t* version = cupsapi::findAttribute(ppd(), "FileVersion", nullptr);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(text(version->value), contract::kDriverVersion);
  const ppd_attr_t* filter = cupsapi::findAttribute(ppd(), "cupsFilter2", nullptr);
  ASSERT_NE(filter, nullptr);
  EXPECT_STREQ(filter->value,
               "application/vnd.cups-postscript application/vnd.cups-raw 100 OVVezel4Filter");
}

// Every option a panel shows, with its kind: the panels hide a pop-up whose option is missing,
// and disable one that has a single choice.
using PanelOption = ProductPpdWith<const char*>;

TEST_P(PanelOption, ExistsWithRealChoicesTextsAndADefaultAmongThem) {
  const ppd_option_t* option = cupsapi::findOption(ppd(), GetParam());
  ASSERT_NE(option, nullptr);
  EXPECT_GE(option->num_choices, 2);
  EXPECT_STRNE(option->text, "");
  const auto choices = choicesOf(*option);
  for (const ppd_choice_t& choice : choices) EXPECT_STRNE(choice.text, "") << choice.choice;
  EXPECT_TRUE(std::any_of(choices.begin(), choices.end(),
                          [&](const ppd_choice_t& choice) {
                            return std::string_view{choice.choice} == option->defchoice;
                          }))
      << "default " << option->defchoice << " is no choice";
}

INSTANTIATE_TEST_SUITE_P(Security, PanelOption,
                         testing::Values("WaitMode", "OVAuthentication", "OVSectionManagement"),
                         PrintedName{});
INSTANTIATE_TEST_SUITE_P(ImageQuality, PanelOption,
                         testing::Values("Resolution", "SelectColor", "OriginalImageType",
                                         "TextColorMatching", "TextPureBlack", "TextScreen",
                                         "PhotoColorMatching", "PhotoPureBlack", "PhotoScreen",
                                         "PhotoSmoothing", "GraphicColorSetting",
                                         "GraphicSmoothing"),
                         PrintedName{});
INSTANTIATE_TEST_SUITE_P(Finishing, PanelOption,
                         testing::Values("OVCollate", "Offset", "OVDuplex", "OutputBin", "Binding",
                                         "Combination", "Staple", "Punch", "Fold", "CenterErase"),
                         PrintedName{});
INSTANTIATE_TEST_SUITE_P(PaperSetup, PanelOption,
                         testing::Values("MediaType", "FrontCoverPage", "FrontCoverTray",
                                         "BackCoverPage", "BackCoverTray", "TransparencyInterleave",
                                         "OHPOpTray"),
                         PrintedName{});
INSTANTIATE_TEST_SUITE_P(Paper, PanelOption, testing::Values("PageSize", "PageRegion", "InputSlot"),
                         PrintedName{});

TEST_F(ProductPpd, WaitModeChoicesSitWhereTheSecurityPageLooksForThem) {
  const std::vector<std::string> modes = choiceKeywords(ppd(), "WaitMode");
  ASSERT_EQ(modes.size(), 6u);
  // Position 1 enables the secure-print fields, positions 2 and 3 the document-box fields.
  EXPECT_EQ(modes[1], "secure");
  EXPECT_EQ((std::set<std::string>{modes[2], modes[3]}),
            (std::set<std::string>{"store", "storeprint"}));
  // Normal printing, wait and proof mode need neither group of fields.
  EXPECT_EQ((std::set<std::string>{modes[0], modes[4], modes[5]}),
            (std::set<std::string>{"normal", "wait", "proofmode"}));
  EXPECT_STREQ(cupsapi::findOption(ppd(), "WaitMode")->defchoice, "normal");
}

// Every Security field as a typed value for the print dialogs of other applications: a choice
// None (the default, which sends nothing) and a custom value of the field's kind and width, in a
// section that no filter emits (so pstops never writes a typed password into the PostScript).
using TypedFieldOption = ProductPpdWith<contract::TypedFieldOption>;

TEST_P(TypedFieldOption, IsACustomValueOfItsFieldsKindAndWidth) {
  const contract::TypedFieldOption& typed = GetParam();
  const contract::SecurityField& field = *contract::findSecurityField(typed.fieldKey);
  const ppd_option_t* option = cupsapi::findOption(ppd(), typed.option);
  ASSERT_NE(option, nullptr);
  EXPECT_STREQ(option->keyword, typed.option);
  EXPECT_STREQ(option->defchoice, "None");
  EXPECT_EQ(option->section, PPD_ORDER_EXIT);
  // libcups adds the Custom choice; GTK shows an entry for it.
  EXPECT_EQ(choiceKeywords(ppd(), typed.option), (std::vector<std::string>{"None", "Custom"}));
  const std::span<const ppd_group_t> groups{ppd().groups,
                                            static_cast<std::size_t>(ppd().num_groups)};
  const auto group = std::find_if(groups.begin(), groups.end(), [&](const ppd_group_t& g) {
    return option >= g.options && option < g.options + g.num_options;
  });
  ASSERT_NE(group, groups.end());
  EXPECT_STREQ(group->name, "Security");
  const std::vector<ppd_cparam_t*> params = cupsapi::customParameters(ppd(), typed.option);
  ASSERT_EQ(params.size(), 1u);
  const ppd_cparam_t& param = *params.front();
  if (field.type == contract::CharacterType::kNumeric) {
    EXPECT_EQ(param.type, PPD_CUSTOM_INT);
    EXPECT_EQ(param.minimum.custom_int, 1);
    EXPECT_EQ(std::to_string(param.maximum.custom_int),
              std::string(static_cast<std::size_t>(field.maxWidth), '9'));
  } else {
    EXPECT_EQ(param.type, field.password ? PPD_CUSTOM_PASSWORD : PPD_CUSTOM_STRING);
    EXPECT_EQ(param.minimum.custom_string, 1);
    EXPECT_EQ(param.maximum.custom_string, field.maxWidth);
  }
}

INSTANTIATE_TEST_SUITE_P(Security, TypedFieldOption,
                         testing::ValuesIn(contract::kTypedFieldOptions),
                         [](const testing::TestParamInfo<contract::TypedFieldOption>& param) {
                           return std::string{param.param.option};
                         });

TEST_F(ProductPpd, OffersPinPrintingAsWideAsTheSecurePrintPassword) {
  const ppd_attr_t* pin = cupsapi::findAttribute(ppd(), "cupsJobPassword", nullptr);
  ASSERT_NE(pin, nullptr);
  // "." admits any character: the filter holds the PIN to the field's rules.
  constexpr std::int32_t kWidth = contract::findSecurityField(contract::kSecureKey)->maxWidth;
  EXPECT_EQ(std::string{pin->value}, std::string(static_cast<std::size_t>(kWidth), '.'));
}

TEST_F(ProductPpd, MapsIppFinishingsToStapleFoldAndPunchChoices) {
  std::set<std::string> mapped;
  std::set<std::string> numbers;
  std::map<std::string, std::string> plain;  // IPP number -> option of the choice it selects
  for (ppd_attr_t* line = cupsapi::findAttribute(ppd(), "cupsIPPFinishings", nullptr);
       line != nullptr; line = cupsapi::findNextAttribute(ppd(), "cupsIPPFinishings", nullptr)) {
    // "*Option Choice" of a real option and choice.
    const std::string value = line->value;
    ASSERT_TRUE(value.starts_with("*")) << value;
    const std::string keyword = value.substr(1, value.find(' ') - 1);
    const std::string choice = value.substr(value.find(' ') + 1);
    const std::vector<std::string> choices = choiceKeywords(ppd(), keyword.c_str());
    EXPECT_NE(std::find(choices.begin(), choices.end(), choice), choices.end()) << value;
    EXPECT_NE(choice, "None") << value;
    EXPECT_TRUE(numbers.insert(line->spec).second) << line->spec << " twice";
    mapped.insert(value);
    plain[line->spec] = keyword;
  }
  for (const char* keyword : {"Staple", "Punch", "Fold"}) {
    for (const std::string& choice : choiceKeywords(ppd(), keyword)) {
      if (choice == "None") continue;
      EXPECT_TRUE(mapped.contains("*" + std::string{keyword} + " " + choice)) << choice;
    }
  }
  // The plain values, for clients that know only "staple", "punch" and "fold".
  EXPECT_EQ(plain["4"], "Staple");
  EXPECT_EQ(plain["5"], "Punch");
  EXPECT_EQ(plain["10"], "Fold");
}

const ppd_group_t* groupOf(ppd_file_t& ppd, const ppd_option_t* option) {
  for (const ppd_group_t& group :
       std::span<const ppd_group_t>{ppd.groups, static_cast<std::size_t>(ppd.num_groups)}) {
    if (option >= group.options && option < group.options + group.num_options) return &group;
  }
  return nullptr;
}

const ppd_choice_t* choiceOf(ppd_file_t& ppd, const char* keyword, std::string_view choice) {
  const ppd_option_t* option = cupsapi::findOption(ppd, keyword);
  if (option == nullptr) return nullptr;
  for (const ppd_choice_t& each : choicesOf(*option)) {
    if (choice == each.choice) return &each;
  }
  return nullptr;
}

// The standard controls follow the device's own option, which they stand beside: their default
// sends nothing (so the device's option decides, as it always did), and they come after it in
// the setup, so that a job that asks for something by them gets it.
struct StandardControl {
  const char* option;
  const char* deviceOption;
  std::vector<std::string> choices;
};

using StandardControlOption = ProductPpdWith<StandardControl>;

TEST_P(StandardControlOption, SendsNothingByDefaultAndComesAfterTheDevicesOption) {
  const StandardControl& control = GetParam();
  const ppd_option_t* option = cupsapi::findOption(ppd(), control.option);
  const ppd_option_t* device = cupsapi::findOption(ppd(), control.deviceOption);
  ASSERT_NE(option, nullptr);
  ASSERT_NE(device, nullptr);
  // cupsd, GTK and Qt know these options by their names and their choices' names.
  EXPECT_EQ(choiceKeywords(ppd(), control.option), control.choices);
  EXPECT_STREQ(option->defchoice, "None");
  EXPECT_STREQ(choiceOf(ppd(), control.option, "None")->code, "");
  EXPECT_EQ(option->section, device->section);
  EXPECT_GT(option->order, device->order);
  EXPECT_TRUE(contract::isStandardControlOption(control.option));
}

INSTANTIATE_TEST_SUITE_P(
    ProductPpd, StandardControlOption,
    testing::Values(
        StandardControl{"Duplex", "OVDuplex", {"None", "DuplexNoTumble", "DuplexTumble"}},
        StandardControl{"Duplex", "Binding", {"None", "DuplexNoTumble", "DuplexTumble"}},
        StandardControl{"SetResolution", "Resolution", {"None", "600x600dpi", "1200x1200dpi"}}),
    [](const testing::TestParamInfo<StandardControl>& param) {
      return std::string{param.param.option} + "After" + param.param.deviceOption;
    });

TEST_F(ProductPpd, RequestedResolutionsAreTheResolutionChoicesUnderTheirIppNames) {
  // Resolution keeps the names stored settings hold; printer-resolution reaches the PPD as
  // SetResolution, among the installed options, which the print dialogs do not show.
  const ppd_option_t* requested = cupsapi::findOption(ppd(), "SetResolution");
  ASSERT_NE(requested, nullptr);
  EXPECT_STREQ(groupOf(ppd(), requested)->name, "InstallableOptions");
  std::size_t paired = 0;
  for (const ppd_choice_t& choice : choicesOf(*cupsapi::findOption(ppd(), "Resolution"))) {
    const std::string dpi =
        std::string{choice.choice}.substr(0, std::string_view{choice.choice}.find("dpi"));
    const ppd_choice_t* named = choiceOf(ppd(), "SetResolution", dpi + "x" + dpi + "dpi");
    ASSERT_NE(named, nullptr) << choice.choice;
    EXPECT_STREQ(named->code, choice.code) << choice.choice;
    EXPECT_STREQ(named->text, choice.text) << choice.choice;
    ++paired;
  }
  EXPECT_EQ(paired + 1, static_cast<std::size_t>(requested->num_choices));
}

// print-color-mode and print-quality reach the PPD through its presets: black and white is
// Select Color's Black and White, high quality the highest resolution; colour at normal quality
// has no preset, so that a job that asks for nothing (lp sends print-color-mode=color with every
// job) keeps the queue's defaults.
TEST_F(ProductPpd, PresetsSelectBlackAndWhiteAndTheHighestResolutionOnly) {
  std::map<std::string, std::map<std::string, std::string>> presets;  // "mode/quality" -> options
  for (ppd_attr_t* preset = cupsapi::findAttribute(ppd(), "APPrinterPreset", nullptr);
       preset != nullptr; preset = cupsapi::findNextAttribute(ppd(), "APPrinterPreset", nullptr)) {
    std::map<std::string, std::string> options;
    std::istringstream lines{preset->value};
    for (std::string name, value; lines >> name >> value;) options[name] = value;
    const std::string key = options["com.apple.print.preset.output-mode"] + "/" +
                            options["com.apple.print.preset.quality"];
    EXPECT_TRUE(presets.emplace(key, options).second) << key << " twice";
  }
  using Options = std::map<std::string, std::string>;
  const auto devicePart = [](Options options) {
    std::erase_if(options, [](const auto& entry) { return !entry.first.starts_with("*"); });
    return options;
  };
  ASSERT_EQ(presets.size(), 3u);
  EXPECT_EQ(devicePart(presets["monochrome/mid"]), (Options{{"*SelectColor", "Grayscale"}}));
  EXPECT_EQ(devicePart(presets["color/high"]), (Options{{"*Resolution", "1200dpi"}}));
  EXPECT_EQ(devicePart(presets["monochrome/high"]),
            (Options{{"*Resolution", "1200dpi"}, {"*SelectColor", "Grayscale"}}));
  EXPECT_EQ(choiceKeywords(ppd(), "Resolution").back(), "1200dpi")
      << "high quality is the highest resolution";
  EXPECT_NE(choiceOf(ppd(), "SelectColor", "Grayscale"), nullptr);
}

// A check box stores its option's first choice when off and the second when on, and shows a
// stored "True" as on.
using CheckBoxOption = ProductPpdWith<const char*>;

TEST_P(CheckBoxOption, IsBooleanWithFalseFirst) {
  const ppd_option_t* option = cupsapi::findOption(ppd(), GetParam());
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(option->ui, PPD_UI_BOOLEAN);
  EXPECT_EQ(choiceKeywords(ppd(), GetParam()), (std::vector<std::string>{"False", "True"}));
}

INSTANTIATE_TEST_SUITE_P(ProductPpd, CheckBoxOption,
                         testing::Values("OVAuthentication", "OVSectionManagement", "OVCollate",
                                         "Offset", "OVDuplex", "CenterErase"),
                         PrintedName{});

TEST_F(ProductPpd, PageSizesPairWithPageSizeChoicesByPosition) {
  const std::vector<std::string> choices = choiceKeywords(ppd(), "PageSize");
  // The panels pair page size i with PageSize choice i, and drop every paper when the counts
  // differ.
  ASSERT_EQ(static_cast<std::size_t>(ppd().num_sizes), choices.size());
  const std::span<const ppd_size_t> sizes{ppd().sizes, choices.size()};
  for (std::size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(choices[i], sizes[i].name) << i;
  EXPECT_EQ(choiceKeywords(ppd(), "PageRegion"), choices);
  for (const char* wanted : {"A3", "A4", "A5", "B4", "B5", "Letter", "Legal", "Tabloid"}) {
    EXPECT_NE(std::find(choices.begin(), choices.end(), wanted), choices.end()) << wanted;
  }
  for (const ppd_size_t& size : sizes) {
    if (std::string_view{size.name} == "Custom") continue;
    SCOPED_TRACE(size.name);
    EXPECT_GT(size.width, 0.0f);
    EXPECT_GE(size.length, size.width) << "sizes are given portrait";
    EXPECT_TRUE(0.0f < size.left && size.left < size.right && size.right < size.width);
    EXPECT_TRUE(0.0f < size.bottom && size.bottom < size.top && size.top < size.length);
  }
}

TEST_F(ProductPpd, OffersACustomSizeRangeAroundTheFixedSizes) {
  ASSERT_TRUE(ppd().variable_sizes);
  EXPECT_FLOAT_EQ(ppd().custom_min[0], 283.0f);
  EXPECT_FLOAT_EQ(ppd().custom_min[1], 420.0f);
  EXPECT_FLOAT_EQ(ppd().custom_max[0], 864.0f);
  EXPECT_FLOAT_EQ(ppd().custom_max[1], 1296.0f);
  for (const float margin : ppd().custom_margins) EXPECT_FLOAT_EQ(margin, 12.0f);
  for (const ppd_size_t& size :
       std::span<const ppd_size_t>{ppd().sizes, static_cast<std::size_t>(ppd().num_sizes)}) {
    if (std::string_view{size.name} == "Custom") continue;
    EXPECT_TRUE(size.width >= ppd().custom_min[0] && size.width <= ppd().custom_max[0])
        << size.name;
    EXPECT_TRUE(size.length >= ppd().custom_min[1] && size.length <= ppd().custom_max[1])
        << size.name;
  }
}

// Every language of *cupsLanguages translates every text a dialog shows (groups, options, choices,
// custom parameters; not PageRegion's own text and custom choice, which dialogs never show, nor
// the custom page size's parameters, which dialogs name themselves) with a text that fits its libcups
// field whole, so vezel4-print shows all of them; and the English texts are 7-bit, as a PPD with
// translations must have them.
TEST_F(ProductPpd, EveryLanguageTranslatesEveryTextWhole) {
  const auto isAscii = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  int texts = 0;
  for (const ppd_group_t& group :
       std::span{ppd().groups, static_cast<std::size_t>(ppd().num_groups)}) {
    ++texts;
    EXPECT_TRUE(isAscii(group.text)) << group.text;
    for (const ppd_option_t& option :
         std::span{group.options, static_cast<std::size_t>(group.num_options)}) {
      const bool pageRegion = std::string_view{option.keyword} == "PageRegion";
      texts += pageRegion ? 0 : 1;
      EXPECT_TRUE(isAscii(option.text)) << option.keyword;
      for (const ppd_choice_t& choice : choicesOf(option)) {
        texts += pageRegion && std::string_view{choice.choice} == "Custom" ? 0 : 1;
        EXPECT_TRUE(isAscii(choice.text)) << option.keyword << " " << choice.choice;
      }
      if (std::string_view{option.keyword} != "PageSize") {
        texts += static_cast<int>(cupsapi::customParameters(ppd(), option.keyword).size());
      }
    }
  }
  std::ifstream in{VEZEL4_PRODUCT_PPD, std::ios::binary};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::vector<std::string> languages = cupsapi::ppdLanguages(ppd());
  EXPECT_EQ(languages, (std::vector<std::string>{"fr", "de", "es", "it", "ja", "zh_CN"}));
  for (const std::string& language : languages) {
    const cupsapi::PpdFile fresh = cupsapi::openPpd(VEZEL4_PRODUCT_PPD);
    ASSERT_NE(fresh, nullptr);
    const auto translations = cupsapi::readPpdTranslations(bytes.str(), language);
    EXPECT_EQ(cupsapi::applyPpdTranslations(*fresh, translations), texts) << language;
  }
}

using Constraint = std::tuple<std::string, std::string, std::string, std::string>;

std::vector<Constraint> constraints(ppd_file_t& ppd) {
  std::vector<Constraint> all;
  for (const ppd_const_t& c :
       std::span<const ppd_const_t>{ppd.consts, static_cast<std::size_t>(ppd.num_consts)}) {
    all.emplace_back(c.option1, c.choice1, c.option2, c.choice2);
  }
  return all;
}

using PromisedConstraint = ProductPpdWith<Constraint>;

std::string constraintName(const testing::TestParamInfo<Constraint>& info) {
  const auto& [option1, choice1, option2, choice2] = info.param;
  return option1 + "_" + choice1 + "_" + option2 + "_" + (choice2.empty() ? "any" : choice2);
}

TEST_P(PromisedConstraint, IsListed) {
  const std::vector<Constraint> all = constraints(ppd());
  EXPECT_NE(std::find(all.begin(), all.end(), GetParam()), all.end());
}

INSTANTIATE_TEST_SUITE_P(
    ProductPpd, PromisedConstraint,
    testing::Values(
        // An empty second choice forbids the whole option.
        Constraint{"MediaType", "Transparency", "Staple", ""},
        Constraint{"MediaType", "Transparency", "FrontCoverPage", ""},
        // From the paper size to the finisher; the Finishing and Paper setup pages evaluate
        // PageSize against the document's paper.
        Constraint{"PageSize", "A5", "Staple", ""}, Constraint{"PageSize", "A4", "Fold", "ZFold"},
        Constraint{"Fold", "ZFold", "PageSize", "A4"},
        // From the media type to finishing, and to a check box, in both directions.
        Constraint{"MediaType", "Labels", "Punch", ""},
        Constraint{"MediaType", "Transparency", "OVDuplex", "True"},
        Constraint{"OVDuplex", "True", "MediaType", "Transparency"},
        // Check-box targets whose forbidden choice is the off state or the on state.
        Constraint{"Combination", "Booklet", "OVDuplex", "False"},
        Constraint{"OutputBin", "InnerTray", "Offset", "True"},
        // Across pages: the Security page's output mode and the Finishing page's collate box.
        Constraint{"WaitMode", "proofmode", "OVCollate", "False"},
        Constraint{"OVCollate", "False", "WaitMode", "proofmode"}),
    constraintName);

TEST_F(ProductPpd, EveryConstraintNamesRealOptionsAndChoicesInTheirExactCase) {
  // libcups finds options whatever their case, the panels compare keywords and choices exactly.
  const auto known = [&](const std::string& keyword, const std::string& choice) {
    const ppd_option_t* option = cupsapi::findOption(ppd(), keyword.c_str());
    const std::vector<std::string> choices = choiceKeywords(ppd(), keyword.c_str());
    return option != nullptr && keyword == option->keyword &&
           (choice.empty() || std::find(choices.begin(), choices.end(), choice) != choices.end());
  };
  const std::vector<Constraint> all = constraints(ppd());
  ASSERT_FALSE(all.empty());
  for (const auto& [option1, choice1, option2, choice2] : all) {
    EXPECT_TRUE(known(option1, choice1)) << option1 << " " << choice1;
    EXPECT_TRUE(known(option2, choice2)) << option2 << " " << choice2;
  }
}

TEST_F(ProductPpd, EveryConstraintIsListedInBothDirections) {
  // A panel applies only the records whose second option it shows, so a pair must be listed
  // both ways for each of the two pages to disable its side of the conflict.
  const std::vector<Constraint> all = constraints(ppd());
  for (const auto& [option1, choice1, option2, choice2] : all) {
    EXPECT_NE(std::find(all.begin(), all.end(), Constraint{option2, choice2, option1, choice1}),
              all.end())
        << "*UIConstraints: *" << option2 << " " << choice2 << " *" << option1 << " " << choice1
        << " is missing";
  }
}

}  // namespace
}  // namespace vezel4::ppd
