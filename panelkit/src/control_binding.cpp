#include "panelkit/control_binding.h"

#include <memory>

#include "cupsapi/ppd.h"
#include "host/bundle.h"
#include "toolkit/log.h"
#include "panelkit/foundation.h"
#include "ppd_text.h"
#include "row_control.h"
#include "toolkit/controls.h"
#include "toolkit/text.h"

namespace vezel4::panelkit {
namespace {

using detail::controlAs;
using detail::createStringFromPPDText;
using detail::field;

// The two check box values. They serve both as row values and as the choice keywords looked up in
// the PPD for display text.
constexpr const char* kTrue = "True";
constexpr const char* kFalse = "False";
// The two radio values: "public" is matrix row 0 and "private" is row 1, for setting as well as
// reading.
constexpr const char* kPublic = "public";
constexpr const char* kPrivate = "private";

// A null value equals no text, so callers can test without a null check of their own.
bool is(const cf::String* value, const char* text) {
  return value != nullptr && value->equalsUTF8(text);
}

// The bundle's localised string for `key`: the table's text, or the key when the table lacks
// it; null only without a bundle or a key.
cf::StringRef localized(host::NSBundle* bundle, const cf::String* key) {
  if (bundle == nullptr || key == nullptr) return nullptr;
  return bundle->localizedStringForKey(key);
}

void initializeStaticText(const PanelTableRow& row, host::NSBundle* bundle) {
  auto* text = controlAs<toolkit::NSTextField>(&row);
  if (text == nullptr || row.labelKey == nullptr) return;
  auto label = localized(bundle, row.labelKey.get());
  if (label == nullptr) {
    toolkit::NSLog("init StaticText Error!");
    text->setHidden(false);
    return;
  }
  if (row.withColon) {
    // The colon as the label's language writes it (French puts a no-break space before it,
    // Chinese a full-width one); ":" for a bundle whose tables do not say.
    const auto colon =
        bundle->localizedStringForKey(cf::str("LabelColon").get(), cf::str(":").get());
    label = cf::String::createWithCharacters(std::u16string{label->characters()} +
                                             std::u16string{colon->characters()});
  }
  text->setStringValue(std::move(label));
}

void initializePopUp(const PanelTableRow& row, ppd_file_t* ppd) {
  auto* popUp = controlAs<toolkit::NSPopUpButton>(&row);
  if (popUp == nullptr || row.settingKey == nullptr) return;
  popUp->removeAllItems();
  const ppd_option_t* option = ppd != nullptr ? cupsapi::findOption(*ppd, row.settingKey) : nullptr;
  if (option == nullptr) {
    toolkit::NSLog("init Popup Error!");
    popUp->setHidden(true);
    return;
  }
  // Item i stands for choice i: the panels' constraints and job ticket go from an item's position
  // to its PPD choice. So the items go into the menu, which keeps each one; the pop-up's own
  // addItemWithTitle would replace an item of the same title, and two choices can share a title
  // (or have none, when their text is no UTF-8).
  toolkit::NSMenu& menu = *popUp->menu();
  for (int i = 0; i < option->num_choices; ++i) {
    const ppd_choice_t& choice = option->choices[i];
    menu.addItemWithTitle(createStringFromPPDText(choice.text))
        ->setRepresentedObject(
            cf::String::createWithBytes(field(choice.choice), cf::kCFStringEncodingASCII));
  }
}

void initializeCheckBox(const PanelTableRow& row, host::NSBundle* bundle) {
  auto* checkBox = controlAs<toolkit::NSButton>(&row);
  if (checkBox == nullptr || row.labelKey == nullptr) return;
  auto title = localized(bundle, row.labelKey.get());
  if (title == nullptr) {
    toolkit::NSLog("init CheckBox Error!");
    checkBox->setHidden(true);
    return;
  }
  checkBox->setTitle(std::move(title));
}

void initializeRadio(const PanelTableRow& row, host::NSBundle* bundle) {
  auto* matrix = controlAs<toolkit::NSMatrix>(&row);
  if (matrix == nullptr) return;
  auto publicTitle = localized(bundle, cf::str("UserTypePublic").get());
  auto privateTitle = localized(bundle, cf::str("UserTypePrivate").get());
  const auto cells = matrix->cells();
  if (publicTitle == nullptr || privateTitle == nullptr) {
    toolkit::NSLog("init RadioButton Error!");
    matrix->setHidden(false);
    return;
  }
  if (cells.size() >= 1) cells[0]->setTitle(std::move(publicTitle));
  if (cells.size() >= 2) cells[1]->setTitle(std::move(privateTitle));
}

}  // namespace

void initializeUI(ppd_file_t* ppd, PanelTable* table, std::string_view bundleIdentifier) {
  if (table == nullptr) return;
  // One bundle serves all rows. Pop-ups don't need it, as their texts come from the PPD.
  const auto bundle = host::NSBundle::bundleWithIdentifier(bundleIdentifier);
  for (const PanelTableRow& row : table->rows()) {
    switch (row.kind) {
      case kPanelKindStaticText:
        initializeStaticText(row, bundle.get());
        break;
      case kPanelKindPopUpButton:
        initializePopUp(row, ppd);
        break;
      case kPanelKindCheckBox:
        initializeCheckBox(row, bundle.get());
        break;
      case kPanelKindRadioMatrix:
        initializeRadio(row, bundle.get());
        break;
      case kPanelKindEditText:
        if (auto* text = controlAs<toolkit::NSTextField>(&row))
          text->setStringValue(cf::String::create());
        break;
      default:
        break;
    }
  }
}

void setDefaults(ppd_file_t* ppd, PanelTable* table) {
  if (table == nullptr) return;
  for (PanelTableRow& row : table->rows()) {
    // The PPD's default choice has priority. The fallbacks below apply only when there is no PPD,
    // no settingKey or no such option.
    auto value = getDefaultValueFromPPD(ppd, row.settingKey);
    if (value == nullptr) {
      switch (row.kind) {
        case kPanelKindRadioMatrix:
          value = cf::str(kPublic);
          break;
        case kPanelKindEditText:
          value = cf::String::create();
          break;
        case kPanelKindCheckBox:
          value = cf::str(kFalse);
          break;
        // A pop-up has no fallback: its value stays null, and setPPDValueToControl then leaves the
        // selection alone.
        default:
          break;
      }
    }
    // The row keeps the value even if the control can't show it, since the result of the next call
    // is not used.
    row.value = value;
    setPPDValueToControl(&row, value.get());
  }
}

// Returns the default choice's keyword, not its display text. Null means there is no such option,
// which setDefaults takes as the sign to use its fallback.
cf::StringRef getDefaultValueFromPPD(ppd_file_t* ppd, const char* key) {
  if (ppd == nullptr || key == nullptr) return nullptr;
  const ppd_option_t* option = cupsapi::findOption(*ppd, key);
  if (option == nullptr) return nullptr;
  return cf::String::createWithBytes(field(option->defchoice), cf::systemEncoding());
}

int setPPDValueToControl(PanelTableRow* row, const cf::String* value) {
  if (row == nullptr || value == nullptr) return 0;
  switch (row->kind) {
    case kPanelKindPopUpButton: {
      auto* popUp = controlAs<toolkit::NSPopUpButton>(row);
      const long index = popUp != nullptr ? popUp->indexOfItemWithRepresentedObject(value) : -1;
      if (index < 0) {
        toolkit::NSLog("[PopUp] index is Not Found");
        return 1;
      }
      popUp->selectItemAtIndex(index);
      return 0;
    }
    case kPanelKindCheckBox: {
      auto* checkBox = controlAs<toolkit::NSButton>(row);
      if (checkBox == nullptr || !(is(value, kTrue) || is(value, kFalse))) {
        toolkit::NSLog("[CheckBox] Error!");
        return 1;
      }
      checkBox->setState(is(value, kTrue) ? toolkit::NSOnState : toolkit::NSOffState);
      return 0;
    }
    case kPanelKindRadioMatrix: {
      auto* matrix = controlAs<toolkit::NSMatrix>(row);
      if (matrix == nullptr || !(is(value, kPublic) || is(value, kPrivate))) {
        toolkit::NSLog("[RadioButton] Error!");
        return 1;
      }
      // The cell goes on in the column that is selected now: with no cell selected (column -1)
      // the matrix stays as it is.
      matrix->setState(toolkit::NSOnState, is(value, kPublic) ? 0 : 1, matrix->selectedColumn());
      return 0;
    }
    case kPanelKindEditText:
      if (auto* text = controlAs<toolkit::NSTextField>(row)) {
        text->setStringValue(cf::String::createCopy(*value));
      }
      return 0;
    default:
      return 0;
  }
}

cf::StringRef getPPDValueFromControl(const PanelTableRow* row) {
  if (row == nullptr) return nullptr;
  switch (row->kind) {
    case kPanelKindPopUpButton: {
      const auto* popUp = controlAs<toolkit::NSPopUpButton>(row);
      const toolkit::NSMenuItem* item = popUp != nullptr ? popUp->selectedItem() : nullptr;
      const auto* key = item != nullptr ? cf::as<cf::String>(item->representedObject()) : nullptr;
      return key != nullptr ? cf::String::createCopy(*key) : nullptr;
    }
    case kPanelKindCheckBox: {
      const auto* checkBox = controlAs<toolkit::NSButton>(row);
      if (checkBox == nullptr) return nullptr;
      switch (checkBox->state()) {
        case toolkit::NSOffState:
          return cf::str(kFalse);
        case toolkit::NSOnState:
          return cf::str(kTrue);
        case toolkit::NSMixedState:
          return nullptr;
        default:
          toolkit::NSLog("Error!(%d)", checkBox->state());
          return nullptr;
      }
    }
    case kPanelKindRadioMatrix: {
      const auto* matrix = controlAs<toolkit::NSMatrix>(row);
      if (matrix == nullptr) return nullptr;
      const long selected = matrix->selectedRow();
      if (selected == -1 || selected == 0) return cf::str(kPublic);
      if (selected == 1) return cf::str(kPrivate);
      return nullptr;
    }
    case kPanelKindEditText: {
      const auto* text = controlAs<toolkit::NSTextField>(row);
      return text != nullptr ? text->stringValue() : nullptr;
    }
    default:
      return nullptr;
  }
}

// Walks the option's choices in PPD order and returns the display text of the first whose keyword
// equals `choice`. Null when the option or the keyword is not found.
cf::StringRef getLocalizeValueFromPPD(ppd_file_t* ppd, const char* option,
                                      const cf::String* choice) {
  if (ppd == nullptr || option == nullptr || choice == nullptr) return nullptr;
  const ppd_option_t* found = cupsapi::findOption(*ppd, option);
  if (found == nullptr) return nullptr;
  for (int i = 0; i < found->num_choices; ++i) {
    const ppd_choice_t& candidate = found->choices[i];
    const auto keyword =
        cf::String::createWithBytes(field(candidate.choice), cf::kCFStringEncodingASCII);
    if (keyword != nullptr && keyword->isEqual(*choice)) {
      return createStringFromPPDText(candidate.text);
    }
  }
  return nullptr;
}

// Returns what the user sees rather than the keyword. Radio groups fall to the default case and
// give null.
cf::StringRef getLocalizeValueFromControl(const PanelTableRow* row, ppd_file_t* ppd) {
  if (row == nullptr) return nullptr;
  switch (row->kind) {
    case kPanelKindPopUpButton: {
      const auto* popUp = controlAs<toolkit::NSPopUpButton>(row);
      // The title was set from the PPD's choice text, so no second search in the PPD is needed.
      return popUp != nullptr ? cf::share(popUp->titleOfSelectedItem()) : nullptr;
    }
    case kPanelKindEditText: {
      const auto* text = controlAs<toolkit::NSTextField>(row);
      return text != nullptr ? text->stringValue() : nullptr;
    }
    case kPanelKindCheckBox: {
      const auto* checkBox = controlAs<toolkit::NSButton>(row);
      if (checkBox == nullptr) return nullptr;
      const int state = checkBox->state();
      if (state != toolkit::NSOnState && state != toolkit::NSOffState) return nullptr;
      const bool on = state == toolkit::NSOnState;
      // The PPD's own wording wins. If it has no text for the keyword, an on box gives "On" and an
      // off box "Off".
      auto text = getLocalizeValueFromPPD(ppd, row->settingKey, cf::str(on ? kTrue : kFalse).get());
      return text != nullptr ? text : cf::str(on ? "On" : "Off");
    }
    default:
      return nullptr;
  }
}

// Collects the labelKey of each row that has one, static texts excepted; settingKey is not used. A
// null table gives an empty array, not null.
cf::MutableArrayRef CustomSupportedPPDOptionKeys(const PanelTable* table) {
  auto keys = cf::MutableArray::create();
  if (table == nullptr) return keys;
  for (const PanelTableRow& row : table->rows()) {
    if (row.kind != kPanelKindStaticText && row.labelKey != nullptr)
      keys->appendValue(row.labelKey);
  }
  return keys;
}

// Finds the row by the control's address and returns its 0-based position, the first one if a
// control is listed twice. -1 means not found.
long searchTableIndex(const PanelTable* table, const toolkit::NSObject* control) noexcept {
  if (table == nullptr || control == nullptr) return -1;
  const auto rows = table->rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (static_cast<const toolkit::NSObject*>(rows[i].control) == control)
      return static_cast<long>(i);
  }
  return -1;
}

bool checkPPDModelName(const ppd_file_t* /*ppd*/) noexcept { return false; }

}  // namespace vezel4::panelkit
