#pragma once
// Print settings and the job ticket: where the panels keep their values and how they reach the
// job.
//
// Layout inside the print settings:
//   "vezel4" (the product word)    → mutable dictionary, made empty on first access
//     <print-queue identifier>     → mutable dictionary: the model dictionary, made empty on
//                                    first access
//       <PPD option keyword or print-settings key> → string value
// All panels of the family use the product word, so for one queue the model dictionary is one
// object that every panel reads and writes. Just before printing a panel copies the model
// dictionary's entries to the top level of the settings, where the print system hands them to
// the filter as job options.
//
// The panel-table functions find the queue through the printing session on every call; the
// job-ticket functions reach the dictionary through the core context (PDECoreGetModelDictionary).
// No function caches a dictionary; the settings own them and callers only borrow them.

#include "cf/cf.h"
#include "host/print.h"
#include "host/system.h"
#include "panelkit/control_table.h"
#include "panelkit/ppd_option.h"
#include "panelkit/session.h"

namespace vezel4::panelkit {

// --- Model dictionary and panel tables ---------------------------------------------------------

// The identifier of the session's current printer (borrowed), or null when there is none.
[[nodiscard]] cf::String* ticketGetPrintQueueName(const host::PMPrintSession* session);

// The model dictionary of the session's current printer (borrowed), making "vezel4" and the
// queue's entry as empty mutable dictionaries when they are absent ("vezel4" even when there is
// no printer). Null when there is no printer, the product entry cannot be had as a dictionary,
// or the queue's entry is not a dictionary. A level stored as an immutable dictionary is
// replaced by a mutable copy.
[[nodiscard]] cf::MutableDictionary* ticketGetModelDictionary(host::PMPrintSettings* settings,
                                                              const host::PMPrintSession* session);

// Stores every row's value under its settingKey (read as ASCII) in the model dictionary. Static
// text and rows without a settingKey are skipped, and a row without a value leaves its entry
// untouched. The model dictionary is obtained (so made) even when `table` is null.
void ticketWritePrintSettings(const PanelTable* table, host::PMPrintSettings* settings,
                              const host::PMPrintSession* session);
// Loads every row's value from the model dictionary: a row whose key holds a string takes it;
// absent keys, and values that are not strings, leave the row's value as it was. Same rows as
// ticketWritePrintSettings.
void ticketGetPrintSettings(PanelTable* table, host::PMPrintSettings* settings,
                            const host::PMPrintSession* session);

// Copies the model dictionary to the top level of the settings (ticketCFDictionaryMapToTicket).
void ticketCopyToRoot(host::PMPrintSettings* settings, const host::PMPrintSession* session);
// Sets the top-level entry of every string key of `dictionary` to its value (not locked), from a
// snapshot of the entries. Keys of other types are skipped; top-level entries whose keys are not
// in the dictionary are left alone.
void ticketCFDictionaryMapToTicket(host::PMPrintSettings* settings,
                                   const cf::Dictionary* dictionary);

// --- Job ticket for control-table rows and PPD options -----------------------------------------

// Records the choice of a control-table row after a user action: the row's value read as a
// zero-based index (pop-up item, radio cell, check box state 0 or 1) goes with its ppdInfo to
// UpdateTicketWithPPDOption. Edit-text rows ('etxt', 'eutx') and null rows are ignored.
void UpdateTicketWithPDEControl(const PDEControlData* row, OVSession* session);

// Stores choice `index` of `option` in the model dictionary (option keyword → choice keyword)
// and marks it in the dialog's PPD when it is not marked yet (keyword and choice as ASCII of at
// most 254 bytes). Nothing happens without a session, an option or the dialog's PPD, or for an
// index outside 0 … numChoices − 1; the dictionary step is skipped when it cannot be reached.
void UpdateTicketWithPPDOption(OVSession* session, const PPDUIOption* option, int index);

// The same for a row whose value the constraint engine changed: with a row that has a key, its
// ppdInfo (or, without one, a temporary record made from the key) gets curIndex ← the row's
// zero-based value; when that choice has a keyword, the model dictionary gets row key → choice
// keyword, and the choice is marked in the PPD when both convert to non-empty UTF-8 of at most
// 40 bytes and it is not marked yet.
void PDECustomSetJobTicketWithArgument(PDEControlData* row, OVSession* session);

// The string stored under `key` in the model dictionary: 0 and *value = it (borrowed). -1,
// *value unchanged, when the key holds no string; -1 with the log line
// "PDECoreGetModelDictionary ERR" when there is no model dictionary. -1 for a null `value`.
host::OSStatus PDECustomGetJobTicketPPDDict(OVSession* session, const cf::String* key,
                                            cf::String** value);

}  // namespace vezel4::panelkit
