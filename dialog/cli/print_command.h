#pragma once
// vezel4-print: the print dialog (dialog/print_dialog.h) driven by a command line
// (command_line.h) and written out (writers.h). main() only wires the process to runPrintCommand.
//
// A run, in order: the system version set; the PPD opened (from the file, or fetched from CUPS for
// the queue); the settings file loaded; the panels of the plug-in folder offered and created; the
// actions carried out in order (an action that cannot be carried out ends the run with status 2
// before any output); --show, --json, --summary; then, when --options, --print or --filter asks
// for it, the print step and those three in that order; last the settings file saved. With --gui,
// a display is opened first (status 1 without one), the printer is chosen in a window when
// neither --ppd nor --queue names it, and the window (gui/print_window.h) replaces the print
// step: status 0 when it printed, 3 when it was closed without printing; with --screenshot it
// draws its tabs and ends (0, or 3 when an alert was shown, as usual).

#include <iosfwd>
#include <optional>
#include <span>
#include <string>

namespace vezel4::print {

struct CommandContext {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  // Passwords are read from a terminal with a prompt on `err` and the echo off; else one line each.
  bool inputIsTerminal = false;
  std::optional<std::string> pluginsVariable;  // $VEZEL4_PLUGINS
  std::string executable;                      // the running program, for the default folders
};

// Runs vezel4-print with `args` (args[0] is the program name); the exit status.
[[nodiscard]] int runPrintCommand(std::span<const std::string> args, const CommandContext& context);

}  // namespace vezel4::print
