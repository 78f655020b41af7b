#include "codec_tool.h"

#include <fcntl.h>
#include <unistd.h>

// GCC's null-dereference analysis trips over the string handling that CLI11 instantiates here
// (CLI::detail::split), a false report from inside the library: not ours to change.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "codec/cipher.h"
#include "codec/encoding.h"
#include "codec/key_table.h"
#include "codec/private_values.h"
#include "contract/job_options.h"
#include "codec/utf8.h"
#include "contract/product.h"
#include "terminal/line_input.h"

namespace vezel4::codectool {
namespace {

using codec::kMaxValueBytes;

constexpr std::string_view kProgram = "vezel4-codec";

// The panel stores every password under this key.
constexpr std::uint32_t kPanelKeyId = 4;
constexpr std::uint32_t kPanelKeySubId = 0;

// Longest line read from the input; anything longer is refused without being kept.
constexpr std::size_t kMaxInputLine = codec::kMaxPasswordTextLength;

// A refusal: the exit status and the message for the user.
struct Refusal {
  int status;
  std::string message;
};

Refusal badInput(std::string message) { return {kExitBadInput, std::move(message)}; }

// The result of one command: the text to print, or why there is none.
struct Outcome {
  std::optional<std::string> text;
  Refusal refusal{kExitSuccess, {}};
};

Outcome refused(Refusal refusal) { return {std::nullopt, std::move(refusal)}; }
Outcome printed(std::string text) { return {std::move(text), {}}; }

using codec::isHexDigit;

// Position of the first byte that `accepted` refuses, or npos.
template <typename Predicate>
std::size_t firstRefused(std::string_view text, Predicate accepted) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!accepted(text[i])) return i;
  }
  return std::string_view::npos;
}

std::string byteName(char c) {
  constexpr char kDigits[] = "0123456789abcdef";
  const auto b = static_cast<unsigned char>(c);
  return std::string("0x") + kDigits[b >> 4U] + kDigits[b & 0x0FU];
}

// ---- Commands -----------------------------------------------------------------------------------

Outcome encode(std::string_view text) {
  if (!codec::isValidUtf8(text)) return refused(badInput("TEXT is not valid UTF-8"));
  if (text.size() > kMaxValueBytes) {
    return refused(badInput("TEXT is " + std::to_string(text.size()) + " bytes long, the limit is 1023"));
  }
  return printed(*codec::OVCFStringEncode(text));
}

Outcome decode(std::string_view encoded) {
  if (!codec::isAscii(encoded)) return refused(badInput("ENCODED is not ASCII"));
  if (encoded.size() > kMaxValueBytes) {
    return refused(badInput("ENCODED is " + std::to_string(encoded.size()) + " characters long, the limit is 1023"));
  }
  if (encoded.size() % 2 != 0) return refused(badInput("ENCODED is not nibble text: its length is odd"));
  if (const auto at = codec::findNonNibbleCharacter(encoded); at != std::string_view::npos) {
    return refused(badInput("ENCODED is not nibble text: character " + std::to_string(at + 1) +
                            " is not one of 0-9 : ; < = > ?"));
  }
  auto text = codec::OVCFStringDecode(encoded);
  if (!text) return refused(badInput("ENCODED does not decode to valid UTF-8"));
  return printed(std::move(*text));
}

Outcome hexEncode(std::string_view text) {
  if (!codec::isAscii(text)) return refused(badInput("TEXT is not ASCII"));
  if (text.size() > kMaxValueBytes) {
    return refused(badInput("TEXT is " + std::to_string(text.size()) + " characters long, the limit is 1023"));
  }
  // Every character must give two digits, or the hex text could not be read back.
  if (const auto at = firstRefused(text, [](char c) { return c >= 0x10; }); at != std::string_view::npos) {
    return refused(badInput("TEXT character " + std::to_string(at + 1) + " (" + byteName(text[at]) +
                            ") is a control character below 0x10, which hex text cannot carry"));
  }
  return printed(codec::hexEncode(text));
}

