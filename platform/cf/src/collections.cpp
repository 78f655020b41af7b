/*
 * Implements ordered lists and key-value maps of shared objects, each in a read-only and a mutable
 * form. Containers hold shared references, so copying one copies the references and not the
 * objects behind them. Null is kept out on the way in: the array constructor strips it and the
 * mutating methods ignore it, which lets isEqual and description dereference elements unchecked.
 * Map lookups take either a key object or UTF-8 text; the text is turned into UTF-16 units and
 * matched by the functors in detail.
 */
#include "cf/collections.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace vezel4::cf {

// Array

Array::Array(Private, std::vector<ObjectRef> values) : values_(std::move(values)) {
  // Null references are removed, not kept as gaps, so later elements move down: {a, null, b}
  // becomes {a, b}.
  std::erase(values_, nullptr);
}
Array::~Array() = default;

ArrayRef Array::create(std::vector<ObjectRef> values) {
  return std::make_shared<Array>(Private{}, std::move(values));
}
ArrayRef Array::createCopy(const Array& array) { return create(array.values_); }

// The size check comes first because std::equal is given no end for the second range. Elements are
// compared in order by their own isEqual, so nested containers compare by content.
bool Array::isEqual(const Object& other) const {
  const auto* a = as<Array>(&other);
  if (a == nullptr || a->values_.size() != values_.size()) return false;
  return std::equal(values_.begin(), values_.end(), a->values_.begin(),
                    [](const ObjectRef& x, const ObjectRef& y) { return x->isEqual(*y); });
}
// Equal arrays have equal sizes, so the count is a valid hash. Arrays of the same length all
// collide.
std::size_t Array::hash() const { return values_.size(); }

std::string Array::description() const {
  std::string text = "(";
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (i > 0) text += ", ";
    text += values_[i]->description();
  }
  return text + ")";
}

// The pointer is borrowed: it stays valid only while this array or another owner holds the
// element.
Object* Array::valueAtIndex(long index) const noexcept {
  if (index < 0 || index >= count()) return nullptr;
  return values_[static_cast<std::size_t>(index)].get();
}

// Linear search by content, not identity; the first match wins and -1 means none.
long Array::indexOfValue(const Object& value) const {
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (values_[i]->isEqual(value)) return static_cast<long>(i);
  }
  return -1;
}

// MutableArray

MutableArray::MutableArray(Private p, std::vector<ObjectRef> values)
    : Array(p, std::move(values)) {}
MutableArray::~MutableArray() = default;

MutableArrayRef MutableArray::create() {
  return std::make_shared<MutableArray>(Private{}, std::vector<ObjectRef>{});
}
MutableArrayRef MutableArray::createCopy(const Array& array) {
  return std::make_shared<MutableArray>(Private{}, array.values());
}

void MutableArray::appendValue(ObjectRef value) {
  if (value != nullptr) values_.push_back(std::move(value));
}
// An index equal to count() is accepted here and appends, while setValueAtIndex needs an existing
// element.
void MutableArray::insertValueAtIndex(long index, ObjectRef value) {
  if (value == nullptr || index < 0 || index > count()) return;
  values_.insert(values_.begin() + index, std::move(value));
}
void MutableArray::setValueAtIndex(long index, ObjectRef value) {
  if (value == nullptr || index < 0 || index >= count()) return;
  values_[static_cast<std::size_t>(index)] = std::move(value);
}
void MutableArray::removeValueAtIndex(long index) {
  if (index < 0 || index >= count()) return;
  values_.erase(values_.begin() + index);
}
void MutableArray::removeAllValues() noexcept { values_.clear(); }

// Dictionary

namespace detail {
// Text lookups find a stored key only if both hash alike, so this must change together with
// String::hash.
std::size_t KeyHash::operator()(std::u16string_view key) const {
  return std::hash<std::u16string_view>{}(key);  // the hash String uses
}
// Keys that are not strings never match text. The match is by exact code units, without
// normalization or case folding.
bool KeyEqual::operator()(std::u16string_view a, const ObjectRef& b) const {
  const auto* s = as<String>(b.get());
  return s != nullptr && s->characters() == a;
}
}  // namespace detail

namespace {
// The flag tells a failed conversion from a valid empty key, since both return an empty string.
std::u16string keyUnits(std::string_view utf8Key, bool& valid) {
  const auto key = String::createWithUTF8(utf8Key);
  valid = key != nullptr;
  return valid ? std::u16string{key->characters()} : std::u16string{};
}
}  // namespace

