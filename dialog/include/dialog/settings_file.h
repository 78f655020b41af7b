#pragma once
// The print settings file of vezel4-print: the job's print settings kept between runs as an XML
// property list whose root dictionary holds every top-level entry of the settings (the panels'
// model dictionaries under "vezel4" among them).
//
// The file never holds a password: the password keys (contract::isPasswordKey) are removed at
// every level before it is written. It is written with mode 0600 (it says which secure, box and account settings a
// user prints with) through a temporary file in the same folder that is renamed over it.

#include <string>
#include <string_view>

#include "cf/cf.h"
#include "host/print.h"

namespace vezel4::dialog {

// A copy of `value` in which no dictionary, however deep (in arrays too), has a password key.
// Containers are copied as mutable ones; everything else is shared.
[[nodiscard]] cf::ObjectRef copyWithoutPasswords(const cf::ObjectRef& value);

// Puts every entry of the file at `path` into `settings` (containers mutable, so the panels edit
// them in place). A missing file is no settings yet: true. False, with the reason in *error, when
// the file cannot be read or is no XML property list with a dictionary at its root.
bool loadSettingsFile(const std::string& path, host::PMPrintSettings& settings,
                      std::string* error);

// Writes the property-list entries of `settings` without passwords to `path` (mode 0600). False,
// with the reason in *error, when it cannot be written.
bool saveSettingsFile(const std::string& path, const host::PMPrintSettings& settings,
                      std::string* error);

}  // namespace vezel4::dialog
