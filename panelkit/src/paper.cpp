// The document paper queries: the page format's paper matched against the PPD's papers, its
// custom size range and, when the job is scaled to fit, the destination paper.
#include "panelkit/paper.h"

#include <cstddef>
#include <string>

#include "cf/cf.h"
#include "panelkit/foundation.h"
#include "panelkit/ppd_option.h"
#include "panelkit/session.h"
#include "paper_rect.h"

namespace vezel4::panelkit {
namespace {

bool isModernSystem() { return GetSystemVersion() >= kPaperQueriesModernSystem; }

// The keyword of the PPD's default page size; null for a record without choices (no PPD when
// the panel was made).
cf::StringRef defaultPageSizeKey(const PPDUIOption* papers) {
  if (papers == nullptr || papers->defIndex < 0) return nullptr;
  const auto index = static_cast<std::size_t>(papers->defIndex);
  return index < papers->choices.size() ? papers->choices[index].key : nullptr;
}

// The path of the custom paper list in the Preferences folder `folder`, or null when the
// folder's path is no text.
cf::StringRef customPapersPath(const std::string& folder) {
  const auto folderPath = cf::String::createWithUTF8(folder);
  if (folderPath == nullptr) return nullptr;
  const auto fileName = cf::str(kCustomPapersFileName);
  return cf::String::createWithFormat(*cf::str("%@/%@"), {folderPath.get(), fileName.get()});
}

// The choice of step 4: a PPD paper of the same size, else the document's own name when it is
// a custom size, else the PPD default. A name the query owned and does not hand on is released
// here, so the flag is cleared.
cf::StringRef chooseDocumentPaperKey(OVSession* session, cf::StringRef paperName,
                                     const host::PMRect& rect, std::int32_t orientation,
                                     std::uint8_t* owned) {
  const PPDUIOption* papers = PDECoreGetPPDPapers(session);
  cf::String* matched = nullptr;
  if (PPDPaperSizeFindAdjustedPMRect(papers, rect, &matched)) {
    *owned = 0;
    return cf::share(matched);
  }
  if (IsCustomPaperSizeWithinRange(session, rect, orientation)) return paperName;
  *owned = 0;
  return defaultPageSizeKey(papers);
}

}  // namespace

cf::StringRef GetPaperNameByStandardTicketArgument(std::uint8_t* owned, OVSession* session) {
  if (session == nullptr || owned == nullptr) return nullptr;
  std::int32_t orientation = host::kPMPortrait;
  host::PMRect rect;
  cf::StringRef paperName;
  if (GetDocumentPaperName(session, &paperName, owned) != host::noErr) return nullptr;
  if (GetDocumentPaperRect(session, &rect) != host::noErr) return nullptr;
  if (GetDocumentOrientation(session, &orientation) != host::noErr) return nullptr;

  cf::StringRef result =
      chooseDocumentPaperKey(session, std::move(paperName), rect, orientation, owned);

  // Scaled to fit, the job prints on the destination paper: its name, or the keyword of the
  // PageSize choice that shows it, is what the printer will be asked for.
  if (isModernSystem() && IsDocumentUseFitToPage(session)) {
    cf::StringRef destination;
    if (GetDestinationPaperName(session, &destination) == host::noErr) {
      cf::String* key = PPDUIOptionAliasToKey(PDECoreGetPPDPapers(session), destination.get());
      result = key != nullptr ? cf::share(key) : std::move(destination);
    }
  }
  return result;
}

host::OSStatus GetDocumentPaperName(OVSession* session, cf::StringRef* name, std::uint8_t* owned) {
  if (session == nullptr || name == nullptr || owned == nullptr) return -1;
  host::PMPageFormat* format = nullptr;
  host::OSStatus status = OVGetPageFormat(session, &format);
  if (status != host::noErr) return status;
  cf::String* paperName = nullptr;
  status = OVPageFormatGetPaperName(format, &paperName);
  if (status != host::noErr) return status;

  if (!isModernSystem()) return GetCustomPaperNameFromPlist(paperName, name, owned);
  if (!CFTypeIsValid(paperName, cf::TypeID::kString)) return kNoUsablePaperName;
  *name = cf::share(paperName);
  return host::noErr;
}

host::OSStatus GetCustomPaperNameFromPlist(const cf::String* paperName, cf::StringRef* name,
                                           std::uint8_t* owned) {
  if (name == nullptr || owned == nullptr) return -1;
  // Strings never change, so sharing the given one is as good as a copy of it.
  *name = cf::share(const_cast<cf::String*>(paperName));
  std::string folder;
  const host::OSErr status = host::FSFindFolder(host::kUserDomain, host::kPreferencesFolderType,
                                                host::kDontCreateFolder, &folder);
  if (status != host::noErr) return status;

  const auto path = customPapersPath(folder);
  const auto list = MyPListCreateDictionaryFromPath(path.get());
  if (!CFTypeIsValid(list.get(), cf::TypeID::kDictionary)) return host::noErr;
  const cf::Object* entry =
      CFDictionaryGetValueWithType(list.get(), paperName, kTypeCodeDictionary);
  const auto nameKey = cf::str("name");
  auto* customName =
      cf::as<cf::String>(CFDictionaryGetValueWithType(entry, nameKey.get(), kTypeCodeString));
  if (customName != nullptr) {
    // The entry belongs to the list, which goes away here: the name is the caller's own now.
    *name = cf::share(customName);
    *owned = 1;
  }
  return host::noErr;
}

host::OSStatus GetDocumentPaperRect(OVSession* session, host::PMRect* rect) {
  if (rect == nullptr) return -1;
  host::PMRect paperRect;
  const host::OSStatus status = OVGetDocumentPaperRect(session, &paperRect);
  if (status == host::noErr) *rect = paperRect;
  return status;
}

host::OSStatus GetDocumentOrientation(OVSession* session, std::int32_t* orientation) {
  if (orientation == nullptr) return -1;
  host::PMPageFormat* format = nullptr;
  host::OSStatus status = OVGetPageFormat(session, &format);
  if (status != host::noErr) return status;
  host::PMOrientation value = 0;
  status = OVPageFormatGetOrientation(format, &value);
  if (status == host::noErr) *orientation = value;
  return status;
}

bool IsCustomPaperSizeWithinRange(OVSession* session, const host::PMRect& rect,
                                  std::int32_t /*orientation*/) {
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) != host::noErr || ppd == nullptr) return false;
  const detail::PaperRectSize size = detail::singlePrecisionSize(rect);
  const bool within = ppd->custom_min[0] <= size.width && size.width <= ppd->custom_max[0] &&
                      ppd->custom_min[1] <= size.height && size.height <= ppd->custom_max[1];
  FreePPDReference(ppd);
  return within;
}

