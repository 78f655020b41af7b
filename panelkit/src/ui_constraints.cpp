#include "panelkit/ui_constraints.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "panelkit/control_table.h"
#include "panelkit/foundation.h"
#include "panelkit/paper.h"
#include "panelkit/ppd_option.h"
#include "panelkit/session.h"
#include "panelkit/ticket.h"
#include "panelkit/trace.h"
#include "ppd_text.h"

namespace vezel4::panelkit {
namespace {

using detail::field;

// A constraint field is char[41]: at most 40 bytes of keyword and its NUL.
constexpr std::size_t kFieldSize = sizeof(ppd_const_t::option1);
// Option values are copied through a buffer one byte larger than a field (41 bytes of text).
constexpr std::size_t kCachedValueBufferSize = kFieldSize + 1;

// A NUL-terminated copy of a field, for the calls that take C strings.
std::array<char, kFieldSize> terminated(const char (&text)[kFieldSize]) noexcept {
  std::array<char, kFieldSize> copy{};
  const std::string_view source = field(text);
  std::copy_n(source.data(), std::min(source.size(), kFieldSize - 1), copy.begin());
  return copy;
}

// A trace scope titled with the operation's name, closed on every way out.
class TraceScope {
 public:
  explicit TraceScope(std::string_view title) noexcept : trace_(OVDebug::Start(nullptr, title)) {}
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;
  ~TraceScope() { _LogEnd(trace_); }
  [[nodiscard]] const OVDebug* get() const noexcept { return trace_; }

 private:
  OVDebug* trace_;
};

bool isKind(const PDEControlData& control, std::uint32_t kind) noexcept {
  return control.kind == kind;
}

// The copy of a value that the cache keeps: its UTF-8 text when it fits 41 bytes. A value that
// does not fit is longer than any keyword, so its pair keeps no value and matches no choice.
cf::StringRef cachedCopy(const cf::String* value) {
  if (value == nullptr) return nullptr;
  const auto text = value->getCString(cf::kCFStringEncodingUTF8, kCachedValueBufferSize);
  return text ? cf::String::createWithUTF8(*text) : nullptr;
}

// The pair of `option` in the cache, or null.
const UIConstraintsCachedValue* findCached(const UIConstraintsValueCache& cache,
                                           const cf::String& option) {
  const auto found = std::find_if(cache.pairs.begin(), cache.pairs.end(), [&](const auto& pair) {
    return CFStringEqualTo(pair.option.get(), &option, true);
  });
  return found != cache.pairs.end() ? &*found : nullptr;
}

// Puts a new pair in front of the cache and returns it.
const UIConstraintsCachedValue& cache(UIConstraintsValueCache& cache, const cf::String& option,
                                      const cf::String* value) {
  cache.pairs.insert(cache.pairs.begin(), {cachedCopy(&option), cachedCopy(value)});
  return cache.pairs.front();
}

bool isASCII(std::string_view text) noexcept {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80U; });
}

// Whether a string can be made of the bytes (they are well-formed UTF-8).
bool isUTF8(std::string_view text) {
  return isASCII(text) || cf::String::createWithUTF8(text) != nullptr;
}

// The exact UTF-8 text of a string; none for no string or one without an exact form.
std::optional<std::string> utf8(const cf::String* string) {
  if (string == nullptr) return std::nullopt;
  return string->getCString(cf::kCFStringEncodingUTF8);
}

// Whether `string` is the text of the UTF-8 bytes `text`, compared unit by unit (ASCII text,
// the keywords' usual form, needs no conversion).
bool isText(const cf::String& string, std::string_view text) {
  if (!isASCII(text)) return string.equalsUTF8(text);
  const std::u16string_view units = string.characters();
  return units.size() == text.size() &&
         std::equal(units.begin(), units.end(), text.begin(),
                    [](char16_t unit, char c) { return unit == static_cast<char16_t>(c); });
}

