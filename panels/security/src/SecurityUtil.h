#pragma once
// The Security page's alerts: the messages for fields that a chosen mode needs, built from the
// bundle's strings table, and the one modal alert that shows them.
//
// The texts are the localised strings of the bundle with the given identifier (the panel kind),
// default strings table. Format keys and their arguments, all strings, in this order (the
// formats may use positional conversions such as "%2$@"):
//   "EmptyStringAlertOnChange"  (save time)   L(action key), L(item key)
//   "EmptyStringAlert"          (print time)  L(item key), L(action key), L(item key)
//   "BoxNumRangeAlert"          (both)        L("BoxNumber")
// The arguments are labels only: no message ever holds what the user typed.

#include <string_view>

#include "cf/string.h"
#include "toolkit/controls.h"
#include "toolkit/object.h"

namespace vezel4::security {

class SecurityUtil_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 final : public toolkit::NSObject {
 public:
  static constexpr std::string_view kClassName =
      "SecurityUtil_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";

  // Runs one application-modal alert whose message text is `message`, with the toolkit's
  // default button only and an empty informative text (toolkit::NSAlert::runModal, through the
  // presenter the host installed).
  static void showAlert(cf::StringRef message);

  // The message for an empty required field: with LoadTiming false (the values are being saved)
  // from "EmptyStringAlertOnChange", with LoadTiming true (the user is printing) from
  // "EmptyStringAlert". Null when no bundle has `bundleIdentifier`.
  [[nodiscard]] static cf::StringRef SecurityEmptyAlert(std::string_view bundleIdentifier,
                                                        std::string_view actionKey,
                                                        std::string_view itemKey, bool LoadTiming);

  // The message for a box number whose value is 0, from "BoxNumRangeAlert". Null when no bundle
  // has `bundleIdentifier`.
  [[nodiscard]] static cf::StringRef BoxNumberZeroValueAlert(std::string_view bundleIdentifier);
};

// True when the control's text is the empty string (blanks are text); false for no control.
[[nodiscard]] bool IsEmptyEditText(const toolkit::NSControl* control);
// True when the control's integer value (the text's leading integer) is 0; false for no control.
[[nodiscard]] bool IsZeroEditText(const toolkit::NSControl* control);

}  // namespace vezel4::security
