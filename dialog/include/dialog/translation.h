#pragma once
// vezel4-print's own texts (its window, the words of --show) in the user's language, through
// gettext: the catalogue "vezel4-print" (po/<language>.po in the sources), installed as
// <locale folder>/<language>/LC_MESSAGES/vezel4-print.mo.
//
// gettext picks a language by the process locale and, unless that locale is C, by LANGUAGE; the
// panels go by host::preferredLanguages, which reads LANGUAGE whatever the locale. So that the
// window and the panels never disagree, useInterfaceLanguage makes gettext follow the panels'
// answer: LANGUAGE becomes that list (in gettext's names, zh-Hans as zh_CN) and a C message
// locale becomes C.UTF-8 (under which gettext reads LANGUAGE), so no locale of the user's
// language needs to be installed. GTK's own texts (its buttons, its file chooser) follow the same
// list.

#include <initializer_list>
#include <string>
#include <string_view>

namespace vezel4::dialog {

// The catalogue's name (its text domain).
inline constexpr const char* kTextDomain = "vezel4-print";

// Binds the catalogue to `localeFolder` and makes gettext follow host::preferredLanguages (see
// above). Call it once the process's languages are settled (after a host sets its own list) and
// after anything that sets the locale (gtk_init does); again whenever that changes.
void useInterfaceLanguage(const std::string& localeFolder);

// The catalogue's text for `message` (itself while no catalogue has it).
[[nodiscard]] const char* tr(const char* message);

// `format` with its conversions replaced by `arguments`: "%s" takes the next one, "%1$s" the
// first, "%%" is "%". A conversion without its argument becomes nothing. The catalogue's texts
// name their arguments this way, so a language may put them in its own order.
[[nodiscard]] std::string formatMessage(std::string_view format,
                                        std::initializer_list<std::string_view> arguments);

}  // namespace vezel4::dialog
