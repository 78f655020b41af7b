/*
 * Gives the base object's answers to selectors and outlets, all of them false, so a caller can
 * tell that nothing was handled, and stores what a notification carries.
 */
#include "toolkit/object.h"

#include <utility>

namespace vezel4::toolkit {

NSObject::~NSObject() = default;

bool NSObject::respondsToSelector(std::string_view) const { return false; }

bool NSObject::performSelector(std::string_view, NSObject*) { return false; }

bool NSObject::setOutlet(std::string_view, const std::shared_ptr<NSObject>&) { return false; }

NSNotification::NSNotification(std::string name, NSObject* object, cf::DictionaryRef userInfo)
    : name_(std::move(name)), object_(object), userInfo_(std::move(userInfo)) {}
NSNotification::~NSNotification() = default;

}  // namespace vezel4::toolkit
