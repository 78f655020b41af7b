// The nib builder: the views and controls a nib description names, their properties, and their
// connections to the owner.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cf/string.h"
#include "toolkit/log.h"
#include "nib_description.h"
#include "toolkit/controls.h"
#include "toolkit/text.h"
#include "toolkit/view.h"

namespace vezel4::toolkit::nib {
namespace {

// What Builder gathers while it makes the views, so that build() can connect them once the whole
// description has been accepted. An error drops it as a whole, before the owner or a target has
// been touched.
struct Built {
  std::vector<std::pair<std::string, NSObjectRef>> outlets;
  // Plain pointers are enough: topLevel holds the root views, these hold their subviews, and the
  // connecting loop runs while Built still exists. An action without a value means that the node
  // gave none, which differs from an empty one.
  std::vector<std::pair<NSControl*, std::optional<std::string>>> controls;
  std::vector<NSObjectRef> topLevel;
};

// These readers return a pointer into `v`, or null when it holds another kind. Nothing is
// converted: 2.0 is no integer and 1 is no bool.
const std::string* asString(const Value& v) { return std::get_if<std::string>(&v.data); }
const long long* asInteger(const Value& v) { return std::get_if<long long>(&v.data); }
const bool* asBool(const Value& v) { return std::get_if<bool>(&v.data); }
const List* asList(const Value& v) { return std::get_if<List>(&v.data); }
// The one reader that converts: integers widen to double, so a frame may mix both, as in [0, 0,
// 100, 20.5].
std::optional<double> asNumber(const Value& v) {
  if (const auto* i = asInteger(v)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&v.data)) return *d;
  return std::nullopt;
}

// All or nothing: a single element that is not a string voids the result, while an empty list is
// valid and gives an empty vector.
std::optional<std::vector<cf::StringRef>> asTitles(const Value& v) {
  const List* list = asList(v);
  if (list == nullptr) return std::nullopt;
  std::vector<cf::StringRef> titles;
  for (const Value& element : *list) {
    const std::string* s = asString(element);
    if (s == nullptr) return std::nullopt;
    titles.push_back(cf::str(*s));
  }
  return titles;
}

// Names must match exactly. Null sends Builder::build on to the class factory, so a name listed
// here never reaches the factory.
NSObjectRef makeToolkitObject(std::string_view name) {
  if (name == "NSView") return std::make_shared<NSView>();
  if (name == "NSBox") return std::make_shared<NSBox>();
  if (name == "NSButton") return std::make_shared<NSButton>();
  if (name == "NSPopUpButton") return std::make_shared<NSPopUpButton>();
  if (name == "NSMatrix") return std::make_shared<NSMatrix>();
  if (name == "NSTextField") return std::make_shared<NSTextField>();
  if (name == "NSSecureTextField") return std::make_shared<NSSecureTextField>();
  return nullptr;
}

class Builder {
 public:
  explicit Builder(const ClassFactory& classes) : classes_(classes) {}

  // Makes one node and, by recursion, everything below it. `out` is set only on success. Children
  // enter `built` before their parent, so the later connecting loops run from the inside of the
  // tree outwards.
  std::optional<Error> build(const ObjectNode& node, std::shared_ptr<NSView>& out, Built& built) {
    NSObjectRef object = makeToolkitObject(node.className);
    if (object == nullptr && classes_) object = classes_(node.className);
    if (object == nullptr) return Error{node.line, "unknown class " + node.className};
    // An object from the factory need not be a view, but only a view can take properties and a
    // place in the tree.
    auto view = std::dynamic_pointer_cast<NSView>(object);
    if (view == nullptr) return Error{node.line, node.className + " is not a view"};
    // The outlet name doubles as the identifier. It is set before the properties are applied so
    // that an explicit `identifier` replaces it.
    if (!node.outlet.empty()) view->setIdentifier(node.outlet);

    std::optional<std::string> action;
    // The grid gets its size before the other properties are applied, because `cells` and
    // `selected` refer to cells that must exist by then. This makes `cells = ["a", "b"]; rows = 1;
    // columns = 2;` work in that order too. A dimension that is not given stays 0.
    if (auto* matrix = dynamic_cast<NSMatrix*>(view.get())) {
      long rows = 0;
      long columns = 0;
      for (const Property& p : node.properties) {
        if (p.name != "rows" && p.name != "columns") continue;
        const long long* n = asInteger(p.value);
        // Zero is a valid count and 1000 the largest; 1001 is refused. The bounds also mean that
        // the cast to long below cannot lose anything.
        if (n == nullptr || *n < 0 || *n > 1000) return Error{p.line, p.name + " needs a count"};
        (p.name == "rows" ? rows : columns) = static_cast<long>(*n);
      }
      matrix->renewRows(rows, columns);
    }
    for (const Property& p : node.properties) {
      if (auto e = apply(*view, p, action)) return e;
    }
    for (const ObjectNode& childNode : node.children) {
      std::shared_ptr<NSView> child;
      if (auto e = build(childNode, child, built)) return e;
      view->addSubview(std::move(child));
    }
    if (!node.outlet.empty()) built.outlets.emplace_back(node.outlet, view);
    if (auto* control = dynamic_cast<NSControl*>(view.get())) {
      // A control without an action of its own is recorded as well, since the nib's action may
      // still apply to it.
      built.controls.emplace_back(control, std::move(action));
    }
    out = std::move(view);
    return std::nullopt;
  }

