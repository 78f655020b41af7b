// The notification centre: registration by name and sender, delivery, removal, observers that go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"

namespace vezel4::host {
namespace {

// Exercises the notification centre through an observer that writes down the name of each
// notification it receives, so delivery is judged by what has gathered in `heard`. Observers are
// registered by reference with a selector, a name and an optional sender; a null sender matches
// posts from anyone and an empty name matches any name. Registering does not keep an observer
// alive, so the tests also cover observers that are destroyed, or removed while a post is still
// being delivered.
constexpr const char* kPaperChanged = kPMPrintDestinationPaperDidChangeNotification;

class Observer final : public toolkit::NSObject {
 public:
  // Answers false for an unknown selector and records nothing. An argument that is not a
  // notification is recorded as "?", so a wrong delivery shows up in the comparison. The name is
  // stored before `onHear` runs, so the hook may change registrations without losing this entry.
  bool performSelector(std::string_view selector, toolkit::NSObject* argument) override {
    if (selector != "updatePaperSize:") return false;
    const auto* notification = dynamic_cast<toolkit::NSNotification*>(argument);
    heard.push_back(notification != nullptr ? notification->name() : "?");
    if (onHear) onHear();
    return true;
  }
  std::vector<std::string> heard;
  std::function<void()> onHear;
};

class NotificationCenter : public testing::Test {
 protected:
  NSNotificationCenter center;  // a centre of its own, so tests do not share registrations
};

TEST_F(NotificationCenter, DeliversByNameFromAnySenderUntilTheObserverRemovesItself) {
  auto panel = std::make_shared<Observer>();
  auto settings = std::make_shared<PMPrintSettings>();
  center.addObserver(*panel, "updatePaperSize:", kPaperChanged, nullptr);
  center.postNotificationName(kPaperChanged, settings.get());
  center.postNotificationName(kPaperChanged, nullptr);
  center.postNotificationName("SomethingElse", nullptr);
  EXPECT_EQ(panel->heard, (std::vector<std::string>{kPaperChanged, kPaperChanged}));
  center.removeObserver(*panel);
  center.postNotificationName(kPaperChanged, nullptr);
  EXPECT_EQ(panel->heard.size(), 2U);
  // The count shows that the registration itself is gone, not merely that the observer stayed
  // silent.
  EXPECT_EQ(center.observerCount(), 0U);
}

TEST_F(NotificationCenter, FiltersBySenderAndRemovesSelectively) {
  auto panel = std::make_shared<Observer>();
  auto mine = std::make_shared<PMPrintSettings>();
  auto other = std::make_shared<PMPrintSettings>();
  center.addObserver(*panel, "updatePaperSize:", kPaperChanged, mine.get());
  center.addObserver(*panel, "updatePaperSize:", "Other", nullptr);
  center.postNotificationName(kPaperChanged, other.get());
  EXPECT_TRUE(panel->heard.empty());
  center.postNotificationName(kPaperChanged, mine.get());
  EXPECT_EQ(panel->heard.size(), 1U);
  // A null sender works as a wildcard here too: the registration made for `mine` goes, while the
  // one for "Other" stays. Of the next two posts only the second is heard.
  center.removeObserver(*panel, kPaperChanged, nullptr);
  center.postNotificationName(kPaperChanged, mine.get());
  center.postNotificationName("Other", nullptr);
  EXPECT_EQ(panel->heard, (std::vector<std::string>{kPaperChanged, "Other"}));
}

TEST_F(NotificationCenter, DropsObserversThatAreGone) {
  auto panel = std::make_shared<Observer>();
  center.addObserver(*panel, "updatePaperSize:", kPaperChanged, nullptr);
  EXPECT_EQ(center.observerCount(), 1U);
  panel.reset();
  // Checked before any post, so the count must leave out a dead observer by itself.
  EXPECT_EQ(center.observerCount(), 0U);
  center.postNotificationName(kPaperChanged, nullptr);  // must not reach freed memory
}

TEST_F(NotificationCenter, AnObserverRemovedDuringDeliveryHearsNoMore) {
  auto first = std::make_shared<Observer>();
  auto second = std::make_shared<Observer>();
  // `second` registers after `first`, so its delivery is still pending when this hook removes it
  // in the middle of the post.
  first->onHear = [&] { center.removeObserver(*second); };
  center.addObserver(*first, "updatePaperSize:", kPaperChanged, nullptr);
  center.addObserver(*second, "updatePaperSize:", kPaperChanged, nullptr);
  center.postNotificationName(kPaperChanged, nullptr);
  EXPECT_EQ(first->heard.size(), 1U);
  EXPECT_TRUE(second->heard.empty());
}

TEST_F(NotificationCenter, ReachesObserversThatNoSharedPointerOwns) {
  // An object on the stack has no shared owner, so delivery must not depend on finding one. It is
  // removed before it goes out of scope because the centre, a fixture member, outlives it.
  Observer panel;
  center.addObserver(panel, "updatePaperSize:", "", nullptr);  // any name
  center.postNotificationName("Anything", nullptr);
  EXPECT_EQ(panel.heard, (std::vector<std::string>{"Anything"}));
  center.removeObserver(panel);
}

TEST(DefaultCenter, IsOneObject) {
  EXPECT_EQ(&NSNotificationCenter::defaultCenter(), &NSNotificationCenter::defaultCenter());
}

}  // namespace
}  // namespace vezel4::host