Outcome hexDecode(std::string_view hex) {
  if (!codec::isAscii(hex)) return refused(badInput("HEX is not ASCII"));
  if (hex.size() > 2 * kMaxValueBytes) {
    return refused(badInput("HEX is " + std::to_string(hex.size()) + " characters long, the limit is 2046"));
  }
  if (hex.size() % 2 != 0) return refused(badInput("HEX is not hex text: its length is odd"));
  if (const auto at = firstRefused(hex, isHexDigit); at != std::string_view::npos) {
    return refused(badInput("HEX is not hex text: character " + std::to_string(at + 1) + " is not a hex digit"));
  }
  std::string text = codec::hexDecode(hex);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    if (code < 0x10 || code > 0x7F) {
      return refused(badInput("HEX is not hex text: pair " + std::to_string(i + 1) + " (" +
                              std::string(hex.substr(2 * i, 2)) + ") is not a character code from 10 to 7f"));
    }
  }
  return printed(std::move(text));
}

Outcome encodePassword(std::string_view password, const codec::KeyTable& table) {
  // As the print dialog does, an empty password is stored as the empty text.
  if (password.empty()) return printed({});
  if (!codec::isValidUtf8(password)) return refused(badInput("the password is not valid UTF-8"));
  if (password.size() > codec::kMaxPasswordBytes) {
    return refused(badInput("the password is " + std::to_string(password.size()) +
                            " bytes long, the limit is 64 (longer ones do not decrypt to themselves)"));
  }
  // Decryption ends the text at the first "+" or NUL, so a password holding one would not come back.
  if (password.find_first_of(std::string_view("+\0", 2)) != std::string_view::npos) {
    return refused(badInput("the password contains '+' or a NUL byte, which its password text cannot carry"));
  }
  return printed(*codec::OVCFStringEncodeWithEncrypt(password, kPanelKeyId, kPanelKeySubId, table));
}

Outcome decodePassword(std::string_view text, const codec::KeyTable& table) {
  if (text.empty()) return printed({});
  if (!codec::isAscii(text)) return refused(badInput("the password text is not ASCII"));
  if (text.size() != codec::kPasswordTextLength) {
    return refused(badInput("a password text has 288 characters, this one has " + std::to_string(text.size())));
  }
  if (const auto i = codec::findNonPasswordTextPair(text); i != std::string_view::npos) {
    return refused(badInput("not a password text: characters " + std::to_string(i + 1) + " and " +
                            std::to_string(i + 2) + " are not '3' and a hex digit"));
  }
  auto password = codec::OVCFStringDecodeWithDecrypt(text, kPanelKeyId, kPanelKeySubId, table);
  if (!password) {
    return refused(badInput("the password text does not decrypt to UTF-8 text (was it made with another key table?)"));
  }
  return printed(std::move(*password));
}

// ---- Input --------------------------------------------------------------------------------------

// One line of the input without its LF (and a CR before it). Refuses an input that has no line at
// all or a line longer than kMaxInputLine.
std::optional<Refusal> readLine(std::istream& in, std::string& line) {
  switch (terminal::readLine(in, kMaxInputLine, line)) {
    case terminal::LineStatus::kRead:
      return std::nullopt;
    case terminal::LineStatus::kTooLong:
      return badInput("the input line is longer than " + std::to_string(kMaxInputLine) + " bytes");
    case terminal::LineStatus::kReadError:
      return Refusal{kExitFailure, "cannot read the standard input"};
    case terminal::LineStatus::kNoInput:
      break;
  }
  return badInput("nothing on the standard input");
}

std::optional<Refusal> readSecretLine(const ToolStreams& io, std::string_view prompt, bool hideEcho,
                                      std::string& line) {
  if (!io.inputIsTerminal) return readLine(io.in, line);
  // Echo goes off before the prompt shows: what is typed once the prompt is seen is neither
  // echoed nor flushed by the switch.
  std::optional<terminal::EchoOff> echoOff;
  if (hideEcho) echoOff.emplace();
  io.err << prompt << std::flush;
  auto refusal = readLine(io.in, line);
  if (hideEcho) io.err << '\n';
  return refusal;
}

// ---- Command line -------------------------------------------------------------------------------

struct Choices {
  std::string keyTableFile;
  std::string text;
  std::vector<std::string> passwords;  // prepare: the kinds, in order
  std::string document;
  std::string output;
};