// What one pass knows of an option named as option1: whether an option record can be set up
// for it, and its value (the first of: the cache, the model dictionary, for "PageSize" the
// document's paper, the PPD's current choice).
//
// The answers depend on the model dictionary and the PPD's marks, which change during a pass
// only when a target's value is stored; an answer is therefore worked out again after each
// target was handled, except a cached value, which by the cache rule holds for the whole pass.
// So every record sees what looking everything up again for it would give, at the cost of one
// look-up per option.
class PassValues {
 public:
  PassValues(ppd_file_t& ppd, UIConstraintsValueCache& cache, OVSession* session,
             std::size_t options)
      : ppd_(ppd), cache_(cache), session_(session) {
    known_.reserve(options);
  }

  // Whether option1 has the value choice1 now; nothing when the record is to be skipped (no
  // option record can be set up for option1).
  std::optional<bool> isInForce(const ppd_const_t& record) {
    const Known& known = lookUp(record);
    if (!known.setUp) return std::nullopt;
    const std::string_view choice1 = field(record.choice1);
    return known.value && *known.value == choice1 && isUTF8(choice1);
  }

  // A target's value may have been stored: the dictionary and the marks may differ now.
  void targetHandled() noexcept { ++generation_; }

 private:
  struct Known {
    std::uint64_t generation = 0;
    bool setUp = false;
    bool cached = false;               // the value came from the cache and holds for the pass
    std::optional<std::string> value;  // its UTF-8 text; none matches no choice
  };

  const Known& lookUp(const ppd_const_t& record) {
    const std::string_view keyword = field(record.option1);
    auto [entry, isNew] = known_.try_emplace(keyword);
    Known& known = entry->second;
    if (!isNew && known.generation == generation_) return known;
    known.generation = generation_;
    const ppd_choice_t* current =
        PPDUIOptionCurrentChoice(&ppd_, terminated(record.option1).data());
    known.setUp = current != nullptr;
    if (!known.setUp || known.cached) return known;

    const cf::StringRef option = cf::String::createWithUTF8(keyword);
    if (option != nullptr) {
      if (const UIConstraintsCachedValue* pair = findCached(cache_, *option)) {
        return remember(known, pair->value.get());
      }
      cf::String* stored = nullptr;
      if (PDECustomGetJobTicketPPDDict(session_, option.get(), &stored) == host::noErr &&
          stored != nullptr) {
        return remember(known, cache(cache_, *option, stored).value.get());
      }
      if (keyword == "PageSize") {
        std::uint8_t owned = 0;
        // The name keeps itself alive; the flag only reports whether it was handed over.
        const cf::StringRef paper = GetPaperNameByStandardTicketArgument(&owned, session_);
        if (paper != nullptr)
          return remember(known, cache(cache_, *option, paper.get()).value.get());
      }
    }
    // The current choice's keyword, when a string can be made of it.
    const std::string_view choice = field(current->choice);
    known.value = isUTF8(choice) ? std::optional<std::string>{choice} : std::nullopt;
    return known;
  }

  static const Known& remember(Known& known, const cf::String* cached) {
    known.cached = true;
    known.value = utf8(cached);
    return known;
  }

  ppd_file_t& ppd_;
  UIConstraintsValueCache& cache_;
  OVSession* session_;
  std::unordered_map<std::string_view, Known> known_;
  std::uint64_t generation_ = 0;
};

// The first control of the table that has a key, is not static text, and shows `option`.
PDEControlData* controlShowing(CTbl* table, std::string_view option) {
  for (long i = 0; i < PDEControlDataTblGetCount(table); ++i) {
    PDEControlData* row = PDEControlDataGetByIndex(table, i);
    if (row != nullptr && row->key != nullptr && !isKind(*row, kControlKindStaticText) &&
        isText(*row->key, option)) {
      return row;
    }
  }
  return nullptr;
}

// The index of the first choice of `option` whose keyword is `choice`, or -1.
long choiceIndex(const PPDUIOption& option, const cf::String& choice) {
  const long count = std::min<long>(option.numChoices, static_cast<long>(option.choices.size()));
  for (long i = 0; i < count; ++i) {
    if (CFStringEqualTo(option.choices[static_cast<std::size_t>(i)].key.get(), &choice, true)) {
      return i;
    }
  }
  return -1;
}

