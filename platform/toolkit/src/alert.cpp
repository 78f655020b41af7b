/*
 * Builds alerts and shows them through one replaceable presenter shared by the whole process. With
 * no presenter installed, the message goes to the log and the alert counts as answered with the
 * default button. The presenter is looked up at each runModal, so a replacement also affects
 * alerts built before it. Scoped replacements each put back what they found, so nested ones must
 * end in reverse order.
 */
#include "toolkit/alert.h"

#include <utility>

#include "toolkit/log.h"

namespace vezel4::toolkit {
namespace {

long presentInLog(const NSAlert& alert) {
  NSLog("Alert: %s", alert.messageText().utf8().c_str());
  return NSAlertDefaultReturn;
}

AlertPresenter& presenter() {
  static AlertPresenter current;
  return current;
}

}  // namespace

NSAlert::NSAlert()
    : message_(cf::String::create()), informative_(cf::String::create()), default_(cf::str("OK")) {}
NSAlert::~NSAlert() = default;

std::shared_ptr<NSAlert> NSAlert::alertWithMessageText(cf::StringRef message,
                                                       cf::StringRef defaultButton,
                                                       cf::StringRef alternateButton,
                                                       cf::StringRef otherButton,
                                                       cf::StringRef informativeText) {
  auto alert = std::make_shared<NSAlert>();
  alert->message_ = cf::orEmpty(std::move(message));
  alert->informative_ = cf::orEmpty(std::move(informativeText));
  // Null keeps the "OK" set by the constructor, whereas a null alternate or other button is stored
  // as null.
  if (defaultButton != nullptr) alert->default_ = std::move(defaultButton);
  alert->alternate_ = std::move(alternateButton);
  alert->other_ = std::move(otherButton);
  return alert;
}

long NSAlert::runModal() {
  // A copy: the presenter may install another presenter while it runs.
  const AlertPresenter current = presenter();
  return current ? current(*this) : presentInLog(*this);
}

AlertPresenter setAlertPresenter(AlertPresenter replacement) {
  return std::exchange(presenter(), std::move(replacement));
}

ScopedAlertPresenter::ScopedAlertPresenter(AlertPresenter replacement)
    : previous_(setAlertPresenter(std::move(replacement))) {}
ScopedAlertPresenter::~ScopedAlertPresenter() { setAlertPresenter(std::move(previous_)); }

}  // namespace vezel4::toolkit
