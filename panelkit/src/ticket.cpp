/*
 * Moves panel choices between panel rows, a model dictionary reached through the print settings,
 * the settings' own top level and the marks of the PPD. The table functions find that dictionary
 * by product and then by print queue, and copy row values into it or back out. The job-ticket
 * functions go through the session instead: they take a control's integer value as an index into
 * its option's choices, store the chosen key and mark the same choice in the PPD. They hold a PPD
 * reference while they work and give it back at the end.
 */
#include "panelkit/ticket.h"

#include <cstddef>
#include <optional>
#include <string>

#include "cupsapi/ppd.h"
#include "model_dictionary.h"
#include "toolkit/log.h"

namespace vezel4::panelkit {
namespace {

// The model-dictionary key of a panel-table row, or null for rows that store nothing.
cf::StringRef storageKey(const PanelTableRow& row) {
  // Writing and reading both go through this test, so a row skipped by one is skipped by the
  // other.
  if (row.kind == kPanelKindStaticText || row.settingKey == nullptr) return nullptr;
  return cf::String::createWithCString(row.settingKey, cf::kCFStringEncodingASCII);
}

// The text of `string` in `encoding` within `bufferSize` bytes (the NUL included).
std::optional<std::string> cString(const cf::String* string, cf::CFStringEncoding encoding,
                                   std::size_t bufferSize) {
  if (string == nullptr) return std::nullopt;
  return string->getCString(encoding, bufferSize);
}

// Marks `choice` of `keyword` in the dialog's PPD unless it is marked already.
void markUnlessMarked(ppd_file_t& ppd, const std::string& keyword, const std::string& choice) {
  if (!cupsapi::isMarked(ppd, keyword.c_str(), choice.c_str())) {
    cupsapi::markOption(ppd, keyword.c_str(), choice.c_str());
  }
}

}  // namespace

// --- Model dictionary and panel tables ---------------------------------------------------------

cf::String* ticketGetPrintQueueName(const host::PMPrintSession* session) {
  host::PMPrinter* printer = nullptr;
  if (host::PMSessionGetCurrentPrinter(session, &printer) != host::noErr) return nullptr;
  return host::PMPrinterGetID(printer);
}

// Choices are filed under the product key and then under the queue's ID, so two queues of one
// product keep separate values. Null when either level is missing, in which case the table
// functions and ticketCopyToRoot do nothing.
cf::MutableDictionary* ticketGetModelDictionary(host::PMPrintSettings* settings,
                                                const host::PMPrintSession* session) {
  const cf::String* queue = ticketGetPrintQueueName(session);
  const auto productKey = cf::str(kPPDProductName);
  cf::MutableDictionary* product = detail::productDictionary(settings, *productKey);
  if (product == nullptr || queue == nullptr) return nullptr;
  return detail::queueDictionary(*product, *queue);
}

// A row without a value is passed over, not erased: what was stored earlier under its key stays in
// the dictionary.
void ticketWritePrintSettings(const PanelTable* table, host::PMPrintSettings* settings,
                              const host::PMPrintSession* session) {
  cf::MutableDictionary* model = ticketGetModelDictionary(settings, session);
  if (model == nullptr || table == nullptr) return;
  for (const PanelTableRow& row : table->rows()) {
    auto key = storageKey(row);
    if (key != nullptr && row.value != nullptr) model->setValue(std::move(key), row.value);
  }
}

// A row with no stored string keeps the value it had, so values set before the call act as
// defaults.
void ticketGetPrintSettings(PanelTable* table, host::PMPrintSettings* settings,
                            const host::PMPrintSession* session) {
  const cf::MutableDictionary* model = ticketGetModelDictionary(settings, session);
  if (model == nullptr || table == nullptr) return;
  for (PanelTableRow& row : table->rows()) {
    const auto key = storageKey(row);
    if (key == nullptr) continue;
    // Strings never change, so sharing the stored one is as good as a copy. A stored value of
    // another type is no row value and is left where it is.
    if (auto* stored = cf::as<cf::String>(model->getValue(key.get())))
      row.value = cf::share(stored);
  }
}

void ticketCopyToRoot(host::PMPrintSettings* settings, const host::PMPrintSession* session) {
  if (const cf::MutableDictionary* model = ticketGetModelDictionary(settings, session)) {
    ticketCFDictionaryMapToTicket(settings, model);
  }
}

// Entries whose key is not a string are skipped; the others are set in the settings unlocked,
// whatever the type of their value.
void ticketCFDictionaryMapToTicket(host::PMPrintSettings* settings,
                                   const cf::Dictionary* dictionary) {
  if (settings == nullptr || dictionary == nullptr) return;
  for (const auto& [key, value] : dictionary->keysAndValues()) {
    if (const auto* name = cf::as<cf::String>(key.get())) {
      host::PMPrintSettingsSetValue(settings, name, value, false);
    }
  }
}

// --- Job ticket ----------------------------------------------------------------------------------

void UpdateTicketWithPDEControl(const PDEControlData* row, OVSession* session) {
  // Text rows leave here, before their integer value could be taken for a choice index.
  if (row == nullptr || row->kind == kControlKindEditText ||
      row->kind == kControlKindEditUnicodeText) {
    return;
  }
  UpdateTicketWithPPDOption(session, row->ppdInfo.get(), PDEControlDataGetIntValue(row, true));
}

// Without a PPD nothing is stored at all, whereas PDECustomSetJobTicketWithArgument still stores
// the choice.
void UpdateTicketWithPPDOption(OVSession* session, const PPDUIOption* option, int index) {
  if (session == nullptr || option == nullptr) return;
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) != host::noErr || ppd == nullptr) return;
  // The index is 0-based and must pass both bounds: with numChoices 5 but only 3 loaded choices,
  // index 3 is refused.
  if (index >= 0 && index < option->numChoices &&
      static_cast<std::size_t>(index) < option->choices.size()) {
    const PPDUIChoice& choice = option->choices[static_cast<std::size_t>(index)];
    if (cf::MutableDictionary* model = PDECoreGetModelDictionary(session)) {
      model->setValue(option->keyword, choice.key);
    }
    // The dictionary already has the choice by now; a keyword or key that cannot be given as ASCII
    // text only loses its mark.
    const auto keyword = cString(option->keyword.get(), cf::kCFStringEncodingASCII, 255);
    const auto key = cString(choice.key.get(), cf::kCFStringEncodingASCII, 255);
    if (keyword && key) markUnlessMarked(*ppd, *keyword, *key);
  }
  // Also reached when the index was out of range. A return added above this line would keep the
  // reference.
  FreePPDReference(ppd);
}

