#pragma once
// The thin accessors over the print dialog that the framework uses, and the three core
// functions, on the session record and the core context record (session_records.h).
//
// Everything reaches the dialog through the session record's host callback object: the printing
// session is asked of the callback the first time it is needed and then kept. Accessor results
// are the printing services' statuses (host/print.h); -1 for a null session record or a null
// output reference.
//
// Only the records' names are needed here, so this header includes neither the option model nor
// the constraint engine that the core context holds; a part of the framework that uses the
// accessors does not depend on them.

#include <string_view>

#include "cf/cf.h"
#include "contract/job_options.h"
#include "host/print.h"
#include "host/system.h"

namespace vezel4::panelkit {

struct OVSession;
struct PDECoreContext;
struct PPDUIOption;

// The product word: the top-level print-settings key of the product dictionary, which holds one
// model dictionary per print queue.
inline constexpr std::string_view kPPDProductName = contract::kProductDictionaryKey;

// The record's printing session, asked of the callback object the first time only (a null
// answer is asked again next time); null for a null record or one without a callback object.
[[nodiscard]] host::PMPrintSession* OVGetPMPrintSession(OVSession* record);
// The record's core context; null for a null record.
[[nodiscard]] PDECoreContext* OVPDECoreGetContextArgument(const OVSession* record) noexcept;

// The callback object's print settings / page format (borrowed), status 0; -1 for a null record,
// a record without a callback object, or a null output reference.
host::OSStatus OVGetPrintSettings(const OVSession* record, host::PMPrintSettings** settings);
host::OSStatus OVGetPageFormat(const OVSession* record, host::PMPageFormat** format);
// The unadjusted paper rectangle of the callback object's page format (PMGetUnadjustedPaperRect).
host::OSStatus OVGetDocumentPaperRect(const OVSession* record, host::PMRect* rect);
// PMGetOrientation of `format`.
host::OSStatus OVPageFormatGetOrientation(const host::PMPageFormat* format,
                                          host::PMOrientation* orientation);
// The name of the page format's paper (borrowed from the paper). A failing paper lookup returns
// its status; a null format or output reference is an error (paramErr) and gives no name.
host::OSStatus OVPageFormatGetPaperName(const host::PMPageFormat* format, cf::String** name);
// The paper name of the page format that the settings' data representation carries (the
// destination paper). -50 for null settings or a null output reference; otherwise *name is
// reset, then set when every step succeeds, and the status is 0 even when a step yields
// nothing. The page format is made for the lookup only, so the name is handed out owned.
host::OSStatus OVPrintSettingsGetPaperName(const host::PMPrintSettings* settings,
                                           cf::StringRef* name);
// True when the settings hold a value under `key`.
[[nodiscard]] bool OVIsPrintSettingsItem(const host::PMPrintSettings* settings,
                                         std::string_view key);
// PMPrintSettingsGetValue unchanged (the value's type is not tested; the names say what the
// caller expects).
host::OSStatus OVPrintSettingsGetCFNumber(const host::PMPrintSettings* settings,
                                          std::string_view key, cf::Object** value);
host::OSStatus OVPrintSettingsGetCFDictionary(const host::PMPrintSettings* settings,
                                              std::string_view key, cf::Object** value);
// PMPrintSettingsSetValue unchanged.
host::OSStatus OVPrintSettingsSetItem(host::PMPrintSettings* settings, std::string_view key,
                                      cf::ObjectRef value, bool locked);

// Initialises the core context of `session` when the panel is made: ppdProductName "vezel4";
// printQueueName the current printer's identifier (when there is one); ppdPapers the PPD's
// "PageSize" option (when the dialog's PPD can be had). What cannot be obtained is left as it
// was. 0; -1 for a null record or one without a core context.
host::OSStatus PDECoreOnInitialize(OVSession* session);

// The core context's "PageSize" record (borrowed); null for a null record or context.
[[nodiscard]] PPDUIOption* PDECoreGetPPDPapers(OVSession* session) noexcept;

// The model dictionary of the product word and printer recorded in the core context: print
// settings → ppdProductName → printQueueName, each level made as an empty mutable dictionary
// when absent. Null, with the log line "PDECoreGetModelDictionary error3", when there is no
// printer or the product entry cannot be had as a dictionary; when the settings cannot be had
// or there is no product word, the line "PDECoreGetModelDictionary error1:<status>" comes
// first. Null without a line when the printer's entry is not a dictionary. A level stored as an
// immutable dictionary is replaced by a mutable copy, so the result can always be written to.
// Borrowed: the print settings own it.
[[nodiscard]] cf::MutableDictionary* PDECoreGetModelDictionary(OVSession* session);

}  // namespace vezel4::panelkit
