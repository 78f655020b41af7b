// vezel4-codec: see codec_tool.h.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "codec_tool.h"

// Hands over the process's arguments and standard streams; the tool prompts and hides typing when
// isatty() reports a terminal.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  const vezel4::codectool::ToolStreams io{std::cin, std::cout, std::cerr,
                                          isatty(STDIN_FILENO) == 1};
  return vezel4::codectool::runCodecTool(args, io);
}
