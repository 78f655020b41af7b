/*
 * Implements the controls a user picks from: buttons, cell grids and pop-up menus. User-input
 * calls first check that the control accepts input, then change the state, then send the action,
 * so the target already reads the new value; the programmatic setters send no action. A matrix
 * tracks its selection by row and column, a pop-up by a borrowed pointer to a menu item. The menu
 * therefore reports each addition and removal to its owning pop-up, which moves that pointer
 * before it can dangle.
 */
#include "toolkit/controls.h"

#include <algorithm>
#include <string>
#include <utility>

namespace vezel4::toolkit {

// NSCell

NSCell::NSCell() = default;
NSCell::~NSCell() = default;
void NSCell::setTitle(cf::StringRef title) { title_ = std::move(title); }

// NSButton

NSButton::NSButton() = default;
NSButton::~NSButton() = default;

void NSButton::setTitle(cf::StringRef title) { title_ = std::move(title); }

void NSButton::setState(int state) noexcept {
  // Any positive number counts as on, so 7 is stored as NSOnState. A negative one becomes mixed
  // only where mixed is allowed, and on otherwise.
  if (state > 0) {
    state_ = NSOnState;
  } else if (state == 0) {
    state_ = NSOffState;
  } else {
    state_ = allowsMixed_ ? NSMixedState : NSOnState;
  }
}

cf::StringRef NSButton::stringValue() const { return cf::str(std::to_string(state_)); }
void NSButton::setStringValue(cf::StringRef value) {
  setState(value != nullptr ? value->intValue() : 0);
}

bool NSButton::performClick() {
  if (!acceptsInput()) return false;
  // Only a switch toggles; other types just send the action. A mixed switch is not NSOnState, so a
  // click turns it on. The result tells that the click was accepted, not that a target handled the
  // action.
  if (type_ == Type::kSwitch) state_ = state_ == NSOnState ? NSOffState : NSOnState;
  sendAction();
  return true;
}

// NSMatrix

NSMatrix::NSMatrix() = default;
NSMatrix::~NSMatrix() = default;

void NSMatrix::renewRows(long rows, long columns) {
  rows_ = std::max(rows, 0L);
  columns_ = std::max(columns, 0L);
  // A grid without rows or without columns is stored as 0 by 0: renewRows(3, 0) leaves no rows
  // either.
  if (rows_ == 0 || columns_ == 0) rows_ = columns_ = 0;
  cells_.clear();
  for (long i = 0; i < rows_ * columns_; ++i) {
    auto cell = std::make_shared<NSCell>();
    // New cells take over the matrix's enabled state, since setEnabled reaches only the cells that
    // exist when it is called.
    cell->setEnabled(isEnabled());
    cells_.push_back(std::move(cell));
  }
  // The old position may lie outside the new grid, and its cell is gone in any case.
  selectedRow_ = selectedColumn_ = -1;
}

std::vector<NSCell*> NSMatrix::cells() const {
  std::vector<NSCell*> out;
  out.reserve(cells_.size());
  for (const auto& cell : cells_) out.push_back(cell.get());
  return out;
}

NSCell* NSMatrix::cellAtRow(long row, long column) const noexcept {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return nullptr;
  // Cells are stored row by row: with 3 columns, row 1, column 2 is cell 1 * 3 + 2 = 5.
  return cells_[static_cast<std::size_t>(row * columns_ + column)].get();
}

NSCell* NSMatrix::selectedCell() const noexcept { return cellAtRow(selectedRow_, selectedColumn_); }

void NSMatrix::selectCellAtRow(long row, long column) noexcept {
  // A -1 in either coordinate clears the selection. Any other position outside the grid changes
  // nothing.
  if (row == -1 || column == -1) {
    for (const auto& cell : cells_) cell->setState(NSOffState);
    selectedRow_ = selectedColumn_ = -1;
    return;
  }
  NSCell* target = cellAtRow(row, column);
  if (target == nullptr) return;
  for (const auto& cell : cells_) cell->setState(NSOffState);
  target->setState(NSOnState);
  selectedRow_ = row;
  selectedColumn_ = column;
}

void NSMatrix::setState(int state, long row, long column) noexcept {
  NSCell* target = cellAtRow(row, column);
  if (target == nullptr) return;
  if (state != NSOffState) {
    // Selecting comes first because it switches every other cell off and this one on; the
    // requested state, which need not be NSOnState, is then written over that.
    selectCellAtRow(row, column);
    target->setState(state);
    return;
  }
  target->setState(NSOffState);
  // Switching off a cell that is not the selected one leaves the selection alone.
  if (row == selectedRow_ && column == selectedColumn_) selectedRow_ = selectedColumn_ = -1;
}

void NSMatrix::setEnabled(bool enabled) {
  NSControl::setEnabled(enabled);
  for (const auto& cell : cells_) cell->setEnabled(enabled);
}

int NSMatrix::intValue() const {
  const NSCell* cell = selectedCell();
  return cell != nullptr ? cell->state() : 0;
}

cf::StringRef NSMatrix::stringValue() const {
  const NSCell* cell = selectedCell();
  return cell != nullptr && cell->title() != nullptr ? cf::share(cell->title())
                                                     : cf::String::create();
}

bool NSMatrix::userSelectCellAtRow(long row, long column) {
  const NSCell* cell = cellAtRow(row, column);
  if (!acceptsInput() || cell == nullptr || !cell->isEnabled()) return false;
  selectCellAtRow(row, column);
  sendAction();
  return true;
}

// NSMenuItem

NSMenuItem::NSMenuItem(cf::StringRef title) : title_(cf::orEmpty(std::move(title))) {}
NSMenuItem::~NSMenuItem() = default;
void NSMenuItem::setTitle(cf::StringRef title) { title_ = cf::orEmpty(std::move(title)); }

// NSMenu

NSMenu::NSMenu() = default;
NSMenu::~NSMenu() = default;

NSMenuItem* NSMenu::itemAtIndex(long index) const noexcept {
  if (index < 0 || index >= numberOfItems()) return nullptr;
  return items_[static_cast<std::size_t>(index)].get();
}

long NSMenu::indexOfItem(const NSMenuItem* item) const noexcept {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == item) return static_cast<long>(i);
  }
  return -1;
}

