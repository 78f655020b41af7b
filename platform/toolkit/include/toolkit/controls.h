#pragma once
// Buttons (check boxes), radio matrices and their cells, pop-up buttons, menus and menu items.

#include <memory>
#include <string_view>
#include <vector>

#include "cf/collections.h"
#include "cf/string.h"
#include "toolkit/view.h"

namespace vezel4::toolkit {

// Button states.
inline constexpr int NSOffState = 0;
inline constexpr int NSOnState = 1;
inline constexpr int NSMixedState = -1;

// One cell of a matrix: a title, a state and its own enabled flag.
class VEZEL4_PLATFORM_API NSCell : public NSObject {
 public:
  NSCell();
  ~NSCell() override;

  [[nodiscard]] cf::String* title() const noexcept { return title_.get(); }
  void setTitle(cf::StringRef title);
  [[nodiscard]] int state() const noexcept { return state_; }
  // In a matrix, use NSMatrix::setState: the matrix keeps one cell on.
  void setState(int state) noexcept {
    state_ = state > 0 ? NSOnState : state < 0 ? NSMixedState : NSOffState;
  }
  [[nodiscard]] bool isEnabled() const noexcept { return enabled_; }
  void setEnabled(bool enabled) noexcept { enabled_ = enabled; }

 private:
  cf::StringRef title_;
  int state_ = NSOffState;
  bool enabled_ = true;
};

// A check box (the default) or a push button.
class VEZEL4_PLATFORM_API NSButton : public NSControl {
 public:
  enum class Type { kSwitch, kPushButton };

  NSButton();
  ~NSButton() override;

  [[nodiscard]] Type buttonType() const noexcept { return type_; }
  void setButtonType(Type type) noexcept { type_ = type; }
  [[nodiscard]] cf::String* title() const noexcept { return title_.get(); }
  void setTitle(cf::StringRef title);

  // 1 on, 0 off, -1 mixed. Any positive value sets on, 0 off; a negative value sets mixed when
  // the button allows the mixed state, else on (the platform's rule for two-state buttons).
  [[nodiscard]] int state() const noexcept { return state_; }
  void setState(int state) noexcept;
  [[nodiscard]] bool allowsMixedState() const noexcept { return allowsMixed_; }
  void setAllowsMixedState(bool allows) noexcept { allowsMixed_ = allows; }

  // intValue is the state; setIntValue sets the state; the string value is the state's digits.
  [[nodiscard]] int intValue() const override { return state_; }
  void setIntValue(int value) override { setState(value); }
  [[nodiscard]] cf::StringRef stringValue() const override;
  void setStringValue(cf::StringRef value) override;

  // A click: when the button takes input, a check box turns on from off or mixed and off from
  // on, then the action is sent. False when the button takes no input.
  bool performClick();

 private:
  Type type_ = Type::kSwitch;
  cf::StringRef title_;
  int state_ = NSOffState;
  bool allowsMixed_ = false;
};

// A grid of cells in radio mode: at most one cell is on, and it is the selected cell.
class VEZEL4_PLATFORM_API NSMatrix : public NSControl {
 public:
  NSMatrix();
  ~NSMatrix() override;

  // Replaces the cells by rows × columns new cells, none selected. Negative sizes count as 0.
  void renewRows(long rows, long columns);
  [[nodiscard]] long numberOfRows() const noexcept { return rows_; }
  [[nodiscard]] long numberOfColumns() const noexcept { return columns_; }
  // The cells in row order (row 0 first), borrowed.
  [[nodiscard]] std::vector<NSCell*> cells() const;
  // The cell at (row, column), or null outside the grid.
  [[nodiscard]] NSCell* cellAtRow(long row, long column) const noexcept;

  // The row and column of the selected cell; -1 when none is selected.
  [[nodiscard]] long selectedRow() const noexcept { return selectedRow_; }
  [[nodiscard]] long selectedColumn() const noexcept { return selectedColumn_; }
  [[nodiscard]] NSCell* selectedCell() const noexcept;
  // Selects the cell (turning every other cell off); (-1, -1), or -1 for either, deselects
  // every cell; another position outside the grid changes nothing.
  void selectCellAtRow(long row, long column) noexcept;
  // Sets the cell's state: a state other than off selects the cell as selectCellAtRow does, off
  // turns it off (and deselects it when it was selected). Outside the grid nothing changes.
  void setState(int state, long row, long column) noexcept;

  // Sets the matrix's enabled flag and every cell's, as the platform's matrix does.
  void setEnabled(bool enabled) override;

  // The selected cell's state and title.
  [[nodiscard]] int intValue() const override;
  [[nodiscard]] cf::StringRef stringValue() const override;

  // A click on a cell: when the matrix takes input and the cell is enabled, the cell is
  // selected and the action sent. False otherwise (the selection stays).
  bool userSelectCellAtRow(long row, long column);

 private:
  long rows_ = 0;
  long columns_ = 0;
  std::vector<std::shared_ptr<NSCell>> cells_;
  long selectedRow_ = -1;
  long selectedColumn_ = -1;
};

class NSMenu;
class NSPopUpButton;

class VEZEL4_PLATFORM_API NSMenuItem : public NSObject {
 public:
  explicit NSMenuItem(cf::StringRef title);
  ~NSMenuItem() override;

