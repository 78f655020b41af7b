#pragma once
// Reading the text fields of the libcups PPD records (ppd_option_t, ppd_choice_t, …).

#include <cstddef>
#include <cstring>
#include <string_view>

#include "cf/string.h"

namespace vezel4::panelkit::detail {

// The text of a fixed-size libcups field, up to its NUL (or the field's end).
template <std::size_t N>
[[nodiscard]] std::string_view field(const char (&text)[N]) noexcept {
  return {text, strnlen(text, N)};
}

// A translation text as libcups delivers it. libcups converts every translation text to UTF-8
// while it reads the PPD, from the encoding the file's LanguageEncoding names (ISO Latin 1 when
// the file names none), and afterwards reports "UTF-8" or no LanguageEncoding at all; so the text
// is UTF-8 whatever the file declared. Null when it is not valid UTF-8 (a file that declares
// UTF-8, or an encoding libcups does not know, and holds other bytes).
template <std::size_t N>
[[nodiscard]] cf::StringRef createStringFromPPDText(const char (&text)[N]) {
  return cf::String::createWithUTF8(field(text));
}

}  // namespace vezel4::panelkit::detail
