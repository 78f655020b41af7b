#pragma once
// Text that vezel4-print writes for a person (--show, --summary, its messages) and the lines of
// --options, made safe to write: a PPD's texts, typed fields, stored settings and file names may
// hold bytes that a terminal takes as commands (ESC, BEL, the C1 controls) or that forge a line.
//
// The escapes: \n, \r and \t for those three, \xHH (two lowercase hex digits) for any other byte
// that is a C0 control or DEL, for each of the two UTF-8 bytes of a C1 control (U+0080 … U+009F,
// so U+009B is \xc2\x9b), and for each byte that is no part of well-formed UTF-8. Every other
// character, any other non-ASCII one among them, stays as it is.

#include <string>
#include <string_view>

namespace vezel4::print {

// `text` with the escapes above; a backslash stays a backslash (the text is read, not parsed).
// With keepLineFeeds, a line feed stays a line end (for texts of several lines, such as alerts).
[[nodiscard]] std::string visibleText(std::string_view text, bool keepLineFeeds = false);

// One --options line, line feed included. A plain value (one that visibleText leaves as it is
// and that does not begin with a quotation mark) is written as it stands, "key=value"; any other
// as key="value", where the value has the escapes above and \\ for a backslash and \" for a
// quotation mark, so that no value can end its line or be mistaken for another. Keys are option
// names (no blank, "=" or quote) and are written with the escapes of visibleText.
[[nodiscard]] std::string optionLine(std::string_view key, std::string_view value);

}  // namespace vezel4::print
