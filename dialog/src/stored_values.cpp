#include "dialog/stored_values.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "codec/encoding.h"
#include "contract/job_options.h"
#include "contract/security_fields.h"
#include "cupsapi/ppd.h"
#include "toolkit/toolkit.h"

namespace vezel4::dialog {
namespace {

// How much of a stored choice a message shows.
constexpr std::size_t kShownChoiceBytes = 40;

// `value` for a message: at most kShownChoiceBytes bytes, cut before a UTF-8 continuation byte.
std::string shown(std::string_view value) {
  if (value.size() <= kShownChoiceBytes) return std::string{value};
  std::size_t end = kShownChoiceBytes;
  while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0U) == 0x80U) --end;
  return std::string{value.substr(0, end)} + "...";
}

cf::MutableDictionary* productDictionary(host::PMPrintSettings& settings) {
  return cf::as<cf::MutableDictionary>(settings.value(contract::kProductDictionaryKey));
}

// Why the stored choice of a control could not be made.
std::string choiceFailure(ActionStatus status, std::string_view choice) {
  switch (status) {
    case ActionStatus::kHidden:
      return "its control is hidden";
    case ActionStatus::kDisabled:
      return "its control takes no input";
    case ActionStatus::kNoSuchItem:
      return "the PPD has no choice " + shown(choice) + " for it";
    case ActionStatus::kItemDisabled:
      return "its choice " + shown(choice) + " is disabled (ruled out by another choice)";
    default:
      return "no panel has a control for it";
  }
}

// The nibble text of what the Security field `key` holds for the stored nibble text `stored`
// (decoded, in NFC, within the field's rules), or why there is none.
struct CheckedText {
  std::optional<std::string> encoded;
  std::string failure;
};

bool isNibbleText(std::string_view text) {
  return text.size() % 2 == 0 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '?'; });
}

CheckedText checkedText(std::string_view key, std::string_view stored) {
  const contract::SecurityField* field = contract::findSecurityField(key);
  if (field == nullptr) return {std::nullopt, "no rules are known for its field"};
  if (stored.empty()) return {std::string{}, {}};  // an emptied field is stored as it is
  if (!isNibbleText(stored)) return {std::nullopt, "it is no nibble text"};
  const cf::StringRef text = cf::String::createWithUTF8(codec::nibbleDecode(stored));
  if (text == nullptr) return {std::nullopt, "its text is no UTF-8"};
  const cf::StringRef normalised = text->createNormalized(cf::NormalizationForm::kC);
  const std::string utf8 = (normalised != nullptr ? normalised : text)->utf8();
  switch (contract::checkFieldValue(*field, utf8)) {
    case contract::FieldValueCheck::kAccepted:
      return {codec::nibbleEncode(utf8), {}};
    case contract::FieldValueCheck::kTooWide:
      return {std::nullopt, "its text is " +
                                std::to_string(contract::widthOfUtf8(utf8).value_or(0)) +
                                " wide, and the field takes " + std::to_string(field->maxWidth)};
    case contract::FieldValueCheck::kRefusedCharacter:
      return {std::nullopt, "its text holds a character the field does not take"};
    case contract::FieldValueCheck::kNotUtf8:
      break;
  }
  return {std::nullopt, "its text is no UTF-8"};
}

// The stored choice of a pop-up or check box, made through the control; why not, when it cannot
// be.
std::optional<std::string> applyChoice(PrintDialog& dialog, const host::PDEPanelControl& row,
                                       std::string_view value) {
  const std::string& key = row.settingKey;
  ActionStatus status = ActionStatus::kDone;
  if (auto* popUp = dynamic_cast<toolkit::NSPopUpButton*>(row.control)) {
    const toolkit::NSMenuItem* selected = popUp->selectedItem();
    if (selected == nullptr || !cf::equal(selected->representedObject(), cf::str(value).get())) {
      status = dialog.selectChoice(key, value);
    }
  } else {
    if (value != "True" && value != "False") return "it is neither True nor False";
    status = dialog.setCheckBox(key, value == "True");
  }
  if (status != ActionStatus::kDone) return choiceFailure(status, value);
  return std::nullopt;
}

// The value a row that the panel restores (a text field, the user radio buttons) gets for the
// stored `value`, or why it gets none.
CheckedText restoredValue(const host::PDEPanelControl& row, std::string_view value) {
  if (dynamic_cast<const toolkit::NSMatrix*>(row.control) != nullptr) {
    if (value != "public" && value != "private") {
      return {std::nullopt, "it is neither public nor private"};
    }
    return {std::string{value}, {}};
  }
  return checkedText(row.settingKey, value);
}

bool isChoice(const toolkit::NSControl* control) {
  return dynamic_cast<const toolkit::NSPopUpButton*>(control) != nullptr ||
         dynamic_cast<const toolkit::NSButton*>(control) != nullptr;
}