  [[nodiscard]] cf::String* title() const noexcept { return title_.get(); }
  void setTitle(cf::StringRef title);
  // The represented object comes back as the same object.
  [[nodiscard]] cf::Object* representedObject() const noexcept { return represented_.get(); }
  void setRepresentedObject(cf::ObjectRef object) { represented_ = std::move(object); }
  [[nodiscard]] bool isEnabled() const noexcept { return enabled_; }
  void setEnabled(bool enabled) noexcept { enabled_ = enabled; }
  [[nodiscard]] long tag() const noexcept { return tag_; }
  void setTag(long tag) noexcept { tag_ = tag; }

 private:
  cf::StringRef title_;
  cf::ObjectRef represented_;
  bool enabled_ = true;
  long tag_ = 0;
};

// The items of a pop-up button, in order.
//
// Automatic enabling (on by default): each time the menu is updated, as it is before the user
// picks from it, every item is enabled again, so an item's enabled flag lasts only until the next
// update. With automatic enabling off, an item's flag stays as set.
class VEZEL4_PLATFORM_API NSMenu final : public NSObject {
 public:
  NSMenu();
  ~NSMenu() override;

  [[nodiscard]] long numberOfItems() const noexcept { return static_cast<long>(items_.size()); }
  // The item at `index`, or null outside 0 … numberOfItems − 1.
  [[nodiscard]] NSMenuItem* itemAtIndex(long index) const noexcept;
  [[nodiscard]] long indexOfItem(const NSMenuItem* item) const noexcept;
  // The first item whose title equals `title`; -1 when none does.
  [[nodiscard]] long indexOfItemWithTitle(const cf::String& title) const;
  // The first item whose represented object equals `object` (value equality); -1 when none
  // does or `object` is null.
  [[nodiscard]] long indexOfItemWithRepresentedObject(const cf::Object* object) const;

  // Appends a new item with `title` (null counts as the empty title) and returns it. Unlike the
  // pop-up's own addItemWithTitle, the menu keeps every item, whatever titles the others have.
  NSMenuItem* addItemWithTitle(cf::StringRef title);
  void removeItemAtIndex(long index);
  void removeAllItems();

  [[nodiscard]] bool autoenablesItems() const noexcept { return autoenables_; }
  void setAutoenablesItems(bool autoenables) noexcept { autoenables_ = autoenables; }
  // Runs automatic enabling (see above); nothing when it is off.
  void update();

 private:
  friend class NSPopUpButton;
  std::vector<std::shared_ptr<NSMenuItem>> items_;
  bool autoenables_ = true;
  NSPopUpButton* owner_ = nullptr;
};

// A pop-up button: a menu and its selected item.
//
// Adding an item to an empty pop-up (through the pop-up or its menu) selects it. Adding a title
// that an item already has through the pop-up removes that item first (the new item goes at the
// end), as the platform's pop-up does; its menu appends such an item as it comes. When the
// selected item is removed, the first remaining item becomes selected (none when no item is
// left).
class VEZEL4_PLATFORM_API NSPopUpButton : public NSControl {
 public:
  NSPopUpButton();
  ~NSPopUpButton() override;

  [[nodiscard]] NSMenu* menu() const noexcept { return menu_.get(); }
  void removeAllItems();
  void addItemWithTitle(cf::StringRef title);
  void removeItemAtIndex(long index);
  [[nodiscard]] long numberOfItems() const noexcept { return menu_->numberOfItems(); }
  [[nodiscard]] NSMenuItem* itemAtIndex(long index) const noexcept {
    return menu_->itemAtIndex(index);
  }
  [[nodiscard]] long indexOfItemWithTitle(const cf::String& title) const {
    return menu_->indexOfItemWithTitle(title);
  }
  [[nodiscard]] long indexOfItemWithRepresentedObject(const cf::Object* object) const {
    return menu_->indexOfItemWithRepresentedObject(object);
  }

  // Selects the item at `index`; an index outside the items (-1 included) leaves no item
  // selected. A disabled item can be selected this way.
  void selectItemAtIndex(long index) noexcept;
  // -1 when no item is selected.
  [[nodiscard]] long indexOfSelectedItem() const noexcept;
  [[nodiscard]] NSMenuItem* selectedItem() const noexcept { return selected_; }
  // The selected item's title (borrowed), or null when none is selected.
  [[nodiscard]] cf::String* titleOfSelectedItem() const noexcept;

  [[nodiscard]] bool autoenablesItems() const noexcept { return menu_->autoenablesItems(); }
  void setAutoenablesItems(bool autoenables) noexcept { menu_->setAutoenablesItems(autoenables); }

  // intValue is the selected index; the string value the selected title ("" when none).
  [[nodiscard]] int intValue() const override;
  void setIntValue(int value) override { selectItemAtIndex(value); }
  [[nodiscard]] cf::StringRef stringValue() const override;

  // The user picks the item at `index`: the menu is updated (automatic enabling), then, when the
  // pop-up takes input and the item is enabled, the item is selected and the action sent. False
  // otherwise (the selection stays).
  bool userSelectItemAtIndex(long index);

 private:
  friend class NSMenu;
  void menuDidAddItem(NSMenuItem* item) noexcept;
  void menuDidRemoveItem(const NSMenuItem* item) noexcept;
  std::unique_ptr<NSMenu> menu_;
  NSMenuItem* selected_ = nullptr;
};

}  // namespace vezel4::toolkit