 private:
  static Error wrongValue(const Property& p, const char* kind) {
    return Error{p.line, p.name + " needs " + kind};
  }

  // Goes from the general to the special: properties of any view, the title of a box, properties
  // of any control, then those of the concrete control class. A name that no step takes is an
  // error. A new property must stand before the step that would reject its name.
  static std::optional<Error> apply(NSView& view, const Property& p,
                                    std::optional<std::string>& action) {
    const std::string& name = p.name;
    if (name == "identifier") {
      const auto* s = asString(p.value);
      if (s == nullptr) return wrongValue(p, "a string");
      view.setIdentifier(*s);
      return std::nullopt;
    }
    if (name == "frame") {
      const List* list = asList(p.value);
      // The length is checked before the loop, which reads exactly four elements.
      if (list == nullptr || list->size() != 4) return wrongValue(p, "[x, y, width, height]");
      double f[4];
      for (std::size_t i = 0; i < 4; ++i) {
        const auto n = asNumber((*list)[i]);
        if (!n) return wrongValue(p, "four numbers");
        f[i] = *n;
      }
      view.setFrame({f[0], f[1], f[2], f[3]});
      return std::nullopt;
    }
    if (name == "hidden") {
      const bool* b = asBool(p.value);
      if (b == nullptr) return wrongValue(p, "true or false");
      view.setHidden(*b);
      return std::nullopt;
    }
    // The name is part of the condition so that other properties of a box go on to the tests
    // below, and the title of a button goes on to applyButton.
    if (auto* box = dynamic_cast<NSBox*>(&view); box != nullptr && name == "title") {
      const auto* s = asString(p.value);
      if (s == nullptr) return wrongValue(p, "a string");
      box->setTitle(cf::str(*s));
      return std::nullopt;
    }
    auto* control = dynamic_cast<NSControl*>(&view);
    if (control == nullptr) return Error{p.line, "unknown property " + name};
    if (name == "enabled") {
      const bool* b = asBool(p.value);
      if (b == nullptr) return wrongValue(p, "true or false");
      control->setEnabled(*b);
      return std::nullopt;
    }
    if (name == "tag") {
      const long long* n = asInteger(p.value);
      if (n == nullptr) return wrongValue(p, "an integer");
      control->setTag(static_cast<long>(*n));
      return std::nullopt;
    }
    if (name == "action") {
      const auto* s = asString(p.value);
      if (s == nullptr) return wrongValue(p, "a string");
      // Only noted here: build() sets it together with the target, after every object has been
      // made.
      action = *s;
      return std::nullopt;
    }
    if (auto* button = dynamic_cast<NSButton*>(control)) return applyButton(*button, p);
    if (auto* popUp = dynamic_cast<NSPopUpButton*>(control)) return applyPopUp(*popUp, p);
    if (auto* matrix = dynamic_cast<NSMatrix*>(control)) return applyMatrix(*matrix, p);
    if (auto* field = dynamic_cast<NSTextField*>(control)) return applyTextField(*field, p);
    return Error{p.line, "unknown property " + name};
  }

  static std::optional<Error> applyButton(NSButton& button, const Property& p) {
    if (p.name == "title") {
      const auto* s = asString(p.value);
      if (s == nullptr) return wrongValue(p, "a string");
      button.setTitle(cf::str(*s));
    } else if (p.name == "type") {
      const auto* s = asString(p.value);
      if (s == nullptr || (*s != "checkbox" && *s != "push")) {
        return wrongValue(p, "\"checkbox\" or \"push\"");
      }
      button.setButtonType(*s == "push" ? NSButton::Type::kPushButton : NSButton::Type::kSwitch);
    } else if (p.name == "state") {
      const long long* n = asInteger(p.value);
      if (n == nullptr) return wrongValue(p, "an integer");
      // Reduces the number to its sign: 5 becomes 1, -3 becomes -1 and 0 stays 0.
      button.setState(*n > 0 ? 1 : *n < 0 ? -1 : 0);
    } else if (p.name == "allowsMixedState") {
      const bool* b = asBool(p.value);
      if (b == nullptr) return wrongValue(p, "true or false");
      button.setAllowsMixedState(*b);
    } else {
      return Error{p.line, "unknown property " + p.name};
    }
    return std::nullopt;
  }

