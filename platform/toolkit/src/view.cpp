/*
 * Maintains the tree of views and the basic state of boxes and controls. A parent shares ownership
 * of its subviews, while superview_ is a plain pointer back, so whatever changes one side must
 * change the other. Walking up superview_ answers whether a view is hidden, and through that
 * whether a control accepts input. A control holds its target weakly and sends its action only
 * while the target lives.
 */
#include "toolkit/view.h"

#include <algorithm>
#include <utility>

namespace vezel4::toolkit {

NSView::NSView() = default;

NSView::~NSView() {
  // A subview may outlive its parent when others hold it, and must not keep a dangling pointer.
  for (const auto& view : subviews_) view->superview_ = nullptr;
}

void NSView::addSubview(std::shared_ptr<NSView> view) {
  if (view == nullptr) return;
  for (const NSView* v = this; v != nullptr; v = v->superview_) {
    if (v == view.get()) return;  // a view cannot contain itself
  }
  // Leaves the old parent first, so a view is in one list only; adding it again to the same parent
  // moves it to the end.
  view->removeFromSuperview();
  view->superview_ = this;
  subviews_.push_back(std::move(view));
}

void NSView::removeFromSuperview() {
  NSView* parent = std::exchange(superview_, nullptr);
  if (parent == nullptr) return;
  // Keep this view alive until the erase is done: the superview may hold its last reference.
  auto& siblings = parent->subviews_;
  const auto it = std::find_if(siblings.begin(), siblings.end(),
                               [this](const auto& v) { return v.get() == this; });
  if (it != siblings.end()) {
    const std::shared_ptr<NSView> self = std::move(*it);
    siblings.erase(it);
  }
}

// Depth first, starting with this view: the first match wins among duplicates.
NSView* NSView::viewWithIdentifier(std::string_view identifier) {
  if (identifier_ == identifier) return this;
  for (const auto& view : subviews_) {
    if (NSView* found = view->viewWithIdentifier(identifier)) return found;
  }
  return nullptr;
}

void NSView::setHidden(bool hidden) { hidden_ = hidden; }

bool NSView::isHiddenOrHasHiddenAncestor() const noexcept {
  for (const NSView* v = this; v != nullptr; v = v->superview_) {
    if (v->hidden_) return true;
  }
  return false;
}

NSBox::NSBox() = default;
NSBox::~NSBox() = default;
void NSBox::setTitle(cf::StringRef title) { title_ = std::move(title); }

NSControl::NSControl() = default;
NSControl::~NSControl() = default;

void NSControl::setEnabled(bool enabled) { enabled_ = enabled; }

bool NSControl::acceptsInput() const noexcept { return enabled_ && !isHiddenOrHasHiddenAncestor(); }

bool NSControl::sendAction() {
  if (action_.empty()) return false;
  const auto target = target_.lock();
  if (target == nullptr) return false;
  return target->performSelector(action_, this);
}

cf::StringRef NSControl::stringValue() const { return cf::orEmpty(value_); }
void NSControl::setStringValue(cf::StringRef value) { value_ = std::move(value); }
int NSControl::intValue() const { return value_ != nullptr ? value_->intValue() : 0; }
void NSControl::setIntValue(int value) { value_ = cf::str(std::to_string(value)); }
bool NSControl::abortEditing() { return false; }

}  // namespace vezel4::toolkit
