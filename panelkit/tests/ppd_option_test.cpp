// The PPD option model on real PPDs read by libcups: the encoding table, option records, the
// current-choice prefix rule, InputSlot, page sizes and paper matching, alias lookup, and the
// PPD reference through the printing session.
#include "panelkit/ppd_option.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cf/cf.h"
#include "cupsapi/ppd.h"
#include "host/host.h"
#include "panelkit/session.h"
#include "test_dialog.h"
#include "toolkit/log.h"

namespace vezel4::panelkit {
namespace {

using cf::str;
using testing::CaseName;
using testing::Dialog;
using testing::fixture;
using testing::PanelRecords;
using testing::text;

// Callers must check the result, because a PPD that fails to open comes back as null. On success
// the PPD's default choices are marked before it is returned, so the tests start from the marks
// that decide a record's curIndex.
cupsapi::PpdFile openMarked(const std::string& path) {
  auto ppd = cupsapi::openPpd(path.c_str());
  if (ppd != nullptr) cupsapi::markDefaults(*ppd);
  return ppd;
}

// Points the PPD's LanguageEncoding at a value of the test's and puts the original back (libcups
// frees its own string when the PPD is closed).
class LanguageEncodingOverride {
 public:
  // value_ holds a copy of the text, since lang_encoding is a plain char pointer that needs
  // writable storage living as long as the override. A null value is kept apart from an empty one:
  // value_ is "" in both cases, but the field itself is set to null only for the former. original_
  // is read in the initialiser list, before the body overwrites the field.
  LanguageEncodingOverride(ppd_file_t& ppd, const char* value)
      : ppd_(ppd), original_(ppd.lang_encoding), value_(value != nullptr ? value : "") {
    ppd_.lang_encoding = value != nullptr ? value_.data() : nullptr;
  }
  // Copying is ruled out because two objects would both restore the field, and the first one
  // destroyed would end the override while the other was still in use.
  LanguageEncodingOverride(const LanguageEncodingOverride&) = delete;
  LanguageEncodingOverride& operator=(const LanguageEncodingOverride&) = delete;
  // Must run while the PPD is still open. If the PPD were closed first, libcups would try to free
  // the buffer inside value_, and this line would then write into released memory.
  ~LanguageEncodingOverride() { ppd_.lang_encoding = original_; }

 private:
  ppd_file_t& ppd_;
  // Borrowed from libcups: it is held here to be put back, not to be freed.
  char* original_;
  std::string value_;
};

// --- Encoding table ----------------------------------------------------------------------------

struct EncodingCase {
  const char* name;
  const char* languageEncoding;  // null: the field is null
  cf::CFStringEncoding encoding;
};

class EncodingTable : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTable, NamesTheEncodingButTextsLibcupsDeliveredStayUTF8) {
  const auto& c = GetParam();
  auto ppd = openMarked(fixture("options.ppd"));
  ASSERT_NE(ppd, nullptr);
  // Declared after ppd so that it is destroyed first, which puts the original pointer back before
  // the PPD closes.
  LanguageEncodingOverride override(*ppd, c.languageEncoding);

  // This checks the table alone. The result must not influence the record set up below, which is
  // why both are examined under the same override.
  EXPECT_EQ(GetCFStringEncodingFromPPD(ppd.get()), c.encoding);

