#pragma once
// The notification centre: observers registered by notification name and sender, notifications
// posted to them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cf/collections.h"
#include "toolkit/object.h"

namespace vezel4::host {

class VEZEL4_PLATFORM_API NSNotificationCenter final : public toolkit::NSObject {
 public:
  // The process's centre.
  [[nodiscard]] static NSNotificationCenter& defaultCenter();

  NSNotificationCenter();
  ~NSNotificationCenter() override;

  // From now on `observer` receives `selector` (performSelector with the notification as the
  // argument) for every notification named `name` (empty: any name) posted by `sender` (null:
  // any sender). The centre does not own the observer: an observer owned by a std::shared_ptr is
  // dropped once it is gone; any other must remove itself before it goes.
  void addObserver(toolkit::NSObject& observer, std::string selector, std::string name,
                   const toolkit::NSObject* sender);
  // Removes every registration of `observer`.
  void removeObserver(const toolkit::NSObject& observer);
  // Removes the registrations of `observer` for `name` (empty: every name) and `sender` (null:
  // every sender).
  void removeObserver(const toolkit::NSObject& observer, std::string_view name,
                      const toolkit::NSObject* sender);

  // Delivers the notification to the matching observers, in the order they registered. An
  // observer removed while the notification is delivered does not receive it afterwards.
  void postNotification(toolkit::NSNotification& notification);
  void postNotificationName(std::string name, toolkit::NSObject* sender,
                            cf::DictionaryRef userInfo = nullptr);

  // Number of registrations (of live observers).
  [[nodiscard]] std::size_t observerCount() const;

 private:
  struct Registration {
    std::uint64_t id;
    toolkit::NSObject* observer;
    std::weak_ptr<toolkit::NSObject> owned;  // empty when no shared pointer owned the observer
    bool wasOwned;
    std::string selector;
    std::string name;
    const toolkit::NSObject* sender;
  };
  std::vector<Registration> registrations_;
  std::uint64_t nextId_ = 1;
};

}  // namespace vezel4::host