void PDECustomSetJobTicketWithArgument(PDEControlData* row, OVSession* session) {
  if (row == nullptr || row->key == nullptr) return;
  ppd_file_t* ppd = nullptr;
  GetPPDReference(session, &ppd);  // without a PPD the choice is stored but not marked

  // Owns an option built for a row that has none of its own. `option` only borrows it, so it has
  // to live until the last use of `option`.
  PPDUIOptionRef temporary;
  PPDUIOption* option = row->ppdInfo.get();
  if (option == nullptr) {
    temporary = CreatePPDUIOptionWithCFKey(ppd, row->key.get());
    option = temporary.get();
  }
  const int index = PDEControlDataGetIntValue(row, true);
  if (option != nullptr && index >= 0 && index < option->numChoices &&
      static_cast<std::size_t>(index) < option->choices.size()) {
    // Keeps the row's own option in step with the control; on a temporary option the change is
    // lost with it. It happens even for a choice without a key, which is then neither stored nor
    // marked.
    option->curIndex = static_cast<std::int16_t>(index);
    const PPDUIChoice& choice = option->choices[static_cast<std::size_t>(index)];
    if (choice.key != nullptr) {
      if (cf::MutableDictionary* model = PDECoreGetModelDictionary(session)) {
        model->setValue(row->key, choice.key);
      }
      // The size of 41 counts the NUL, so 40 bytes of UTF-8 still fit. A longer keyword or key
      // yields no text and is not marked, though the dictionary entry above was written.
      const auto keyword = cString(row->key.get(), cf::kCFStringEncodingUTF8, 41);
      const auto key = cString(choice.key.get(), cf::kCFStringEncodingUTF8, 41);
      if (ppd != nullptr && keyword && key && !keyword->empty() && !key->empty()) {
        markUnlessMarked(*ppd, *keyword, *key);
      }
    }
  }
  // The temporary option goes before the PPD it was made from.
  DeletePPDUIOption(std::move(temporary));
  FreePPDReference(ppd);
}

// Hands out the dictionary's own string without sharing it, so a caller that needs it after the
// entry changes must share it first. `value` is written only on success; a missing entry and one
// that is not a string both give -1.
host::OSStatus PDECustomGetJobTicketPPDDict(OVSession* session, const cf::String* key,
                                            cf::String** value) {
  const cf::MutableDictionary* model = PDECoreGetModelDictionary(session);
  if (model == nullptr) {
    toolkit::NSLog("PDECoreGetModelDictionary ERR");
    return -1;
  }
  if (value == nullptr) return -1;
  auto* stored = cf::as<cf::String>(model->getValue(key));
  if (stored == nullptr) return -1;
  *value = stored;
  return host::noErr;
}

}  // namespace vezel4::panelkit
