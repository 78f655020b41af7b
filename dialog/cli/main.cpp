// vezel4-print: see print_command.h.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "dialog/locations.h"
#include "print_command.h"

// Gathers what the command needs from its process (streams, whether input is a terminal, plugin
// folder, executable path) into one context, and hands the command's result back as the exit
// status. An empty VEZEL4_PLUGINS counts as unset.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  const char* plugins = std::getenv("VEZEL4_PLUGINS");
  const vezel4::print::CommandContext context{
      .in = std::cin,
      .out = std::cout,
      .err = std::cerr,
      .inputIsTerminal = isatty(STDIN_FILENO) == 1,
      .pluginsVariable = plugins != nullptr && *plugins != '\0'
                             ? std::optional<std::string>{plugins}
                             : std::nullopt,
      .executable = vezel4::dialog::runningExecutable(),
  };
  return vezel4::print::runPrintCommand(args, context);
}