long NSMenu::indexOfItemWithTitle(const cf::String& title) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->title()->isEqual(title)) return static_cast<long>(i);
  }
  return -1;
}

long NSMenu::indexOfItemWithRepresentedObject(const cf::Object* object) const {
  // Null matches nothing, not even an item that has no represented object.
  if (object == nullptr) return -1;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (cf::equal(items_[i]->representedObject(), object)) return static_cast<long>(i);
  }
  return -1;
}

NSMenuItem* NSMenu::addItemWithTitle(cf::StringRef title) {
  items_.push_back(std::make_shared<NSMenuItem>(std::move(title)));
  NSMenuItem* added = items_.back().get();
  // The owner is told after the item is in the list, because it recognises a first item by a count
  // of 1.
  if (owner_ != nullptr) owner_->menuDidAddItem(added);
  return added;
}

void NSMenu::removeItemAtIndex(long index) {
  if (index < 0 || index >= numberOfItems()) return;
  // This reference keeps the item alive past the erase, so the owner can still compare its address
  // with the selected item.
  const std::shared_ptr<NSMenuItem> removed = items_[static_cast<std::size_t>(index)];
  items_.erase(items_.begin() + index);
  if (owner_ != nullptr) owner_->menuDidRemoveItem(removed.get());
}

void NSMenu::removeAllItems() {
  items_.clear();
  if (owner_ != nullptr) owner_->menuDidRemoveItem(nullptr);
}

void NSMenu::update() {
  if (!autoenables_) return;
  for (const auto& item : items_) item->setEnabled(true);
}

// NSPopUpButton

NSPopUpButton::NSPopUpButton() : menu_(std::make_unique<NSMenu>()) { menu_->owner_ = this; }
NSPopUpButton::~NSPopUpButton() { menu_->owner_ = nullptr; }

void NSPopUpButton::menuDidAddItem(NSMenuItem* item) noexcept {
  // Only an item added to an empty menu is selected by itself; later ones leave the selection as
  // it is, even when nothing is selected.
  if (menu_->numberOfItems() == 1) selected_ = item;
}

void NSPopUpButton::menuDidRemoveItem(const NSMenuItem* item) noexcept {
  // A null item means every item went.
  if (item != nullptr && item != selected_) return;
  // The item has already left the menu, so index 0 is a remaining item, or null when the menu is
  // empty.
  selected_ = menu_->itemAtIndex(0);
}

void NSPopUpButton::removeAllItems() { menu_->removeAllItems(); }

void NSPopUpButton::addItemWithTitle(cf::StringRef title) {
  title = cf::orEmpty(std::move(title));
  const long existing = menu_->indexOfItemWithTitle(*title);
  // Titles stay unique by removing the old item and appending a new one. With A, B, C and A
  // selected, adding A gives B, C, A and moves the selection to B.
  if (existing >= 0) menu_->removeItemAtIndex(existing);
  menu_->addItemWithTitle(std::move(title));
}

void NSPopUpButton::removeItemAtIndex(long index) { menu_->removeItemAtIndex(index); }

void NSPopUpButton::selectItemAtIndex(long index) noexcept {
  // An index outside the menu yields null and so clears the selection.
  selected_ = menu_->itemAtIndex(index);
}

long NSPopUpButton::indexOfSelectedItem() const noexcept {
  return selected_ != nullptr ? menu_->indexOfItem(selected_) : -1;
}

cf::String* NSPopUpButton::titleOfSelectedItem() const noexcept {
  return selected_ != nullptr ? selected_->title() : nullptr;
}

int NSPopUpButton::intValue() const { return static_cast<int>(indexOfSelectedItem()); }

cf::StringRef NSPopUpButton::stringValue() const {
  return selected_ != nullptr ? cf::share(selected_->title()) : cf::String::create();
}

bool NSPopUpButton::userSelectItemAtIndex(long index) {
  // With autoenabling on, this enables every item again, so the isEnabled check below can refuse
  // only when autoenabling is off.
  menu_->update();
  NSMenuItem* item = menu_->itemAtIndex(index);
  if (!acceptsInput() || item == nullptr || !item->isEnabled()) return false;
  selected_ = item;
  sendAction();
  return true;
}

}  // namespace vezel4::toolkit