  // libcups has converted the texts to UTF-8 already, whatever the table answers.
  PPDUIOption record;
  ASSERT_TRUE(SetupPPDUIOption(record, ppd.get(), "Quality"));
  EXPECT_EQ(text(record.alias.get()), "Qualit\u00e9");
  EXPECT_EQ(text(record.choices[2].alias.get()), "Sup\u00e9rieur");
  // Keywords and choice keys are the PPD's untranslated words, so they stay "Quality" and "Best"
  // beside the French aliases.
  EXPECT_EQ(text(record.keyword.get()), "Quality");
  EXPECT_EQ(text(record.choices[2].key.get()), "Best");
}

// Names are matched exactly, letter case included: "UTF-8" and "UTF8" give UTF-8, while "utf-8"
// falls through to MacRoman, as do an unknown name, an empty one and a null field. The JIS83-RKSJ
// row answers the Mac Japanese encoding.
INSTANTIATE_TEST_SUITE_P(
    All, EncodingTable,
    ::testing::Values(
        EncodingCase{"ISOLatin1", "ISOLatin1", cf::kCFStringEncodingISOLatin1},
        EncodingCase{"WindowsANSI", "WindowsANSI", cf::kCFStringEncodingWindowsLatin1},
        EncodingCase{"JIS83_RKSJ", "JIS83-RKSJ", cf::kCFStringEncodingMacJapanese},
        EncodingCase{"UTF_8", "UTF-8", cf::kCFStringEncodingUTF8},
        EncodingCase{"UTF8", "UTF8", cf::kCFStringEncodingUTF8},
        EncodingCase{"lowerCaseUtf_8", "utf-8", cf::kCFStringEncodingMacRoman},
        EncodingCase{"lowerCaseIsoLatin1", "isolatin1", cf::kCFStringEncodingMacRoman},
        EncodingCase{"otherName", "UTF-16", cf::kCFStringEncodingMacRoman},
        EncodingCase{"empty", "", cf::kCFStringEncodingMacRoman},
        EncodingCase{"none", nullptr, cf::kCFStringEncodingMacRoman}),
    CaseName{});

// A null PPD is accepted and gets the same fallback as a PPD whose encoding field is null, so
// callers need no check of their own before asking.
TEST(EncodingTable, NoPPDMeansMacRoman) {
  EXPECT_EQ(GetCFStringEncodingFromPPD(nullptr), cf::kCFStringEncodingMacRoman);
}

// The whole path from the file: each LanguageEncoding (or none) with texts outside ASCII, as
// libcups delivers them.
struct FileTextsCase {
  const char* name;
  const char* fixture;
  const char* optionAlias;  // the Quality option's translation text
  const char* draftAlias;   // the Draft choice's
  const char* bestAlias;    // the Best choice's
  const char* bestAsTyped;  // the Best choice's text in other letter case, for the lookup
};

class TranslationTextsFromFiles : public ::testing::TestWithParam<FileTextsCase> {};

TEST_P(TranslationTextsFromFiles, ReadAsUTF8AndFindTheirChoices) {
  const auto& c = GetParam();
  auto ppd = openMarked(fixture(c.fixture));
  ASSERT_NE(ppd, nullptr);
  PPDUIOption record;
  ASSERT_TRUE(SetupPPDUIOption(record, ppd.get(), "Quality"));
  // These files have two choices, Draft then Best, unlike options.ppd, where Best is the third.
  // The size is asserted because the lines below index into the vector.
  ASSERT_EQ(record.choices.size(), 2U);
  EXPECT_EQ(text(record.alias.get()), c.optionAlias);
  EXPECT_EQ(text(record.choices[0].alias.get()), c.draftAlias);
  EXPECT_EQ(text(record.choices[1].alias.get()), c.bestAlias);
  EXPECT_EQ(text(PPDUIOptionAliasToKey(&record, str(c.bestAlias).get())), "Best");
  EXPECT_EQ(text(PPDUIOptionAliasToKey(&record, str(c.bestAsTyped).get())), "Best");
  EXPECT_EQ(text(PPDUIOptionAliasToKey(&record, str(c.draftAlias).get())), "Draft");
}

// The texts use characters that set the encodings apart: the euro sign exists in Windows Latin 1
// but not in ISO Latin 1, and the check mark U+2713 is in neither, so it appears in the UTF-8
// file. Japanese has no letter case, so the last row gives the same text for bestAlias and
// bestAsTyped.
INSTANTIATE_TEST_SUITE_P(
    All, TranslationTextsFromFiles,
    ::testing::Values(FileTextsCase{"none", "texts_no_encoding.ppd", "Qualit\u00e9", "Brouillon",
                                    "Sup\u00e9rieur", "SUP\u00c9RIEUR"},
                      FileTextsCase{"ISOLatin1", "texts_isolatin1.ppd", "Qualit\u00e9", "Brouillon",
                                    "Sup\u00e9rieur", "SUP\u00c9RIEUR"},
                      FileTextsCase{"WindowsANSI", "texts_windowsansi.ppd", "Qualit\u00e9 \u20ac",
                                    "Brouillon", "Sup\u00e9rieur", "sUP\u00c9RIEUR"},
                      FileTextsCase{"UTF_8", "texts_utf8.ppd", "Qualit\u00e9", "Brouillon \u2713",
                                    "Sup\u00e9rieur", "SUP\u00c9RIEUR"},
                      FileTextsCase{"JIS83_RKSJ", "texts_jis83rksj.ppd", "\u54c1\u8cea",
                                    "\u4e0b\u66f8\u304d", "\u9ad8\u7cbe\u7d30",
                                    "\u9ad8\u7cbe\u7d30"}),
    CaseName{});

// --- Option records ----------------------------------------------------------------------------

TEST(OptionSetup, FillsEveryFieldFromThePPD) {
  auto ppd = openMarked(fixture("options.ppd"));
  ASSERT_NE(ppd, nullptr);
  PPDUIOption record;
  ASSERT_TRUE(SetupPPDUIOption(record, ppd.get(), "Quality"));
  EXPECT_EQ(record.conflicted, 0);
  EXPECT_EQ(record.numChoices, 3);
  ASSERT_EQ(record.choices.size(), 3U);
  EXPECT_EQ(record.defIndex, 1);  // DefaultQuality: Fine
  EXPECT_EQ(record.curIndex, 1);  // marked by the defaults
  // Both lists are in the order of the record's choices, so the loop compares them by index. The
  // size assertion above keeps that index inside the two lists.
  const std::vector<std::string> keys{"Draft", "Fine", "Best"};
  const std::vector<std::string> aliases{"Brouillon", "Fin", "Sup\u00e9rieur"};
  for (std::size_t i = 0; i < record.choices.size(); ++i) {
    EXPECT_EQ(text(record.choices[i].key.get()), keys[i]);
    EXPECT_EQ(text(record.choices[i].alias.get()), aliases[i]);
    // The back pointer is the address of this very record. Code that moves or copies a record has
    // to keep that in mind, since a pointer left unrenewed would still lead to the old place.
    EXPECT_EQ(record.choices[i].option, &record);
    EXPECT_FALSE(record.choices[i].paper.has_value());
  }
}

TEST(OptionSetup, ADefaultNamingNoChoiceGivesTheFirstAndTheCurrentChoiceFollowsTheMark) {
  auto ppd = openMarked(fixture("options.ppd"));
  ASSERT_NE(ppd, nullptr);
  PPDUIOption record;
  ASSERT_TRUE(SetupPPDUIOption(record, ppd.get(), "Tray"));
  // Here 0 is a fallback, not a position that was found: the default written in the file names
  // none of Tray's choices. For the same reason marking the defaults leaves Tray without a mark.
  EXPECT_EQ(record.defIndex, 0);
  EXPECT_EQ(record.curIndex, 0);  // nothing marked: the default index

  // The indices are filled in during setup, so the same record is set up again after the mark
  // changes. Marking "Lower" moves curIndex to 1 and leaves defIndex at 0, which shows that the
  // two are worked out separately.
  cupsapi::markOption(*ppd, "Tray", "Lower");
  ASSERT_TRUE(SetupPPDUIOption(record, ppd.get(), "Tray"));
  EXPECT_EQ(record.defIndex, 0);
  EXPECT_EQ(record.curIndex, 1);
}

struct MissingCase {
  const char* name;
  const char* keyword;
};

class MissingOption : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingOption, SetupFailsAndCreationLogs) {
  auto ppd = openMarked(fixture("options.ppd"));
  ASSERT_NE(ppd, nullptr);
  PPDUIOption record;
  // Filling the record with Quality first gives the failing call something to clear. On a fresh
  // record the checks for an empty one would pass even if setup had touched nothing.
  ASSERT_TRUE(SetupPPDUIOption(record, ppd.get(), "Quality"));
  // A record is set up afresh: what it held before is gone.
  EXPECT_FALSE(SetupPPDUIOption(record, ppd.get(), GetParam().keyword));
  // A failed lookup does not store the keyword that was asked for, so here a null keyword marks a
  // record that was not filled.
  EXPECT_EQ(record.keyword, nullptr);
  EXPECT_EQ(record.numChoices, 0);
  EXPECT_TRUE(record.choices.empty());

