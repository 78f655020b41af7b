/*
 * Opens plug-in bundles on disk and hands out their resources, localised texts, nibs and class
 * instances. bundleWithPath reads Info.plist and enters the new object in a process-wide registry,
 * through which later calls by folder or identifier reach the same object while it lives. Texts
 * come from strings tables chosen by the preferred languages and cached per bundle. Nibs get their
 * objects through createInstanceOfClass, which has load() open the bundle's library when a class
 * is first needed. The registry and the caches take no lock, so calls must not run at the same
 * time on several threads.
 */
#include "host/bundle.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "cf/cf.h"
#include "host/bundle_entry.h"
#include "host/languages.h"
#include "toolkit/log.h"
#include "toolkit/nib.h"

namespace vezel4::host {
namespace {

// Live bundles by folder and by identifier. Bundles are not owned here: a bundle lives while the
// host, a plug-in or a panel holds it.
struct Registry {
  std::map<std::string, std::weak_ptr<NSBundle>, std::less<>> byPath;
  std::map<std::string, std::weak_ptr<NSBundle>, std::less<>> byIdentifier;
};

Registry& registry() {
  static Registry r;
  return r;
}

// Drops trailing slashes so that "/a/b/" and "/a/b" share one registry entry; "/" itself is kept.
// Links and ".." are not resolved, so two spellings of that kind count as two folders.
std::string normalisedPath(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// stat follows symbolic links, so a link to a regular file passes, while a folder or a missing
// path does not.
bool isRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A missing entry and one that is no string both give the empty string, which load() later takes
// as "no library".
std::string stringEntry(const cf::Dictionary& info, std::string_view key) {
  const auto* value = cf::as<cf::String>(info.getValue(key));
  return value != nullptr ? value->utf8() : std::string{};
}

}  // namespace

NSBundle::NSBundle(Private, std::string path, cf::StringRef identifier, std::string principalClass,
                   std::string library)
    : path_(std::move(path)),
      identifier_(std::move(identifier)),
      principal_(std::move(principalClass)),
      library_(std::move(library)) {}

NSBundle::~NSBundle() = default;

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& path) {
  const std::string folder = normalisedPath(path);
  Registry& r = registry();
  // An entry whose bundle has gone fails to lock, and the folder is then read again and the entry
  // overwritten below.
  if (const auto it = r.byPath.find(folder); it != r.byPath.end()) {
    if (auto alive = it->second.lock()) return alive;
  }
  const auto info = cf::as<cf::Dictionary>(
      cf::readPropertyListFile(folder + "/Info.plist", cf::Mutability::kImmutable));
  auto* identifier = info != nullptr ? cf::as<cf::String>(info->getValue("Identifier")) : nullptr;
  // The identifier is the one entry a bundle cannot do without; PrincipalClass and Library may be
  // missing.
  if (identifier == nullptr || identifier->empty()) {
    toolkit::NSLog("bundle %s: no Info.plist with an Identifier", folder.c_str());
    return nullptr;
  }
  auto bundle = std::make_shared<NSBundle>(Private{}, folder, cf::share(identifier),
                                           stringEntry(*info, "PrincipalClass"),
                                           stringEntry(*info, "Library"));
  r.byPath[folder] = bundle;
  auto& byIdentifier = r.byIdentifier[identifier->utf8()];
  // The first live bundle keeps the identifier: a second folder with the same Identifier gets its
  // own object, found by path, but does not displace the first one here.
  if (byIdentifier.expired()) byIdentifier = bundle;
  return bundle;
}

std::shared_ptr<NSBundle> NSBundle::bundleWithIdentifier(std::string_view identifier) {
  Registry& r = registry();
  const auto it = r.byIdentifier.find(identifier);
  return it != r.byIdentifier.end() ? it->second.lock() : nullptr;
}

std::optional<std::string> NSBundle::pathForResource(std::string_view name,
                                                     std::string_view type) const {
  // A slash is refused, so a name cannot pick a file out of a subfolder: "de.lproj/Print" gives
  // nothing.
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  std::string path = path_ + "/Resources/" + std::string{name};
  if (!type.empty()) path += "." + std::string{type};
  if (!isRegularFile(path)) return std::nullopt;
  return path;
}

// Lists the folders once and keeps the result, so one added later is not seen by this object. A
// missing Resources folder sets the error code, the loop does not start, and the empty list is
// kept as well.
const std::vector<std::string>& NSBundle::localizations() {
  if (!localizations_) {
    std::vector<std::string> found;
    std::error_code failure;
    constexpr std::string_view kSuffix = ".lproj";
    for (std::filesystem::directory_iterator it{path_ + "/Resources", failure}, end;
         !failure && it != end; it.increment(failure)) {
      const std::string name = it->path().filename().string();
      // The name must be longer than the suffix, so a folder called just ".lproj" is no
      // localisation; "de.lproj" gives "de".
      if (name.size() > kSuffix.size() && name.ends_with(kSuffix) && it->is_directory(failure)) {
        found.push_back(name.substr(0, name.size() - kSuffix.size()));
      }
    }
    // Directory order is unspecified; sorting makes the list the same on every run.
    std::sort(found.begin(), found.end());
    localizations_ = std::move(found);
  }
  return *localizations_;
}

// Worked out anew on each call, so a change of the preferred languages shows in the next lookup.
// Nothing means that the tables directly in Resources serve.
std::optional<std::string> NSBundle::preferredLocalization() {
  const std::vector<std::string>& available = localizations();
  if (available.empty()) return std::nullopt;
  return chooseLanguage(preferredLanguages(), available);
}

const StringsTable* NSBundle::table(std::string_view name, std::string_view localization) {
  const std::string tableName = name.empty() ? "Localizable" : std::string{name};
  if (tableName.find('/') != std::string::npos) return nullptr;
  // The localisation comes first, so "de/Localizable" and the unlocalised "/Localizable" stay
  // apart.
  const std::string cacheKey = std::string{localization} + "/" + tableName;
  auto it = tables_.find(cacheKey);
  if (it == tables_.end()) {
    std::optional<StringsTable> loaded;
    const std::string file =
        localization.empty() ? tableName : std::string{localization} + ".lproj/" + tableName;
    const std::string path = path_ + "/Resources/" + file + ".strings";
    // A table that does not exist is normal and passes without a log line; only one that fails to
    // parse is logged.
    if (isRegularFile(path)) {
      Expected<StringsTable, std::string> parsed = StringsTable::parseFile(path);
      if (parsed) {
        loaded = *std::move(parsed);
      } else {
        toolkit::NSLog("bundle %s: strings table %s: %s", path_.c_str(), path.c_str(),
                       parsed.error().c_str());
      }
    }
    // Failures are stored too, as an empty optional, so a missing or broken table is looked for,
    // and logged, just once.
    it = tables_.emplace(cacheKey, std::move(loaded)).first;
  }
  return it->second ? &*it->second : nullptr;
}

// Tries the preferred localisation, then the unlocalised table, then `value`, then the key itself.
// A key missing from the German table can thus still be found in the unlocalised one, and the
// caller gets some text in each case.
cf::StringRef NSBundle::localizedStringForKey(const cf::String* key, const cf::String* value,
                                              std::string_view tableName) {
  if (key == nullptr) {
    return value != nullptr ? cf::String::createCopy(*value) : cf::String::create();
  }
  if (const auto localization = preferredLocalization()) {
    if (const StringsTable* t = table(tableName, *localization)) {
      // lookup only lends the string, so it is shared before it goes to the caller.
      if (cf::String* found = t->lookup(*key)) return cf::share(found);
    }
  }
  if (const StringsTable* t = table(tableName)) {
    if (cf::String* found = t->lookup(*key)) return cf::share(found);
  }
  // An empty `value` counts as none given, and the key is shown instead.
  if (value != nullptr && !value->empty()) return cf::String::createCopy(*value);
  return cf::String::createCopy(*key);
}

cf::StringRef NSBundle::localizedStringForKey(std::string_view key) {
  const auto keyString = cf::String::createWithUTF8(key);
  return localizedStringForKey(keyString.get());
}

bool NSBundle::loadNibNamed(std::string_view name, toolkit::NSObject& owner) {
  const auto path = pathForResource(name, "nib");
  if (!path) {
    // A string_view need not end in a null character, hence the explicit length.
    toolkit::NSLog("bundle %s: no nib %.*s", path_.c_str(), static_cast<int>(name.size()),
                   name.data());
    return false;
  }
  // Class names in the nib are resolved by this bundle's own library, which is therefore loaded
  // only when the nib asks for a class.
  const toolkit::ClassFactory classes = [this](std::string_view className) {
    return createInstanceOfClass(className);
  };
  return toolkit::loadNibFile(*path, owner, classes);
}

// entry_ is set as the very last step, so a non-null entry_ means fully loaded. A failure is not
// remembered: the next call tries again and logs again.
bool NSBundle::load() {
  if (entry_ != nullptr) return true;
  if (library_.empty() || library_.find('/') != std::string::npos) {
    toolkit::NSLog("bundle %s: no Library to load", path_.c_str());
    return false;
  }
  // The joined path holds a slash, so dlopen opens this file and does not search the library
  // directories. RTLD_NOW makes unresolved symbols fail here, not at a later call, and RTLD_LOCAL
  // keeps the library's symbols from serving libraries loaded later.
  const std::string file = path_ + "/" + library_;
  // Never closed: see the header.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    toolkit::NSLog("bundle %s: %s", path_.c_str(), reason != nullptr ? reason : "cannot be opened");
    return false;
  }
  void* symbol = ::dlsym(handle, kBundleEntryPointName);
  if (symbol == nullptr) {
    toolkit::NSLog("bundle %s: %s has no %s", path_.c_str(), library_.c_str(),
                   kBundleEntryPointName);
    return false;
  }
  entry_ = reinterpret_cast<BundleEntryPoint>(symbol);
  return true;
}

toolkit::NSObjectRef NSBundle::createInstanceOfClass(std::string_view className) {
  // An empty name is turned down before load(), so it does not open the library.
  if (className.empty() || !load()) return nullptr;
  toolkit::NSObjectRef result;
  // The entry point takes a null-terminated name, hence the temporary string, which lives until
  // the call returns. The result stays null unless the entry point fills it.
  entry_(std::string{className}.c_str(), &result);
  return result;
}

}  // namespace vezel4::host
