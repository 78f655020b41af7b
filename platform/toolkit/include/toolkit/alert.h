#pragma once
// Modal alerts. runModal hands the alert to the presenter that the host installed (a dialog
// window, a command line that prints the message, a test that records it) and returns the
// presenter's answer when the alert is dismissed.

#include <functional>
#include <memory>

#include "cf/string.h"
#include "toolkit/object.h"

namespace vezel4::toolkit {

// Return codes of runModal.
inline constexpr long NSAlertDefaultReturn = 1;
inline constexpr long NSAlertAlternateReturn = 0;
inline constexpr long NSAlertOtherReturn = -1;

class VEZEL4_PLATFORM_API NSAlert final : public NSObject {
 public:
  // An alert with the message text and up to three buttons. A null default button title means
  // the toolkit's default ("OK"); null alternate and other titles mean no such button. The
  // informative text is plain text (null counts as empty).
  [[nodiscard]] static std::shared_ptr<NSAlert> alertWithMessageText(cf::StringRef message,
                                                                     cf::StringRef defaultButton,
                                                                     cf::StringRef alternateButton,
                                                                     cf::StringRef otherButton,
                                                                     cf::StringRef informativeText);

  NSAlert();
  ~NSAlert() override;

  [[nodiscard]] const cf::String& messageText() const noexcept { return *message_; }
  [[nodiscard]] const cf::String& informativeText() const noexcept { return *informative_; }
  [[nodiscard]] const cf::String& defaultButtonTitle() const noexcept { return *default_; }
  [[nodiscard]] const cf::String* alternateButtonTitle() const noexcept { return alternate_.get(); }
  [[nodiscard]] const cf::String* otherButtonTitle() const noexcept { return other_.get(); }

  // Shows the alert through the presenter and returns how it was dismissed (one of the codes
  // above).
  long runModal();

 private:
  cf::StringRef message_;
  cf::StringRef informative_;
  cf::StringRef default_;
  cf::StringRef alternate_;
  cf::StringRef other_;
};

// Shows an alert modally and returns one of the NSAlert…Return codes.
using AlertPresenter = std::function<long(const NSAlert&)>;

// Installs `presenter` and returns the one it replaces. An empty presenter restores the
// default, which writes "Alert: <message>" to the system log and answers NSAlertDefaultReturn.
VEZEL4_PLATFORM_API AlertPresenter setAlertPresenter(AlertPresenter presenter);

// Installs a presenter for the lifetime of the object (tests, a host's main loop).
class VEZEL4_PLATFORM_API ScopedAlertPresenter {
 public:
  explicit ScopedAlertPresenter(AlertPresenter presenter);
  ScopedAlertPresenter(const ScopedAlertPresenter&) = delete;
  ScopedAlertPresenter& operator=(const ScopedAlertPresenter&) = delete;
  ~ScopedAlertPresenter();

 private:
  AlertPresenter previous_;
};

}  // namespace vezel4::toolkit