bool isRestored(const toolkit::NSControl* control) {
  return dynamic_cast<const toolkit::NSMatrix*>(control) != nullptr ||
         dynamic_cast<const toolkit::NSTextField*>(control) != nullptr;
}

// "A, B and C".
std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  }
  return text;
}

// The row of the first panel (in bundle order) whose table binds a control to `key`, as the
// dialog's actions find it.
struct BoundRow {
  std::size_t panel = 0;
  const host::PDEPanelControl* row = nullptr;
};
std::optional<BoundRow> rowFor(const PrintDialog& dialog, std::string_view key) {
  for (std::size_t i = 0; i < dialog.panels().size(); ++i) {
    for (const host::PDEPanelControl& row : dialog.panels()[i].tableControls) {
      if (row.settingKey == key && row.control != nullptr) return BoundRow{i, &row};
    }
  }
  return std::nullopt;
}

}  // namespace

cf::DictionaryRef takeStoredValues(host::PMPrintSettings& settings, std::string_view printer) {
  cf::MutableDictionary* product = productDictionary(settings);
  if (product == nullptr) return nullptr;
  const cf::StringRef key = cf::str(printer);
  cf::DictionaryRef stored = cf::share(cf::as<cf::Dictionary>(product->getValue(key.get())));
  product->removeValue(key.get());
  return stored;
}

std::optional<StoredValueError> applyStoredValues(PrintDialog& dialog,
                                                  const cf::Dictionary& stored) {
  // Every key first, so that a file the dialog cannot take changes nothing.
  struct Value {
    std::string key;
    std::string text;
    BoundRow bound;
  };
  std::vector<Value> values;
  for (const auto& [key, value] : stored.keysAndValues()) {
    const auto* name = cf::as<cf::String>(key.get());
    if (name == nullptr) continue;  // no print-settings key at all
    const std::string utf8 = name->utf8();
    if (utf8 == contract::kLoginName) continue;
    const auto fail = [&](std::string reason) { return StoredValueError{utf8, std::move(reason)}; };
    if (contract::isPasswordKey(utf8)) return fail("a settings file holds no password");
    const auto* text = cf::as<cf::String>(value.get());
    if (text == nullptr) return fail("its value is no string");
    const std::optional<BoundRow> bound = rowFor(dialog, utf8);
    if (!bound || !(isChoice(bound->row->control) || isRestored(bound->row->control))) {
      return fail("no panel has a control for it");
    }
    values.push_back({utf8, text->utf8(), *bound});
  }
  std::stable_sort(values.begin(), values.end(), [&](const Value& a, const Value& b) {
    if (a.bound.panel != b.bound.panel) return a.bound.panel < b.bound.panel;
    const auto* rows = dialog.panels()[a.bound.panel].tableControls.data();
    return a.bound.row - rows < b.bound.row - rows;
  });

  // The panels' constraints leave alone some pairs that the PPD rules out (those whose cause is
  // any choice of an option): libcups judges the marks before and after.
  const std::vector<std::string> conflictsBefore = cupsapi::conflictingOptions(dialog.ppd());

  // Panel by panel, in table order: the choices through the controls, then the rows the panel
  // restores, before another panel becomes current (so that its checks on leaving see them).
  for (std::size_t panel = 0; panel < dialog.panels().size(); ++panel) {
    std::vector<std::pair<std::string, std::string>> restored;
    for (const Value& value : values) {
      if (value.bound.panel != panel) continue;
      if (isChoice(value.bound.row->control)) {
        if (auto failure = applyChoice(dialog, *value.bound.row, value.text)) {
          return StoredValueError{value.key, std::move(*failure)};
        }
        continue;
      }
      CheckedText checked = restoredValue(*value.bound.row, value.text);
      if (!checked.encoded) return StoredValueError{value.key, std::move(checked.failure)};
      restored.emplace_back(value.key, std::move(*checked.encoded));
    }
    if (restored.empty()) continue;
    cf::MutableDictionary* product = productDictionary(dialog.settings());
    auto* model =
        product != nullptr
            ? cf::as<cf::MutableDictionary>(product->getValue(cf::str(dialog.printer().name).get()))
            : nullptr;
    if (model == nullptr)
      return StoredValueError{restored.front().first, "its panel keeps no values"};
    for (auto& [key, text] : restored) model->setValue(key, cf::str(text));
    dialog.panels()[panel].panel->restoreValuesAndReturnError(nullptr);
  }

  std::vector<std::string> conflicting;
  for (std::string& option : cupsapi::conflictingOptions(dialog.ppd())) {
    if (std::find(conflictsBefore.begin(), conflictsBefore.end(), option) ==
        conflictsBefore.end()) {
      conflicting.push_back(std::move(option));
    }
  }
  if (!conflicting.empty()) {
    return StoredValueError{listed(conflicting),
                            "the PPD's constraints rule out their stored choices together"};
  }
  return std::nullopt;
}

}  // namespace vezel4::dialog