  // The capture starts after the two setup calls, so the single expected line belongs to creation.
  toolkit::ScopedLogCapture log;
  EXPECT_EQ(CreatePPDUIOption(ppd.get(), GetParam().keyword), nullptr);
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"keyword:" + std::string{GetParam().keyword} + " is NULL"});
}

// "Missing" is not in the PPD, whereas "Empty" is there but has no choices. Both end in the same
// way, so a caller cannot tell from the result or the log which one happened.
INSTANTIATE_TEST_SUITE_P(All, MissingOption,
                         ::testing::Values(MissingCase{"absent", "Missing"},
                                           MissingCase{"noChoices", "Empty"}),
                         CaseName{});

TEST(OptionSetup, NoPPDGivesNothing) {
  PPDUIOption record;
  EXPECT_FALSE(SetupPPDUIOption(record, nullptr, "Quality"));
  toolkit::ScopedLogCapture log;
  // A null PPD is reported with the same line as an absent option; the line names the keyword, not
  // the reason.
  EXPECT_EQ(CreatePPDUIOption(nullptr, "Quality"), nullptr);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"keyword:Quality is NULL"});
}

TEST(OptionCreation, MakesAFilledRecord) {
  auto ppd = openMarked(fixture("options.ppd"));
  ASSERT_NE(ppd, nullptr);
  const auto record = CreatePPDUIOption(ppd.get(), "Quality");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(text(record->keyword.get()), "Quality");
  // The choices must point at the record handed to the caller. Were they still tied to some
  // temporary used while building it, this address would differ.
  EXPECT_EQ(record->choices.at(0).option, record.get());
}

