// The accessors of the session record over the print dialog.
#include "panelkit/session.h"
#include "panelkit/session_records.h"

#include <memory>

namespace vezel4::panelkit {

// The print session is fetched on first use: the object is asked once and its answer kept in the
// record, so later calls return the kept pointer even if the object would now give another. A null
// answer is not remembered as such, and the next call asks again.
host::PMPrintSession* OVGetPMPrintSession(OVSession* record) {
  if (record == nullptr) return nullptr;
  if (record->session == nullptr && record->object != nullptr) {
    record->session = record->object->printSession();
  }
  return record->session;
}

PDECoreContext* OVPDECoreGetContextArgument(const OVSession* record) noexcept {
  return record != nullptr ? record->Context : nullptr;
}

// The object's pointer is passed on without a check, so noErr says only that the object was asked.
// On -1 the caller's pointer is left as it was.
host::OSStatus OVGetPrintSettings(const OVSession* record, host::PMPrintSettings** settings) {
  if (record == nullptr || record->object == nullptr || settings == nullptr) return -1;
  *settings = record->object->printSettings();
  return host::noErr;
}

host::OSStatus OVGetPageFormat(const OVSession* record, host::PMPageFormat** format) {
  if (record == nullptr || record->object == nullptr || format == nullptr) return -1;
  *format = record->object->pageFormat();
  return host::noErr;
}

// A missing record or object comes back as the -1 of OVGetPageFormat, before the host call would
// see a null format.
host::OSStatus OVGetDocumentPaperRect(const OVSession* record, host::PMRect* rect) {
  if (rect == nullptr) return -1;
  host::PMPageFormat* format = nullptr;
  const host::OSStatus status = OVGetPageFormat(record, &format);
  if (status != host::noErr) return status;
  return host::PMGetUnadjustedPaperRect(format, rect);
}

host::OSStatus OVPageFormatGetOrientation(const host::PMPageFormat* format,
                                          host::PMOrientation* orientation) {
  return host::PMGetOrientation(format, orientation);
}

// Null arguments give paramErr here, not the -1 of the record accessors, and a failing host status
// is passed through unchanged.
host::OSStatus OVPageFormatGetPaperName(const host::PMPageFormat* format, cf::String** name) {
  if (format == nullptr || name == nullptr) return host::paramErr;
  host::PMPaper* paper = nullptr;
  const host::OSStatus status = host::PMGetPageFormatPaper(format, &paper);
  if (status != host::noErr) return status;
  return host::PMPaperGetName(paper, name);
}

// Gets the name by a detour: the settings are written out as XML data, a page format is built from
// that data, and its paper is asked for the name. A failure on the way still returns noErr with a
// null name, so callers must test the name as well as the status.
host::OSStatus OVPrintSettingsGetPaperName(const host::PMPrintSettings* settings,
                                           cf::StringRef* name) {
  if (settings == nullptr || name == nullptr) return host::paramErr;
  // Cleared first, so the early noErr returns below cannot leave the caller's previous string
  // looking like a result.
  name->reset();
  cf::DataRef data;
  if (host::PMPrintSettingsCreateDataRepresentation(
          settings, &data, host::PMDataFormat::kPMDataFormatXMLDefault) != host::noErr) {
    return host::noErr;
  }
  std::shared_ptr<host::PMPageFormat> format;
  if (host::PMPageFormatCreateWithDataRepresentation(data.get(), &format) != host::noErr) {
    return host::noErr;
  }
  cf::String* paperName = nullptr;
  if (OVPageFormatGetPaperName(format.get(), &paperName) == host::noErr) {
    *name = cf::share(paperName);
  }
  return host::noErr;
}

// A key that is present with a null value counts as absent.
bool OVIsPrintSettingsItem(const host::PMPrintSettings* settings, std::string_view key) {
  cf::Object* value = nullptr;
  return host::PMPrintSettingsGetValue(settings, key, &value) == host::noErr && value != nullptr;
}

// The value's type is not checked, here or in the dictionary variant below; the caller has to cast
// the object before using it as a number.
host::OSStatus OVPrintSettingsGetCFNumber(const host::PMPrintSettings* settings,
                                          std::string_view key, cf::Object** value) {
  return host::PMPrintSettingsGetValue(settings, key, value);
}

host::OSStatus OVPrintSettingsGetCFDictionary(const host::PMPrintSettings* settings,
                                              std::string_view key, cf::Object** value) {
  return host::PMPrintSettingsGetValue(settings, key, value);
}

host::OSStatus OVPrintSettingsSetItem(host::PMPrintSettings* settings, std::string_view key,
                                      cf::ObjectRef value, bool locked) {
  return host::PMPrintSettingsSetValue(settings, key, std::move(value), locked);
}

}  // namespace vezel4::panelkit
