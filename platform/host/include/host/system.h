#pragma once
// System services: the system version query, the user's Preferences folder and the user's full
// name, each with a value a host or a test can set. (The system log is toolkit/log.h.)
//
// The values are process-wide and meant to be set by the host at start-up (or by a test) from
// the thread that runs the panels.

#include <cstdint>
#include <optional>
#include <string>

#include "cf/api.h"
#include "cf/string.h"

namespace vezel4::host {

using OSErr = std::int16_t;
using OSStatus = std::int32_t;
using OSType = std::uint32_t;

inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus paramErr = -50;
inline constexpr OSStatus fnfErr = -43;                     // folder not found
inline constexpr OSStatus gestaltUndefSelectorErr = -5551;  // the query is not available

// A four-character code: the first character in the most significant byte.
[[nodiscard]] constexpr OSType fourCharCode(const char (&code)[5]) noexcept {
  return (static_cast<OSType>(static_cast<unsigned char>(code[0])) << 24U) |
         (static_cast<OSType>(static_cast<unsigned char>(code[1])) << 16U) |
         (static_cast<OSType>(static_cast<unsigned char>(code[2])) << 8U) |
         static_cast<OSType>(static_cast<unsigned char>(code[3]));
}

inline constexpr OSType gestaltSystemVersion = fourCharCode("sysv");

// The system version query. For 'sysv': noErr and the version as binary-coded decimal digits
// (0x1040 is 10.4.0) when a version is set, else gestaltUndefSelectorErr: this platform has no
// such version unless the host gives one. Every other selector: gestaltUndefSelectorErr. The
// response is written only on success; a null response gives paramErr.
VEZEL4_PLATFORM_API OSErr Gestalt(OSType selector, std::int32_t* response);
// Sets the version 'sysv' reports; nothing makes the query unavailable again (the default).
VEZEL4_PLATFORM_API void setSystemVersion(std::optional<std::uint32_t> version);

// The version the hosts of the panels set at start-up: 10.4.9, a system on which the page format
// carries its own paper names and scale to fit exists.
inline constexpr std::uint32_t kHostSystemVersion = 0x1049;

// Sets the version 'sysv' reports for its lifetime and then puts back what was set before
// (nothing: the query is unavailable again). Scopes must end in the reverse order of their start.
class VEZEL4_PLATFORM_API ScopedSystemVersion {
 public:
  explicit ScopedSystemVersion(std::uint32_t version);
  ScopedSystemVersion(const ScopedSystemVersion&) = delete;
  ScopedSystemVersion& operator=(const ScopedSystemVersion&) = delete;
  ~ScopedSystemVersion();

 private:
  std::optional<std::uint32_t> previous_;
};

// Folder domains and types of FSFindFolder.
inline constexpr std::int16_t kUserDomain = -32763;
inline constexpr OSType kPreferencesFolderType = fourCharCode("pref");
inline constexpr bool kCreateFolder = true;
inline constexpr bool kDontCreateFolder = false;

// The user's Preferences folder as a POSIX path: the folder set with setPreferencesFolder, else
// $XDG_CONFIG_HOME, else ~/.config (the home folder from $HOME or the password database). noErr
// when the folder exists (or was made, with kCreateFolder); fnfErr when it does not exist or no
// home is known; paramErr for another domain or folder type or a null path.
VEZEL4_PLATFORM_API OSErr FSFindFolder(std::int16_t domain, OSType folderType, bool createFolder,
                                       std::string* path);
VEZEL4_PLATFORM_API void setPreferencesFolder(std::optional<std::string> path);

// The user's full name: the name set with setFullUserName, else the full-name part of the
// account's entry in the password database (its GECOS field up to the first comma), else the
// login name; the empty string when the account is unknown.
[[nodiscard]] VEZEL4_PLATFORM_API cf::StringRef NSFullUserName();
VEZEL4_PLATFORM_API void setFullUserName(std::optional<std::string> name);

}  // namespace vezel4::host
