#pragma once
// The PPD option model: one option of the dialog's open PPD as a record of strings that the
// control table, the job ticket, the constraint engine and the paper queries share.
//
// The PPD is the dialog's (libcups ppd_file_t, opened and marked by the host): the model reads
// it, marks nothing and never closes it. A PPDUIOption owns everything it holds (its strings,
// its choices and their paper records); a choice's `option` is a plain back reference to the
// record that holds it. Records are set up from the PPD state of the moment and are never
// refreshed on their own.
//
// Translation texts and keywords are decoded as UTF-8. libcups converts every translation text
// to UTF-8 while it reads the PPD (from the encoding the file's LanguageEncoding names, ISO Latin 1
// when it names none) and then reports LanguageEncoding "UTF-8", or none for a file without the
// line; so the texts are UTF-8 whatever the file declared, and the encoding table
// (GetCFStringEncodingFromPPD) is not used for them. A text that cannot be decoded stays null,
// and every reader treats a null string as no match.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cf/string.h"
#include "cupsapi/ppd_types.h"
#include "host/print.h"
#include "host/system.h"

namespace vezel4::panelkit {

struct OVSession;
struct PPDUIOption;

// The paper of one PageSize choice, in PostScript points as libcups gives them for the PPD page
// size at the same position: the size, then the imageable area in the order of a PMRect.
struct PPDPaperSize {
  double width = 0;
  double length = 0;
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(const PPDPaperSize&, const PPDPaperSize&) = default;
};

// One choice of an option.
struct PPDUIChoice {
  cf::StringRef key;                  // choice keyword (UTF-8)
  cf::StringRef alias;                // translation text (UTF-8, as libcups delivers it)
  std::optional<PPDPaperSize> paper;  // PageSize options only
  PPDUIOption* option = nullptr;      // the record holding this choice (not owned)
};

// One PPD option. The record is neither copied nor moved: its choices point back at it.
struct PPDUIOption {
  cf::StringRef keyword;             // option keyword as libcups gives it (UTF-8), e.g. PageSize
  cf::StringRef alias;               // translation text (UTF-8, as libcups delivers it)
  std::uint8_t conflicted = 0;       // 0 when set up; no operation changes it
  std::int16_t defIndex = 0;         // choice named by the PPD default; 0 when it names none
  std::int16_t curIndex = 0;         // choice marked in the dialog's PPD; defIndex when none is
  std::int16_t numChoices = 0;       // number of choices (the size of `choices`)
  std::vector<PPDUIChoice> choices;  // in PPD order

  PPDUIOption() = default;
  PPDUIOption(const PPDUIOption&) = delete;
  PPDUIOption& operator=(const PPDUIOption&) = delete;
  PPDUIOption(PPDUIOption&&) = delete;
  PPDUIOption& operator=(PPDUIOption&&) = delete;
  ~PPDUIOption() = default;
};

// A record made by CreatePPDUIOption; DeletePPDUIOption (or the pointer going away) frees it.
using PPDUIOptionRef = std::unique_ptr<PPDUIOption>;

// The dialog's PPD through the printing session of `session` (the session data
// kPMPPDReference, whose bytes hold the PPD's address). Returns the status of the session data
// lookup; *ppd is the PPD on success and null otherwise, also when the status is 0 but the data
// is no address. -1 (and no PPD) for a null session record or a null `ppd`.
host::OSStatus GetPPDReference(OVSession* session, ppd_file_t** ppd);
// Hands back a PPD obtained with GetPPDReference. The PPD stays the dialog's: nothing happens.
void FreePPDReference(ppd_file_t* ppd) noexcept;

// The encoding that the PPD's LanguageEncoding (lang_encoding, as libcups reports it) names,
// compared exactly and case-sensitively: "ISOLatin1" ISO Latin 1, "WindowsANSI" Windows Latin 1,
// "JIS83-RKSJ" Mac Japanese, "UTF-8" or "UTF8" UTF-8; anything else, none, or no PPD: Mac Roman.
// libcups reports "UTF-8" for every file with the line and none for a file without it; the
// texts it hands out are UTF-8 in both cases (see above), so they are not decoded by this answer.
[[nodiscard]] cf::CFStringEncoding GetCFStringEncodingFromPPD(const ppd_file_t* ppd) noexcept;

// Fills `record` for the option `keyword` (NUL-terminated) of `ppd`. The record is cleared
// first. False, and the record left empty, when `ppd` or `keyword` is null, the option is not
// in the PPD, has no choices, or has more choices than a signed 16-bit count holds.
// Otherwise the record is filled (curIndex is the last choice whose keyword is a prefix of the
// marked choice's keyword, else defIndex) and the result is true, except for the option
// "InputSlot" with no choice marked: false although the record is filled (clear it). For
// "PageSize" the paper records are attached (SetupPPDPageSize).
bool SetupPPDUIOption(PPDUIOption& record, ppd_file_t* ppd, const char* keyword);

// The choice that a record set up for option `keyword` would have as its current one
// (choices[curIndex]), worked out as SetupPPDUIOption does but without making the record:
// borrowed from `ppd`, and null exactly when SetupPPDUIOption would return false. For callers
// that need only the current choice, many times over.
[[nodiscard]] const ppd_choice_t* PPDUIOptionCurrentChoice(ppd_file_t* ppd, const char* keyword);

// Attaches paper records to a "PageSize" record (keyword compared case-insensitively): choice i
// gets the size of PPD page size i (paired by position, not by name). False, and nothing
// attached, for another record, a null PPD, or a page-size count that differs from numChoices.
bool SetupPPDPageSize(PPDUIOption& record, const ppd_file_t* ppd);

// A new record for option `keyword` of `ppd`, or null with the log line
// "keyword:<keyword> is NULL" when the option is missing, has no choices, or setup fails.
[[nodiscard]] PPDUIOptionRef CreatePPDUIOption(ppd_file_t* ppd, const char* keyword);
// The same for a string keyword, which must convert to UTF-8 in at most 40 bytes; null
// (without a log line) for a null, longer or unconvertible keyword.
[[nodiscard]] PPDUIOptionRef CreatePPDUIOptionWithCFKey(ppd_file_t* ppd, const cf::String* keyword);

// Releases what the record holds and resets every field to zero.
void ClearPPDUIOption(PPDUIOption& record) noexcept;
// Clears and frees a created record; null is ignored.
void DeletePPDUIOption(PPDUIOptionRef record) noexcept;

// Which choice of a "PageSize" record has exactly the paper size of `rect`: width
// |right − left| and height |bottom − top|, each rounded to single precision, compared with the
// paper's width and length (never crosswise). The first such choice gives true and, when `key`
// is given, *key = its keyword (borrowed from the record). False for a null or non-PageSize
// record or when no choice with paper data matches.
bool PPDPaperSizeFindAdjustedPMRect(const PPDUIOption* record, const host::PMRect& rect,
                                    cf::String** key);

// The keyword of the last choice whose translation text equals `alias` ignoring case (borrowed
// from the record); null for a null record or alias, or when no choice matches.
[[nodiscard]] cf::String* PPDUIOptionAliasToKey(const PPDUIOption* record, const cf::String* alias);

}  // namespace vezel4::panelkit
