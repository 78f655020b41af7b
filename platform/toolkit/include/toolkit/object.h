#pragma once
// The toolkit's root object class, notifications, and the outlet helpers of nib owners.
//
// Toolkit and host objects are owned through std::shared_ptr; a getter hands out a borrowed raw
// pointer. An object can be asked for an owning reference with NSObject::shared_from_this() when
// a std::shared_ptr owns it (every object the toolkit, the nib loader or a bundle entry point
// makes is owned by one).
//
// Messages that are named by text, as the nib and the notification centre name them (an action
// "SecurityAction:", a handler "updatePaperSize:"), reach an object through respondsToSelector and
// performSelector, which a class overrides for the selectors it handles.

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "cf/api.h"
#include "cf/collections.h"

namespace vezel4::toolkit {

class VEZEL4_PLATFORM_API NSObject : public std::enable_shared_from_this<NSObject> {
 public:
  NSObject() = default;
  NSObject(const NSObject&) = delete;
  NSObject& operator=(const NSObject&) = delete;
  virtual ~NSObject();

  // True when this object is a T or of a class derived from T.
  template <class T>
  [[nodiscard]] bool isKindOfClass() const noexcept {
    return dynamic_cast<const T*>(this) != nullptr;
  }

  // True when the object handles `selector` (for example "SecurityAction:").
  [[nodiscard]] virtual bool respondsToSelector(std::string_view selector) const;
  // Sends `selector` with one argument (the sender of an action, the notification of a
  // handler); true when the object handled it. The default handles nothing.
  virtual bool performSelector(std::string_view selector, NSObject* argument);

  // Connects the nib outlet `name` to `object` (see connectOutlet below); true when the object has
  // such an outlet and took the object. The default has no outlets.
  virtual bool setOutlet(std::string_view name, const std::shared_ptr<NSObject>& object);
};

using NSObjectRef = std::shared_ptr<NSObject>;

// A notification: a name, the object that sent it (borrowed, may be null) and extra values.
class VEZEL4_PLATFORM_API NSNotification final : public NSObject {
 public:
  NSNotification(std::string name, NSObject* object, cf::DictionaryRef userInfo = nullptr);
  ~NSNotification() override;

  [[nodiscard]] const std::string& name() const noexcept { return name_; }
  [[nodiscard]] NSObject* object() const noexcept { return object_; }
  [[nodiscard]] cf::Dictionary* userInfo() const noexcept { return userInfo_.get(); }

 private:
  std::string name_;
  NSObject* object_;
  cf::DictionaryRef userInfo_;
};

// Outlets of a nib owner, for NSObject::setOutlet overrides:
//
//   bool setOutlet(std::string_view name, const NSObjectRef& object) override {
//     return toolkit::connectOutlet(name, object, toolkit::outlet("pdeView", pdeView),
//                                   toolkit::outlet("waitModePopUp", waitModePopUp));
//   }
//
// A std::shared_ptr<T> slot owns what it gets (a top-level view, which would otherwise go away
// when loading ends); a T* slot borrows (a control inside that view). The object goes to the first
// slot whose name matches, and only when it is a T; otherwise the slot stays as it was and the
// result is false.
template <class Slot>
struct Outlet {
  std::string_view name;
  Slot& slot;
};

template <class T>
[[nodiscard]] Outlet<T*> outlet(std::string_view name, T*& slot) noexcept {
  return {name, slot};
}
template <class T>
[[nodiscard]] Outlet<std::shared_ptr<T>> outlet(std::string_view name,
                                                std::shared_ptr<T>& slot) noexcept {
  return {name, slot};
}

namespace detail {
template <class T>
bool assignOutlet(T*& slot, const NSObjectRef& object) {
  T* typed = dynamic_cast<T*>(object.get());
  if (typed == nullptr) return false;
  slot = typed;
  return true;
}
template <class T>
bool assignOutlet(std::shared_ptr<T>& slot, const NSObjectRef& object) {
  auto typed = std::dynamic_pointer_cast<T>(object);
  if (typed == nullptr) return false;
  slot = std::move(typed);
  return true;
}
}  // namespace detail

template <class... Slots>
bool connectOutlet(std::string_view name, const NSObjectRef& object, Outlet<Slots>... outlets) {
  bool matched = false;
  bool connected = false;
  (
      [&] {
        if (!matched && outlets.name == name) {
          matched = true;
          connected = detail::assignOutlet(outlets.slot, object);
        }
      }(),
      ...);
  return connected;
}

}  // namespace vezel4::toolkit
