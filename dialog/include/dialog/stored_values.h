#pragma once
// The values a settings file kept for a printer (its model dictionary, settings_file.h), given
// back to the panels under the rules a person's choices and typing obey, so that a stored value
// reaches a job only when the same value chosen or typed would.
//
// The panels start from the PPD (takeStoredValues takes the stored values out of the settings
// first); then applyStoredValues goes through the panels in bundle order and, in each, through the
// rows of its table:
//   pop-up        the item of the stored choice is picked (selectChoice): the PPD must have the
//                 choice and no constraint may rule it out
//   check box     "True" or "False": clicked into that state (setCheckBox)
//   text field    nibble text (or "" for an empty field), decoded, put in Unicode NFC and checked
//                 against the field's rules (contract/security_fields.h: characters and width)
//   radio matrix  "public" or "private"
// The values of a panel's text fields and radio buttons, once all are checked, go into its model
// dictionary and the panel restores its values from there (restoreValuesAndReturnError), as the
// print dialog hands a panel stored settings: so a field or the user buttons that the stored
// modes disable keep what they held when the file was saved, as the panel itself kept it.
// A value that a control already shows needs no click, so a control that takes no input (a
// disabled or hidden one) is left alone when the stored value is its own. Last, libcups judges
// the marked choices (ppdConflicts): the panels' constraints leave alone those whose cause is any
// choice of an option, so a stored pair such as Transparency with a staple is caught there. The
// login name is left out: the Security panel writes it again at every save. A password key, or a
// key no panel's table binds, is refused.
//
// A stored value that cannot be applied so is an error, as the same choice or text typed is: the
// job would otherwise be printed with another value than the one kept (a secure job could print
// open), and it is the person who knows which value is right. The stored values of other printers
// stay in the settings as they are.

#include <optional>
#include <string>
#include <string_view>

#include "cf/cf.h"
#include "dialog/print_dialog.h"
#include "host/print.h"

namespace vezel4::dialog {

// Takes the model dictionary of printer `printer` out of `settings` (the product dictionary keeps
// the other printers'); null when it has none, or it is no dictionary.
[[nodiscard]] cf::DictionaryRef takeStoredValues(host::PMPrintSettings& settings,
                                                 std::string_view printer);

// A stored value that could not be applied: its key (the keys, for choices ruled out together),
// and why, for a message that names the settings file. A stored choice may be quoted in it (at
// most 40 bytes of it), a stored text never is.
struct StoredValueError {
  std::string key;
  std::string reason;
};

// Applies `stored` to the panels of `dialog` as described above, stopping at the first value
// that cannot be applied; nothing when every value was applied. The panel of the last value
// applied is the current panel afterwards (none when no control had to change).
[[nodiscard]] std::optional<StoredValueError> applyStoredValues(PrintDialog& dialog,
                                                                const cf::Dictionary& stored);

}  // namespace vezel4::dialog