struct CFKeyCase {
  const char* name;
  cf::StringRef keyword;
  bool found;
  std::vector<std::string> log;
};

class OptionCreationWithCFKey : public ::testing::TestWithParam<CFKeyCase> {};

TEST_P(OptionCreationWithCFKey, ConvertsTheKeywordInAtMostFortyBytes) {
  const auto& c = GetParam();
  auto ppd = openMarked(fixture("options.ppd"));
  ASSERT_NE(ppd, nullptr);
  toolkit::ScopedLogCapture log;
  const auto record = CreatePPDUIOptionWithCFKey(ppd.get(), c.keyword.get());
  EXPECT_EQ(record != nullptr, c.found);
  // The log tells two kinds of null result apart. One line means the keyword was converted and
  // looked up without success; an empty log with no record means that the conversion failed and no
  // lookup took place.
  EXPECT_EQ(log.lines(), c.log);
}

// Exactly at the limit, so it still converts. Appending a single "K" in the table below makes it
// 41 bytes and takes it over.
const std::string kForty(40, 'K');
// A high surrogate without its partner is not a valid character and has no UTF-8 form, so this
// keyword cannot be converted even though it is far below the length limit.
const std::u16string kLoneSurrogate{u'Q', static_cast<char16_t>(0xD800)};

INSTANTIATE_TEST_SUITE_P(
    All, OptionCreationWithCFKey,
    ::testing::Values(
        CFKeyCase{"found", str("Quality"), true, {}},
        // Forty bytes convert: the lookup happens (and finds nothing in this PPD).
        CFKeyCase{"fortyBytes", str(kForty), false, {"keyword:" + kForty + " is NULL"}},
        // Forty-one bytes do not: no lookup, no line.
        CFKeyCase{"fortyOneBytes", str(kForty + "K"), false, {}},
        CFKeyCase{"twoByteCharacterPastForty", str(std::string(39, 'K') + "\u00e9"), false, {}},
        CFKeyCase{"unconvertible", cf::String::createWithCharacters(kLoneSurrogate), false, {}},
        CFKeyCase{"null", nullptr, false, {}}),
    CaseName{});

// --- Current choice: the prefix rule ------------------------------------------------------------

struct PrefixCase {
  const char* name;
  const char* option;
  std::int16_t curIndex;
  const char* currentKey;
};

class CurrentChoice : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(CurrentChoice, IsTheLastChoiceThatIsAPrefixOfTheMarkedOne) {
  const auto& c = GetParam();
  auto ppd = openMarked(fixture("marked_prefix.ppd"));
  ASSERT_NE(ppd, nullptr);
  // Both options have the same choice marked, so a difference in the results below comes from the
  // order of their choices and from nothing else.
  ASSERT_STREQ(cupsapi::findMarkedChoice(*ppd, c.option)->choice, "A4Small");
  PPDUIOption record;
  ASSERT_TRUE(SetupPPDUIOption(record, ppd.get(), c.option));
  EXPECT_EQ(record.curIndex, c.curIndex);
  EXPECT_EQ(text(record.choices.at(static_cast<std::size_t>(record.curIndex)).key.get()),
            c.currentKey);
}

