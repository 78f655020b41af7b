// The document paper queries on a real dialog: page formats, papers and print settings of the
// platform, the PPD through libcups, and the custom paper list as a file in a temporary
// Preferences folder. Every case sets the system version it runs on.
#include "panelkit/paper.h"

#include <gtest/gtest.h>
#include <stdlib.h>  // mkdtemp

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "cf/cf.h"
#include "host/host.h"
#include "test_dialog.h"

namespace vezel4::panelkit {
namespace {

namespace fs = std::filesystem;
using cf::str;
using host::kPMLandscape;
using host::kPMPortrait;
using host::kPMReverseLandscape;
using testing::CaseName;
using testing::Dialog;
using testing::fixture;
using testing::PanelRecords;
using testing::text;

constexpr std::uint32_t kModern = 0x1049;  // 10.4.9
constexpr std::uint32_t kOld = 0x1039;     // 10.3.9

// Sets the system version for the life of the object and then puts back the one before.
class ScopedSystemVersion {
 public:
  explicit ScopedSystemVersion(std::uint32_t version) {
    std::int32_t current = 0;
    if (host::Gestalt(host::gestaltSystemVersion, &current) == host::noErr) {
      saved_ = static_cast<std::uint32_t>(current);
    }
    host::setSystemVersion(version);
  }
  ScopedSystemVersion(const ScopedSystemVersion&) = delete;
  ScopedSystemVersion& operator=(const ScopedSystemVersion&) = delete;
  ~ScopedSystemVersion() { host::setSystemVersion(saved_); }

 private:
  std::optional<std::uint32_t> saved_;
};

// What the Preferences folder holds under the custom paper list's name.
enum class CustomList {
  kPapers,  // the list below
  kNone,    // no file
  kFolder,  // a folder: cannot be read as a file
  kArray,   // a property list that is no dictionary
  kNotXML,  // no property list at all
};

// Card: a list entry with a "name"; Letter Card: a listed paper of Letter size; Loose: an
// entry that is no dictionary; Unnamed: no "name"; Numbered: a "name" that is no string.
constexpr const char* kCustomPapers = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>Card</key><dict><key>name</key><string>Card 5x7</string>
    <key>width</key><real>360</real><key>height</key><real>504</real></dict>
  <key>Letter Card</key><dict><key>name</key><string>Letter Size Card</string></dict>
  <key>Loose</key><string>Card 4x6</string>
  <key>Unnamed</key><dict><key>width</key><real>288</real></dict>
  <key>Numbered</key><dict><key>name</key><integer>7</integer></dict>
</dict></plist>
)";

// A temporary folder set as the user's Preferences folder for the life of the object. Nothing
// else in these tests sets one, so afterwards the platform's default is back.
class ScopedPreferencesFolder {
 public:
  ScopedPreferencesFolder() {
    std::string pattern = (fs::temp_directory_path() / "vezel4-preferences-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "no temporary Preferences folder";
      return;
    }
    path_ = pattern;
    host::setPreferencesFolder(path_.string());
  }
  ScopedPreferencesFolder(const ScopedPreferencesFolder&) = delete;
  ScopedPreferencesFolder& operator=(const ScopedPreferencesFolder&) = delete;
  ~ScopedPreferencesFolder() {
    host::setPreferencesFolder(std::nullopt);
    std::error_code error;
    fs::remove_all(path_, error);
  }

  void write(CustomList list) const {
    const fs::path file = path_ / kCustomPapersFileName;
    switch (list) {
      case CustomList::kPapers:
        std::ofstream{file} << kCustomPapers;
        break;
      case CustomList::kNone:
        break;
      case CustomList::kFolder:
        fs::create_directory(file);
        break;
      case CustomList::kArray:
        std::ofstream{file} << "<plist version=\"1.0\"><array><dict><key>Card</key><dict>"
                               "<key>name</key><string>Card 5x7</string></dict></dict></array>"
                               "</plist>";
        break;
      case CustomList::kNotXML:
        std::ofstream{file} << "Card = { name = \"Card 5x7\"; };";
        break;
    }
  }
  [[nodiscard]] const fs::path& path() const noexcept { return path_; }

