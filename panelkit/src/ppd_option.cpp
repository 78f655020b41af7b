#include "panelkit/ppd_option.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string_view>

#include "cupsapi/ppd.h"
#include "panelkit/foundation.h"
#include "panelkit/session.h"
#include "paper_rect.h"
#include "ppd_text.h"
#include "toolkit/log.h"

namespace vezel4::panelkit {
namespace {

using detail::createStringFromPPDText;
using detail::field;

bool equalsIgnoringCase(const cf::String* string, std::string_view utf8) {
  const auto other = cf::String::createWithUTF8(utf8);
  return CFStringEqualTo(string, other.get(), false);
}

bool isPageSize(const PPDUIOption& record) {
  return equalsIgnoringCase(record.keyword.get(), "PageSize");
}

void fillChoice(PPDUIChoice& choice, PPDUIOption& record, const ppd_choice_t& source) {
  choice.option = &record;
  choice.key = cf::String::createWithUTF8(field(source.choice));
  choice.alias = createStringFromPPDText(source.text);
  choice.paper.reset();
}

// The defIndex and curIndex of a record for `option`, whose marked choice is `marked` (or none),
// and whether curIndex names a marked choice.
struct ChoiceIndexes {
  std::int16_t defIndex = 0;
  std::int16_t curIndex = 0;
  bool marked = false;
};

ChoiceIndexes choiceIndexes(const ppd_option_t& option, const ppd_choice_t* marked) {
  ChoiceIndexes indexes{-1, -1, false};
  const std::string_view markedKey = marked != nullptr ? field(marked->choice) : std::string_view{};
  const std::string_view defaultKey = field(option.defchoice);
  const auto count = static_cast<std::int16_t>(option.num_choices);
  for (std::int16_t i = 0; i < count; ++i) {
    const std::string_view choiceKey = field(option.choices[i].choice);
    if (defaultKey == choiceKey) indexes.defIndex = i;
    // A prefix test, as the dialog has always done it: a marked "A4Small" also selects an "A4"
    // listed before it, and the later match wins.
    if (marked != nullptr && markedKey.starts_with(choiceKey)) indexes.curIndex = i;
  }
  if (indexes.defIndex < 0) indexes.defIndex = 0;
  indexes.marked = indexes.curIndex >= 0;
  if (!indexes.marked) indexes.curIndex = indexes.defIndex;
  return indexes;
}

// The option `keyword` of `ppd` when a record can be set up for it (it has choices, and no
// more than a signed 16-bit count holds), else null.
const ppd_option_t* describableOption(ppd_file_t* ppd, const char* keyword) {
  if (ppd == nullptr || keyword == nullptr) return nullptr;
  const ppd_option_t* option = cupsapi::findOption(*ppd, keyword);
  if (option == nullptr || option->num_choices <= 0 || option->choices == nullptr) return nullptr;
  // The record counts its choices in 16 bits; an option with more cannot be described.
  if (option->num_choices > std::numeric_limits<std::int16_t>::max()) return nullptr;
  return option;
}

// "InputSlot" alone reports an unmarked option as a failure of its setup.
bool unmarkedFails(const ppd_option_t& option, const ChoiceIndexes& indexes) {
  return !indexes.marked && field(option.keyword) == "InputSlot";
}

}  // namespace

host::OSStatus GetPPDReference(OVSession* session, ppd_file_t** ppd) {
  if (ppd == nullptr) return -1;
  *ppd = nullptr;
  if (session == nullptr) return -1;
  cf::Object* data = nullptr;
  const host::OSStatus status =
      host::PMSessionGetDataFromSession(OVGetPMPrintSession(session), host::kPMPPDReference, &data);
  if (status != host::noErr) return status;
  // The data holds the address of the dialog's ppd_file_t, in host byte order.
  const auto* bytes = cf::as<cf::Data>(data);
  if (bytes != nullptr && bytes->bytes().size() == sizeof(ppd_file_t*)) {
    std::memcpy(static_cast<void*>(ppd), bytes->bytes().data(), sizeof(ppd_file_t*));
  }
  return host::noErr;
}

void FreePPDReference(ppd_file_t* /*ppd*/) noexcept {}

cf::CFStringEncoding GetCFStringEncodingFromPPD(const ppd_file_t* ppd) noexcept {
  if (ppd == nullptr || ppd->lang_encoding == nullptr) return cf::kCFStringEncodingMacRoman;
  const std::string_view name = ppd->lang_encoding;
  if (name == "ISOLatin1") return cf::kCFStringEncodingISOLatin1;
  if (name == "WindowsANSI") return cf::kCFStringEncodingWindowsLatin1;
  if (name == "JIS83-RKSJ") return cf::kCFStringEncodingMacJapanese;
  if (name == "UTF-8" || name == "UTF8") return cf::kCFStringEncodingUTF8;
  return cf::kCFStringEncodingMacRoman;
}

bool SetupPPDUIOption(PPDUIOption& record, ppd_file_t* ppd, const char* keyword) {
  ClearPPDUIOption(record);
  const ppd_option_t* option = describableOption(ppd, keyword);
  if (option == nullptr) return false;

  // The translation texts are UTF-8 as libcups delivers them, whatever the encoding table
  // answers for the LanguageEncoding libcups reports (Mac Roman for a file without the line).
  record.keyword = cf::String::createWithUTF8(field(option->keyword));
  record.alias = createStringFromPPDText(option->text);
  record.numChoices = static_cast<std::int16_t>(option->num_choices);
  record.choices.resize(static_cast<std::size_t>(option->num_choices));
  for (std::size_t i = 0; i < record.choices.size(); ++i) {
    fillChoice(record.choices[i], record, option->choices[i]);
  }
  const ChoiceIndexes indexes = choiceIndexes(*option, cupsapi::findMarkedChoice(*ppd, keyword));
  record.defIndex = indexes.defIndex;
  record.curIndex = indexes.curIndex;
  SetupPPDPageSize(record, ppd);  // only "PageSize" records get papers
  // The record is complete either way.
  return !unmarkedFails(*option, indexes);
}

const ppd_choice_t* PPDUIOptionCurrentChoice(ppd_file_t* ppd, const char* keyword) {
  const ppd_option_t* option = describableOption(ppd, keyword);
  if (option == nullptr) return nullptr;
  const ChoiceIndexes indexes = choiceIndexes(*option, cupsapi::findMarkedChoice(*ppd, keyword));
  if (unmarkedFails(*option, indexes)) return nullptr;
  return &option->choices[indexes.curIndex];
}

bool SetupPPDPageSize(PPDUIOption& record, const ppd_file_t* ppd) {
  if (ppd == nullptr || !isPageSize(record)) return false;
  if (ppd->num_sizes != record.numChoices || ppd->sizes == nullptr) return false;
  for (std::size_t i = 0; i < record.choices.size(); ++i) {
    const ppd_size_t& size = ppd->sizes[i];
    record.choices[i].paper =
        PPDPaperSize{size.width, size.length, size.top, size.left, size.bottom, size.right};
  }
  return true;
}

PPDUIOptionRef CreatePPDUIOption(ppd_file_t* ppd, const char* keyword) {
  const auto logMissing = [keyword] {
    toolkit::NSLog("keyword:%s is NULL", keyword != nullptr ? keyword : "(null)");
  };
  const ppd_option_t* option =
      ppd != nullptr && keyword != nullptr ? cupsapi::findOption(*ppd, keyword) : nullptr;
  if (option == nullptr || option->num_choices <= 0) {
    logMissing();
    return nullptr;
  }
  auto record = std::make_unique<PPDUIOption>();
  if (!SetupPPDUIOption(*record, ppd, keyword)) {
    logMissing();
    return nullptr;
  }
  return record;
}

PPDUIOptionRef CreatePPDUIOptionWithCFKey(ppd_file_t* ppd, const cf::String* keyword) {
  if (keyword == nullptr) return nullptr;
  // At most 40 bytes of UTF-8 and the NUL: the longest keyword a PPD has.
  const auto utf8 = keyword->getCString(cf::kCFStringEncodingUTF8, 41);
  if (!utf8) return nullptr;
  return CreatePPDUIOption(ppd, utf8->c_str());
}

void ClearPPDUIOption(PPDUIOption& record) noexcept {
  record.keyword.reset();
  record.alias.reset();
  record.conflicted = 0;
  record.defIndex = 0;
  record.curIndex = 0;
  record.numChoices = 0;
  record.choices.clear();
}

void DeletePPDUIOption(PPDUIOptionRef record) noexcept {
  if (record != nullptr) ClearPPDUIOption(*record);
}

bool PPDPaperSizeFindAdjustedPMRect(const PPDUIOption* record, const host::PMRect& rect,
                                    cf::String** key) {
  if (record == nullptr || !isPageSize(*record)) return false;
  const detail::PaperRectSize size = detail::singlePrecisionSize(rect);
  const auto width = static_cast<double>(size.width);
  const auto height = static_cast<double>(size.height);
  for (const PPDUIChoice& choice : record->choices) {
    if (choice.paper && choice.paper->width == width && choice.paper->length == height) {
      if (key != nullptr) *key = choice.key.get();
      return true;
    }
  }
  return false;
}

cf::String* PPDUIOptionAliasToKey(const PPDUIOption* record, const cf::String* alias) {
  if (record == nullptr || alias == nullptr) return nullptr;
  for (auto choice = record->choices.rbegin(); choice != record->choices.rend(); ++choice) {
    if (CFStringEqualTo(choice->alias.get(), alias, false)) return choice->key.get();
  }
  return nullptr;
}

}  // namespace vezel4::panelkit