// Choices are compared in order, and a later one that is a prefix of "A4Small" replaces an earlier
// one. In ShortFirst, "A4" matches and then "A4Small" at index 2 takes over. In LongFirst,
// "A4Small" matches and then "A4" at index 2 takes over, so the current key is "A4" although
// "A4Small" is marked. Stopping at the first or at an exact match would change the second case.
INSTANTIATE_TEST_SUITE_P(All, CurrentChoice,
                         ::testing::Values(PrefixCase{"a4ThenA4Small", "ShortFirst", 2, "A4Small"},
                                           PrefixCase{"a4SmallThenA4", "LongFirst", 2, "A4"}),
                         CaseName{});

// --- InputSlot -----------------------------------------------------------------------------------

TEST(InputSlot, WithNothingMarkedSetupFailsButFillsTheRecord) {
  auto ppd = openMarked(fixture("input_slot.ppd"));
  ASSERT_NE(ppd, nullptr);
  // Marking the defaults does not mark a slot in this file. The test depends on that, so it is
  // checked before setup is tried.
  ASSERT_EQ(cupsapi::findMarkedChoice(*ppd, "InputSlot"), nullptr);

  PPDUIOption slot;
  // False does not mean an empty record here. Unlike a missing option, an unmarked InputSlot
  // leaves the keyword, choices and indices filled, so a caller that ignores the result still
  // finds both trays, with the default as the current one.
  EXPECT_FALSE(SetupPPDUIOption(slot, ppd.get(), "InputSlot"));
  EXPECT_EQ(text(slot.keyword.get()), "InputSlot");
  EXPECT_EQ(slot.numChoices, 2);
  EXPECT_EQ(text(slot.choices.at(1).alias.get()), "Tray 2");
  EXPECT_EQ(slot.curIndex, slot.defIndex);

  // Only InputSlot reports it: another option with nothing marked sets up fine.
  PPDUIOption bin;
  EXPECT_TRUE(SetupPPDUIOption(bin, ppd.get(), "OutputBin"));

  // Creation discards the record.
  toolkit::ScopedLogCapture log;
  EXPECT_EQ(CreatePPDUIOption(ppd.get(), "InputSlot"), nullptr);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"keyword:InputSlot is NULL"});
}

TEST(InputSlot, WithAMarkedSlotSetupSucceeds) {
  auto ppd = openMarked(fixture("input_slot.ppd"));
  ASSERT_NE(ppd, nullptr);
  cupsapi::markOption(*ppd, "InputSlot", "Tray2");
  PPDUIOption slot;
  EXPECT_TRUE(SetupPPDUIOption(slot, ppd.get(), "InputSlot"));
  EXPECT_EQ(slot.curIndex, 1);
  // Creation succeeds or fails with setup, so the same PPD that gives null while unmarked now
  // gives a record.
  EXPECT_NE(CreatePPDUIOption(ppd.get(), "InputSlot"), nullptr);
}

// --- Page sizes ----------------------------------------------------------------------------------

TEST(PageSizes, ArePairedWithTheChoicesByPosition) {
  auto ppd = openMarked(fixture("paper_sizes.ppd"));
  ASSERT_NE(ppd, nullptr);
  PPDUIOption record;
  ASSERT_TRUE(SetupPPDUIOption(record, ppd.get(), "PageSize"));
  ASSERT_EQ(record.choices.size(), 3U);
  ASSERT_TRUE(record.choices[0].paper.has_value());
  // libcups keeps floats: the paper holds their exact values. ImageableArea is "left bottom
  // right top".
  EXPECT_EQ(*record.choices[0].paper, (PPDPaperSize{595.2F, 841.8F, 830.0, 10.0, 11.0, 585.5}));
  EXPECT_EQ(*record.choices[1].paper, (PPDPaperSize{612.0, 792.0, 756.0, 18.0, 36.0, 594.0}));
}

