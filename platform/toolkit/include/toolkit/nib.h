#pragma once
// Nibs: text files that describe a panel's views and controls, and the loader that makes them
// and connects them to their owner.
//
// The format (UTF-8 text; "//" starts a comment that runs to the end of the line, "/* … */" a
// block comment):
//
//   nib 1;                              the format version, first
//   action = "SecurityAction:";         optional: the action of every control
//
//   NSView @pdeView {                   a class name, an optional outlet, a body
//     frame = [0, 0, 540, 420];         property = value;
//     NSTextField @waitModeStaticText { static = true; string = "Output mode:"; }
//     NSPopUpButton @waitModePopUp { items = ["Normal", "Secure print"]; }
//     NSButton @userAuthenticationCheckBox { title = "User authentication"; }
//     NSMatrix @userRadioButton { rows = 2; columns = 1; cells = ["Public", "Private"]; }
//     OVSecureTextField_… @securePasswordEditText { }   a class the bundle registers
//   }
//
// Values are strings ("…" with the escapes \" \\ \n \t and \uXXXX), integers, decimals, true,
// false, or lists of them in brackets. Objects nested in a body become subviews of that object.
// Several top-level objects are allowed.
//
// Classes: NSView, NSBox, NSButton, NSPopUpButton, NSMatrix, NSTextField, NSSecureTextField, and
// every class the ClassFactory of the load makes (for a bundle's nib: the classes its entry point
// creates, NSBundle::loadNibNamed). A made object must be a view.
//
// Properties (unknown ones are errors):
//   every view    identifier (string; default: the outlet name), frame ([x, y, width, height]),
//                 hidden (bool)
//   every control enabled (bool), tag (integer), action (string; "" for none)
//   NSBox         title
//   NSButton      title, type ("checkbox" or "push"), state (integer), allowsMixedState (bool)
//   NSPopUpButton items (list of titles), autoenablesItems (bool)
//   NSMatrix      rows, columns (integers; the grid is made first, wherever they stand), cells
//                 (list of titles, row order), selected ([row, column])
//   NSTextField   string, editable (bool), static (bool: shorthand for not editable),
//                 textColor ("black" or "gray")
//
// Loading builds every object first; any syntax error, unknown class or property, or value of the
// wrong kind fails the load, logs the nib name, line and reason, and connects nothing. Then every
// object with an outlet is handed to the owner's setOutlet (an outlet the owner does not have is
// logged and skipped; outlets the nib does not name stay as they were), and every control gets
// the owner as its target and the nib's action (or its own) as its action. The loader keeps
// nothing: a top-level object lives on only when the owner took it into an owning outlet.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/object.h"

namespace vezel4::toolkit {

// Makes an object of the class named `className`, or null when it knows no such class.
using ClassFactory = std::function<std::shared_ptr<NSObject>(std::string_view className)>;

// Loads the nib text `text` with `owner`. `nibName` names the nib in log lines. The owner must
// be owned by a std::shared_ptr (controls reach it through a weak reference); otherwise the load
// fails. `classes` may be empty (toolkit classes only).
[[nodiscard]] VEZEL4_PLATFORM_API bool loadNib(std::string_view text, NSObject& owner,
                                               const ClassFactory& classes,
                                               std::string_view nibName);

// The same for the nib file at `path` (false, logged, when it cannot be read or is no regular
// file; nothing waits on a FIFO or a device).
[[nodiscard]] VEZEL4_PLATFORM_API bool loadNibFile(const std::string& path, NSObject& owner,
                                                   const ClassFactory& classes);

}  // namespace vezel4::toolkit