 private:
  fs::path path_;
};

// What the print settings hold under "com.apple.print.PageToPaperMappingType".
enum class Mapping { kNone, kScaleToFit, kOther, kScaleToFitAsReal, kScaleToFitAsText };

void setMapping(host::PMPrintSettings& settings, Mapping mapping) {
  cf::ObjectRef value;
  switch (mapping) {
    case Mapping::kNone:
      return;
    case Mapping::kScaleToFit:
      value = cf::Number::create(2);
      break;
    case Mapping::kOther:
      value = cf::Number::create(1);
      break;
    case Mapping::kScaleToFitAsReal:
      value = cf::Number::create(2.0);
      break;
    case Mapping::kScaleToFitAsText:
      value = str("2");
      break;
  }
  ASSERT_EQ(settings.setValue(kPageToPaperMappingTypeKey, std::move(value), false), host::noErr);
}

// A paper with four different margins, so its rectangle does not start at the origin.
std::shared_ptr<host::PMPaper> paper(const char* name, double width, double height) {
  return std::make_shared<host::PMPaper>(str(name), width, height,
                                         host::PMPaperMargins{12, 18, 24, 30});
}

// --- The page-size keyword of the document
// ---------------------------------------------------------------------------

struct PaperCase {
  std::string name;
  std::uint32_t system;
  const char* paper;  // the page format's paper: name, size (portrait) and orientation
  double width;
  double height;
  host::PMOrientation orientation;
  CustomList list;
  Mapping mapping;
  const char* destination;  // the destination paper the print settings carry, or none
  const char* expected;
  std::uint8_t owned;
  const char* ppd = "paper_queries.ppd";
  friend void PrintTo(const PaperCase& c, std::ostream* os) { *os << c.name; }
};

class DocumentPaper : public ::testing::TestWithParam<PaperCase> {};

TEST_P(DocumentPaper, IsTheMatchingPaperTheCustomSizeTheDefaultOrTheDestination) {
  const PaperCase& c = GetParam();
  const ScopedPreferencesFolder preferences;
  preferences.write(c.list);
  Dialog dialog(fixture(c.ppd));
  ASSERT_NE(dialog.ppdFile(), nullptr);
  dialog.pageFormat->setPaper(paper(c.paper, c.width, c.height));
  dialog.pageFormat->setOrientation(c.orientation);
  setMapping(*dialog.settings, c.mapping);
  if (c.destination != nullptr) {
    dialog.settings->setDestinationPaper(paper(c.destination, 612, 1008));
  }
  PanelRecords panel(dialog);
  const ScopedSystemVersion version(c.system);  // after the dialog, which may set its own

  std::uint8_t owned = 0;
  const cf::StringRef keyword = GetPaperNameByStandardTicketArgument(&owned, panel.mOVSession);
  EXPECT_EQ(text(keyword.get()), c.expected);
  EXPECT_EQ(int{owned}, int{c.owned});
}

constexpr auto kPapers = CustomList::kPapers;
constexpr auto kNoMapping = Mapping::kNone;
constexpr auto kFit = Mapping::kScaleToFit;

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentPaper,
    ::testing::Values(
        // Matched by size, whatever the page format calls the paper.
        PaperCase{"LetterSizeNamedAsAnotherKeyword", kModern, "A4", 612, 792, kPMPortrait, kPapers,
                  kNoMapping, nullptr, "Letter", 0},
        PaperCase{"LetterSizeNamedByItsText", kModern, "US Letter", 612, 792, kPMPortrait, kPapers,
                  kNoMapping, nullptr, "Letter", 0},
        // No PPD paper of that size: the custom range decides between the page format's own
        // name and the PPD default; its limits belong to the range.
        PaperCase{"OutsideTheCustomRange", kModern, "Poster", 1000, 1400, kPMPortrait, kPapers,
                  kNoMapping, nullptr, "A4", 0},
        PaperCase{"InsideTheCustomRange", kModern, "Card 5x7", 360, 504, kPMPortrait, kPapers,
                  kNoMapping, nullptr, "Card 5x7", 0},
        PaperCase{"AtTheCustomMaximum", kModern, "Edge", 700, 1100, kPMPortrait, kPapers,
                  kNoMapping, nullptr, "Edge", 0},
        PaperCase{"AtTheCustomMinimum", kModern, "Tag", 200, 300, kPMPortrait, kPapers, kNoMapping,
                  nullptr, "Tag", 0},
        PaperCase{"JustBelowTheCustomMinimum", kModern, "Slip", 199, 300, kPMPortrait, kPapers,
                  kNoMapping, nullptr, "A4", 0},
        PaperCase{"DefaultThatIsTheFirstChoice", kModern, "Poster", 1000, 1400, kPMPortrait,
                  kPapers, kNoMapping, nullptr, "A4", 0, "paper_default_first.ppd"},
        // A landscape rectangle is never matched crosswise.
        PaperCase{"LandscapeLetterOutsideTheRange", kModern, "US Letter", 612, 792, kPMLandscape,
                  kPapers, kNoMapping, nullptr, "A4", 0},
        PaperCase{"LandscapeA5InsideTheRange", kModern, "ISO A5", 420, 595, kPMReverseLandscape,
                  kPapers, kNoMapping, nullptr, "ISO A5", 0},
        // From 10.4 on the custom paper list is not read.
        PaperCase{"ModernSystemIgnoresTheList", kModern, "Card", 360, 504, kPMPortrait, kPapers,
                  kNoMapping, nullptr, "Card", 0},
        // Scaled to fit: the destination paper, by the choice that shows its name.
        PaperCase{"FitToDestinationByItsText", kModern, "US Letter", 612, 792, kPMPortrait, kPapers,
                  kFit, "US Legal", "Legal", 0},
        PaperCase{"FitTextComparedIgnoringCase", kModern, "US Letter", 612, 792, kPMPortrait,
                  kPapers, kFit, "us LEGAL", "Legal", 0},
        PaperCase{"FitUnmappedDestinationPassesThrough", kModern, "US Letter", 612, 792,
                  kPMPortrait, kPapers, kFit, "Tabloid Extra", "Tabloid Extra", 0},
        PaperCase{"FitReplacesACustomSize", kModern, "Card 5x7", 360, 504, kPMPortrait, kPapers,
                  kFit, "A4", "A4", 0},
        PaperCase{"FitAsARealNumber", kModern, "US Letter", 612, 792, kPMPortrait, kPapers,
                  Mapping::kScaleToFitAsReal, "US Legal", "Legal", 0},
        PaperCase{"FitWithoutADestinationKeepsTheDocumentPaper", kModern, "US Letter", 612, 792,
                  kPMPortrait, kPapers, kFit, nullptr, "Letter", 0},
        PaperCase{"AnotherMappingIsIgnored", kModern, "US Letter", 612, 792, kPMPortrait, kPapers,
                  Mapping::kOther, "US Legal", "Letter", 0},
        PaperCase{"AMappingThatIsNoNumberIsIgnored", kModern, "US Letter", 612, 792, kPMPortrait,
                  kPapers, Mapping::kScaleToFitAsText, "US Legal", "Letter", 0},
        PaperCase{"OldSystemIgnoresFit", kOld, "US Letter", 612, 792, kPMPortrait, kPapers, kFit,
                  "US Legal", "Letter", 0},
        // Before 10.4 a listed paper is named by its entry's "name", handed over as owned; a
        // query that does not hand it on releases it and clears the flag.
        PaperCase{"OldListNamesTheCustomSize", kOld, "Card", 360, 504, kPMPortrait, kPapers,
                  kNoMapping, nullptr, "Card 5x7", 1},
        PaperCase{"OldListedPaperOfLetterSize", kOld, "Letter Card", 612, 792, kPMPortrait, kPapers,
                  kNoMapping, nullptr, "Letter", 0},
        PaperCase{"OldListedPaperOutsideTheRange", kOld, "Card", 1000, 1400, kPMPortrait, kPapers,
                  kNoMapping, nullptr, "A4", 0},
        // A missing entry or list, or one of another shape, leaves the paper's own name.
        PaperCase{"OldUnlistedPaper", kOld, "Postcard", 360, 504, kPMPortrait, kPapers, kNoMapping,
                  nullptr, "Postcard", 0},
        PaperCase{"OldEntryThatIsNoDictionary", kOld, "Loose", 360, 504, kPMPortrait, kPapers,
                  kNoMapping, nullptr, "Loose", 0},
        PaperCase{"OldEntryWithoutName", kOld, "Unnamed", 360, 504, kPMPortrait, kPapers,
                  kNoMapping, nullptr, "Unnamed", 0},
        PaperCase{"OldNameThatIsNoString", kOld, "Numbered", 360, 504, kPMPortrait, kPapers,
                  kNoMapping, nullptr, "Numbered", 0},
        PaperCase{"OldWithoutList", kOld, "Card", 360, 504, kPMPortrait, CustomList::kNone,
                  kNoMapping, nullptr, "Card", 0},
        PaperCase{"OldListUnreadable", kOld, "Card", 360, 504, kPMPortrait, CustomList::kFolder,
                  kNoMapping, nullptr, "Card", 0},
        PaperCase{"OldListThatIsNoDictionary", kOld, "Card", 360, 504, kPMPortrait,
                  CustomList::kArray, kNoMapping, nullptr, "Card", 0},
        PaperCase{"OldListThatIsNoPropertyList", kOld, "Card", 360, 504, kPMPortrait,
                  CustomList::kNotXML, kNoMapping, nullptr, "Card", 0}),
    CaseName{});