void describe(CLI::App& app, Choices& choices) {
  app.description(
      "Encodes and decodes the values that Vezel4 secure print, document box, user authentication and "
      "account track jobs carry as job options: nibble text for names and numbers, password text for "
      "passwords.");
  app.set_version_flag("--version", std::string{contract::kDriverVersion});
  app.require_subcommand(1);
  app.fallthrough();
  // Unexpected arguments are refused below: a password given by mistake on the command line must
  // not be repeated in the message.
  app.allow_extras();
  app.add_option("--key-table", choices.keyTableFile,
                 "Provisioning file with the key table to encrypt and decrypt passwords with (default: "
                 "$VEZEL4_KEY_TABLE, else the installation's table)")
      ->type_name("FILE");
  app.footer(
      "Passwords are read from standard input, one line, never from the command line.\n"
      "Exit status: 0 success, 1 the key table cannot be used or the output cannot be written, 2 bad "
      "input or usage.");

  const auto textCommand = [&](const char* name, const char* what, const char* argument, const char* help) {
    CLI::App* command = app.add_subcommand(name, what);
    command->add_option(argument, choices.text, help)->required();
  };
  textCommand("encode", "Print the nibble text of TEXT (UTF-8, at most 1023 bytes)", "TEXT", "Text to encode");
  textCommand("decode", "Print the text whose nibble text is ENCODED", "ENCODED", "Nibble text to decode");
  textCommand("hex-encode", "Print the hex text of TEXT (ASCII, at most 1023 characters)", "TEXT",
              "Text to encode");
  textCommand("hex-decode", "Print the text whose hex text is HEX", "HEX", "Hex text to decode");
  std::vector<std::string> kinds;
  for (const contract::PasswordName& password : contract::kPasswordNames) kinds.emplace_back(password.name);
  CLI::App* prepare = app.add_subcommand(
      "prepare",
      "Write OUTPUT: the PostScript DOCUMENT with passwords from standard input inside it (one line "
      "each, in the order of --password); print the job option lp then needs");
  prepare->add_option("--password", choices.passwords, "A password to put in: secure, user or section")
      ->required()
      ->allow_extra_args(false)
      ->check(CLI::IsMember(kinds))
      ->type_name("KIND");
  prepare->add_option("DOCUMENT", choices.document, "PostScript with DSC comments")->required();
  prepare->add_option("OUTPUT", choices.output, "The file to write (mode 0600; it must not exist)")->required();
  for (const char* name : {"encode-password", "decode-password"}) {
    app.add_subcommand(
        name, std::string_view(name) == "encode-password"
                  ? "Read a password (one line, at most 64 bytes) from standard input and print its "
                    "password text"
                  : "Read a password text (one line) from standard input and print its password");
  }
}

Outcome runPasswordCommand(std::string_view name, const Choices& choices, const ToolStreams& io) {
  const codec::KeyTableResult table =
      choices.keyTableFile.empty() ? codec::installedKeyTable() : codec::loadKeyTable(choices.keyTableFile);
  if (!table.table) return refused({kExitFailure, table.error});

  const bool encoding = name == "encode-password";
  std::string line;
  if (auto refusal = readSecretLine(io, encoding ? "Password: " : "Password text: ", encoding, line)) {
    return refused(std::move(*refusal));
  }
  return encoding ? encodePassword(line, *table.table) : decodePassword(line, *table.table);
}


// ---- A document with private values ------------------------------------------------------------

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

std::string_view keyOf(std::string_view kind) {
  for (const contract::PasswordName& password : contract::kPasswordNames) {
    if (password.name == kind) return password.key;
  }
  return {};
}

// DOCUMENT open for reading, once it is known to take a private block.
Outcome openDocument(const std::string& path, File& file) {
  file = File{std::fopen(path.c_str(), "rb"), &std::fclose};
  if (file == nullptr) return refused(badInput("cannot open " + path + ": " + std::strerror(errno)));
  const codec::DocumentHead head = codec::examineDocument(fileno(file.get()));
  if (head.error != 0) return refused({kExitFailure, "cannot read " + path + ": " + std::strerror(head.error)});
  if (head.takesBlock) return printed({});
  switch (head.kind) {
    case codec::DocumentKind::kPdf:
      return refused(badInput(path + " is PDF: turn it into PostScript first (pdftops -level3 -origpagesizes " +
                              path + " FILE.ps) and prepare that"));
    case codec::DocumentKind::kDscPostScript:
      return refused(badInput(path + " has a first line longer than " + std::to_string(codec::kMaxPrivateLine) +
                              " bytes, or header comments longer than " +
                              std::to_string(codec::kMaxPrivateHeader / 2)));
    default:
      return refused(badInput(path + " is not PostScript with DSC comments (its first line does not begin "
                              "\"%!PS-Adobe-\"): CUPS would not hand the passwords to the filter"));
  }
}

