#pragma once
// The outputs of vezel4-print over a print dialog. They read the panels as they stand, through
// their controls and what the dialog learnt of them when it made them; the only panel call any
// of them makes is summaryInfo (--json and --summary). Passwords are never written: a secure
// field shows as bullets or its length, a stored password as "(hidden)".

#include <iosfwd>

#include "dialog/print_dialog.h"

namespace vezel4::print {

// --show and --summary write every text with the escapes of visible_text.h, so that no control
// character reaches the terminal; --json is exact JSON; --options is one line per option.
//
// --show: each panel as a person reads it, controls in nib order (hidden ones left out). The
// panel's name, then one line per control: a label's text ("(gray)" when grayed); a pop-up's
// selected title in brackets and its choices, the selected one starred and the disabled ones
// marked "(disabled)"; a check box as "[x]", "[ ]" or "[-]" and its title; a radio matrix as
// "(o)" or "( )" before each cell's title; a text field's text in brackets, a secure field's as
// bullets. "(disabled)" follows the value of a control that is disabled.
void writeShow(std::ostream& out, const dialog::PrintDialog& dialog);

// --json: one object (see the man page) and a line feed.
void writeJson(std::ostream& out, const dialog::PrintDialog& dialog);

// --summary: each panel's name, then its summary lines as "  title: value".
void writeSummary(std::ostream& out, const dialog::PrintDialog& dialog);

// --options: one line per job option, "key=value" with the bytes as they are, or key="value"
// with escapes for a value that holds a control character or bytes that are no UTF-8, or begins
// with a quotation mark (optionLine, visible_text.h).
void writeOptions(std::ostream& out, const dialog::OptionList& options);

}  // namespace vezel4::print
