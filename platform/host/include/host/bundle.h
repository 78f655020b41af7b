#pragma once
// Bundles: folders of code and resources, looked up by path or identifier, with localised strings,
// nibs, and the code that the host opens with dlopen.
//
// A bundle folder holds:
//   Info.plist                      an XML property list: Identifier (the bundle identifier, for
//                                   a panel its panel kind), PrincipalClass (the plug-in class
//                                   name) and, for a bundle with code, Library (the shared
//                                   library's file name in the folder)
//   <Library>                       the code, exporting only the entry point (host/bundle_entry.h)
//   Resources/<name>.nib            nibs (toolkit/nib.h)
//   Resources/<table>.strings       strings tables (host/strings_table.h); the default table is
//                                   Localizable. These are the English texts, and the only ones
//                                   of a bundle without translations
//   Resources/<language>.lproj/<table>.strings
//                                   the same tables in one language: a folder per language,
//                                   named by its tag (host/languages.h: fr.lproj, ja.lproj,
//                                   zh-Hans.lproj, pt_BR.lproj), holding the keys it translates
//
// Code is opened with RTLD_NOW | RTLD_LOCAL and never closed: objects a bundle made, and the
// vtables they point at, stay valid until the process ends (and leak checkers keep seeing every
// frame).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cf/string.h"
#include "host/strings_table.h"
#include "toolkit/object.h"

namespace vezel4::host {

class VEZEL4_PLATFORM_API NSBundle final : public toolkit::NSObject {
  struct Private {};

 public:
  // The bundle of the folder at `path`: the same object while one is alive for that folder (the
  // path is taken as given, after dropping trailing "/"). Null, with a log line, when the folder
  // has no readable Info.plist with a string Identifier. A new bundle becomes the one found by
  // its identifier unless a live bundle already has it.
  [[nodiscard]] static std::shared_ptr<NSBundle> bundleWithPath(const std::string& path);
  // The live bundle with `identifier`, or null.
  [[nodiscard]] static std::shared_ptr<NSBundle> bundleWithIdentifier(std::string_view identifier);

  NSBundle(Private, std::string path, cf::StringRef identifier, std::string principalClass,
           std::string library);
  ~NSBundle() override;

  [[nodiscard]] const std::string& bundlePath() const noexcept { return path_; }
  [[nodiscard]] cf::String* bundleIdentifier() const noexcept { return identifier_.get(); }
  [[nodiscard]] const std::string& principalClassName() const noexcept { return principal_; }
  // The path of Resources/<name>.<type> when that file exists.
  [[nodiscard]] std::optional<std::string> pathForResource(std::string_view name,
                                                           std::string_view type) const;

  // The languages the bundle has folders for (the <language>.lproj folders of Resources, by
  // tag, sorted); read once.
  [[nodiscard]] const std::vector<std::string>& localizations();
  // The one of them that the user's languages choose now (host::chooseLanguage over
  // host::preferredLanguages), or none: then the English tables alone are used.
  [[nodiscard]] std::optional<std::string> preferredLocalization();

  // The string for `key` in `table` (empty: the default table Localizable): the value of the
  // table in the preferred localization; else the value of the English table; else `value` when
  // it is given and not empty; else the key itself. A null key gives `value` or the empty
  // string. A table that cannot be read or parsed counts as empty (logged once). The language is
  // chosen at each lookup, so a process whose languages change gets the new ones at once.
  [[nodiscard]] cf::StringRef localizedStringForKey(const cf::String* key,
                                                    const cf::String* value = nullptr,
                                                    std::string_view table = {});
  [[nodiscard]] cf::StringRef localizedStringForKey(std::string_view key);

  // Loads Resources/<name>.nib with `owner` (toolkit::loadNib); classes the toolkit does not
  // have are made through the bundle's entry point (which loads the code). False when the nib is
  // missing or does not load.
  bool loadNibNamed(std::string_view name, toolkit::NSObject& owner);

  // Opens the bundle's code; true when it is open (again: true at once). False, with a log line,
  // when the bundle has no Library, or it cannot be opened, or lacks the entry point.
  bool load();
  [[nodiscard]] bool isLoaded() const noexcept { return entry_ != nullptr; }
  // An object of the class named `className`, made by the bundle's code (loaded first); null
  // when the code cannot be loaded or makes no such class.
  [[nodiscard]] toolkit::NSObjectRef createInstanceOfClass(std::string_view className);
  // An object of the principal class.
  [[nodiscard]] toolkit::NSObjectRef createPrincipalObject() {
    return createInstanceOfClass(principal_);
  }

 private:
  // The table `name` of `localization` (empty: the English one), read on first use.
  const StringsTable* table(std::string_view name, std::string_view localization = {});

  std::string path_;
  cf::StringRef identifier_;
  std::string principal_;
  std::string library_;
  void (*entry_)(const char*, toolkit::NSObjectRef*) = nullptr;
  std::optional<std::vector<std::string>> localizations_;
  // By "<localization>/<table>".
  std::map<std::string, std::optional<StringsTable>, std::less<>> tables_;
};

}  // namespace vezel4::host
