#include "dialog/translation.h"

#include <libintl.h>
#include <stdlib.h>

#include <charconv>
#include <clocale>
#include <cstring>
#include <vector>

#include "host/languages.h"

namespace vezel4::dialog {

void useInterfaceLanguage(const std::string& localeFolder) {
  ::bindtextdomain(kTextDomain, localeFolder.c_str());
  ::bind_textdomain_codeset(kTextDomain, "UTF-8");
  std::string list;
  for (const std::string& tag : host::preferredLanguages()) {
    if (!list.empty()) list += ':';
    list += host::posixLanguageName(tag);
  }
  ::setenv("LANGUAGE", list.c_str(), 1);
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  if (messages == nullptr || std::strcmp(messages, "C") == 0 ||
      std::strcmp(messages, "POSIX") == 0) {
    std::setlocale(LC_MESSAGES, "C.UTF-8");
  }
}

const char* tr(const char* message) { return ::dgettext(kTextDomain, message); }

std::string formatMessage(std::string_view format,
                          std::initializer_list<std::string_view> arguments) {
  const std::vector<std::string_view> values(arguments);
  std::string result;
  std::size_t next = 0;  // the argument a plain "%s" takes
  for (std::size_t i = 0; i < format.size(); ++i) {
    const std::string_view rest = format.substr(i);
    if (rest.starts_with("%%")) {
      result += '%';
      ++i;
      continue;
    }
    if (rest.starts_with("%s")) {
      if (next < values.size()) result += values[next];
      ++next;
      ++i;
      continue;
    }
    // "%N$s"
    std::size_t digits = 1;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (rest[0] == '%' && digits > 1 && rest.substr(digits).starts_with("$s")) {
      std::size_t position = 0;
      const auto [end, failure] = std::from_chars(rest.data() + 1, rest.data() + digits, position);
      if (failure == std::errc{} && position >= 1 && position <= values.size()) {
        result += values[position - 1];
      }
      i += digits + 1;
      continue;
    }
    result += format[i];
  }
  return result;
}

}  // namespace vezel4::dialog