// --- The paper name and the custom paper list
// ---------------------------------------------------------------------------

TEST(DocumentPaperName, FromTenFourOnIsThePapersOwnNameBorrowed) {
  const ScopedPreferencesFolder preferences;
  preferences.write(CustomList::kPapers);
  Dialog dialog(fixture("paper_queries.ppd"));
  dialog.pageFormat->setPaper(paper("Card", 360, 504));
  PanelRecords panel(dialog);
  const ScopedSystemVersion version(0x1040);  // the threshold itself is modern

  cf::StringRef name;
  std::uint8_t owned = 0;
  ASSERT_EQ(GetDocumentPaperName(panel.mOVSession, &name, &owned), host::noErr);
  EXPECT_EQ(name.get(), dialog.pageFormat->paper()->name());  // the paper's own string
  EXPECT_EQ(int{owned}, 0);
  EXPECT_EQ(GetDocumentPaperName(panel.mOVSession, nullptr, &owned), -1);
  EXPECT_EQ(GetDocumentPaperName(panel.mOVSession, &name, nullptr), -1);
}

TEST(DocumentPaperName, BeforeTenFourComesFromTheCustomPaperList) {
  const ScopedPreferencesFolder preferences;
  preferences.write(CustomList::kPapers);
  Dialog dialog(fixture("paper_queries.ppd"));
  dialog.pageFormat->setPaper(paper("Card", 360, 504));
  PanelRecords panel(dialog);
  const ScopedSystemVersion version(0x103F);

  cf::StringRef name;
  std::uint8_t owned = 0;
  ASSERT_EQ(GetDocumentPaperName(panel.mOVSession, &name, &owned), host::noErr);
  EXPECT_EQ(text(name.get()), "Card 5x7");
  EXPECT_EQ(int{owned}, 1);
}

