#include "dialog/settings_file.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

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

namespace {

std::string octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777U));
  return text;
}

// Why a file or folder of `status` is not to be trusted (see the header); empty when it is.
std::string distrust(const struct stat& status, bool folder) {
  const uid_t user = ::geteuid();
  if (status.st_uid != user && status.st_uid != 0) {
    return "belongs to another user (uid " + std::to_string(status.st_uid) + ")";
  }
  const bool sticky = folder && (status.st_mode & S_ISVTX) != 0;
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !sticky) {
    return "may be written by group or others (mode " + octal(status.st_mode) + ")";
  }
  return {};
}

// The user's home folder, resolved; empty when it cannot be found.
std::string homeFolder() {
  const passwd* entry = ::getpwuid(::geteuid());
  if (entry == nullptr || entry->pw_dir == nullptr) return {};
  std::error_code failure;
  const auto home = std::filesystem::canonical(entry->pw_dir, failure);
  return failure ? std::string{} : home.string();
}

// Why the settings file at `path`, whose status is `status`, is not to be trusted; empty when it
// is. The folders are those of the resolved path, as ssh walks them.
std::string distrustSettingsFile(const std::string& path, const struct stat& status) {
  if (std::string reason = distrust(status, false); !reason.empty()) return "it " + reason;
  std::error_code failure;
  std::filesystem::path folder = std::filesystem::canonical(path, failure).parent_path();
  if (failure) return "its path cannot be resolved: " + failure.message();
  const std::string home = homeFolder();
  for (;;) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
      return "its folder " + folder.string() + " cannot be examined: " + std::strerror(errno);
    }
    if (std::string reason = distrust(info, true); !reason.empty()) {
      return "its folder " + folder.string() + " " + reason;
    }
    if (folder == home || folder == folder.root_path()) return {};
    folder = folder.parent_path();
  }
}

// An upper bound of the dictionary keys of an XML property list: its "<key" tags.
std::size_t keyTags(std::string_view xml) {
  std::size_t count = 0;
  for (auto at = xml.find("<key"); at != std::string_view::npos; at = xml.find("<key", at + 4)) {
    ++count;
  }
  return count;
}

}  // namespace

Expected<void, std::string> loadSettingsFile(const std::string& path,
                                             host::PMPrintSettings& settings) {
  const auto fail = [](std::string reason) { return Unexpected{std::move(reason)}; };
  const Expected<cf::RegularFile, cf::FileFailure> file = cf::openRegularFile(path.c_str());
  if (!file) {
    if (file.error().error == ENOENT) return {};
    return fail("cannot read the settings file " + path + ": " + file.error().text());
  }
  if (const std::string reason = distrustSettingsFile(path, file->info); !reason.empty()) {
    return fail("the settings file " + path + " is refused: " + reason);
  }
  const auto tooLarge = [&] {
    return fail("the settings file " + path + " is refused: it is larger than " +
                std::to_string(kMaxSettingsFileBytes) + " bytes");
  };
  if (static_cast<std::size_t>(file->info.st_size) > kMaxSettingsFileBytes) return tooLarge();
  const Expected<cf::DataRef, int> data =
      cf::createDataWithContentsOfFileDescriptor(file->fd.get(), kMaxSettingsFileBytes);
  if (!data) {
    if (data.error() == EFBIG) return tooLarge();  // it grew while it was read
    return fail("cannot read the settings file " + path + ": " + std::strerror(data.error()));
  }
  const auto bytes = (*data)->bytes();
  const std::string_view xml{reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  if (keyTags(xml) > kMaxSettingsFileKeys) {
    return fail("the settings file " + path + " is refused: it has more than " +
                std::to_string(kMaxSettingsFileKeys) + " keys");
  }
  const auto root = cf::as<cf::Dictionary>(
      cf::createPropertyListFromXMLData(xml, cf::Mutability::kMutableContainers));
  if (root == nullptr) {
    return fail("the settings file " + path + " is no XML property list of settings");
  }
  for (const auto& [key, value] : root->keysAndValues()) {
    const auto* name = cf::as<cf::String>(key.get());
    if (name != nullptr && cf::as<cf::String>(value.get()) == nullptr) {
      settings.setValue(name->utf8(), value, false);
    }
  }
  return {};
}

Expected<void, std::string> saveSettingsFile(const std::string& path,
                                             const host::PMPrintSettings& settings) {
  auto root = cf::MutableDictionary::create();
  for (const auto& [key, value] : settings.entries()) {
    const auto* name = cf::as<cf::String>(key.get());
    if (name == nullptr || contract::isPasswordKey(name->utf8())) continue;
    auto kept = copyWithoutPasswords(value);
    // Only property lists can be written; the dialog keeps nothing else in the settings.
    if (cf::createXMLDataFromPropertyList(*kept) != nullptr) root->setValue(key, std::move(kept));
  }
  if (!cf::writePropertyListFile(path, *root, 0600))
    return Unexpected{"cannot write the settings file " + path};
  return {};
}

}  // namespace vezel4::dialog
