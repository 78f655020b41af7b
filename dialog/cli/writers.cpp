/*
 * Renders a print dialog as text for a person, as JSON, or as option lines. classOf gives a
 * control its kind name; controlJson and showControl branch on that name and cast to match, and a
 * control without a name is left out of both outputs. Text for a person passes through
 * visibleText, while JSON takes the strings unescaped and leaves quoting to the library. Passwords
 * are masked where the values are read: settingsJson replaces them, controlJson gives a length,
 * and showControl prints the display string.
 */
#include "writers.h"

#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "contract/job_options.h"
#include "dialog/translation.h"
#include "visible_text.h"

namespace vezel4::print {
namespace {

using Json = nlohmann::ordered_json;

// A null string becomes an empty one, so callers can pass a title or a selection that may be
// absent. The output does not tell the two apart.
std::string text(const cf::String* string) { return string != nullptr ? string->utf8() : ""; }
// The same for a person's terminal (visible_text.h).
std::string shown(const cf::String* string) { return visibleText(text(string)); }

bool isGray(const toolkit::NSTextField& label) {
  return label.textColor() == toolkit::NSColor::grayColor();
}

// The class name a control has in the outputs; null for a control of another kind.
const char* classOf(const toolkit::NSControl& control) {
  // Subclasses are tested before their bases: as in AppKit, a pop-up is also a button and a secure
  // field also a text field, so the later tests would match them too. The order also makes a
  // secure field "securetext" whether or not it is editable, which keeps it out of the branches
  // that write a field's plain text.
  if (control.isKindOfClass<toolkit::NSPopUpButton>()) return "popup";
  if (control.isKindOfClass<toolkit::NSButton>()) return "checkbox";
  if (control.isKindOfClass<toolkit::NSMatrix>()) return "radio";
  if (control.isKindOfClass<toolkit::NSSecureTextField>()) return "securetext";
  if (const auto* field = dynamic_cast<const toolkit::NSTextField*>(&control)) {
    return field->isEditable() ? "text" : "label";
  }
  return nullptr;
}

// `kind` must be what classOf returned for this same control, because the casts below are static
// and check nothing. Hidden controls are written too, marked by their "hidden" flag, where
// writeShow drops them.
Json controlJson(const dialog::ViewControl& entry, const char* kind) {
  const toolkit::NSControl& control = *entry.control;
  Json json;
  json["outlet"] = control.identifier();
  json["class"] = kind;
  json["id"] = entry.controlID ? Json(*entry.controlID) : Json(nullptr);
  json["enabled"] = control.isEnabled();
  json["hidden"] = control.isHiddenOrHasHiddenAncestor();
  // A string_view compares characters; == on the bare pointer would compare addresses.
  const std::string_view name{kind};
  if (name == "popup") {
    const auto& popUp = static_cast<const toolkit::NSPopUpButton&>(control);
    // Starts as an array, so that a pop-up without items gives [] and not null.
    Json items = Json::array();
    for (long i = 0; i < popUp.numberOfItems(); ++i) {
      const toolkit::NSMenuItem* item = popUp.itemAtIndex(i);
      const auto* value = cf::as<cf::String>(item->representedObject());
      items.push_back({{"title", text(item->title())},
                       {"value", value != nullptr ? Json(value->utf8()) : Json(nullptr)},
                       {"enabled", item->isEnabled()}});
    }
    json["items"] = std::move(items);
    json["selected"] = popUp.indexOfSelectedItem();
  } else if (name == "checkbox") {
    const auto& checkBox = static_cast<const toolkit::NSButton&>(control);
    json["title"] = text(checkBox.title());
    json["state"] = checkBox.state();
  } else if (name == "radio") {
    const auto& matrix = static_cast<const toolkit::NSMatrix&>(control);
    Json cells = Json::array();
    for (const toolkit::NSCell* cell : matrix.cells()) {
      cells.push_back({{"title", text(cell->title())}, {"enabled", cell->isEnabled()}});
    }
    json["cells"] = std::move(cells);
    json["selected"] = matrix.selectedRow();
  } else if (name == "securetext") {
    json["length"] = static_cast<const toolkit::NSTextField&>(control).stringValue()->length();
  } else if (name == "text") {
    json["text"] = text(static_cast<const toolkit::NSTextField&>(control).stringValue().get());
  } else {
    const auto& label = static_cast<const toolkit::NSTextField&>(control);
    json["text"] = text(label.stringValue().get());
    json["color"] = isGray(label) ? "gray" : "black";
  }
  return json;
}

Json panelJson(const dialog::DialogPanel& panel) {
  Json controls = Json::array();
  for (const dialog::ViewControl& entry : dialog::viewControls(panel)) {
    if (const char* kind = classOf(*entry.control)) controls.push_back(controlJson(entry, kind));
  }
  Json json;
  json["bundle"] = panel.bundleName;
  json["kind"] = panel.kind;
  json["name"] = panel.name;
  json["supportedPPDOptionKeys"] = panel.supportedPPDOptionKeys;
  json["controls"] = std::move(controls);
  return json;
}

Json settingsJson(const cf::Dictionary* model) {
  // The map sorts the settings by key. ordered_json keeps insertion order, so without it the
  // output would follow the dictionary's own order.
  std::map<std::string, std::string> values;
  if (model != nullptr) {
    for (const auto& [key, value] : model->keysAndValues()) {
      const auto* name = cf::as<cf::String>(key.get());
      const auto* string = cf::as<cf::String>(value.get());
      // An entry whose key or value is not a string is left out.
      if (name == nullptr || string == nullptr) continue;
      // An empty password is written as "", so the output still tells a password that is set from
      // one that is not.
      const bool hidden = contract::isPasswordKey(name->utf8()) && !string->empty();
      values[name->utf8()] = hidden ? "(hidden)" : string->utf8();
    }
  }
  // Made an object at once, so that a null or empty model gives {} and not null.
  Json json = Json::object();
  for (auto& [key, value] : values) json[key] = std::move(value);
  return json;
}

// One control as --show writes it; nothing for a control of another kind.
void showControl(std::ostream& out, const toolkit::NSControl& control) {
  const char* kind = classOf(control);
  if (kind == nullptr) return;
  const std::string_view name{kind};
  out << "  ";
  const std::string disabled =
      // TRANSLATORS: vezel4-print --show, after a control that takes no input.
      control.isEnabled() ? std::string{} : std::string{"  "} + dialog::tr("(disabled)");
  if (name == "popup") {
    const auto& popUp = static_cast<const toolkit::NSPopUpButton&>(control);
    // The pop-up's own mark comes before its choices, hence the early return below. A disabled
    // pop-up with A4 selected out of A4 and Letter gives "[A4]  (disabled)  choices: *A4, Letter".
    // With no selected title the brackets stay empty.
    out << '[' << shown(popUp.titleOfSelectedItem()) << ']' << disabled;
    for (long i = 0; i < popUp.numberOfItems(); ++i) {
      // The star is decided by comparing item pointers, not titles, so two items with the same
      // title do not both get one.
      const toolkit::NSMenuItem* item = popUp.itemAtIndex(i);
      // TRANSLATORS: vezel4-print --show, before the list of a pop-up's items.
      out << (i == 0 ? std::string{"  "} + dialog::tr("choices:") + " " : std::string{", "})
          << (item == popUp.selectedItem() ? "*" : "") << shown(item->title())
          << (item->isEnabled() ? std::string{} : std::string{" "} + dialog::tr("(disabled)"));
    }
    out << '\n';
    return;
  }
  if (name == "checkbox") {
    const auto& checkBox = static_cast<const toolkit::NSButton&>(control);
    const int state = checkBox.state();
    out << (state == toolkit::NSOnState    ? "[x] "
            : state == toolkit::NSOffState ? "[ ] "
                                           : "[-] ")
        << shown(checkBox.title());
  } else if (name == "radio") {
    const auto& matrix = static_cast<const toolkit::NSMatrix&>(control);
    bool first = true;
    for (const toolkit::NSCell* cell : matrix.cells()) {
      // A disabled matrix disables its cells with it: then only the matrix is marked.
      const bool cellDisabled = matrix.isEnabled() && !cell->isEnabled();
      out << (first ? "" : "  ") << (cell == matrix.selectedCell() ? "(o) " : "( ) ")
          << shown(cell->title())
          << (cellDisabled ? std::string{" "} + dialog::tr("(disabled)") : std::string{});
      first = false;
    }
  } else if (name == "label") {
    const auto& label = static_cast<const toolkit::NSTextField&>(control);
    out << shown(label.displayString().get())
        // TRANSLATORS: vezel4-print --show, after a label drawn in gray (its controls are off).
        << (isGray(label) ? std::string{" "} + dialog::tr("(gray)") : std::string{});
  } else {
    // Serves editable, read-only secure and editable secure fields alike, so it must use
    // displayString: stringValue would put a password on the terminal.
    out << '[' << shown(static_cast<const toolkit::NSTextField&>(control).displayString().get())
        << ']';
  }
  out << disabled << '\n';
}

}  // namespace

void writeShow(std::ostream& out, const dialog::PrintDialog& dialog) {
  bool first = true;
  for (const dialog::DialogPanel& panel : dialog.panels()) {
    out << (first ? "" : "\n") << visibleText(panel.name) << '\n';
    first = false;
    for (const dialog::ViewControl& entry : dialog::viewControlsInNibOrder(panel)) {
      // Checks the ancestors as well, since a control inside a hidden box is not seen even when
      // its own flag is clear.
      if (!entry.control->isHiddenOrHasHiddenAncestor()) showControl(out, *entry.control);
    }
  }
}

void writeJson(std::ostream& out, const dialog::PrintDialog& dialog) {
  Json json;
  json["printer"] = dialog.printer().name;
  json["ppd"] = dialog.printer().ppdPath;
  json["queue"] = dialog.printer().queue ? Json(*dialog.printer().queue) : Json(nullptr);
  Json panels = Json::array();
  Json summary = Json::array();
  for (const dialog::DialogPanel& panel : dialog.panels()) {
    panels.push_back(panelJson(panel));
    Json lines = Json::array();
    // Asking for the lines calls into the panel, so this comes after panelJson has recorded the
    // controls of the same panel.
    for (const dialog::SummaryLine& line : dialog::summaryLines(panel)) {
      lines.push_back({{"title", line.title}, {"value", line.value}});
    }
    summary.push_back({{"bundle", panel.bundleName}, {"lines", std::move(lines)}});
  }
  json["panels"] = std::move(panels);
  // Settings and alerts are read after the loop, when every panel has been asked for its summary.
  json["settings"] = settingsJson(dialog.modelDictionary());
  json["summary"] = std::move(summary);
  json["alerts"] = dialog.alerts();
  // Indents by two spaces and keeps non-ASCII characters as UTF-8. With the replace handler,
  // malformed bytes become U+FFFD; the default handler would throw, and nothing would be written.
  out << json.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

void writeSummary(std::ostream& out, const dialog::PrintDialog& dialog) {
  for (const dialog::DialogPanel& panel : dialog.panels()) {
    out << visibleText(panel.name) << '\n';
    for (const dialog::SummaryLine& line : dialog::summaryLines(panel)) {
      // Line feeds are escaped here, so a value of several lines still takes one output line.
      out << "  " << visibleText(line.title) << ": " << visibleText(line.value) << '\n';
    }
  }
}

void writeOptions(std::ostream& out, const dialog::OptionList& options) {
  // optionLine ends each line itself; options come out in list order.
  for (const auto& [key, value] : options) out << optionLine(key, value);
}

}  // namespace vezel4::print
