#pragma once
// Where vezel4-print finds the panel bundles, the filter and its catalogues when it is not told: the ones of the
// same build. A program run from the build tree takes those built beside it, an installed one
// the installed ones.

#include <string>

namespace vezel4::dialog {

struct Locations {
  std::string plugins;     // the plug-in folder
  std::string filter;      // the filter program
  std::string catalogues;  // the locale folder of vezel4-print's catalogues (dialog/translation.h)
};

// The two places a build puts things, and where its program lies in the build tree.
struct BuildLayout {
  std::string buildProgramFolder;  // the folder the build writes vezel4-print into
  Locations build;                 // the bundles and the filter in the build tree
  Locations installed;             // where the installation puts them
};

// The layout this build was configured with.
[[nodiscard]] const BuildLayout& configuredLayout();

// `layout.build` when the program `executable` lies in `layout.buildProgramFolder` (both taken
// with their links resolved), else `layout.installed`.
[[nodiscard]] Locations defaultLocations(const std::string& executable, const BuildLayout& layout);

// The running program's path (/proc/self/exe); empty when it cannot be read.
[[nodiscard]] std::string runningExecutable();

}  // namespace vezel4::dialog
