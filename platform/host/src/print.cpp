/*
 * Models the print settings, page format, paper, printer and session, together with the PM calls
 * the panels use on them. The calls check their pointers, report through a status and write an
 * output only on success; objects handed out by plain pointer stay owned by the object they came
 * from. Settings are written as an XML property list with the destination paper beside them, and
 * PMPageFormatCreateWithDataRepresentation reads that same document back to get a page format.
 */
#include "host/print.h"

#include <cstring>
#include <utility>

namespace vezel4::host {
namespace {

// createDataRepresentation writes these two keys and the page format reader looks for them, so
// both sides must change together.
constexpr std::string_view kSettingsKey = "Settings";
constexpr std::string_view kDestinationKey = "DestinationPaper";

// Margins are stored by position as top, left, bottom, right; paperFromRecord relies on this
// order.
cf::ObjectRef paperRecord(const PMPaper& paper) {
  auto record = cf::MutableDictionary::create();
  record->setValue("Name", cf::share(paper.name()));
  record->setValue("Width", cf::Number::create(paper.width()));
  record->setValue("Height", cf::Number::create(paper.height()));
  const auto& m = paper.margins();
  record->setValue("Margins",
                   cf::Array::create({cf::Number::create(m.top), cf::Number::create(m.left),
                                      cf::Number::create(m.bottom), cf::Number::create(m.right)}));
  return record;
}

// Name, width and height are required and their absence gives null. Margins are optional: without
// an array of exactly four entries the paper gets the default ones.
std::shared_ptr<PMPaper> paperFromRecord(const cf::Dictionary& record) {
  auto* name = cf::as<cf::String>(record.getValue("Name"));
  const auto* width = cf::as<cf::Number>(record.getValue("Width"));
  const auto* height = cf::as<cf::Number>(record.getValue("Height"));
  if (name == nullptr || width == nullptr || height == nullptr) return nullptr;
  PMPaperMargins margins;
  if (const auto* m = cf::as<cf::Array>(record.getValue("Margins"));
      m != nullptr && m->count() == 4) {
    double v[4] = {};
    for (long i = 0; i < 4; ++i) {
      const auto* n = cf::as<cf::Number>(m->valueAtIndex(i));
      // An entry that is no number counts as 0, so 18, "x", 24, 12 reads as 18, 0, 24, 12.
      v[i] = n != nullptr ? n->doubleValue() : 0.0;
    }
    margins = {v[0], v[1], v[2], v[3]};
  }
  return std::make_shared<PMPaper>(cf::share(name), width->doubleValue(), height->doubleValue(),
                                   margins);
}

}  // namespace

// PMPaper

PMPaper::PMPaper(cf::StringRef name, double width, double height, PMPaperMargins margins)
    : name_(cf::orEmpty(std::move(name))), width_(width), height_(height), margins_(margins) {}
PMPaper::~PMPaper() = default;

// PMPageFormat

PMPageFormat::PMPageFormat(std::shared_ptr<PMPaper> paper, PMOrientation orientation)
    : paper_(std::move(paper)), orientation_(orientation) {}
PMPageFormat::~PMPageFormat() = default;

// The paper's edges measured from the corner of the printable area, which is why the first two
// values are negative or zero. A paper of 612 by 792 with margins top 18, left 12 and bottom 24
// gives -18, -12, 774, 600.
PMRect PMPageFormat::unadjustedPaperRect() const noexcept {
  if (paper_ == nullptr) return {};
  const auto& m = paper_->margins();
  // Turned sideways, width and height change places and the left and bottom margins take the parts
  // of top and left: the same paper gives -12, -24, 600, 768. Both landscape orientations share
  // this result; any other value is treated as portrait.
  if (orientation_ == kPMLandscape || orientation_ == kPMReverseLandscape) {
    return {-m.left, -m.bottom, paper_->width() - m.left, paper_->height() - m.bottom};
  }
  return {-m.top, -m.left, paper_->height() - m.top, paper_->width() - m.left};
}

// PMPrintSettings

PMPrintSettings::PMPrintSettings() : values_(cf::MutableDictionary::create()) {}
PMPrintSettings::~PMPrintSettings() = default;

cf::Object* PMPrintSettings::value(std::string_view key) const { return values_->getValue(key); }

bool PMPrintSettings::isLocked(std::string_view key) const { return locked_.contains(key); }

// The checks run in a fixed order: a key that makes no string, then the lock, then removal. A
// locked key therefore refuses removal as well as a new value.
OSStatus PMPrintSettings::setValue(std::string_view key, cf::ObjectRef value, bool locked) {
  auto keyString = cf::String::createWithUTF8(key);
  if (keyString == nullptr) return paramErr;
  if (isLocked(key)) return kPMKeyLocked;
  // A null value removes the entry and returns before the lock is set, so `locked` has no effect
  // here.
  if (value == nullptr) {
    values_->removeValue(key);
    return noErr;
  }
  values_->setValue(std::move(keyString), std::move(value));
  // The lock is set only after the value is stored; setting it needs this very call to get past
  // the check above.
  if (locked) locked_.emplace(key);
  return noErr;
}

std::vector<cf::Dictionary::Entry> PMPrintSettings::entries() const {
  return values_->keysAndValues();
}

// Builds the document from a fresh dictionary, so the settings themselves are not changed. Which
// keys are locked is not written.
cf::DataRef PMPrintSettings::createDataRepresentation() const {
  auto settings = cf::MutableDictionary::create();
  for (const auto& [key, value] : values_->keysAndValues()) {
    // Each value is tried on its own first, so one that has no XML form is left out and does not
    // make the whole document fail.
    if (cf::createXMLDataFromPropertyList(*value) != nullptr) settings->setValue(key, value);
  }
  auto root = cf::MutableDictionary::create();
  root->setValue(kSettingsKey, settings);
  // Without a destination paper the key is absent, and reading the document back as a page format
  // then gives kPMNoPaper.
  if (destination_ != nullptr) root->setValue(kDestinationKey, paperRecord(*destination_));
  return cf::createXMLDataFromPropertyList(*root);
}

// PMPrinter

PMPrinter::PMPrinter(cf::StringRef identifier, cf::StringRef name)
    : identifier_(cf::orEmpty(std::move(identifier))),
      name_(name != nullptr ? std::move(name) : identifier_) {}
PMPrinter::~PMPrinter() = default;

// PMPrintSession

PMPrintSession::PMPrintSession() : data_(cf::MutableDictionary::create()) {}
PMPrintSession::~PMPrintSession() = default;

// The PPD is kept in two forms, as ppd_ and as an entry of the session data, and both change here
// together.
void PMPrintSession::setPPD(ppd_file_t* ppd) {
  ppd_ = ppd;
  if (ppd == nullptr) {
    data_->removeValue(kPMPPDReference);
    return;
  }
  // The data holds the bytes of the pointer, not the contents of the PPD: 8 bytes where pointers
  // are 64 bits wide. A reader copies them back into a pointer, which is good only while the PPD
  // stays open. ppd_ must be set before this line, as the bytes are taken from it.
  data_->setValue(kPMPPDReference, cf::Data::create(std::string_view{
                                       reinterpret_cast<const char*>(&ppd_), sizeof ppd_}));
}

cf::Object* PMPrintSession::data(std::string_view key) const { return data_->getValue(key); }

// Null removes the entry. The PPD belongs in setPPD, since a value stored here under its key
// leaves ppd_ as it was.
void PMPrintSession::setData(std::string_view key, cf::ObjectRef value) {
  if (value == nullptr) {
    data_->removeValue(key);
  } else {
    data_->setValue(key, std::move(value));
  }
}

// The PM… calls

OSStatus PMSessionGetDataFromSession(const PMPrintSession* session, std::string_view key,
                                     cf::Object** data) {
  if (session == nullptr || data == nullptr) return paramErr;
  // The object is borrowed from the session, so a caller that keeps it must take its own
  // reference.
  cf::Object* value = session->data(key);
  if (value == nullptr) return kPMKeyNotFound;
  *data = value;
  return noErr;
}

OSStatus PMSessionGetCurrentPrinter(const PMPrintSession* session, PMPrinter** printer) {
  if (session == nullptr || printer == nullptr) return paramErr;
  // Having no printer is a status of its own, so callers can tell it from a bad argument.
  if (session->currentPrinter() == nullptr) return kPMNoCurrentPrinter;
  *printer = session->currentPrinter();
  return noErr;
}

// Has no status to return, so a null printer simply gives a null identifier.
cf::String* PMPrinterGetID(const PMPrinter* printer) {
  return printer != nullptr ? printer->identifier() : nullptr;
}

OSStatus PMPrintSettingsGetValue(const PMPrintSettings* settings, std::string_view key,
                                 cf::Object** value) {
  if (settings == nullptr || value == nullptr) return paramErr;
  cf::Object* found = settings->value(key);
  if (found == nullptr) return kPMKeyNotFound;
  *value = found;
  return noErr;
}

OSStatus PMPrintSettingsGetValue(const PMPrintSettings* settings, const cf::String* key,
                                 cf::Object** value) {
  if (key == nullptr) return paramErr;
  // A key that has no UTF-8 form is reported as a bad argument, not as a missing key. The other
  // checks are left to the overload called below.
  const auto utf8 = key->getCString(cf::kCFStringEncodingUTF8);
  if (!utf8) return paramErr;
  return PMPrintSettingsGetValue(settings, std::string_view{*utf8}, value);
}

OSStatus PMPrintSettingsSetValue(PMPrintSettings* settings, std::string_view key,
                                 cf::ObjectRef value, bool locked) {
  if (settings == nullptr) return paramErr;
  return settings->setValue(key, std::move(value), locked);
}

// Turns the key into UTF-8 and passes the value and the lock on, so the lock and removal rules of
// PMPrintSettings::setValue hold here too.
OSStatus PMPrintSettingsSetValue(PMPrintSettings* settings, const cf::String* key,
                                 cf::ObjectRef value, bool locked) {
  if (key == nullptr) return paramErr;
  const auto utf8 = key->getCString(cf::kCFStringEncodingUTF8);
  if (!utf8) return paramErr;
  return PMPrintSettingsSetValue(settings, std::string_view{*utf8}, std::move(value), locked);
}

// The requested format is not looked at: the result is an XML property list whichever one is
// passed.
OSStatus PMPrintSettingsCreateDataRepresentation(const PMPrintSettings* settings, cf::DataRef* data,
                                                 PMDataFormat) {
  if (settings == nullptr || data == nullptr) return paramErr;
  auto representation = settings->createDataRepresentation();
  // A failed conversion also ends as paramErr, and `data` keeps what it held.
  if (representation == nullptr) return paramErr;
  *data = std::move(representation);
  return noErr;
}

// Takes the document that PMPrintSettingsCreateDataRepresentation writes. Only the destination
// paper is used from it; the orientation is not stored there, so the new format starts as
// portrait.
OSStatus PMPageFormatCreateWithDataRepresentation(const cf::Data* data,
                                                  std::shared_ptr<PMPageFormat>* format) {
  if (data == nullptr || format == nullptr) return paramErr;
  const auto root =
      cf::as<cf::Dictionary>(cf::createPropertyListFromXMLData(*data, cf::Mutability::kImmutable));
  // The Settings dictionary is required as the mark of such a document, although its contents are
  // not read. Data that does not parse ends here as well.
  if (root == nullptr || cf::as<cf::Dictionary>(root->getValue(kSettingsKey)) == nullptr) {
    return paramErr;
  }
  const auto* record = cf::as<cf::Dictionary>(root->getValue(kDestinationKey));
  auto paper = record != nullptr ? paperFromRecord(*record) : nullptr;
  // A missing paper record and one without name, width or height give the same status, and
  // `format` is left as it was.
  if (paper == nullptr) return kPMNoPaper;
  *format = std::make_shared<PMPageFormat>(std::move(paper), kPMPortrait);
  return noErr;
}

OSStatus PMGetPageFormatPaper(const PMPageFormat* format, PMPaper** paper) {
  if (format == nullptr || paper == nullptr) return paramErr;
  // A format can be built with a null paper, so this is checked before the borrowed pointer is
  // handed out.
  if (format->paper() == nullptr) return kPMNoPaper;
  *paper = format->paper();
  return noErr;
}

OSStatus PMPaperGetName(const PMPaper* paper, cf::String** name) {
  if (paper == nullptr || name == nullptr) return paramErr;
  *name = paper->name();
  return noErr;
}

OSStatus PMGetOrientation(const PMPageFormat* format, PMOrientation* orientation) {
  if (format == nullptr || orientation == nullptr) return paramErr;
  *orientation = format->orientation();
  return noErr;
}

OSStatus PMGetUnadjustedPaperRect(const PMPageFormat* format, PMRect* rect) {
  if (format == nullptr || rect == nullptr) return paramErr;
  // unadjustedPaperRect would answer with an empty rectangle here; the status lets the caller tell
  // a missing paper from a real size.
  if (format->paper() == nullptr) return kPMNoPaper;
  *rect = format->unadjustedPaperRect();
  return noErr;
}

}  // namespace vezel4::host
