#pragma once
// Strings tables: the localised texts of a bundle, in the ".strings" format.
//
//   /* A block comment */  // or a line comment
//   "PDETitle" = "Security";
//   "SecureID" = "Secure print ID";
//   Key_Without_Quotes = "value";   words of letters, digits and _ $ + / : . - need no quotes
//   "OnlyKey";                      a key alone stands for itself
//
// Quoted text may hold the escapes \n \t \r \" \\ \' \a \b \f \v, \UXXXX (four hexadecimal
// digits: a UTF-16 unit; two of them make a surrogate pair) and \ooo (one to three octal digits:
// the code point of that value). The file is UTF-8, or UTF-16 when it starts with a byte-order
// mark (either byte order); a UTF-8 byte-order mark is skipped. A key given twice keeps its last
// value.

#include <optional>
#include <string>
#include <string_view>

#include "cf/collections.h"
#include "cf/string.h"
#include "result/expected.h"

namespace vezel4::host {

class VEZEL4_PLATFORM_API StringsTable {
 public:
  // The table in `bytes` (a whole file), or why it is no strings table: the line and the reason
  // ("line 3: expected '='").
  [[nodiscard]] static Expected<StringsTable, std::string> parse(std::string_view bytes);
  // The same for the file at `path` (a file that cannot be read or is no regular file is refused,
  // without waiting on it).
  [[nodiscard]] static Expected<StringsTable, std::string> parseFile(const std::string& path);

  // The value of `key` (borrowed from the table), or null.
  [[nodiscard]] cf::String* lookup(const cf::String& key) const;
  [[nodiscard]] cf::String* lookup(std::string_view utf8Key) const;
  [[nodiscard]] long count() const noexcept { return entries_->count(); }

 private:
  StringsTable();
  cf::MutableDictionaryRef entries_;
};

}  // namespace vezel4::host
