/*
 * Chooses between the build tree's plug-ins, filter and catalogues and the installed ones, by the
 * folder the program runs from.
 */
#include "dialog/locations.h"

#include <filesystem>
#include <system_error>

#ifndef VEZEL4_PRINT_BUILD_FOLDER
#error "the build defines where the build tree and the installation keep things"
#endif

namespace vezel4::dialog {
namespace {

namespace fs = std::filesystem;

fs::path resolved(const fs::path& path) {
  std::error_code failure;
  // Resolves links and accepts a path whose end does not exist, so two spellings of one folder
  // compare equal; on failure only the text is tidied, /a/b/../c to /a/c.
  fs::path real = fs::weakly_canonical(path, failure);
  return failure ? path.lexically_normal() : real;
}

}  // namespace

const BuildLayout& configuredLayout() {
  static const BuildLayout layout{
      .buildProgramFolder = VEZEL4_PRINT_BUILD_FOLDER,
      .build = {.plugins = VEZEL4_BUILD_PLUGIN_FOLDER,
                .filter = VEZEL4_BUILD_FILTER,
                .catalogues = VEZEL4_BUILD_LOCALE_FOLDER},
      .installed = {.plugins = VEZEL4_INSTALLED_PLUGIN_FOLDER,
                    .filter = VEZEL4_INSTALLED_FILTER,
                    .catalogues = VEZEL4_INSTALLED_LOCALE_FOLDER},
  };
  return layout;
}

Locations defaultLocations(const std::string& executable, const BuildLayout& layout) {
  // An unknown executable or build folder means the installed places.
  if (!executable.empty() && !layout.buildProgramFolder.empty() &&
      resolved(fs::path{executable}.parent_path()) == resolved(layout.buildProgramFolder)) {
    return layout.build;
  }
  return layout.installed;
}

std::string runningExecutable() {
  // Linux's link to the running program; a failure gives "", which defaultLocations takes as
  // installed.
  std::error_code failure;
  fs::path path = fs::read_symlink("/proc/self/exe", failure);
  return failure ? std::string{} : path.string();
}

}  // namespace vezel4::dialog