// Moves a pop-up or radio group to its first enabled item; without one, to item 1, and the
// control is disabled.
void selectFirstEnabledItem(PDEControlData& control) {
  const long items = PDEControlDataItemGetCount(&control);
  for (long item = 1; item <= items; ++item) {
    if (PDEControlDataItemIsEnabled(&control, item)) {
      PDEControlDataSetIntValue(&control, static_cast<int>(item), false);
      return;
    }
  }
  PDEControlDataSetIntValue(&control, 1, false);
  PDEControlDataSetEnabled(&control, false);
}

// Disables choice `index` (0-based) of the control's option and moves the control off it when
// it is the stored value.
void disableChoice(PDEControlData& control, long index, const cf::String& choice2,
                   OVSession* session) {
  PDEControlDataItemSetEnabled(&control, index + 1, false);
  cf::String* stored = nullptr;
  if (PDECustomGetJobTicketPPDDict(session, control.key.get(), &stored) != host::noErr ||
      !CFStringEqualTo(stored, &choice2, true)) {
    return;
  }
  if (isKind(control, kControlKindCheckBox)) {
    // A check box has two choices: it takes the other one.
    PDEControlDataSetIntValue(&control, index == 0 ? 1 : 0, true);
  } else {
    selectFirstEnabledItem(control);
  }
  PDECustomSetJobTicketWithArgument(&control, session);
}

}  // namespace

std::int32_t UIConstraintsPPDInitializeArgument(const ppd_file_t* ppd, UIConstraintsList* list) {
  const TraceScope trace("UIConstraintsPPDInitializeArgument()");
  if (ppd == nullptr || list == nullptr) {
    _ErrorLog(trace.get(), "Invalid Parameter");
    return kUIConstraintsParamErr;
  }
  if (ppd->num_consts > 0 && ppd->consts != nullptr) {
    const auto count = static_cast<std::size_t>(ppd->num_consts);
    // A PPD too large to copy leaves the list as it was: every selection is then empty.
    // Every byte is copied over, so the block needs no zeroing first.
    std::unique_ptr<ppd_const_t[]> copy{new (std::nothrow) ppd_const_t[count]};
    if (copy != nullptr) {
      std::copy_n(ppd->consts, count, copy.get());
      list->ppdConstT = std::move(copy);
      list->iNumOfUIConstraints = ppd->num_consts;
    }
  }
  _DebugLog(trace.get(), "iNumOfUIConstraints = %d", list->iNumOfUIConstraints);
  return kUIConstraintsNoErr;
}

ppd_const_t* CreateUIConstrainstPPDListForEveryUserPaneArgument(const PPDKeyTableRow* keyTable,
                                                                std::int32_t* count,
                                                                UIConstraintsList* list) {
  const TraceScope trace("CreateUIConstrainstPPDListForEveryUserPaneArgument()");
  if (list == nullptr) {
    _ErrorLog(trace.get(), "Invalid Parameter");
    return nullptr;
  }

  // One flag per selectable constraint index, so the selection keeps PPD order.
  std::bitset<kMaxSelectableUIConstraints> selected;
  const auto selectable =
      static_cast<std::size_t>(list->ppdConstT != nullptr ? std::clamp(list->iNumOfUIConstraints, 0,
                                                                       kMaxSelectableUIConstraints)
                                                          : 0);
  std::vector<std::string_view> keys;
  for (const PPDKeyTableRow* row = keyTable; row != nullptr && row->key[0] != '\0'; ++row) {
    keys.push_back(field(row->key));
  }
  // A record is flagged when either of its options is one of the rows' keys.
  for (std::size_t i = 0; i < selectable; ++i) {
    const std::string_view option1 = field(list->ppdConstT[i].option1);
    const std::string_view option2 = field(list->ppdConstT[i].option2);
    if (std::any_of(keys.begin(), keys.end(),
                    [&](std::string_view key) { return key == option1 || key == option2; })) {
      selected.set(i);
    }
  }
  const auto selectedCount = static_cast<std::int32_t>(selected.count());
  if (count != nullptr) *count = selectedCount;
  _DebugLog(trace.get(), "iCstLocalCounts = %d", selectedCount);

  auto node = std::make_unique<UIConstraintsListLocalCtrl>();
  node->self = node.get();
  // Zero records still make an array of its own: the panel then runs its refreshes.
  node->localConstraints = std::make_unique<ppd_const_t[]>(static_cast<std::size_t>(selectedCount));
  std::size_t next = 0;
  for (std::size_t i = 0; i < selectable; ++i) {
    if (selected.test(i)) node->localConstraints[next++] = list->ppdConstT[i];
  }
  ppd_const_t* const array = node->localConstraints.get();

  if (list->pTopOfLocalCtrl == nullptr) {
    list->pTopOfLocalCtrl = std::move(node);
    list->iNumOfLocalAlloc = 1;
  } else {
    UIConstraintsListLocalCtrl* last = list->pTopOfLocalCtrl.get();
    while (last->next != nullptr) last = last->next.get();
    node->previous = last;
    last->next = std::move(node);
    ++list->iNumOfLocalAlloc;
  }
  return array;
}

