#pragma once
// XML property lists: values to and from XML data and files (libplist underneath).
//
// Strings, numbers, booleans, data, dates, arrays and dictionaries with string keys are property
// lists; URLs and dictionaries with keys of other types are not and cannot be written. Reading
// reports every failure (no file, unreadable, not an XML property list, text that is not UTF-8)
// by giving nothing. Only the XML form is read: binary property lists give nothing.
//
// libplist is lenient in a few places where a stricter reader would refuse (a dictionary key
// without a value is dropped, an integer that is not a number reads as 0); integers are read as
// signed 64-bit values.

#include <string>
#include <string_view>

#include "cf/collections.h"
#include "cf/object.h"
#include "cf/values.h"

namespace vezel4::cf {

// The mutability option of the property-list reader.
enum class Mutability {
  kImmutable,                   // every container immutable
  kMutableContainers,           // arrays and dictionaries mutable
  kMutableContainersAndLeaves,  // the same: this library has no mutable leaf values
};

// The value of the XML property list in `xml`, or null.
[[nodiscard]] VEZEL4_PLATFORM_API ObjectRef createPropertyListFromXMLData(std::string_view xml,
                                                                          Mutability mutability);
[[nodiscard]] VEZEL4_PLATFORM_API ObjectRef createPropertyListFromXMLData(const Data& xml,
                                                                          Mutability mutability);

// `value` as XML property-list text (dictionary keys sorted), or null when it is no property list.
[[nodiscard]] VEZEL4_PLATFORM_API DataRef createXMLDataFromPropertyList(const Object& value);

// The whole contents of the regular file a file URL names; null when the URL is no file URL, the
// file cannot be opened or read without error, is no regular file, or is larger than 4 GiB − 1.
// The file's type is checked before anything waits on it: a FIFO, a device or a folder is
// refused at once, never read.
[[nodiscard]] VEZEL4_PLATFORM_API DataRef createDataWithContentsOfURL(const URL& url);

// The same for the POSIX path `path` (a relative path counts from the current folder); null also
// when no file URL can be made of it (empty, holding NUL, not valid UTF-8 or not convertible to
// it).
[[nodiscard]] VEZEL4_PLATFORM_API DataRef createDataWithContentsOfFile(const String& path);
[[nodiscard]] VEZEL4_PLATFORM_API DataRef createDataWithContentsOfFile(std::string_view path);

// The property list in the XML file at `path`, or null (createDataWithContentsOfFile and
// createPropertyListFromXMLData in one step).
[[nodiscard]] VEZEL4_PLATFORM_API ObjectRef readPropertyListFile(const String& path,
                                                                 Mutability mutability);
[[nodiscard]] VEZEL4_PLATFORM_API ObjectRef readPropertyListFile(std::string_view path,
                                                                 Mutability mutability);

// Writes `value` as an XML property list to `path` (through a temporary file in the same folder,
// given the permission bits `mode` before it is renamed over the target, so the file never has
// others); false when it is no property list or the file cannot be written.
[[nodiscard]] VEZEL4_PLATFORM_API bool writePropertyListFile(std::string_view path,
                                                             const Object& value,
                                                             unsigned mode = 0644);

}  // namespace vezel4::cf