TEST(CustomPaperList, StartsFromTheGivenNameAndPassesAFolderLookupFailureOn) {
  Dialog dialog(fixture("paper_queries.ppd"));
  dialog.pageFormat->setPaper(paper("Card", 360, 504));
  PanelRecords panel(dialog);
  const ScopedSystemVersion version(kOld);
  const auto card = str("Card");
  cf::StringRef name;
  std::uint8_t owned = 0;
  {
    const ScopedPreferencesFolder preferences;
    preferences.write(CustomList::kPapers);
    ASSERT_EQ(GetCustomPaperNameFromPlist(card.get(), &name, &owned), host::noErr);
    EXPECT_EQ(text(name.get()), "Card 5x7");
    EXPECT_EQ(int{owned}, 1);
    EXPECT_EQ(GetCustomPaperNameFromPlist(card.get(), nullptr, &owned), -1);
    EXPECT_EQ(GetCustomPaperNameFromPlist(card.get(), &name, nullptr), -1);
  }

  // A Preferences folder that does not exist: the lookup's status, the name as given, and the
  // document's paper has no name at all.
  const ScopedPreferencesFolder preferences;
  const fs::path missing = preferences.path() / "missing";
  host::setPreferencesFolder(missing.string());
  owned = 0;
  EXPECT_EQ(GetCustomPaperNameFromPlist(card.get(), &name, &owned), host::fnfErr);
  EXPECT_EQ(name.get(), card.get());
  EXPECT_EQ(int{owned}, 0);
  EXPECT_FALSE(fs::exists(missing));  // looked up without being made
  EXPECT_EQ(GetPaperNameByStandardTicketArgument(&owned, panel.mOVSession), nullptr);
}