std::int32_t UpdateUIConstraintsPPDArgument(const ppd_const_t* constraints, std::int32_t count,
                                            const PPDKeyTableRow* keyTable, std::int32_t keyRows,
                                            CTbl* table, OVSession* session) {
  const TraceScope trace("UpdateUIConstraintsPPDArgument()");
  UIConstraintsValueCache pass;
  const std::int32_t result = UpdateUIConstraintsPPDImplementArgument(
      constraints, count, keyTable, keyRows, table, &pass, session);
  // Every constraint is evaluated before any control is judged by what is left enabled.
  for (long i = 0; i < PDEControlDataTblGetCount(table); ++i) {
    PDEControlData* control = PDEControlDataGetByIndex(table, i);
    if (control == nullptr || isKind(*control, kControlKindStaticText)) continue;
    vDisableBody(control);
    UIConstraintsPPDDisableRelatedControl(table, control, keyTable, keyRows);
  }
  return result;
}

std::int32_t UpdateUIConstraintsPPDImplementArgument(
    const ppd_const_t* constraints, std::int32_t count, const PPDKeyTableRow* /*keyTable*/,
    std::int32_t /*keyRows*/, CTbl* table, UIConstraintsValueCache* cache, OVSession* session) {
  const TraceScope trace("UpdateUIConstraintsPPDImplementArgument()");
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) != host::noErr || ppd == nullptr) return kUIConstraintsNoErr;
  _DebugLog(trace.get(), "iCstCount =%d ", count);

  UIConstraintsValueCache local;
  PassValues values(*ppd, cache != nullptr ? *cache : local, session,
                    static_cast<std::size_t>(std::max(count, 0)));
  for (std::int32_t i = 0; constraints != nullptr && i < count; ++i) {
    const ppd_const_t& record = constraints[i];
    if (values.isInForce(record) != true) continue;  // not in force, or skipped

    _DebugLog(trace.get(), "Constraints [%s]:[%s] vs [%s]:[%s]", record.option1, record.choice1,
              record.option2, record.choice2);
    if (PDEControlData* target = controlShowing(table, field(record.option2))) {
      UIConstraintsPPDDisableSingleControlOrItemArgument(target, ppd, &record, session);
      values.targetHandled();
    }
  }
  FreePPDReference(ppd);
  return kUIConstraintsNoErr;
}

