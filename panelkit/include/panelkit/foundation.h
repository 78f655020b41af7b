#pragma once
// Foundation helpers of the panel framework: null-safe string tests, typed reads from arrays and
// dictionaries, property-list file loading and the running system's version.
//
// Every helper accepts absent (null) arguments and reports failure by giving nothing or false.
// Getters hand out values that belong to their container (borrowed); the loaders return a new
// property list that the caller owns.

#include <cstdint>

#include "cf/cf.h"

namespace vezel4::panelkit {

// Type codes of the typed getters: the type a value must have.
inline constexpr int kTypeCodeAny = 0;  // any type (the array getter: the element must exist)
inline constexpr int kTypeCodeDictionary = 1;
inline constexpr int kTypeCodeArray = 2;
inline constexpr int kTypeCodeString = 3;
inline constexpr int kTypeCodeURL = 4;
inline constexpr int kTypeCodeNumber = 5;
inline constexpr int kTypeCodeBoolean = 6;
// 7 and above (and any code not listed): no check.

// The running system's version as the version query 'sysv' gives it (binary-coded decimal
// digits: 0x1040 is 10.4.0); 0 when the query fails.
[[nodiscard]] std::uint32_t GetSystemVersion();

// A new property list parsed from the XML file at the POSIX path `path`, containers made as
// `option` says; nothing when the path is absent, no file URL can be made of it, the file cannot
// be read without error, or its data does not parse.
[[nodiscard]] cf::ObjectRef MyPListCreateFromPathString(const cf::String* path,
                                                        cf::Mutability option);
// MyPListCreateFromPathString with immutable results. The result's type is not tested: callers
// test it (CFTypeIsValid).
[[nodiscard]] cf::ObjectRef MyPListCreateDictionaryFromPath(const cf::String* path);

// True when both strings are present and equal; with `caseSensitive` false the comparison
// ignores case.
[[nodiscard]] bool CFStringEqualTo(const cf::String* a, const cf::String* b, bool caseSensitive);
// True when the string is absent or has length 0.
[[nodiscard]] bool CFStringIsEmpty(const cf::String* string);
// True when the object is present and has the type id.
[[nodiscard]] bool CFTypeIsValid(const cf::Object* object, cf::TypeID typeID);

// The element at `index` when `array` is present and is an array, 0 <= index < count, and the
// element passes `typeCode`; otherwise null.
[[nodiscard]] cf::Object* CFArrayGetValueAtIndexWithType(const cf::Object* array, long index,
                                                         int typeCode);
// The value under `key` when `dictionary` is present, is a dictionary and is not empty (an empty
// dictionary is not searched at all), the key is present and found, and the value passes
// `typeCode` (0 returns the value as found); otherwise null.
[[nodiscard]] cf::Object* CFDictionaryGetValueWithType(const cf::Object* dictionary,
                                                       const cf::Object* key, int typeCode);
// False when `value` is null; otherwise stores the result of CFDictionaryGetValueWithType (null
// included) in *value and returns whether it is present.
bool CFDictionaryGetValueIfPresentWithType(const cf::Object* dictionary, const cf::Object* key,
                                           cf::Object** value, int typeCode);

}  // namespace vezel4::panelkit
