#pragma once
// vezel4-codec: the value encodings and the password text on the command line, for administrators
// who print with plain `lp` and for debugging. main() only wires the process's streams to
// runCodecTool().
//
//   vezel4-codec [--key-table FILE] encode TEXT        nibble text of the UTF-8 TEXT
//   vezel4-codec decode ENCODED                        text of the nibble text ENCODED
//   vezel4-codec hex-encode TEXT                       hex text of the ASCII TEXT
//   vezel4-codec hex-decode HEX                        text of the hex text HEX
//   vezel4-codec [--key-table FILE] encode-password    password text of the password on stdin
//   vezel4-codec [--key-table FILE] decode-password    password of the password text on stdin
//
// Each result is written to the output followed by a newline. Passwords are read from the input,
// one line (a CR before its LF is dropped), never from the command line. The password commands
// use the key table named by --key-table, else the installation's (VEZEL4_KEY_TABLE, then the
// build setting, then the built-in table); the other commands use no key table.

#include <iosfwd>
#include <span>
#include <string>

namespace vezel4::codectool {

inline constexpr int kExitSuccess = 0;
// The key table cannot be used, or the output cannot be written.
inline constexpr int kExitFailure = 1;
// Bad input or usage: not ASCII, not valid UTF-8, too long, malformed encoding, unknown option.
inline constexpr int kExitBadInput = 2;

struct ToolStreams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  // When the input is a terminal, the password commands prompt on `err`, and encode-password
  // switches the terminal's echo off while the password is typed.
  bool inputIsTerminal = false;
};

// Runs the tool on `args` (args[0] is the program name) and returns the exit status. Messages go
// to `err`, help and version text and results to `out`.
[[nodiscard]] int runCodecTool(std::span<const std::string> args, const ToolStreams& io);

}  // namespace vezel4::codectool