// --- The destination paper and scale to fit
// ---------------------------------------------------------------------------

TEST(DestinationPaper, IsCarriedByThePrintSettingsFromTenFourOn) {
  Dialog dialog(fixture("paper_queries.ppd"));
  PanelRecords panel(dialog);
  const auto before = str("before");

  setMapping(*dialog.settings, Mapping::kScaleToFit);
  dialog.settings->setDestinationPaper(paper("US Legal", 612, 1008));
  cf::StringRef name = before;
  {
    const ScopedSystemVersion version(kOld);
    EXPECT_FALSE(IsDocumentUseFitToPage(panel.mOVSession));
    EXPECT_EQ(GetDestinationPaperName(panel.mOVSession, &name), host::noErr);
    EXPECT_EQ(name, before);  // untouched
  }
  const ScopedSystemVersion version(kModern);
  EXPECT_TRUE(IsDocumentUseFitToPage(panel.mOVSession));
  ASSERT_EQ(GetDestinationPaperName(panel.mOVSession, &name), host::noErr);
  EXPECT_EQ(text(name.get()), "US Legal");

  dialog.settings->setDestinationPaper(nullptr);
  name = before;
  EXPECT_EQ(GetDestinationPaperName(panel.mOVSession, &name), kNoUsablePaperName);
  EXPECT_EQ(name, before);
  EXPECT_EQ(GetDestinationPaperName(panel.mOVSession, nullptr), -1);
  EXPECT_EQ(GetDestinationPaperName(nullptr, &name), -1);

  // A dialog without print settings: their status, and no scale to fit.
  host::PrintDialogCallback noSettings(dialog.ppdFile(), dialog.session, nullptr,
                                       dialog.pageFormat);
  PanelRecords bare(&noSettings);
  EXPECT_EQ(GetDestinationPaperName(bare.mOVSession, &name), host::paramErr);
  EXPECT_FALSE(IsDocumentUseFitToPage(bare.mOVSession));
}

// --- Dialogs that lack a part
// ---------------------------------------------------------------------------

struct BrokenCase {
  std::string name;
  bool session;     // a session record at all
  bool callback;    // the record has a callback object
  bool pageFormat;  // the callback has a page format
  bool paper;       // the page format has a paper
  host::OSStatus nameStatus;
  host::OSStatus rectStatus;
  host::OSStatus orientationStatus;
  friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }
};

class BrokenDialog : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenDialog, GivesNoKeywordAndThePassedOnStatuses) {
  const BrokenCase& c = GetParam();
  Dialog dialog(fixture("paper_queries.ppd"));
  if (!c.paper) dialog.pageFormat->setPaper(nullptr);
  dialog.pageFormat->setOrientation(kPMLandscape);
  setMapping(*dialog.settings, Mapping::kScaleToFit);
  dialog.settings->setDestinationPaper(paper("US Legal", 612, 1008));
  host::PrintDialogCallback callback(dialog.ppdFile(), dialog.session, dialog.settings,
                                     c.pageFormat ? dialog.pageFormat : nullptr);
  PanelRecords panel(c.callback ? &callback : nullptr);
  OVSession* session = c.session ? panel.mOVSession : nullptr;
  const ScopedSystemVersion version(kModern);

  std::uint8_t owned = 0;
  EXPECT_EQ(GetPaperNameByStandardTicketArgument(&owned, session), nullptr);
  EXPECT_EQ(int{owned}, 0);

  cf::StringRef name;
  EXPECT_EQ(GetDocumentPaperName(session, &name, &owned), c.nameStatus);
  EXPECT_EQ(name, nullptr);
  host::PMRect rect{1, 2, 3, 4};
  EXPECT_EQ(GetDocumentPaperRect(session, &rect), c.rectStatus);
  if (c.rectStatus != host::noErr) {
    EXPECT_EQ(rect, (host::PMRect{1, 2, 3, 4}));  // untouched
  }
  std::int32_t orientation = 77;
  EXPECT_EQ(GetDocumentOrientation(session, &orientation), c.orientationStatus);
  EXPECT_EQ(orientation, c.orientationStatus == host::noErr ? kPMLandscape : 77);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDialog,
    ::testing::Values(BrokenCase{"NoSessionRecord", false, true, true, true, -1, -1, -1},
                      BrokenCase{"NoCallbackObject", true, false, true, true, -1, -1, -1},
                      BrokenCase{"NoPageFormat", true, true, false, true, host::paramErr,
                                 host::paramErr, host::paramErr},
                      BrokenCase{"NoPaper", true, true, true, false, host::kPMNoPaper,
                                 host::kPMNoPaper, host::noErr}),
    CaseName{});

