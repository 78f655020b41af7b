#include "dialog/settings_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "contract/job_options.h"

namespace vezel4::dialog {

cf::ObjectRef copyWithoutPasswords(const cf::ObjectRef& value) {
  if (const auto* dictionary = cf::as<cf::Dictionary>(value.get())) {
    auto copy = cf::MutableDictionary::create();
    for (const auto& [key, entry] : dictionary->keysAndValues()) {
      const auto* name = cf::as<cf::String>(key.get());
      if (name != nullptr && contract::isPasswordKey(name->utf8())) continue;
      copy->setValue(key, copyWithoutPasswords(entry));
    }
    return copy;
  }
  if (const auto* array = cf::as<cf::Array>(value.get())) {
    auto copy = cf::MutableArray::create();
    for (const cf::ObjectRef& element : array->values()) {
      copy->appendValue(copyWithoutPasswords(element));
    }
    return copy;
  }
  return value;
}

bool loadSettingsFile(const std::string& path, host::PMPrintSettings& settings,
                      std::string* error) {
  const auto fail = [&](std::string reason) {
    if (error != nullptr) *error = std::move(reason);
    return false;
  };
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return true;
    return fail("cannot read the settings file " + path + ": " + std::strerror(errno));
  }
  const auto root = cf::as<cf::Dictionary>(
      cf::readPropertyListFile(path, cf::Mutability::kMutableContainers));
  if (root == nullptr) {
    return fail("the settings file " + path + " is no XML property list of settings");
  }
  for (const auto& [key, value] : root->keysAndValues()) {
    if (const auto* name = cf::as<cf::String>(key.get())) {
      settings.setValue(name->utf8(), value, false);
    }
  }
  return true;
}

bool saveSettingsFile(const std::string& path, const host::PMPrintSettings& settings,
                      std::string* error) {
  auto root = cf::MutableDictionary::create();
  for (const auto& [key, value] : settings.entries()) {
    const auto* name = cf::as<cf::String>(key.get());
    if (name == nullptr || contract::isPasswordKey(name->utf8())) continue;
    auto kept = copyWithoutPasswords(value);
    // Only property lists can be written; the dialog keeps nothing else in the settings.
    if (cf::createXMLDataFromPropertyList(*kept) != nullptr) root->setValue(key, std::move(kept));
  }
  if (!cf::writePropertyListFile(path, *root, 0600)) {
    if (error != nullptr) *error = "cannot write the settings file " + path;
    return false;
  }
  return true;
}

}  // namespace vezel4::dialog
