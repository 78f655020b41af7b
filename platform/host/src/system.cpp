#include "host/system.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

namespace vezel4::host {
namespace {

// An empty optional means no override. That differs from an empty string: an empty folder makes
// FSFindFolder fail instead of falling back to the default.
struct Values {
  std::optional<std::uint32_t> systemVersion;
  std::optional<std::string> preferencesFolder;
  std::optional<std::string> fullUserName;
};

// Built on first use, so it also works during the start-up of other static objects.
Values& values() {
  static Values v;
  return v;
}

// The account's password-database entry, read with the reentrant call.
struct Account {
  std::string loginName;
  std::string gecos;
  std::string home;
};

std::optional<Account> currentAccount() {
  // sysconf gives -1 when it has no figure, hence the fallback size.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384U);
  struct passwd entry {};
  struct passwd* result = nullptr;
  for (;;) {
    const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result);
    // ERANGE means the entry did not fit. Starting from 16384, six doublings reach 1048576, where
    // growth stops and a further ERANGE counts as failure.
    if (error == ERANGE && buffer.size() < (1U << 20U)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // A missing account is reported as error 0 with a null result, so both must be checked.
    if (error != 0 || result == nullptr) return std::nullopt;
    break;
  }
  // The fields of entry point into buffer, which dies on return, so they are copied into strings.
  return Account{entry.pw_name != nullptr ? entry.pw_name : "",
                 entry.pw_gecos != nullptr ? entry.pw_gecos : "",
                 entry.pw_dir != nullptr ? entry.pw_dir : ""};
}

std::optional<std::string> defaultPreferencesFolder() {
  // The test for a leading slash skips relative and empty values alike.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    return std::string{config};
  }
  std::string home;
  if (const char* h = std::getenv("HOME"); h != nullptr && h[0] == '/') {
    home = h;
  } else if (const auto account = currentAccount(); account && !account->home.empty()) {
    home = account->home;
  } else {
    return std::nullopt;
  }
  return home + "/.config";
}

// stat follows symbolic links, so a link to a folder counts as one.
bool isFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

OSErr Gestalt(OSType selector, std::int32_t* response) {
  if (response == nullptr) return paramErr;
  if (selector != gestaltSystemVersion || !values().systemVersion) return gestaltUndefSelectorErr;
  *response = static_cast<std::int32_t>(*values().systemVersion);
  return noErr;
}

void setSystemVersion(std::optional<std::uint32_t> version) { values().systemVersion = version; }

ScopedSystemVersion::ScopedSystemVersion(std::uint32_t version)
    : previous_(values().systemVersion) {
  setSystemVersion(version);
}

ScopedSystemVersion::~ScopedSystemVersion() { setSystemVersion(previous_); }

OSErr FSFindFolder(std::int16_t domain, OSType folderType, bool createFolder, std::string* path) {
  if (path == nullptr || domain != kUserDomain || folderType != kPreferencesFolderType) {
    return paramErr;
  }
  const auto folder =
      values().preferencesFolder ? values().preferencesFolder : defaultPreferencesFolder();
  if (!folder || folder->empty()) return fnfErr;
  if (!isFolder(*folder)) {
    if (!createFolder || ::mkdir(folder->c_str(), 0700) != 0) return fnfErr;
  }
  *path = *folder;
  return noErr;
}

void setPreferencesFolder(std::optional<std::string> path) {
  values().preferencesFolder = std::move(path);
}

cf::StringRef NSFullUserName() {
  if (values().fullUserName) return cf::str(*values().fullUserName);
  const auto account = currentAccount();
  if (!account) return cf::String::create();
  // The name is the part before the first comma: "Front Desk,Room 5" gives "Front Desk". Without a
  // comma, find returns npos and the whole field is taken.
  const std::string fullName = account->gecos.substr(0, account->gecos.find(','));
  const std::string& name = fullName.empty() ? account->loginName : fullName;
  // Password databases are UTF-8 on this platform; anything else is read as ISO Latin 1.
  if (auto s = cf::String::createWithUTF8(name)) return s;
  return cf::String::createWithBytes(name, cf::kCFStringEncodingISOLatin1);
}

void setFullUserName(std::optional<std::string> name) { values().fullUserName = std::move(name); }

}  // namespace vezel4::host