void UIConstraintsPPDDisableSingleControlOrItemArgument(PDEControlData* control, ppd_file_t* ppd,
                                                        const ppd_const_t* record,
                                                        OVSession* session) {
  if (control == nullptr || record == nullptr) return;
  const OVDebug* trace = nullptr;
  if (isKind(*control, kControlKindIcon)) return;
  if (!isKind(*control, kControlKindCheckBox) && !isKind(*control, kControlKindPopupButton) &&
      !isKind(*control, kControlKindRadioGroup)) {
    _DebugLog(trace, "Undifined ControlType");
    PDEControlDataSetEnabled(control, false);
    return;
  }
  if (record->choice2[0] == '\0') {
    _DebugLog(trace, "No choice2 (CST ALL)");
    PDEControlDataSetEnabled(control, false);
    return;
  }

  const std::optional<std::string> key =
      control->key != nullptr ? control->key->getCString(cf::kCFStringEncodingUTF8, kFieldSize)
                              : std::nullopt;
  const cf::StringRef choice2 = cf::String::createWithUTF8(field(record->choice2));
  if (key && choice2 != nullptr) {
    PPDUIOption option;  // cleared when it goes out of scope
    if (SetupPPDUIOption(option, ppd, key->c_str())) {
      const long index = choiceIndex(option, *choice2);
      if (index >= 0) disableChoice(*control, index, *choice2, session);
    }
  }
  // A check box cannot lose one of its two choices alone.
  if (isKind(*control, kControlKindCheckBox)) PDEControlDataSetEnabled(control, false);
}

void UIConstraintsPPDDisableRelatedControl(CTbl* table, PDEControlData* control,
                                           const PPDKeyTableRow* keyTable, std::int32_t keyRows) {
  const OVDebug* trace = nullptr;
  if (control == nullptr) {
    _DebugLog(trace, "control is NULL.");
    return;
  }
  if (PDEControlDataIsEnabled(control)) {
    _DebugLog(trace, "Base control is enable.");
    return;
  }
  const std::int32_t id = PDEControlDataID(control);
  const PPDKeyTableRow* row = nullptr;
  // The rows end at the given count, and at the end row should the count go past it.
  for (std::int32_t i = 0; keyTable != nullptr && i < keyRows && keyTable[i].key[0] != '\0'; ++i) {
    if (keyTable[i].controlID == id) {
      row = &keyTable[i];
      break;
    }
  }
  if (row == nullptr || row->related == nullptr || row->related->IDs == nullptr) {
    _DebugLog(trace, "no related controls.");
    return;
  }
  const RelatedControls& related = *row->related;
  _DebugLog(trace, "related control table count=%d", related.count);
  for (std::int32_t k = 0; k < related.count && k < kMaxRelatedControls; ++k) {
    _DebugLog(trace, "related control cid=%d", related.IDs[k]);
    if (PDEControlData* label = PDEControlDataGetByID(table, related.IDs[k])) {
      PDEControlDataSetEnabled(label, false);
    }
  }
}

void vDisableBody(PDEControlData* control) {
  const long items = PDEControlDataItemGetCount(control);
  long enabled = 0;
  for (long item = 1; item <= items; ++item) {
    if (PDEControlDataItemIsEnabled(control, item)) ++enabled;
  }
  if (enabled == 1) PDEControlDataSetEnabled(control, false);
}

std::int32_t ReleaseUIConstrainstPPDListForEveryUserPaneArgument(UIConstraintsList* list) {
  const TraceScope trace("ReleaseUIConstrainstPPDListForEveryUserPaneArgument()");
  if (list == nullptr) {
    _ErrorLog(trace.get(), "Invalid Parameter");
    return kUIConstraintsNoErr;
  }
  // One node at a time, so a long chain is not freed by recursion.
  while (list->pTopOfLocalCtrl != nullptr) {
    list->pTopOfLocalCtrl = std::move(list->pTopOfLocalCtrl->next);
  }
  list->iNumOfLocalAlloc = 0;
  return kUIConstraintsNoErr;
}

std::int32_t UIConstraintsPPDFinalize(UIConstraintsList* list) {
  const TraceScope trace("UIConstraintsPPDFinalize()");
  if (list == nullptr) {
    _ErrorLog(trace.get(), "Invalid Parameter");
    return kUIConstraintsParamErr;
  }
  list->ppdConstT.reset();
  list->iNumOfUIConstraints = 0;
  return kUIConstraintsNoErr;
}

}  // namespace vezel4::panelkit
