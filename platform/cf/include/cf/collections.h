#pragma once
// Arrays and dictionaries of values, immutable and mutable.
//
// Containers hold owning references to their elements; getters hand out borrowed pointers that
// stay valid while the element is in the container (or longer, when someone shares it). Storing
// a value stores that object: nothing is copied, so a mutable container stored in another and
// fetched back is the same object.
//
// Dictionary keys may be values of any type, compared with Object::isEqual; the lookups that take
// UTF-8 text match string keys only. Iteration order of a dictionary is unspecified.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cf/object.h"
#include "cf/string.h"

namespace vezel4::cf {

class Array;
class MutableArray;
class Dictionary;
class MutableDictionary;
using ArrayRef = std::shared_ptr<Array>;
using MutableArrayRef = std::shared_ptr<MutableArray>;
using DictionaryRef = std::shared_ptr<Dictionary>;
using MutableDictionaryRef = std::shared_ptr<MutableDictionary>;

class VEZEL4_PLATFORM_API Array : public Object {
 protected:
  struct Private {};

 public:
  static constexpr TypeID kTypeID = TypeID::kArray;
  [[nodiscard]] static bool isClassOf(const Object& o) noexcept { return o.typeID() == kTypeID; }

  // An immutable array of `values` (null elements are left out).
  [[nodiscard]] static ArrayRef create(std::vector<ObjectRef> values);
  // An immutable array holding the same element objects as `array` (a shallow copy).
  [[nodiscard]] static ArrayRef createCopy(const Array& array);

  Array(Private, std::vector<ObjectRef> values);
  ~Array() override;

  [[nodiscard]] TypeID typeID() const noexcept override { return kTypeID; }
  [[nodiscard]] bool isEqual(const Object& other) const override;
  [[nodiscard]] std::size_t hash() const override;
  [[nodiscard]] std::string description() const override;

  [[nodiscard]] long count() const noexcept { return static_cast<long>(values_.size()); }
  // The element at `index` (borrowed); null outside 0 … count − 1.
  [[nodiscard]] Object* valueAtIndex(long index) const noexcept;
  // The elements, owning references, in order (a snapshot that survives later edits).
  [[nodiscard]] std::vector<ObjectRef> values() const { return values_; }
  // Index of the first element equal to `value`, or -1.
  [[nodiscard]] long indexOfValue(const Object& value) const;

 protected:
  std::vector<ObjectRef> values_;
};

class VEZEL4_PLATFORM_API MutableArray final : public Array {
 public:
  [[nodiscard]] static bool isClassOf(const Object& o) noexcept {
    return o.typeID() == kTypeID && o.isMutable();
  }

  [[nodiscard]] static MutableArrayRef create();
  [[nodiscard]] static MutableArrayRef createCopy(const Array& array);

  MutableArray(Private, std::vector<ObjectRef> values);
  ~MutableArray() override;

  [[nodiscard]] bool isMutable() const noexcept override { return true; }

  // Appends `value`; a null value is ignored.
  void appendValue(ObjectRef value);
  // Inserts at `index` (0 … count); ignored outside that range or for a null value.
  void insertValueAtIndex(long index, ObjectRef value);
  // Replaces the element at `index`; ignored outside 0 … count − 1 or for a null value.
  void setValueAtIndex(long index, ObjectRef value);
  // Removes the element at `index`; ignored outside 0 … count − 1.
  void removeValueAtIndex(long index);
  void removeAllValues() noexcept;
};

namespace detail {
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(const ObjectRef& key) const { return key->hash(); }
  std::size_t operator()(const Object* key) const { return key->hash(); }
  std::size_t operator()(std::u16string_view key) const;
};
struct KeyEqual {
  using is_transparent = void;
  bool operator()(const ObjectRef& a, const ObjectRef& b) const { return a->isEqual(*b); }
  bool operator()(const Object* a, const ObjectRef& b) const { return a->isEqual(*b); }
  bool operator()(const ObjectRef& a, const Object* b) const { return b->isEqual(*a); }
  bool operator()(std::u16string_view a, const ObjectRef& b) const;
  bool operator()(const ObjectRef& a, std::u16string_view b) const { return (*this)(b, a); }
};
}  // namespace detail

class VEZEL4_PLATFORM_API Dictionary : public Object {
 protected:
  struct Private {};

 public:
  static constexpr TypeID kTypeID = TypeID::kDictionary;
  [[nodiscard]] static bool isClassOf(const Object& o) noexcept { return o.typeID() == kTypeID; }

  using Entry = std::pair<ObjectRef, ObjectRef>;
  // An immutable dictionary of `entries`; entries with a null key or value are left out, and a
  // repeated key keeps its last value.
  [[nodiscard]] static DictionaryRef create(std::vector<Entry> entries);
  // An immutable dictionary holding the same key and value objects as `dictionary`.
  [[nodiscard]] static DictionaryRef createCopy(const Dictionary& dictionary);

  explicit Dictionary(Private);
  ~Dictionary() override;

  [[nodiscard]] TypeID typeID() const noexcept override { return kTypeID; }
  [[nodiscard]] bool isEqual(const Object& other) const override;
  [[nodiscard]] std::size_t hash() const override;
  [[nodiscard]] std::string description() const override;

  [[nodiscard]] long count() const noexcept { return static_cast<long>(map_.size()); }
  // The value stored under `key` (borrowed), or null. A null key finds nothing.
  [[nodiscard]] Object* getValue(const Object* key) const;
  // The value stored under the string key with the text `utf8Key`, or null.
  [[nodiscard]] Object* getValue(std::string_view utf8Key) const;
  [[nodiscard]] bool containsKey(const Object* key) const { return getValue(key) != nullptr; }
  [[nodiscard]] bool containsKey(std::string_view utf8Key) const {
    return getValue(utf8Key) != nullptr;
  }
  // A snapshot of the keys and values (owning references), in unspecified order.
  [[nodiscard]] std::vector<Entry> keysAndValues() const;

 protected:
  void set(ObjectRef key, ObjectRef value);
  std::unordered_map<ObjectRef, ObjectRef, detail::KeyHash, detail::KeyEqual> map_;
};

class VEZEL4_PLATFORM_API MutableDictionary final : public Dictionary {
 public:
  [[nodiscard]] static bool isClassOf(const Object& o) noexcept {
    return o.typeID() == kTypeID && o.isMutable();
  }

  [[nodiscard]] static MutableDictionaryRef create();
  // A mutable dictionary holding the same key and value objects as `dictionary`.
  [[nodiscard]] static MutableDictionaryRef createCopy(const Dictionary& dictionary);

  explicit MutableDictionary(Private);
  ~MutableDictionary() override;

  [[nodiscard]] bool isMutable() const noexcept override { return true; }

  // Stores `value` under `key`, replacing an equal key's value (the first key object is kept).
  // A null key or value is ignored.
  void setValue(ObjectRef key, ObjectRef value);
  // The same with a string key made from `utf8Key`.
  void setValue(std::string_view utf8Key, ObjectRef value);
  // Stores only when the key is absent.
  void addValue(ObjectRef key, ObjectRef value);
  void removeValue(const Object* key);
  void removeValue(std::string_view utf8Key);
  void removeAllValues() noexcept { map_.clear(); }
};

}  // namespace vezel4::cf
