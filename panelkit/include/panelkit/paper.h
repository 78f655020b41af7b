#pragma once
// Document paper queries: the PPD page-size keyword that matches the document's paper, which the
// constraint engine uses as the value of "PageSize" (no panel stores one).
//
// The document's paper is the paper of the job's page format (through the panel's callback
// object): matched against the PPD's papers by size, accepted as a custom size (its own name)
// when it lies in the PPD's custom size range, replaced by the PPD default otherwise, and, on
// systems from 10.4 (version 0x1040) on, replaced by the destination paper when the job is scaled
// to fit ("com.apple.print.PageToPaperMappingType" = 2).
//
// Names are handed out as strings that keep themselves alive (cf::StringRef). The ownership flag
// reports, as the system's interface does, whether a query handed over a string of its own that
// the caller would have to release (1) or one it borrowed (0); the caller clears it before the
// query. Nothing is shown to the user or logged.
//
// Statuses: 0 success; -1 for a missing session record or output argument; kNoUsablePaperName
// when no usable paper name exists; any other nonzero status is the printing services' or the
// folder lookup's, passed through.

#include <cstdint>

#include "cf/string.h"
#include "host/print.h"
#include "host/system.h"

namespace vezel4::panelkit {

struct OVSession;

// No usable paper name exists.
inline constexpr host::OSStatus kNoUsablePaperName = -30892;

// The first system version whose paper names are the page format's own and which knows scale to
// fit (10.4.0).
inline constexpr std::uint32_t kPaperQueriesModernSystem = 0x1040;

// The custom paper list of systems before 10.4, in the user's Preferences folder.
inline constexpr const char* kCustomPapersFileName = "com.apple.print.custompapers.plist";

// The print-settings key of the page-to-paper mapping; the value 2 means scale to fit.
inline constexpr const char* kPageToPaperMappingTypeKey = "com.apple.print.PageToPaperMappingType";
inline constexpr std::int32_t kPageToPaperMappingScaleToFit = 2;

// The page-size keyword of the document's paper (see the header comment), or null when there is
// no session record or flag, or the page format's paper name, rectangle or orientation cannot be
// had. Null also when nothing matches and the core context's "PageSize" record has no choices
// (no PPD when the panel was made) to take the default from. *owned is set to 1 when the result
// is the page format's own name handed over as a custom size and it was owned (before 10.4, a
// name from the custom paper list); it is cleared when the query released a name itself.
[[nodiscard]] cf::StringRef GetPaperNameByStandardTicketArgument(std::uint8_t* owned,
                                                                 OVSession* session);

// The name of the page format's paper: from 10.4 on the paper's own name (borrowed, flag
// untouched), kNoUsablePaperName when it is not a string; before 10.4 the result of
// GetCustomPaperNameFromPlist for that name. Statuses of the page-format lookups are passed
// through (paramErr without a page format, kPMNoPaper without a paper); -1 for a null session
// record, `name` or `owned`.
host::OSStatus GetDocumentPaperName(OVSession* session, cf::StringRef* name, std::uint8_t* owned);

// The name the custom paper list gives the paper `paperName`: *name starts as `paperName`; when
// the list in the user's Preferences folder is a dictionary whose entry for the paper is a
// dictionary with a string under "name", *name becomes a copy of it and *owned is set to 1.
// 0 also when the list or the entry is missing, unreadable or of another type; the folder
// lookup's status when it fails (*name is then `paperName`); -1 for a null `name` or `owned`.
host::OSStatus GetCustomPaperNameFromPlist(const cf::String* paperName, cf::StringRef* name,
                                           std::uint8_t* owned);

// The page format's unadjusted paper rectangle; statuses passed through (-1 for a null session
// record or `rect`), *rect written only on success.
host::OSStatus GetDocumentPaperRect(OVSession* session, host::PMRect* rect);

// The page format's orientation widened to 32 bits; statuses passed through (-1 for a null
// session record or `orientation`), *orientation written only on success.
host::OSStatus GetDocumentOrientation(OVSession* session, std::int32_t* orientation);

// True when the rectangle's width |right − left| and height |bottom − top|, each rounded to single
// precision, lie in the PPD's custom size range (custom_min ≤ size ≤ custom_max, both axes).
// False without the dialog's PPD. The orientation is not used.
[[nodiscard]] bool IsCustomPaperSizeWithinRange(OVSession* session, const host::PMRect& rect,
                                                std::int32_t orientation);

// True when the job is scaled to fit: system 10.4 or later and the print settings' value
// "com.apple.print.PageToPaperMappingType" is a number whose 32-bit integer value is 2. False
// without print settings, without the value, or for a value that is no number.
[[nodiscard]] bool IsDocumentUseFitToPage(OVSession* session);

// The destination paper's name, carried by the print settings (borrowed): before 10.4, 0 with
// *name untouched; otherwise the settings' status on failure (-1 for a null session record,
// paramErr without print settings), kNoUsablePaperName when there is no name or it is not a
// string. -1 for a null `name`.
host::OSStatus GetDestinationPaperName(OVSession* session, cf::StringRef* name);

}  // namespace vezel4::panelkit
