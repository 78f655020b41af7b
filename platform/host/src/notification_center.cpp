/*
 * Delivers notifications to observers registered by name and sender, in the order of registration
 * and before the post returns. Registrations hold observers weakly where a shared pointer owns
 * them and by plain address otherwise. Posting first notes the ids of the matching registrations
 * and then looks each one up again, because an observer may add or remove registrations, or post
 * in turn, while it is being called.
 */
#include "host/notification_center.h"

#include <algorithm>
#include <utility>

namespace vezel4::host {

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
  static const std::shared_ptr<NSNotificationCenter> center =
      std::make_shared<NSNotificationCenter>();
  return *center;
}

NSNotificationCenter::NSNotificationCenter() = default;
NSNotificationCenter::~NSNotificationCenter() = default;

void NSNotificationCenter::addObserver(toolkit::NSObject& observer, std::string selector,
                                       std::string name, const toolkit::NSObject* sender) {
  // The weak pointer is empty when no shared pointer owns the observer, which is also so inside
  // its constructor. Such an observer is kept by address alone and must be removed before it is
  // destroyed. Registering twice makes two registrations and two deliveries.
  std::weak_ptr<toolkit::NSObject> owned = observer.weak_from_this();
  const bool wasOwned = !owned.expired();
  registrations_.push_back({nextId_++, &observer, std::move(owned), wasOwned, std::move(selector),
                            std::move(name), sender});
}

void NSNotificationCenter::removeObserver(const toolkit::NSObject& observer) {
  std::erase_if(registrations_, [&](const Registration& r) { return r.observer == &observer; });
}

void NSNotificationCenter::removeObserver(const toolkit::NSObject& observer, std::string_view name,
                                          const toolkit::NSObject* sender) {
  // An empty name or a null sender matches any registration here. A given sender matches only
  // registrations made for that sender: one made for any sender stays.
  std::erase_if(registrations_, [&](const Registration& r) {
    return r.observer == &observer && (name.empty() || r.name == name) &&
           (sender == nullptr || r.sender == sender);
  });
}

void NSNotificationCenter::postNotification(toolkit::NSNotification& notification) {
  // Observers that have gone are dropped first, so a new object at a freed address is never
  // taken for one of them.
  std::erase_if(registrations_,
                [](const Registration& r) { return r.wasOwned && r.owned.expired(); });
  // Ids stay valid when the vector changes, iterators do not. An observer added during delivery is
  // not in this list and first hears the next post.
  std::vector<std::uint64_t> matching;
  for (const Registration& r : registrations_) {
    if ((r.name.empty() || r.name == notification.name()) &&
        (r.sender == nullptr || r.sender == notification.object())) {
      matching.push_back(r.id);
    }
  }
  for (const std::uint64_t id : matching) {
    const auto it = std::find_if(registrations_.begin(), registrations_.end(),
                                 [id](const Registration& r) { return r.id == id; });
    if (it == registrations_.end()) continue;  // removed by an earlier observer
    // Holds an owned observer for the length of its call, so it survives even if the call drops
    // the last other reference.
    std::shared_ptr<toolkit::NSObject> keep;
    toolkit::NSObject* observer = it->observer;
    if (it->wasOwned) {
      keep = it->owned.lock();
      if (keep == nullptr) continue;
      observer = keep.get();
    }
    const std::string selector = it->selector;  // the registration may go during delivery
    observer->performSelector(selector, &notification);
  }
}

void NSNotificationCenter::postNotificationName(std::string name, toolkit::NSObject* sender,
                                                cf::DictionaryRef userInfo) {
  // The notification lives on this stack frame, so an observer must not keep the pointer after its
  // method returns.
  toolkit::NSNotification notification{std::move(name), sender, std::move(userInfo)};
  postNotification(notification);
}

// Counts registrations, not distinct objects; those whose observer has gone are left out even
// before a post clears them away.
std::size_t NSNotificationCenter::observerCount() const {
  return static_cast<std::size_t>(
      std::count_if(registrations_.begin(), registrations_.end(),
                    [](const Registration& r) { return !r.wasOwned || !r.owned.expired(); }));
}

}  // namespace vezel4::host
