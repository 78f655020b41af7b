#pragma once
// Reference-counted property-list values: the root class, type ids and ownership helpers.
//
// Every value is an object of a subclass of cf::Object, owned through std::shared_ptr. A value
// has identity: storing it in a container or in the print settings stores that same object, so a
// mutable dictionary read back from where it was stored is the object that was stored, and edits
// through it are seen by every holder.
//
// Ownership follows the platform rule. Functions whose names contain Create or Copy return an
// owning reference (a std::shared_ptr, the caller's to keep or drop); getters return a borrowed
// raw pointer that stays valid while its container holds the value. cf::share() turns a borrowed
// pointer into an owning reference when the caller wants to keep the value.
//
// Pointers to values are not const: what may change a value is its class. A String, Number,
// Boolean, URL, Data or Date never changes; an Array or Dictionary created immutable never
// changes; a MutableArray or MutableDictionary may be changed by whoever holds it.
//
// Not thread-safe beyond what std::shared_ptr gives: values are used from one thread.

#include <cstddef>
#include <memory>
#include <string>

#include "cf/api.h"

namespace vezel4::cf {

// The type id of a value. Mutable and immutable containers of one kind share their type id.
enum class TypeID : unsigned {
  kString = 1,
  kNumber,
  kBoolean,
  kURL,
  kData,
  kDate,
  kArray,
  kDictionary,
};

class VEZEL4_PLATFORM_API Object : public std::enable_shared_from_this<Object> {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  [[nodiscard]] virtual TypeID typeID() const noexcept = 0;

  // True for MutableArray and MutableDictionary objects.
  [[nodiscard]] virtual bool isMutable() const noexcept { return false; }

  // Value equality: same type id and same contents. Numbers compare by numeric value (2 equals
  // 2.0), strings by their UTF-16 code units (no normalisation, case-sensitive), containers
  // element by element.
  [[nodiscard]] virtual bool isEqual(const Object& other) const = 0;

  // A hash consistent with isEqual. A container's hash depends on its count only, so a container
  // used as a dictionary key must not change while it is one.
  [[nodiscard]] virtual std::size_t hash() const = 0;

  // A short human-readable text of the value (a string is itself, a number its decimal form),
  // used for "%@" in formats and in log lines.
  [[nodiscard]] virtual std::string description() const = 0;

 protected:
  Object() = default;
};

using ObjectRef = std::shared_ptr<Object>;

// True when both are null, or both are present and equal (Object::isEqual).
[[nodiscard]] VEZEL4_PLATFORM_API bool equal(const Object* a, const Object* b);

// The type id of `object`; the caller makes sure it is present.
[[nodiscard]] inline TypeID typeID(const Object& object) noexcept { return object.typeID(); }

// An owning reference to a borrowed value; null for null and for an object that no
// std::shared_ptr owns (every value made by this library is owned by one).
template <class T>
[[nodiscard]] std::shared_ptr<T> share(T* borrowed) {
  if (borrowed == nullptr) return nullptr;
  return std::static_pointer_cast<T>(borrowed->weak_from_this().lock());
}

// The value as a T when it is one (T::isClassOf), else null. Works on borrowed pointers and
// keeps them borrowed: as<MutableDictionary>(value) is how a stored mutable dictionary is edited.
template <class T>
[[nodiscard]] T* as(Object* object) noexcept {
  return object != nullptr && T::isClassOf(*object) ? static_cast<T*>(object) : nullptr;
}
template <class T>
[[nodiscard]] const T* as(const Object* object) noexcept {
  return object != nullptr && T::isClassOf(*object) ? static_cast<const T*>(object) : nullptr;
}
// The same for owning references: the result shares ownership with `object`.
template <class T>
[[nodiscard]] std::shared_ptr<T> as(const ObjectRef& object) noexcept {
  return object != nullptr && T::isClassOf(*object) ? std::static_pointer_cast<T>(object) : nullptr;
}

}  // namespace vezel4::cf