TEST(PageSizes, AreOnlyForPageSizeRecords) {
  auto ppd = openMarked(fixture("options.ppd"));
  ASSERT_NE(ppd, nullptr);
  PPDUIOption record;
  ASSERT_TRUE(SetupPPDUIOption(record, ppd.get(), "Quality"));
  // Asking for paper data on a record of another keyword is refused and leaves its choices as they
  // were, without paper.
  EXPECT_FALSE(SetupPPDPageSize(record, ppd.get()));
  EXPECT_FALSE(record.choices[0].paper.has_value());
  // With no paper data there is nothing to match, so a Quality record answers false, and so does a
  // null record. The key's address may be null when the caller wants just the yes or no.
  EXPECT_FALSE(PPDPaperSizeFindAdjustedPMRect(&record, {0, 0, 3, 3}, nullptr));
  EXPECT_FALSE(PPDPaperSizeFindAdjustedPMRect(nullptr, {0, 0, 842, 595}, nullptr));
}

struct RectCase {
  const char* name;
  host::PMRect rect;  // top, left, bottom, right
  const char* key;    // null: no match
};

class PaperMatch : public ::testing::TestWithParam<RectCase> {};

TEST_P(PaperMatch, ComparesTheRectangleSizeInSinglePrecision) {
  const auto& c = GetParam();
  auto ppd = openMarked(fixture("paper_sizes.ppd"));
  ASSERT_NE(ppd, nullptr);
  PPDUIOption record;
  ASSERT_TRUE(SetupPPDUIOption(record, ppd.get(), "PageSize"));
  // Starts as null and has to stay null when nothing matches; text() then gives "(null)", which is
  // what the last check compares with.
  cf::String* key = nullptr;
  EXPECT_EQ(PPDPaperSizeFindAdjustedPMRect(&record, c.rect, &key), c.key != nullptr);
  EXPECT_EQ(text(key), c.key != nullptr ? c.key : "(null)");
}

// Height is bottom minus top and width is right minus left. For a4Offset that is 830.8 + 11 =
// 841.8 and 585.2 + 10 = 595.2, the same as at the origin. a4Upwards gives both with a minus sign
// and still matches, so the sign is dropped. Sides are not swapped for landscape, and there is no
// tolerance: 842 by 595 misses 841.8 by 595.2. The letter row gives 756 + 36 = 792 and 594 + 18 =
// 612.
INSTANTIATE_TEST_SUITE_P(
    All, PaperMatch,
    ::testing::Values(RectCase{"a4AtOrigin", {0, 0, 841.8, 595.2}, "A4"},
                      // The size counts, not the origin (a page-format rectangle starts at minus
                      // the margins).
                      RectCase{"a4Offset", {-11.0, -10.0, 830.8, 585.2}, "A4"},
                      RectCase{"a4Upwards", {841.8, 595.2, 0, 0}, "A4"},
                      RectCase{"landscapeA4", {0, 0, 595.2, 841.8}, nullptr},
                      RectCase{"roundedA4", {0, 0, 842, 595}, nullptr},
                      // Letter and Letter Copy have one size: the first in order answers.
                      RectCase{"letter", {-36, -18, 756, 594}, "Letter"},
                      RectCase{"noSuchSize", {0, 0, 100, 100}, nullptr}),
    CaseName{});

TEST(PageSizes, ACountThatDiffersFromTheChoicesGivesNoPaperData) {
  auto ppd = openMarked(fixture("paper_count_mismatch.ppd"));
  ASSERT_NE(ppd, nullptr);
  // Three sizes against two choices. Since sizes are paired with choices by position, a differing
  // count leaves no reliable pairing, and no choice gets a paper at all.
  ASSERT_EQ(ppd->num_sizes, 3);
  PPDUIOption record;
  // The missing paper data does not make setup fail, so a true result is no promise that the
  // choices have papers. Calling SetupPPDPageSize directly, as below, does report it.
  ASSERT_TRUE(SetupPPDUIOption(record, ppd.get(), "PageSize"));
  ASSERT_EQ(record.numChoices, 2);
  EXPECT_FALSE(SetupPPDPageSize(record, ppd.get()));
  for (const PPDUIChoice& choice : record.choices) EXPECT_FALSE(choice.paper.has_value());
  EXPECT_FALSE(PPDPaperSizeFindAdjustedPMRect(&record, {0, 0, 842, 595}, nullptr));
  EXPECT_FALSE(PPDPaperSizeFindAdjustedPMRect(&record, {0, 0, 792, 612}, nullptr));
}

