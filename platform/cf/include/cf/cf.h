#pragma once
// Property-list values: strings, numbers, booleans, data, dates, URLs, arrays, dictionaries, and
// the XML property-list reader and writer, files read whole.

#include "cf/collections.h"  // IWYU pragma: export
#include "cf/file.h"         // IWYU pragma: export
#include "cf/object.h"       // IWYU pragma: export
#include "cf/plist.h"        // IWYU pragma: export
#include "cf/string.h"       // IWYU pragma: export
#include "cf/values.h"       // IWYU pragma: export