bool IsDocumentUseFitToPage(OVSession* session) {
  host::PMPrintSettings* settings = nullptr;
  if (OVGetPrintSettings(session, &settings) != host::noErr || settings == nullptr) return false;
  if (!isModernSystem()) return false;
  cf::Object* value = nullptr;
  if (OVPrintSettingsGetCFNumber(settings, kPageToPaperMappingTypeKey, &value) != host::noErr) {
    return false;
  }
  const auto* mapping = cf::as<cf::Number>(value);
  return mapping != nullptr && mapping->int32Value() == kPageToPaperMappingScaleToFit;
}

host::OSStatus GetDestinationPaperName(OVSession* session, cf::StringRef* name) {
  if (name == nullptr) return -1;
  if (!isModernSystem()) return host::noErr;
  host::PMPrintSettings* settings = nullptr;
  host::OSStatus status = OVGetPrintSettings(session, &settings);
  if (status != host::noErr) return status;
  cf::StringRef destination;
  status = OVPrintSettingsGetPaperName(settings, &destination);
  if (status != host::noErr) return status;
  if (!CFTypeIsValid(destination.get(), cf::TypeID::kString)) return kNoUsablePaperName;
  *name = std::move(destination);
  return host::noErr;
}

}  // namespace vezel4::panelkit