TEST(PageSizes, TheProductPPDIncludingItsCustomSize) {
  auto ppd = openMarked(testing::productPpd());
  ASSERT_NE(ppd, nullptr);
  PPDUIOption record;
  ASSERT_TRUE(SetupPPDUIOption(record, ppd.get(), "PageSize"));
  ASSERT_EQ(record.numChoices, 11);  // ten sizes and the custom size libcups adds
  EXPECT_EQ(text(record.choices.at(static_cast<std::size_t>(record.defIndex)).key.get()), "A4");
  EXPECT_EQ(record.curIndex, record.defIndex);
  EXPECT_EQ(text(record.choices.back().key.get()), "Custom");
  // The custom size counts on both sides, among the choices and among the sizes. Without that the
  // counts would differ and the whole record would be left without papers.
  EXPECT_TRUE(record.choices.back().paper.has_value());
  cf::String* key = nullptr;
  // A4 as the dialog's page format gives it: the origin at the printable area.
  const host::PMPageFormat a4(std::make_shared<host::PMPaper>(
      str("A4"), 595.0, 842.0, host::PMPaperMargins{12, 12, 12, 12}));
  ASSERT_TRUE(PPDPaperSizeFindAdjustedPMRect(&record, a4.unadjustedPaperRect(), &key));
  EXPECT_EQ(text(key), "A4");
  // The second search reuses key, so a match has to replace the earlier answer: 1008 high by 612
  // wide gives "Legal".
  ASSERT_TRUE(PPDPaperSizeFindAdjustedPMRect(&record, {0, 0, 1008, 612}, &key));
  EXPECT_EQ(text(key), "Legal");
}

// --- Alias lookup --------------------------------------------------------------------------------

struct AliasCase {
  const char* name;
  cf::StringRef alias;
  const char* key;
};

class AliasLookup : public ::testing::TestWithParam<AliasCase> {};

TEST_P(AliasLookup, SearchesFromTheLastChoiceIgnoringCase) {
  auto ppd = openMarked(fixture("aliases.ppd"));
  ASSERT_NE(ppd, nullptr);
  PPDUIOption record;
  ASSERT_TRUE(SetupPPDUIOption(record, ppd.get(), "MediaType"));
  EXPECT_EQ(text(PPDUIOptionAliasToKey(&record, GetParam().alias.get())), GetParam().key);
}

// Two choices share the text "Standard". The search runs from the end, so the later one, "Normal",
// answers. A text that fits no choice and a null alias both give null, so a caller cannot tell
// them apart.
INSTANTIATE_TEST_SUITE_P(All, AliasLookup,
                         ::testing::Values(AliasCase{"sharedTextGivesTheLater", str("Standard"),
                                                     "Normal"},
                                           AliasCase{"ignoresCase", str("HEAVY paper"), "Thick"},
                                           AliasCase{"noMatch", str("Plain"), "(null)"},
                                           AliasCase{"nullAlias", nullptr, "(null)"}),
                         CaseName{});

TEST(AliasLookup, NullRecordGivesNull) {
  EXPECT_EQ(PPDUIOptionAliasToKey(nullptr, str("Standard").get()), nullptr);
}

// --- The PPD through the printing session
// ---------------------------------------------------------

TEST(PPDReference, IsTheDialogsPPD) {
  Dialog dialog(fixture("options.ppd"));
  PanelRecords panel(dialog, false);
  ppd_file_t* ppd = nullptr;
  EXPECT_EQ(GetPPDReference(panel.mOVSession, &ppd), host::noErr);
  // The session hands out the PPD the dialog already has open, not a second copy, so marks made
  // through either pointer are seen through both.
  EXPECT_EQ(ppd, dialog.ppdFile());
  FreePPDReference(ppd);
  // Reads through the dialog's pointer after the reference was returned, which is valid only
  // because the dialog still owns the PPD and closes it itself.
  EXPECT_NE(dialog.ppdFile()->num_groups, 0);  // handing it back leaves it open
}

