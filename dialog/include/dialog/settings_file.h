#pragma once
// The print settings file of vezel4-print: the job's print settings kept between runs as an XML
// property list whose root dictionary holds every top-level entry of the settings (the panels'
// model dictionaries under "vezel4" among them).
//
// The file never holds a password: the password keys (contract::isPasswordKey) are removed at
// every level before it is written. It is written with mode 0600 (it says which secure, box and
// account settings a user prints with) through a temporary file in the same folder that is
// renamed over it.
//
// Reading trusts a file only as ssh trusts its own: the file and every folder above it, up to the
// user's home folder (or the root), belong to the user or to root, and neither group nor others
// may write to them (a folder with the sticky bit, such as /tmp, may be writable by all: there
// only an entry's owner can remove or replace it). The file is bounded, so that reading it stays
// quick: at most kMaxSettingsFileBytes, and at most kMaxSettingsFileKeys dictionary keys.
//
// The top-level strings of a file are the job options the last print step made from the panels'
// values; the next print step makes them again, so they are not read back (read back, they would
// be sent as they stand, past every rule of the panels). What the panels kept for the printer
// comes back through takeStoredValues and applyStoredValues (stored_values.h).

#include <cstddef>
#include <string>
#include <string_view>

#include "cf/cf.h"
#include "host/print.h"
#include "result/expected.h"

namespace vezel4::dialog {

inline constexpr std::size_t kMaxSettingsFileBytes = 1024 * 1024;
inline constexpr std::size_t kMaxSettingsFileKeys = 10000;

// A copy of `value` in which no dictionary, however deep (in arrays too), has a password key.
// Containers are copied as mutable ones; everything else is shared.
[[nodiscard]] cf::ObjectRef copyWithoutPasswords(const cf::ObjectRef& value);

// Puts every top-level entry of the file at `path` that is no string into `settings` (containers
// mutable, so the panels edit them in place). A missing file is no settings yet, and no failure.
// The reason when the file cannot be read, is no regular file, is not trusted (see above), is too
// large or has too many keys, or is no XML property list with a dictionary at its root.
[[nodiscard]] Expected<void, std::string> loadSettingsFile(const std::string& path,
                                                           host::PMPrintSettings& settings);

// Writes the property-list entries of `settings` without passwords to `path` (mode 0600); the
// reason when it cannot be written.
[[nodiscard]] Expected<void, std::string> saveSettingsFile(const std::string& path,
                                                           const host::PMPrintSettings& settings);

}  // namespace vezel4::dialog
