#pragma once
// The command line of vezel4-print (CLI11):
//
//   vezel4-print (--ppd FILE [--printer NAME] | --queue NAME) [--plugins DIR] [--settings FILE]
//                [ACTION…] [OUTPUT…]
//   vezel4-print --gui [FILE] [--screenshot DIR] [--ppd FILE [--printer NAME] | --queue NAME] …
//
// Actions keep the order they are given in; outputs are written in a fixed order after them.
// --gui opens the window after the actions and the state outputs (--show, --json, --summary); its
// Print button is the print step, so it takes none of --options, --print and --filter. Without
// --ppd and --queue it asks for the printer.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "contract/job_options.h"
#include "result/expected.h"

namespace vezel4::print {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailure = 1;  // PPD unreadable, a bundle cannot be loaded, CUPS refused
inline constexpr int kExitUsage = 2;    // usage, or an action that cannot be carried out
inline constexpr int kExitStopped = 3;  // an alert was shown or a panel stopped the print

struct Action {
  enum class Kind {
    kSelect,
    kCheck,
    kUncheck,
    kUser,
    kType,
    kPassword,
    kPaper,
    kLandscape,
    kFitTo
  };
  Kind kind = Kind::kSelect;
  std::string argument;  // as given on the command line (for messages)
  // kSelect: option and choice; kCheck, kUncheck: option; kUser: "public" or "private"; kType:
  // field name and text; kPassword: "secure", "user" or "section"; kPaper: keyword, or name and
  // size; kFitTo: the paper name.
  std::string name;
  std::string value;
  std::optional<double> width;  // kPaper with a size: width and height in points
  std::optional<double> height;
};

struct Invocation {
  std::optional<std::string> ppd;
  std::optional<std::string> printer;
  std::optional<std::string> queue;
  std::optional<std::string> plugins;
  std::optional<std::string> settings;
  std::vector<Action> actions;
  bool show = false;
  bool json = false;
  bool summary = false;
  bool options = false;
  std::optional<std::string> printFile;
  std::optional<std::string> filterFile;
  std::optional<std::string> filterProgram;
  std::optional<std::string> title;
  std::optional<std::uint32_t> systemVersion;
  bool gui = false;                        // --gui
  std::optional<std::string> guiDocument;  // its FILE
  std::optional<std::string> screenshot;   // --screenshot DIR

  // True when an output needs the print step.
  [[nodiscard]] bool printStep() const noexcept { return options || printFile || filterFile; }
};

// The settings key of the Security field `--type` names ("secure-id" …), or nothing.
[[nodiscard]] std::optional<std::string> textFieldKey(std::string_view field);
// The settings key of the password field `--password` names ("secure" …), or nothing.
[[nodiscard]] std::optional<std::string> passwordFieldKey(std::string_view field);
// The settings key of the user radio matrix.
inline constexpr const char* kUserTypeKey = contract::kUserType;

// Parses `args` (args[0] is the program name): the invocation, or the status to exit with at once:
// kExitDone after help or the version (written to `out`), kExitUsage after an error (written to
// `err`).
[[nodiscard]] Expected<Invocation, int> parseCommandLine(std::span<const std::string> args,
                                                         std::ostream& out, std::ostream& err);

}  // namespace vezel4::print