Dictionary::Dictionary(Private) {}
Dictionary::~Dictionary() = default;

// Entries go in one by one through set, so the last of several equal keys gives the value, and
// pairs with a null half are skipped.
DictionaryRef Dictionary::create(std::vector<Entry> entries) {
  auto dictionary = std::make_shared<Dictionary>(Private{});
  for (auto& [key, value] : entries) dictionary->set(std::move(key), std::move(value));
  return dictionary;
}
DictionaryRef Dictionary::createCopy(const Dictionary& dictionary) {
  auto copy = std::make_shared<Dictionary>(Private{});
  copy->map_ = dictionary.map_;
  return copy;
}

// For a key already present, insert_or_assign replaces the value but keeps the old key object.
void Dictionary::set(ObjectRef key, ObjectRef value) {
  if (key == nullptr || value == nullptr) return;
  map_.insert_or_assign(std::move(key), std::move(value));
}

// Keys are unique within a map, so equal sizes plus a match for each key here prove equality
// without a second pass the other way.
bool Dictionary::isEqual(const Object& other) const {
  const auto* d = as<Dictionary>(&other);
  if (d == nullptr || d->map_.size() != map_.size()) return false;
  for (const auto& [key, value] : map_) {
    const Object* theirs = d->getValue(key.get());
    if (theirs == nullptr || !value->isEqual(*theirs)) return false;
  }
  return true;
}
std::size_t Dictionary::hash() const { return map_.size(); }

// Entries come in the map's iteration order, so equal dictionaries may give different text.
std::string Dictionary::description() const {
  std::string text = "{";
  bool first = true;
  for (const auto& [key, value] : map_) {
    if (!first) text += "; ";
    first = false;
    text += key->description() + " = " + value->description();
  }
  return text + "}";
}

Object* Dictionary::getValue(const Object* key) const {
  if (key == nullptr) return nullptr;
  const auto it = map_.find(key);
  return it != map_.end() ? it->second.get() : nullptr;
}

// Text that is not valid UTF-8 gives null, just like a missing key.
Object* Dictionary::getValue(std::string_view utf8Key) const {
  bool valid = false;
  const std::u16string units = keyUnits(utf8Key, valid);
  if (!valid) return nullptr;
  const auto it = map_.find(std::u16string_view{units});
  return it != map_.end() ? it->second.get() : nullptr;
}

// The returned pairs hold their own references, so the dictionary may be changed while a caller
// walks them.
std::vector<Dictionary::Entry> Dictionary::keysAndValues() const {
  return {map_.begin(), map_.end()};
}

// MutableDictionary

MutableDictionary::MutableDictionary(Private p) : Dictionary(p) {}
MutableDictionary::~MutableDictionary() = default;

MutableDictionaryRef MutableDictionary::create() {
  return std::make_shared<MutableDictionary>(Private{});
}
MutableDictionaryRef MutableDictionary::createCopy(const Dictionary& dictionary) {
  auto copy = create();
  for (const auto& [key, value] : dictionary.keysAndValues()) copy->set(key, value);
  return copy;
}

void MutableDictionary::setValue(ObjectRef key, ObjectRef value) {
  set(std::move(key), std::move(value));
}
// Invalid UTF-8 yields a null key, which set ignores, so the call then changes nothing.
void MutableDictionary::setValue(std::string_view utf8Key, ObjectRef value) {
  set(String::createWithUTF8(utf8Key), std::move(value));
}
// An existing key keeps its value here; setValue would replace it.
void MutableDictionary::addValue(ObjectRef key, ObjectRef value) {
  if (key == nullptr || value == nullptr) return;
  map_.try_emplace(std::move(key), std::move(value));
}
void MutableDictionary::removeValue(const Object* key) {
  if (key == nullptr) return;
  const auto it = map_.find(key);
  if (it != map_.end()) map_.erase(it);
}
void MutableDictionary::removeValue(std::string_view utf8Key) {
  bool valid = false;
  const std::u16string units = keyUnits(utf8Key, valid);
  if (!valid) return;
  const auto it = map_.find(std::u16string_view{units});
  if (it != map_.end()) map_.erase(it);
}

}  // namespace vezel4::cf
