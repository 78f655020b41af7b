#pragma once
// The two levels of the model dictionary inside the print settings, shared by the core context
// and the job ticket.

#include "cf/cf.h"
#include "host/print.h"

namespace vezel4::panelkit::detail {

// The mutable dictionary stored under `key` at the top level of `settings`: an empty one is
// stored first when the key holds nothing, and an immutable dictionary is replaced by a mutable
// copy (values stay the same objects). Null when the entry is not a dictionary or cannot be
// stored (a locked entry, no settings). Borrowed from the settings.
[[nodiscard]] cf::MutableDictionary* productDictionary(host::PMPrintSettings* settings,
                                                       const cf::String& key);

// The same for the entry `key` of `product`.
[[nodiscard]] cf::MutableDictionary* queueDictionary(cf::MutableDictionary& product,
                                                     const cf::String& key);

}  // namespace vezel4::panelkit::detail