TEST(NullArguments, GiveNoKeywordFalseOrMinusOne) {
  const ScopedSystemVersion version(kModern);
  const host::PMRect letter{0, 0, 792, 612};
  EXPECT_FALSE(IsCustomPaperSizeWithinRange(nullptr, letter, kPMPortrait));
  EXPECT_FALSE(IsDocumentUseFitToPage(nullptr));
  EXPECT_EQ(GetPaperNameByStandardTicketArgument(nullptr, nullptr), nullptr);

  Dialog dialog(fixture("paper_queries.ppd"));
  PanelRecords panel(dialog);
  EXPECT_EQ(GetPaperNameByStandardTicketArgument(nullptr, panel.mOVSession), nullptr);
  EXPECT_EQ(GetDocumentPaperRect(panel.mOVSession, nullptr), -1);
  EXPECT_EQ(GetDocumentOrientation(panel.mOVSession, nullptr), -1);
}

TEST(DocumentPaperRect, IsThePageFormatsUnadjustedRectangleAndOrientation) {
  Dialog dialog(fixture("paper_queries.ppd"));
  dialog.pageFormat->setPaper(paper("US Letter", 612, 792));
  dialog.pageFormat->setOrientation(kPMReverseLandscape);
  PanelRecords panel(dialog);
  host::PMRect rect;
  ASSERT_EQ(GetDocumentPaperRect(panel.mOVSession, &rect), host::noErr);
  EXPECT_EQ(rect, dialog.pageFormat->unadjustedPaperRect());
  EXPECT_NE(rect.top, 0);  // the margins place the origin inside the paper
  std::int32_t orientation = 0;
  ASSERT_EQ(GetDocumentOrientation(panel.mOVSession, &orientation), host::noErr);
  EXPECT_EQ(orientation, kPMReverseLandscape);
}

// --- Without the dialog's PPD
// ---------------------------------------------------------------------------

TEST(WithoutPPD, NothingMatchesAndThereIsNoDefaultToFallBackOn) {
  Dialog dialog(fixture("paper_queries.ppd"));
  dialog.session->setPPD(nullptr);  // before the panel is made: its PageSize record stays empty
  dialog.pageFormat->setPaper(paper("Card 5x7", 360, 504));
  PanelRecords panel(dialog);
  const ScopedSystemVersion version(kModern);
  const host::PMRect card{0, 0, 504, 360};

  EXPECT_FALSE(IsCustomPaperSizeWithinRange(panel.mOVSession, card, kPMPortrait));
  std::uint8_t owned = 0;
  EXPECT_EQ(GetPaperNameByStandardTicketArgument(&owned, panel.mOVSession), nullptr);

  // Scaled to fit, the destination's name stands on its own.
  setMapping(*dialog.settings, Mapping::kScaleToFit);
  dialog.settings->setDestinationPaper(paper("US Legal", 612, 1008));
  EXPECT_EQ(text(GetPaperNameByStandardTicketArgument(&owned, panel.mOVSession).get()), "US Legal");
}

TEST(CustomRange, IsThePPDsAndIgnoresTheOrientation) {
  Dialog dialog(testing::productPpd());  // 283 x 420 to 864 x 1296 points
  PanelRecords panel(dialog);
  for (const host::PMOrientation orientation : {kPMPortrait, kPMLandscape}) {
    EXPECT_TRUE(IsCustomPaperSizeWithinRange(panel.mOVSession, {-10, -10, 1286, 854}, orientation));
    EXPECT_FALSE(IsCustomPaperSizeWithinRange(panel.mOVSession, {0, 0, 1296, 865}, orientation));
    EXPECT_FALSE(IsCustomPaperSizeWithinRange(panel.mOVSession, {0, 0, 419, 283}, orientation));
  }
}

}  // namespace
}  // namespace vezel4::panelkit