// The password texts of the passwords read, one line for each kind, in order. An empty password
// puts nothing in, as the print dialog sends no password for an empty field.
Outcome readPasswords(const Choices& choices, const ToolStreams& io, const codec::KeyTable& table,
                      codec::PrivateValues& values) {
  for (const std::string& kind : choices.passwords) {
    std::string line;
    if (auto refusal = readSecretLine(io, "Password (" + kind + "): ", true, line)) return refused(std::move(*refusal));
    Outcome text = encodePassword(line, table);
    if (!text.text) return text;
    const std::string_view key = keyOf(kind);
    for (const auto& value : values) {
      if (value.first == key) return refused(badInput("--password " + kind + " is given twice"));
    }
    if (!text.text->empty()) values.emplace_back(key, std::move(*text.text));
  }
  return printed({});
}

Outcome prepareDocument(const Choices& choices, const ToolStreams& io) {
  File document{nullptr, &std::fclose};
  if (Outcome opened = openDocument(choices.document, document); !opened.text) return opened;
  const codec::KeyTableResult table =
      choices.keyTableFile.empty() ? codec::installedKeyTable() : codec::loadKeyTable(choices.keyTableFile);
  if (!table.table) return refused({kExitFailure, table.error});
  codec::PrivateValues values;
  if (Outcome read = readPasswords(choices, io, *table.table, values); !read.text) return read;
  const auto token = codec::newPrivateToken();
  if (!token) return refused({kExitFailure, std::string{"cannot make a token: "} + std::strerror(errno)});
  const std::string block = *codec::privateBlock(*token, values);

  // A new file that only its owner reads: it holds the password texts.
  const int fd = ::open(choices.output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    const std::string why = "cannot create " + choices.output + ": " + std::strerror(errno);
    return refused(errno == EEXIST ? badInput(why) : Refusal{kExitFailure, why});
  }
  File output{::fdopen(fd, "wb"), &std::fclose};
  if (output == nullptr) {
    ::close(fd);
    ::unlink(choices.output.c_str());
    return refused({kExitFailure, "cannot write " + choices.output});
  }
  const codec::CopyResult copied = codec::copyDocument(fileno(document.get()), block, [&output](std::span<const char> bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), output.get()) == bytes.size();
  });
  const bool closed = std::fclose(output.release()) == 0;
  if (copied.status != codec::CopyResult::Status::kDone || !closed) {
    ::unlink(choices.output.c_str());
    return refused({kExitFailure, copied.status == codec::CopyResult::Status::kReadFailed
                                      ? "cannot read " + choices.document + ": " + std::strerror(copied.error)
                                      : "cannot write " + choices.output});
  }
  return printed(std::string{contract::kPrivateToken} + '=' + *token);
}

}  // namespace

int runCodecTool(std::span<const std::string> args, const ToolStreams& io) {
  CLI::App app;
  app.name(std::string(kProgram));
  Choices choices;
  describe(app, choices);

  std::vector<const char*> argv;
  for (const auto& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error, io.out, io.err);
    return status == static_cast<int>(CLI::ExitCodes::Success) ? kExitSuccess : kExitBadInput;
  }

  const CLI::App* const command = app.get_subcommands().front();
  const std::string name = command->get_name();
  Outcome outcome;
  const bool passwordCommand = name == "encode-password" || name == "decode-password";
  if (const auto extras = app.remaining(true); !extras.empty()) {
    outcome = refused(badInput(passwordCommand    ? "takes no arguments; it reads standard input"
                               : name == "prepare" ? "takes DOCUMENT and OUTPUT only; it reads the passwords from standard input"
                                                   : "unexpected argument '" + extras.front() + "'"));
  } else if (name == "encode") {
    outcome = encode(choices.text);
  } else if (name == "decode") {
    outcome = decode(choices.text);
  } else if (name == "hex-encode") {
    outcome = hexEncode(choices.text);
  } else if (name == "hex-decode") {
    outcome = hexDecode(choices.text);
  } else if (name == "prepare") {
    outcome = prepareDocument(choices, io);
  } else {
    outcome = runPasswordCommand(name, choices, io);
  }

  if (!outcome.text) {
    io.err << kProgram << ": " << (outcome.refusal.status == kExitBadInput ? name + ": " : std::string())
           << outcome.refusal.message << '\n';
    return outcome.refusal.status;
  }
  io.out << *outcome.text << '\n';
  if (!io.out.flush()) {
    io.err << kProgram << ": cannot write the result\n";
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace vezel4::codectool
