/*
 * Gives the panel code null-tolerant string tests, property list loading and typed lookups in
 * arrays and dictionaries. The typed getters check the container first and then apply one shared
 * type test, so a missing value and one of the wrong type both come back as null. They return raw
 * pointers without taking a share, so a caller that outlives the container must share the value
 * itself.
 */
#include "panelkit/foundation.h"

#include "host/system.h"

namespace vezel4::panelkit {
namespace {

bool passesTypeCode(const cf::Object& value, int typeCode) {
  switch (typeCode) {
    case kTypeCodeDictionary:
      return value.typeID() == cf::TypeID::kDictionary;
    case kTypeCodeArray:
      return value.typeID() == cf::TypeID::kArray;
    case kTypeCodeString:
      return value.typeID() == cf::TypeID::kString;
    case kTypeCodeURL:
      return value.typeID() == cf::TypeID::kURL;
    case kTypeCodeNumber:
      return value.typeID() == cf::TypeID::kNumber;
    case kTypeCodeBoolean:
      return value.typeID() == cf::TypeID::kBoolean;
    default:
      return true;  // 0: any type; 7 and above (and negative codes): no check
  }
}

}  // namespace

std::uint32_t GetSystemVersion() {
  std::int32_t response = 0;
  // A failed query reads as version 0, so a caller's `>=` test against a minimum version takes the
  // older-system branch.
  if (host::Gestalt(host::gestaltSystemVersion, &response) != host::noErr) return 0;
  return static_cast<std::uint32_t>(response);
}

cf::ObjectRef MyPListCreateFromPathString(const cf::String* path, cf::Mutability option) {
  return path != nullptr ? cf::readPropertyListFile(*path, option) : nullptr;
}

cf::ObjectRef MyPListCreateDictionaryFromPath(const cf::String* path) {
  return MyPListCreateFromPathString(path, cf::Mutability::kImmutable);
}

bool CFStringEqualTo(const cf::String* a, const cf::String* b, bool caseSensitive) {
  // Two nulls do not count as equal, so a missing alias never matches a missing search text.
  if (a == nullptr || b == nullptr) return false;
  return a->compare(*b, caseSensitive ? cf::kCompareDefault : cf::kCompareCaseInsensitive) ==
         std::strong_ordering::equal;
}

bool CFStringIsEmpty(const cf::String* string) { return string == nullptr || string->empty(); }

bool CFTypeIsValid(const cf::Object* object, cf::TypeID typeID) {
  return object != nullptr && object->typeID() == typeID;
}

cf::Object* CFArrayGetValueAtIndexWithType(const cf::Object* array, long index, int typeCode) {
  const auto* a = cf::as<cf::Array>(array);
  // Valid indexes run from 0 to count - 1: with 3 entries, index 2 is read, while 3 and -1 give
  // null.
  if (a == nullptr || index < 0 || index >= a->count()) return nullptr;
  cf::Object* value = a->valueAtIndex(index);
  return value != nullptr && passesTypeCode(*value, typeCode) ? value : nullptr;
}

cf::Object* CFDictionaryGetValueWithType(const cf::Object* dictionary, const cf::Object* key,
                                         int typeCode) {
  const auto* d = cf::as<cf::Dictionary>(dictionary);
  if (d == nullptr || d->count() == 0 || key == nullptr) return nullptr;
  cf::Object* value = d->getValue(key);
  if (value == nullptr) return nullptr;
  return typeCode == kTypeCodeAny || passesTypeCode(*value, typeCode) ? value : nullptr;
}

// The out pointer is written on failure too: asking for a string where a number is stored sets it
// to null and returns false, just as for an absent key.
bool CFDictionaryGetValueIfPresentWithType(const cf::Object* dictionary, const cf::Object* key,
                                           cf::Object** value, int typeCode) {
  if (value == nullptr) return false;
  *value = CFDictionaryGetValueWithType(dictionary, key, typeCode);
  return *value != nullptr;
}

}  // namespace vezel4::panelkit