TEST(PPDReference, FailsWithoutUsableSessionData) {
  Dialog dialog(fixture("options.ppd"));
  PanelRecords panel(dialog, false);
  // Set to a valid pointer before each failing call, so that a null afterwards proves the call
  // cleared it.
  ppd_file_t* ppd = dialog.ppdFile();

  dialog.session->setPPD(nullptr);  // no session data at all
  EXPECT_NE(GetPPDReference(panel.mOVSession, &ppd), host::noErr);
  EXPECT_EQ(ppd, nullptr);

  ppd = dialog.ppdFile();
  // Data of the wrong type gives noErr together with a null PPD. Callers therefore have to check
  // the pointer as well as the status.
  dialog.session->setData(host::kPMPPDReference, str("not an address"));
  EXPECT_EQ(GetPPDReference(panel.mOVSession, &ppd), host::noErr);
  EXPECT_EQ(ppd, nullptr);

  ppd = dialog.ppdFile();
  // A missing record still clears the output. With a null output address there is nothing to
  // clear, and the status is the same -1.
  EXPECT_EQ(GetPPDReference(nullptr, &ppd), -1);
  EXPECT_EQ(ppd, nullptr);
  EXPECT_EQ(GetPPDReference(panel.mOVSession, nullptr), -1);
}

// --- The current choice without a record ---------------------------------------------------------

struct CurrentWithoutRecordCase {
  const char* name;
  const char* fixture;
  const char* option;
  const char* mark;     // marked first when set
  const char* current;  // the expected choice, or null when setup fails
};

class CurrentChoiceWithoutARecord : public ::testing::TestWithParam<CurrentWithoutRecordCase> {};

TEST_P(CurrentChoiceWithoutARecord, IsWhatSetupGives) {
  const auto& c = GetParam();
  auto ppd = openMarked(fixture(c.fixture));
  ASSERT_NE(ppd, nullptr);
  if (c.mark != nullptr) cupsapi::markOption(*ppd, c.option, c.mark);
  // Both functions are asked about the same PPD with the same marks, because they have to agree:
  // the choice found directly must be the one the record's curIndex leads to.
  const ppd_choice_t* choice = PPDUIOptionCurrentChoice(ppd.get(), c.option);
  PPDUIOption record;
  const bool setUp = SetupPPDUIOption(record, ppd.get(), c.option);
  // A null expectation means that both ways fail. The case ends here, since there is no choice to
  // compare and a missing option leaves the record without choices to index.
  if (c.current == nullptr) {
    EXPECT_EQ(choice, nullptr);
    EXPECT_FALSE(setUp);
    return;
  }
  ASSERT_NE(choice, nullptr);
  EXPECT_STREQ(choice->choice, c.current);
  ASSERT_TRUE(setUp);
  EXPECT_EQ(text(record.choices.at(static_cast<std::size_t>(record.curIndex)).key.get()),
            c.current);
}

// The rows repeat the rules of a full setup. With "A4Small" marked, LongFirst still gives "A4",
// because the later prefix wins. An unmarked InputSlot gives null, while an unmarked OutputBin
// falls back to its default, "Upper". Option names are found regardless of letter case, so
// "quality" reaches Quality.
INSTANTIATE_TEST_SUITE_P(
    All, CurrentChoiceWithoutARecord,
    ::testing::Values(
        CurrentWithoutRecordCase{"PrefixLaterMatchWins", "marked_prefix.ppd", "LongFirst", nullptr,
                                 "A4"},
        CurrentWithoutRecordCase{"PrefixExact", "marked_prefix.ppd", "ShortFirst", nullptr,
                                 "A4Small"},
        CurrentWithoutRecordCase{"UnmarkedInputSlotFails", "input_slot.ppd", "InputSlot", nullptr,
                                 nullptr},
        CurrentWithoutRecordCase{"MarkedInputSlot", "input_slot.ppd", "InputSlot", "Tray2",
                                 "Tray2"},
        CurrentWithoutRecordCase{"UnmarkedOtherOptionTakesTheDefault", "input_slot.ppd",
                                 "OutputBin", nullptr, "Upper"},
        CurrentWithoutRecordCase{"KeywordInAnotherCase", "options.ppd", "quality", nullptr, "Fine"},
        CurrentWithoutRecordCase{"NoChoices", "options.ppd", "Empty", nullptr, nullptr},
        CurrentWithoutRecordCase{"NoSuchOption", "options.ppd", "Missing", nullptr, nullptr}),
    CaseName{});

}  // namespace
}  // namespace vezel4::panelkit