  static std::optional<Error> applyPopUp(NSPopUpButton& popUp, const Property& p) {
    if (p.name == "items") {
      const auto titles = asTitles(p.value);
      if (!titles) return wrongValue(p, "a list of strings");
      // asTitles has already checked the whole list, so a list with a wrong element adds no items
      // at all.
      for (const auto& title : *titles) popUp.addItemWithTitle(title);
    } else if (p.name == "autoenablesItems") {
      const bool* b = asBool(p.value);
      if (b == nullptr) return wrongValue(p, "true or false");
      popUp.setAutoenablesItems(*b);
    } else {
      return Error{p.line, "unknown property " + p.name};
    }
    return std::nullopt;
  }

  static std::optional<Error> applyMatrix(NSMatrix& matrix, const Property& p) {
    if (p.name == "rows" || p.name == "columns") return std::nullopt;  // applied first
    if (p.name == "cells") {
      const auto titles = asTitles(p.value);
      if (!titles) return wrongValue(p, "a list of strings");
      const auto cells = matrix.cells();
      // Fewer titles than cells are fine: with four cells and two titles, only the first two cells
      // are set. More titles would index past the end in the loop below.
      if (titles->size() > cells.size()) return Error{p.line, "more titles than cells"};
      for (std::size_t i = 0; i < titles->size(); ++i) cells[i]->setTitle((*titles)[i]);
    } else if (p.name == "selected") {
      const List* list = asList(p.value);
      // Both pointers stay null unless the value is a list of exactly two elements, so the one
      // null test below covers a wrong kind, a wrong length and elements that are not integers.
      const long long* row = list != nullptr && list->size() == 2 ? asInteger((*list)[0]) : nullptr;
      const long long* column =
          list != nullptr && list->size() == 2 ? asInteger((*list)[1]) : nullptr;
      if (row == nullptr || column == nullptr) return wrongValue(p, "[row, column]");
      // The matrix itself decides whether the position exists; the check comes first so that a bad
      // position is reported with its line instead of being passed to selectCellAtRow.
      if (matrix.cellAtRow(static_cast<long>(*row), static_cast<long>(*column)) == nullptr) {
        return Error{p.line, "selected names no cell"};
      }
      matrix.selectCellAtRow(static_cast<long>(*row), static_cast<long>(*column));
    } else {
      return Error{p.line, "unknown property " + p.name};
    }
    return std::nullopt;
  }

  static std::optional<Error> applyTextField(NSTextField& field, const Property& p) {
    if (p.name == "string") {
      const auto* s = asString(p.value);
      if (s == nullptr) return wrongValue(p, "a string");
      field.setStringValue(cf::str(*s));
    } else if (p.name == "editable" || p.name == "static") {
      const bool* b = asBool(p.value);
      if (b == nullptr) return wrongValue(p, "true or false");
      // `static` is the opposite of `editable`: `static = true` calls setEditable(false).
      // Properties are applied in the order written, so the later one wins when both are given.
      field.setEditable(p.name == "editable" ? *b : !*b);
    } else if (p.name == "textColor") {
      const auto* s = asString(p.value);
      if (s == nullptr || (*s != "black" && *s != "gray")) {
        return wrongValue(p, "\"black\" or \"gray\"");
      }
      field.setTextColor(*s == "gray" ? NSColor::grayColor() : NSColor::blackColor());
    } else {
      return Error{p.line, "unknown property " + p.name};
    }
    return std::nullopt;
  }

  // Held by reference, so the factory must outlive the Builder. In build() both last for the one
  // call.
  const ClassFactory& classes_;
};

}  // namespace

std::optional<Error> build(const Document& document, const std::shared_ptr<NSObject>& owner,
                           const ClassFactory& classes, std::string_view nibName) {
  Built built;
  Builder builder{classes};
  for (const ObjectNode& node : document.objects) {
    std::shared_ptr<NSView> view;
    if (auto error = builder.build(node, view, built)) return error;
    built.topLevel.push_back(std::move(view));
  }
  for (auto& [control, action] : built.controls) {
    // An action of the control's own wins over the nib's even when it is empty. With the nib's
    // action "changed:", a control with `action = ""` gets neither target nor action, while one
    // that has no `action` property sends "changed:".
    const std::optional<std::string>& chosen = action ? action : document.action;
    if (chosen && !chosen->empty()) {
      control->setTarget(owner);
      control->setAction(*chosen);
    }
  }
  // Outlets come after targets and actions, so the owner receives controls that are already wired.
  for (const auto& [name, object] : built.outlets) {
    if (!owner->setOutlet(name, object)) {
      // The name is printed with an explicit length because a string_view need not end in a null
      // character.
      NSLog("nib %.*s: the owner takes no outlet %s", static_cast<int>(nibName.size()),
            nibName.data(), name.c_str());
    }
  }
  return std::nullopt;
}

}  // namespace vezel4::toolkit::nib
