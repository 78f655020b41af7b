#pragma once
// Geometry, colours, views and the control base class.
//
// The toolkit has no screen: views keep their frame for a host that draws them, and a host that
// does not (the command-line dialog) drives the controls through their user-input calls
// (NSButton::performClick, NSPopUpButton::userSelectItemAtIndex, NSMatrix::userSelectCellAtRow,
// NSTextField::beginEditing and the field editor). Those calls do what a click or a key press
// does, including refusing input when the control is disabled or hidden, and send the control's
// action to its target.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cf/string.h"
#include "toolkit/object.h"

namespace vezel4::toolkit {

struct NSRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const NSRect&, const NSRect&) = default;
};

// A range of UTF-16 units of a text.
struct NSRange {
  long location = 0;
  long length = 0;
  friend bool operator==(const NSRange&, const NSRange&) = default;
};

// An RGBA colour with components in 0 … 1.
class VEZEL4_PLATFORM_API NSColor {
 public:
  constexpr NSColor(double r, double g, double b, double a = 1.0) noexcept
      : r_(r), g_(g), b_(b), a_(a) {}
  [[nodiscard]] static constexpr NSColor blackColor() noexcept { return {0, 0, 0}; }
  [[nodiscard]] static constexpr NSColor grayColor() noexcept { return {0.5, 0.5, 0.5}; }
  [[nodiscard]] static constexpr NSColor whiteColor() noexcept { return {1, 1, 1}; }
  friend constexpr bool operator==(const NSColor&, const NSColor&) = default;
  [[nodiscard]] constexpr double redComponent() const noexcept { return r_; }
  [[nodiscard]] constexpr double greenComponent() const noexcept { return g_; }
  [[nodiscard]] constexpr double blueComponent() const noexcept { return b_; }
  [[nodiscard]] constexpr double alphaComponent() const noexcept { return a_; }

 private:
  double r_, g_, b_, a_;
};

class VEZEL4_PLATFORM_API NSView : public NSObject {
 public:
  NSView();
  ~NSView() override;

  // Adds `view` as the last subview (the view tree owns its subviews); it leaves its previous
  // superview first. Null, this view itself and its ancestors are refused.
  void addSubview(std::shared_ptr<NSView> view);
  // Leaves the superview; the view goes away unless someone else owns it.
  void removeFromSuperview();
  [[nodiscard]] const std::vector<std::shared_ptr<NSView>>& subviews() const noexcept {
    return subviews_;
  }
  [[nodiscard]] NSView* superview() const noexcept { return superview_; }

  // A name by which a host finds the view; the nib gives a view its outlet name.
  [[nodiscard]] const std::string& identifier() const noexcept { return identifier_; }
  void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
  // This view or the first view below it (depth first, in subview order) with `identifier`.
  [[nodiscard]] NSView* viewWithIdentifier(std::string_view identifier);

  [[nodiscard]] NSRect frame() const noexcept { return frame_; }
  void setFrame(NSRect frame) noexcept { frame_ = frame; }

  // A hidden view takes no input, and neither does anything below it.
  [[nodiscard]] bool isHidden() const noexcept { return hidden_; }
  virtual void setHidden(bool hidden);
  [[nodiscard]] bool isHiddenOrHasHiddenAncestor() const noexcept;

 private:
  std::vector<std::shared_ptr<NSView>> subviews_;
  NSView* superview_ = nullptr;
  std::string identifier_;
  NSRect frame_;
  bool hidden_ = false;
};

// A view with a title that groups other views.
class VEZEL4_PLATFORM_API NSBox : public NSView {
 public:
  NSBox();
  ~NSBox() override;
  [[nodiscard]] cf::String* title() const noexcept { return title_.get(); }
  void setTitle(cf::StringRef title);

 private:
  cf::StringRef title_;
};

// A view the user acts on: enabled state, a target and an action, and a value.
class VEZEL4_PLATFORM_API NSControl : public NSView {
 public:
  NSControl();
  ~NSControl() override;

  [[nodiscard]] bool isEnabled() const noexcept { return enabled_; }
  virtual void setEnabled(bool enabled);
  // Enabled and not hidden (nor inside a hidden view): what user input needs.
  [[nodiscard]] bool acceptsInput() const noexcept;

  // The target is not owned: an action sent after its target has gone reaches nobody.
  void setTarget(const std::shared_ptr<NSObject>& target) { target_ = target; }
  [[nodiscard]] std::shared_ptr<NSObject> target() const { return target_.lock(); }
  void setAction(std::string selector) { action_ = std::move(selector); }
  [[nodiscard]] const std::string& action() const noexcept { return action_; }
  // Sends the action to the target with this control as the argument; false when there is no
  // action, no target, or the target does not handle it.
  bool sendAction();

  [[nodiscard]] long tag() const noexcept { return tag_; }
  void setTag(long tag) noexcept { tag_ = tag; }

  // The value as text and as an integer. The base control holds a string; subclasses map these
  // to what they show (a check box its state, a text field its text).
  [[nodiscard]] virtual cf::StringRef stringValue() const;
  virtual void setStringValue(cf::StringRef value);
  [[nodiscard]] virtual int intValue() const;
  virtual void setIntValue(int value);

  // Ends editing of this control without committing (text fields); true when it was being
  // edited. The base control is never edited.
  virtual bool abortEditing();

 private:
  bool enabled_ = true;
  std::weak_ptr<NSObject> target_;
  std::string action_;
  long tag_ = 0;
  cf::StringRef value_;
};

}  // namespace vezel4::toolkit
