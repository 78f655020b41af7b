/*
 * Turns the checks on required fields into text for the user. The message builders find the bundle
 * by identifier, fetch the labels and the format from its strings and return the finished text
 * without showing it. Display is a separate call, so a caller can collect several messages and
 * raise a single alert. The predicates at the end read a control's current text or integer.
 */
#include "SecurityUtil.h"

#include <memory>

#include "host/bundle.h"
#include "toolkit/alert.h"

namespace vezel4::security {
void SecurityUtil_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::showAlert(cf::StringRef message) {
  const auto alert = toolkit::NSAlert::alertWithMessageText(std::move(message), nullptr, nullptr,
                                                            nullptr, cf::String::create());
  alert->runModal();
}

cf::StringRef SecurityUtil_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::SecurityEmptyAlert(
    std::string_view bundleIdentifier, std::string_view actionKey, std::string_view itemKey,
    bool LoadTiming) {
  const auto bundle = host::NSBundle::bundleWithIdentifier(bundleIdentifier);
  if (bundle == nullptr) return nullptr;
  const cf::StringRef action = bundle->localizedStringForKey(actionKey);
  const cf::StringRef item = bundle->localizedStringForKey(itemKey);
  // LoadTiming selects the format and its argument list together, three labels here and two below,
  // so a changed format needs its own list changed with it.
  if (LoadTiming) {
    return cf::String::createWithFormat(*bundle->localizedStringForKey("EmptyStringAlert"),
                                        {item.get(), action.get(), item.get()});
  }
  return cf::String::createWithFormat(*bundle->localizedStringForKey("EmptyStringAlertOnChange"),
                                      {action.get(), item.get()});
}

cf::StringRef SecurityUtil_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::BoxNumberZeroValueAlert(
    std::string_view bundleIdentifier) {
  const auto bundle = host::NSBundle::bundleWithIdentifier(bundleIdentifier);
  if (bundle == nullptr) return nullptr;
  const cf::StringRef box = bundle->localizedStringForKey("BoxNumber");
  return cf::String::createWithFormat(*bundle->localizedStringForKey("BoxNumRangeAlert"),
                                      {box.get()});
}

bool IsEmptyEditText(const toolkit::NSControl* control) {
  return control != nullptr && control->stringValue()->empty();
}

// Text can be zero without being empty: "000" gives true here and false in IsEmptyEditText.
bool IsZeroEditText(const toolkit::NSControl* control) {
  return control != nullptr && control->intValue() == 0;
}

}  // namespace vezel4::security
