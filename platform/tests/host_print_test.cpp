// The printing services: session, current printer, session data with the PPD, print settings
// with identity and locking, the data representation and the page format it makes, papers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "cf/cf.h"
#include "host/host.h"
#include "test_support.h"

namespace vezel4::host {
namespace {

using cf::str;

// The session hands back a plain pointer to a printer it holds itself, since the shared pointer
// passed in is a temporary. The session therefore has to outlive each use of that pointer.
TEST(PrintSession, GivesTheCurrentPrinterAndItsIdentifier) {
  PMPrintSession session;
  PMPrinter* printer = nullptr;
  EXPECT_EQ(PMSessionGetCurrentPrinter(&session, &printer), kPMNoCurrentPrinter);
  EXPECT_EQ(printer, nullptr);
  session.setCurrentPrinter(std::make_shared<PMPrinter>(str("Vezel4_C450"), str("Office")));
  // Asserted rather than expected, because the lines below dereference the printer.
  ASSERT_EQ(PMSessionGetCurrentPrinter(&session, &printer), noErr);
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(PMPrinterGetID(printer)->utf8(), "Vezel4_C450");
  EXPECT_EQ(printer->name()->utf8(), "Office");
  EXPECT_EQ(PMPrinterGetID(nullptr), nullptr);
  // Checked while a printer is set, so paramErr can't be mistaken for the answer a session without
  // a printer gives.
  EXPECT_EQ(PMSessionGetCurrentPrinter(nullptr, &printer), paramErr);
  EXPECT_EQ(PMSessionGetCurrentPrinter(&session, nullptr), paramErr);
}

// The session data wraps the address of the PPD, not its contents. A reader has to copy a
// pointer's worth of bytes out (8 on a 64-bit host) and must not use it longer than the PPD lives.
TEST(PrintSession, CarriesTheAddressOfTheOpenPPDAsSessionData) {
  PMPrintSession session;
  cf::Object* data = nullptr;
  EXPECT_EQ(PMSessionGetDataFromSession(&session, kPMPPDReference, &data), kPMKeyNotFound);
  ppd_file_t ppd{};  // any object will do: the session only hands its address on
  session.setPPD(&ppd);
  // The key is spelled out here and given by its constant above; both have to reach the same
  // entry.
  ASSERT_EQ(PMSessionGetDataFromSession(&session, "kPMPPDReference", &data), noErr);
  const auto* bytes = cf::as<cf::Data>(data);
  ASSERT_NE(bytes, nullptr);
  // Has to hold before the copy below, which reads that many bytes from the buffer.
  ASSERT_EQ(bytes->length(), static_cast<long>(sizeof(ppd_file_t*)));
  ppd_file_t* carried = nullptr;
  // Copied bytewise because a byte buffer promises no alignment for a pointer.
  std::memcpy(&carried, bytes->bytes().data(), sizeof carried);
  EXPECT_EQ(carried, &ppd);
  EXPECT_EQ(session.ppd(), &ppd);
  // Setting null takes the entry away: the key is not found again, instead of yielding data that
  // holds a null address.
  session.setPPD(nullptr);
  EXPECT_EQ(PMSessionGetDataFromSession(&session, kPMPPDReference, &data), kPMKeyNotFound);
  EXPECT_EQ(PMSessionGetDataFromSession(nullptr, kPMPPDReference, &data), paramErr);
}

// The settings share the object they are given and make no copy. An edit through the pointer read
// back needs no second set call to become part of the settings.
TEST(PrintSettings, KeepTheStoredObjectSoEditsThroughItArePartOfTheSettings) {
  PMPrintSettings settings;
  cf::Object* value = nullptr;
  EXPECT_NE(PMPrintSettingsGetValue(&settings, "vezel4", &value), noErr);
  EXPECT_EQ(value, nullptr);
  auto product = cf::MutableDictionary::create();
  ASSERT_EQ(PMPrintSettingsSetValue(&settings, "vezel4", product, false), noErr);
  ASSERT_EQ(PMPrintSettingsGetValue(&settings, "vezel4", &value), noErr);
  EXPECT_EQ(value, product.get());
  auto* model = cf::as<cf::MutableDictionary>(value);
  ASSERT_NE(model, nullptr);
  model->setValue("WaitMode", str("secure"));
  product.reset();  // the settings own it now
  cf::Object* again = nullptr;
  // Reads through the overload that takes a string object as key, and must find the entry stored
  // under the plain text key.
  ASSERT_EQ(PMPrintSettingsGetValue(&settings, str("vezel4").get(), &again), noErr);
  const auto* stored = cf::as<cf::Dictionary>(again);
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(cf::equal(stored->getValue("WaitMode"), str("secure").get()));
}

// The last argument of the set call locks the entry. A locked entry refuses both a new value and
// removal, and keeps what it had.
TEST(PrintSettings, SetReplacesRemovesWithNullAndRespectsLocks) {
  PMPrintSettings settings;
  ASSERT_EQ(PMPrintSettingsSetValue(&settings, str("Key").get(), str("a"), false), noErr);
  // The same key as a literal instead of a string object, so this replaces "a" and doesn't add a
  // second entry.
  ASSERT_EQ(PMPrintSettingsSetValue(&settings, "Key", str("b"), false), noErr);
  EXPECT_TRUE(cf::equal(settings.value("Key"), str("b").get()));
  // Removing through a null value counts as success, and the key then reads as null.
  ASSERT_EQ(PMPrintSettingsSetValue(&settings, "Key", nullptr, false), noErr);
  EXPECT_EQ(settings.value("Key"), nullptr);
  ASSERT_EQ(PMPrintSettingsSetValue(&settings, "Locked", str("x"), true), noErr);
  EXPECT_TRUE(settings.isLocked("Locked"));
  EXPECT_EQ(PMPrintSettingsSetValue(&settings, "Locked", str("y"), false), kPMKeyLocked);
  EXPECT_EQ(PMPrintSettingsSetValue(&settings, "Locked", nullptr, false), kPMKeyLocked);
  EXPECT_TRUE(cf::equal(settings.value("Locked"), str("x").get()));
  EXPECT_EQ(PMPrintSettingsSetValue(nullptr, "Key", str("a"), false), paramErr);
  // The cast picks the overload whose key is a string object; that key may not be null.
  EXPECT_EQ(
      PMPrintSettingsSetValue(&settings, static_cast<const cf::String*>(nullptr), str("a"), false),
      paramErr);
  // What remains is "Locked" alone: "Key" was removed, and the refused calls added nothing.
  EXPECT_EQ(settings.entries().size(), 1U);
}

// Follows the paper through the whole chain: settings to data, data to page format, format to
// paper, then its name and size. The format is built from the data alone, so whatever the data
// leaves out is lost to it.
TEST(PrintSettings, DataRepresentationMakesAPageFormatWithTheDestinationPaper) {
  PMPrintSettings settings;
  settings.setValue("com.apple.print.PageToPaperMappingType", cf::Number::create(2), false);
  // A value that can't be written must not make the whole representation fail, as the assertion on
  // the create call below shows.
  settings.setValue("link", cf::URL::createWithString(*str("http://x/")), false);  // not a plist
  settings.setDestinationPaper(std::make_shared<PMPaper>(str("A4"), 595.2, 841.8));
  cf::DataRef data;
  ASSERT_EQ(PMPrintSettingsCreateDataRepresentation(&settings, &data,
                                                    PMDataFormat::kPMDataFormatXMLDefault),
            noErr);
  ASSERT_NE(data, nullptr);
  std::shared_ptr<PMPageFormat> format;
  ASSERT_EQ(PMPageFormatCreateWithDataRepresentation(data.get(), &format), noErr);
  ASSERT_NE(format, nullptr);
  PMPaper* paper = nullptr;
  ASSERT_EQ(PMGetPageFormatPaper(format.get(), &paper), noErr);
  cf::String* name = nullptr;
  ASSERT_EQ(PMPaperGetName(paper, &name), noErr);
  EXPECT_EQ(name->utf8(), "A4");
  PMRect rect;
  ASSERT_EQ(PMGetUnadjustedPaperRect(format.get(), &rect), noErr);
  // Compares differences and not edges, since the origin lies at the printable area and the edges
  // shift with the margins.
  EXPECT_DOUBLE_EQ(rect.right - rect.left, 595.2);
  EXPECT_DOUBLE_EQ(rect.bottom - rect.top, 841.8);
}

// A missing paper is no error while the data is made; it comes to light when a page format is
// wanted from it.
TEST(PrintSettings, DataWithoutADestinationPaperMakesNoPageFormat) {
  PMPrintSettings settings;
  cf::DataRef data;
  ASSERT_EQ(PMPrintSettingsCreateDataRepresentation(&settings, &data,
                                                    PMDataFormat::kPMDataFormatXMLDefault),
            noErr);
  std::shared_ptr<PMPageFormat> format;
  // Readable data without a paper gives kPMNoPaper, while junk bytes or no data at all give
  // paramErr.
  EXPECT_EQ(PMPageFormatCreateWithDataRepresentation(data.get(), &format), kPMNoPaper);
  EXPECT_EQ(format, nullptr);
  EXPECT_EQ(PMPageFormatCreateWithDataRepresentation(cf::Data::create("junk").get(), &format),
            paramErr);
  EXPECT_EQ(PMPageFormatCreateWithDataRepresentation(nullptr, &format), paramErr);
}

struct RectCase {
  const char* name;
  PMOrientation orientation;
  // In the order top, left, bottom, right.
  PMRect rect;
};

class PageFormatRect : public testing::TestWithParam<RectCase> {};

TEST_P(PageFormatRect, FollowsTheOrientationAndStartsAtThePrintableArea) {
  // Four different margins, so that a mix-up of two sides changes the numbers.
  const auto paper =
      std::make_shared<PMPaper>(str("US Letter"), 612, 792, PMPaperMargins{18, 12, 36, 24});
  const PMPageFormat format{paper, GetParam().orientation};
  PMRect rect;
  ASSERT_EQ(PMGetUnadjustedPaperRect(&format, &rect), noErr);
  EXPECT_EQ(rect, GetParam().rect);
  PMOrientation orientation = 0;
  ASSERT_EQ(PMGetOrientation(&format, &orientation), noErr);
  EXPECT_EQ(orientation, GetParam().orientation);
}

// The paper's corner lies outside the printable area, hence the negative origin. Portrait starts
// at -18, -12 and ends at 792 - 18 = 774 and 612 - 12 = 600. Landscape swaps the sides and starts
// at -12, -36, ending at 612 - 12 = 600 and 792 - 36 = 756. The reverse orientations expect the
// same rectangles as their counterparts.
INSTANTIATE_TEST_SUITE_P(
    All, PageFormatRect,
    testing::Values(RectCase{"portrait", kPMPortrait, {-18, -12, 774, 600}},
                    RectCase{"reversePortrait", kPMReversePortrait, {-18, -12, 774, 600}},
                    RectCase{"landscape", kPMLandscape, {-12, -36, 600, 756}},
                    RectCase{"reverseLandscape", kPMReverseLandscape, {-12, -36, 600, 756}}),
    testing_support::CaseName{});

TEST(PageFormat, CallsWithoutAFormatOrPaperFail) {
  // A format that exists but has no paper answers kPMNoPaper; a null format is a parameter error.
  PMPageFormat empty{nullptr};
  PMPaper* paper = nullptr;
  PMRect rect;
  PMOrientation orientation = 0;
  EXPECT_EQ(PMGetPageFormatPaper(&empty, &paper), kPMNoPaper);
  EXPECT_EQ(PMGetUnadjustedPaperRect(&empty, &rect), kPMNoPaper);
  EXPECT_EQ(PMGetPageFormatPaper(nullptr, &paper), paramErr);
  EXPECT_EQ(PMGetOrientation(nullptr, &orientation), paramErr);
  EXPECT_EQ(PMPaperGetName(nullptr, nullptr), paramErr);
}

TEST(PluginCallback, HandsOutWhatTheDialogGaveIt) {
  ppd_file_t ppd{};
  auto session = std::make_shared<PMPrintSession>();
  auto settings = std::make_shared<PMPrintSettings>();
  auto format = std::make_shared<PMPageFormat>(std::make_shared<PMPaper>(str("A4"), 595, 842));
  // Held by its base type, so the checks go through the interface and not the concrete class.
  const std::shared_ptr<PDEPluginCallback> callback =
      std::make_shared<PrintDialogCallback>(&ppd, session, settings, format);
  EXPECT_EQ(callback->ppdFile(), &ppd);
  EXPECT_EQ(callback->printSession(), session.get());
  EXPECT_EQ(callback->printSettings(), settings.get());
  EXPECT_EQ(callback->pageFormat(), format.get());
  // A weak pointer doesn't count as an owner, so once the local reference is gone it stays valid
  // only through the callback's share.
  const std::weak_ptr<PMPrintSettings> watch = settings;
  settings.reset();
  EXPECT_FALSE(watch.expired());  // the callback keeps the job's objects alive
}

}  // namespace
}  // namespace vezel4::host
