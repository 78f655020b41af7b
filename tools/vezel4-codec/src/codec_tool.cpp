/*
 * Turns one command line into one printed result and an exit status. runCodecTool() has CLI11 fill
 * a Choices, then picks a command function by the subcommand's name. Each gives an Outcome: the
 * text to print, or a Refusal with a status and a message, and runCodecTool() prints either one.
 * The encoders and decoders check their input before they call the codec library, so a refusal can
 * name the exact position. Commands that handle passwords load the key table first and read lines
 * from the input afterwards. The prepare command also checks its document beforehand and creates
 * its output file last.
 */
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
#include "codec/utf8.h"
#include "contract/job_options.h"
#include "contract/private_block.h"
#include "contract/product.h"
#include "contract/security_fields.h"
#include "document/file.h"
#include "document/prepared_document.h"
#include "result/expected.h"
#include "terminal/line_input.h"

namespace vezel4::codectool {
namespace {

using codec::kMaxValueBytes;

// Set as the parser's name as well, so help and messages show this name however the tool was
// started.
constexpr std::string_view kProgram = "vezel4-codec";

// Longest line read from the input; anything longer is refused without being kept.
constexpr std::size_t kMaxInputLine = codec::kMaxPasswordTextLength;

// A refusal: the exit status and the message for the user.
struct Refusal {
  // runCodecTool() returns this number as it stands, and also decides by it whether the message
  // gets the command's name in front.
  int status = kExitFailure;
  // Holds no program name and no line break: runCodecTool() adds both when it prints.
  std::string message;
};

// Status 2, for what other input would cure. Such a message is printed with the command's name, as
// in "vezel4-codec: encode: TEXT is not valid UTF-8".
Unexpected<Refusal> badInput(std::string message) {
  return Unexpected{Refusal{kExitBadInput, std::move(message)}};
}
// Status 1, for a key table, stream or file that cannot be used. Such a message is printed without
// the command's name.
Unexpected<Refusal> failure(std::string message) {
  return Unexpected{Refusal{kExitFailure, std::move(message)}};
}

// The result of one command: the text to print, or why there is none.
using Outcome = Expected<std::string, Refusal>;
// A step that gives nothing to print.
using Step = Expected<void, Refusal>;

using codec::isHexDigit;

// Position of the first byte that `accepted` refuses, or npos.
template <typename Predicate>
std::size_t firstRefused(std::string_view text, Predicate accepted) {
  // The position counts from 0, and the callers add 1 for their messages. An empty text gives
  // npos, so it counts as accepted.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!accepted(text[i])) return i;
  }
  return std::string_view::npos;
}

std::string byteName(char c) {
  constexpr char kDigits[] = "0123456789abcdef";
  // A negative char would give a negative index into kDigits after the shift, so the byte is made
  // unsigned first. A tab gives the digits 0 and 9, hence "0x09".
  const auto b = static_cast<unsigned char>(c);
  return std::string("0x") + kDigits[b >> 4U] + kDigits[b & 0x0FU];
}

// ---- Commands -----------------------------------------------------------------------------------

Outcome encode(std::string_view text) {
  // Each byte becomes two characters, 0x30 plus its high half and 0x30 plus its low half: the
  // bytes C3 A9 give "<3:9". A text that is both invalid and too long is reported as invalid.
  if (!codec::isValidUtf8(text)) return badInput("TEXT is not valid UTF-8");
  // Counts bytes, not characters, so an accented letter of two bytes uses up two. The message
  // spells the limit out and has to change together with kMaxValueBytes.
  if (text.size() > kMaxValueBytes) {
    return badInput("TEXT is " + std::to_string(text.size()) + " bytes long, the limit is 1023");
  }
  // Dereferenced without a test: this relies on the two checks above covering what the encoder
  // refuses.
  return *codec::OVCFStringEncode(text);
}

Outcome decode(std::string_view encoded) {
  if (!codec::isAscii(encoded)) return badInput("ENCODED is not ASCII");
  // The limit applies to the encoded text. With the even length asked for below, the longest text
  // accepted has 1022 characters and gives 511 bytes.
  if (encoded.size() > kMaxValueBytes) {
    return badInput("ENCODED is " + std::to_string(encoded.size()) +
                    " characters long, the limit is 1023");
  }
  if (encoded.size() % 2 != 0) return badInput("ENCODED is not nibble text: its length is odd");
  // In "31A2" the A is at position 2 and is reported as character 3. Hex letters are refused
  // because nibble text writes the values ten to fifteen as : ; < = > ?.
  if (const auto at = codec::findNonNibbleCharacter(encoded); at != std::string_view::npos) {
    return badInput("ENCODED is not nibble text: character " + std::to_string(at + 1) +
                    " is not one of 0-9 : ; < = > ?");
  }
  // Well-formed nibble text can still hold bytes that are not UTF-8: "<3" is the single byte C3,
  // which starts a sequence and does not finish it.
  auto text = codec::OVCFStringDecode(encoded);
  if (!text) return badInput("ENCODED does not decode to valid UTF-8");
  return std::move(*text);
}

Outcome hexEncode(std::string_view text) {
  // Has to come before the control character test: where char is signed, a byte from 0x80 up is
  // negative and would be reported there as a code below 0x10.
  if (!codec::isAscii(text)) return badInput("TEXT is not ASCII");
  if (text.size() > kMaxValueBytes) {
    return badInput("TEXT is " + std::to_string(text.size()) +
                    " characters long, the limit is 1023");
  }
  // Every character must give two digits, or the hex text could not be read back.
  if (const auto at = firstRefused(text, [](char c) { return c >= 0x10; });
      at != std::string_view::npos) {
    // For "a", a tab and "b", the position is 1, so the message names character 2 and byteName()
    // adds 0x09.
    return badInput("TEXT character " + std::to_string(at + 1) + " (" + byteName(text[at]) +
                    ") is a control character below 0x10, which hex text cannot carry");
  }
  return codec::hexEncode(text);
}

Outcome hexDecode(std::string_view hex) {
  if (!codec::isAscii(hex)) return badInput("HEX is not ASCII");
  // Two digits for each of at most 1023 characters. A text of 2047 digits is refused here, before
  // its odd length is looked at.
  if (hex.size() > 2 * kMaxValueBytes) {
    return badInput("HEX is " + std::to_string(hex.size()) + " characters long, the limit is 2046");
  }
  if (hex.size() % 2 != 0) return badInput("HEX is not hex text: its length is odd");
  if (const auto at = firstRefused(hex, isHexDigit); at != std::string_view::npos) {
    return badInput("HEX is not hex text: character " + std::to_string(at + 1) +
                    " is not a hex digit");
  }
  // The text is known to be whole pairs of hex digits by now, so byte i of the result comes from
  // the digits at 2 * i and 2 * i + 1. The loop relies on this to quote the pair.
  std::string text = codec::hexDecode(hex);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    // Holds the result to the codes that hexEncode() accepts. In "3109" the byte at 1 is 0x09, so
    // the message names pair 2 and quotes "09".
    if (code < 0x10 || code > 0x7F) {
      return badInput("HEX is not hex text: pair " + std::to_string(i + 1) + " (" +
                      std::string(hex.substr(2 * i, 2)) +
                      ") is not a character code from 10 to 7f");
    }
  }
  return text;
}

// A password that is not empty becomes 72 cipher bytes, each written as two nibble characters and
// each of those as two hex digits: 72 * 4 = 288 characters. The encode-password and prepare
// commands both come through here, so they refuse the same passwords.
Outcome encodePassword(std::string_view password, const codec::KeyTable& table) {
  // As the print dialog does, an empty password is stored as the empty text.
  if (password.empty()) return std::string{};
  if (!codec::isValidUtf8(password)) return badInput("the password is not valid UTF-8");
  // The limit is in bytes of UTF-8, so a password with accented letters reaches it with fewer than
  // 64 characters.
  if (password.size() > codec::kMaxPasswordBytes) {
    return badInput("the password is " + std::to_string(password.size()) +
                    " bytes long, the limit is 64 (longer ones do not decrypt to themselves)");
  }
  // Decryption ends the text at the first "+" or NUL, so a password holding one would not come back.
  if (password.find_first_of(std::string_view("+\0", 2)) != std::string_view::npos) {
    return badInput(
        "the password contains '+' or a NUL byte, which its password text cannot carry");
  }
  // Dereferenced without a test, as in encode(): the checks above have to keep out what the
  // encoder refuses.
  return *codec::OVCFStringEncodeWithEncrypt(password, contract::kPasswordKeyId,
                                             contract::kPasswordKeySubId, table);
}

Outcome decodePassword(std::string_view text, const codec::KeyTable& table) {
  // Mirrors the empty password in encodePassword(). Without this line the length check below would
  // refuse it.
  if (text.empty()) return std::string{};
  if (!codec::isAscii(text)) return badInput("the password text is not ASCII");
  // The length is fixed, whatever the password's own length. An exact 288 is also even, so the
  // pair check that follows never meets half a pair.
  if (text.size() != codec::kPasswordTextLength) {
    return badInput("a password text has 288 characters, this one has " +
                    std::to_string(text.size()));
  }
  // Each pair is the hex code of one nibble character, 0x30 to 0x3F, hence a '3' and a hex digit.
  // The position is that of the pair's first character: a bad last pair has i = 286 and is
  // reported as characters 287 and 288.
  if (const auto i = codec::findNonPasswordTextPair(text); i != std::string_view::npos) {
    return badInput("not a password text: characters " + std::to_string(i + 1) + " and " +
                    std::to_string(i + 2) + " are not '3' and a hex digit");
  }
  auto password = codec::OVCFStringDecodeWithDecrypt(text, contract::kPasswordKeyId,
                                                     contract::kPasswordKeySubId, table);
  if (!password) {
    return badInput(
        "the password text does not decrypt to UTF-8 text (was it made with another key table?)");
  }
  return std::move(*password);
}

// ---- Input --------------------------------------------------------------------------------------

// One line of the input without its LF (and a CR before it). Refuses an input that has no line at
// all or a line longer than kMaxInputLine.
Outcome readLine(std::istream& in) {
  Expected<std::string, terminal::LineFailure> line = terminal::readLine(in, kMaxInputLine);
  // An empty line is a result too, an empty string. It is not the same as kNoInput, where no line
  // came at all.
  if (line) return *std::move(line);
  switch (line.error()) {
    case terminal::LineFailure::kTooLong:
      return badInput("the input line is longer than " + std::to_string(kMaxInputLine) + " bytes");
    case terminal::LineFailure::kReadError:
      return failure("cannot read the standard input");
    // Leaves the switch for the return below it, so the function ends with a value whichever error
    // it was given.
    case terminal::LineFailure::kNoInput:
      break;
  }
  return badInput("nothing on the standard input");
}

Outcome readSecretLine(const ToolStreams& io, std::string_view prompt, bool hideEcho) {
  // Input from a pipe or a file gets no prompt, so a script finds nothing on standard error unless
  // something is wrong.
  if (!io.inputIsTerminal) return readLine(io.in);
  // Echo goes off before the prompt shows: what is typed once the prompt is seen is neither
  // echoed nor flushed by the switch.
  std::optional<terminal::EchoOff> echoOff;
  // The object lives until this function returns, so it covers the whole read, including one that
  // fails.
  if (hideEcho) echoOff.emplace();
  io.err << prompt << std::flush;
  Outcome line = readLine(io.in);
  // The user's Enter was not echoed either. Without this line break, the next output would
  // continue on the line of the prompt.
  if (hideEcho) io.err << '\n';
  return line;
}

// ---- Command line -------------------------------------------------------------------------------

struct Choices {
  // Empty when --key-table is not given; keyTableOf() then takes the installed table.
  std::string keyTableFile;
  // The argument of encode, decode, hex-encode and hex-decode. One subcommand runs at a time, so
  // they can share the field.
  std::string text;
  std::vector<std::string> passwords;  // prepare: the kinds, in order
  std::string document;
  std::string output;
};

// The options keep references to the fields of choices and CLI11 fills them during the parse, so
// the object must stay where it is until then.
void describe(CLI::App& app, Choices& choices) {
  app.description(
      "Encodes and decodes the values that Vezel4 secure print, document box, user authentication "
      "and "
      "account track jobs carry as job options: nibble text for names and numbers, password text "
      "for "
      "passwords.");
  app.set_version_flag("--version", std::string{contract::kDriverVersion});
  // Exactly one subcommand has to be given; runCodecTool() relies on it when it takes the first
  // without a test.
  app.require_subcommand(1);
  // Lets --key-table follow the subcommand too, since an option the subcommand does not know is
  // passed up to app. This and allow_extras() must come before add_subcommand(), because a new
  // subcommand copies them from its parent.
  app.fallthrough();
  // Unexpected arguments are refused below: a password given by mistake on the command line must
  // not be repeated in the message.
  app.allow_extras();
  app.add_option(
         "--key-table", choices.keyTableFile,
         "Provisioning file with the key table to encrypt and decrypt passwords with (default: "
         "$VEZEL4_KEY_TABLE, else the installation's table)")
      ->type_name("FILE");
  app.footer(
      "Passwords are read from standard input, one line, never from the command line.\n"
      "Exit status: 0 success, 1 the key table cannot be used or the output cannot be written, 2 "
      "bad "
      "input or usage.");

  const auto textCommand = [&](const char* name, const char* what, const char* argument,
                               const char* help) {
    CLI::App* command = app.add_subcommand(name, what);
    // The argument has to be there but may be empty: encode with "" prints an empty line, while
    // encode with nothing after it is a usage error.
    command->add_option(argument, choices.text, help)->required();
  };
  textCommand("encode", "Print the nibble text of TEXT (UTF-8, at most 1023 bytes)", "TEXT",
              "Text to encode");
  textCommand("decode", "Print the text whose nibble text is ENCODED", "ENCODED",
              "Nibble text to decode");
  textCommand("hex-encode", "Print the hex text of TEXT (ASCII, at most 1023 characters)", "TEXT",
              "Text to encode");
  textCommand("hex-decode", "Print the text whose hex text is HEX", "HEX", "Hex text to decode");
  // Collects the names the parser accepts for --password, which are the fields marked as
  // passwords. readPasswords() looks the same names up again to get each field's key.
  std::vector<std::string> kinds;
  for (const contract::SecurityField& field : contract::kSecurityFields) {
    if (field.password) kinds.emplace_back(field.commandLine);
  }
  CLI::App* prepare =
      app.add_subcommand("prepare",
                         "Write OUTPUT: the PostScript DOCUMENT with passwords from standard input "
                         "inside it (one line "
                         "each, in the order of --password); print the job option lp then needs");
  // The option may be repeated, with one KIND each time. Without allow_extra_args(false), an
  // option bound to a vector would also swallow the DOCUMENT and OUTPUT that follow it.
  prepare
      ->add_option("--password", choices.passwords,
                   "A password to put in: " + contract::commandLineNames(true, ", ", " or "))
      ->required()
      ->allow_extra_args(false)
      ->check(CLI::IsMember(kinds))
      ->type_name("KIND");
  prepare->add_option("DOCUMENT", choices.document, "PostScript with DSC comments")->required();
  prepare->add_option("OUTPUT", choices.output, "The file to write (mode 0600; it must not exist)")
      ->required();
  // No argument is declared for these two, so a password typed after the command ends up among the
  // extras, which runCodecTool() refuses without quoting them.
  for (const char* name : {"encode-password", "decode-password"}) {
    app.add_subcommand(
        name,
        std::string_view(name) == "encode-password"
            ? "Read a password (one line, at most 64 bytes) from standard input and print its "
              "password text"
            : "Read a password text (one line) from standard input and print its password");
  }
}

// The key table of --key-table, else the installation's.
Expected<codec::KeyTable, Refusal> keyTableOf(const Choices& choices) {
  // A file that was named but cannot be used is a failure; the installed table does not step in
  // for it.
  codec::KeyTableResult table = choices.keyTableFile.empty()
                                    ? codec::installedKeyTable()
                                    : codec::loadKeyTable(choices.keyTableFile);
  if (!table) return failure(std::move(table).error());
  return *std::move(table);
}

Outcome runPasswordCommand(std::string_view name, const Choices& choices, const ToolStreams& io) {
  // Loaded before the prompt, so nobody types a password that then cannot be encrypted, and an
  // unusable table is reported whatever the input holds.
  const Expected<codec::KeyTable, Refusal> table = keyTableOf(choices);
  if (!table) return Unexpected{table.error()};

  // Anything but "encode-password" means decoding, so the caller may pass just the two password
  // commands. The flag also decides the echo: a password is hidden while it is typed, a password
  // text is not.
  const bool encoding = name == "encode-password";
  const Outcome line = readSecretLine(io, encoding ? "Password: " : "Password text: ", encoding);
  if (!line) return line;
  return encoding ? encodePassword(*line, *table) : decodePassword(*line, *table);
}

// ---- A document with private values ------------------------------------------------------------

// DOCUMENT open for reading, once it is known to take a private block. A file that cannot be
// opened, or that cannot carry a block, is bad input; one whose head cannot be read a failure.
Expected<document::PreparedDocument, Refusal> openDocument(const std::string& path) {
  Expected<document::PreparedDocument, document::Refusal> opened =
      document::PreparedDocument::open(path, document::Purpose::kPrepare);
  if (opened) return *std::move(opened);
  document::Refusal refusal = std::move(opened).error();
  if (refusal.kind == document::Refusal::Kind::kCannotRead)
    return failure(std::move(refusal.message));
  return badInput(std::move(refusal.message));
}

// The password texts of the passwords read, one line for each kind, in order. An empty password
// puts nothing in, as the print dialog sends no password for an empty field.
Expected<contract::PrivateValues, Refusal> readPasswords(const Choices& choices,
                                                         const ToolStreams& io,
                                                         const codec::KeyTable& table) {
  contract::PrivateValues values;
  // Lines belong to kinds by their order alone, and an empty line still uses up its turn: with the
  // lines "a", "" and "b" for three kinds, the third gets "b". The first refusal ends the loop,
  // before anything is written.
  for (const std::string& kind : choices.passwords) {
    const Outcome line = readSecretLine(io, "Password (" + kind + "): ", true);
    if (!line) return Unexpected{line.error()};
    Outcome text = encodePassword(*line, table);
    if (!text) return Unexpected{text.error()};
    const contract::SecurityField* field = contract::findCommandLineField(kind, true);
    if (field == nullptr) return badInput("--password " + kind + " names no password");
    const std::string_view key = field->key;
    // Searches what has been stored so far, so that no key enters the list a second time.
    for (const auto& value : values) {
      if (value.first == key) return badInput("--password " + kind + " is given twice");
    }
    if (!text->empty()) values.emplace_back(key, *std::move(text));
  }
  return values;
}

// Writes OUTPUT, a new file that only its owner reads (it holds the password texts): `document`
// with `block` in it. Nothing is left of OUTPUT when it cannot be written whole.
Step writePrepared(const document::PreparedDocument& prepared, std::string_view block,
                   const Choices& choices) {
  // O_EXCL fails with EEXIST when something is already at that path, so an existing file is not
  // overwritten, nor removed by the clean-up further down. The mode is set as the file is created,
  // so there is no moment at which it is open to others.
  const int fd =
      ::open(choices.output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    const std::string why = "cannot create " + choices.output + ": " + std::strerror(errno);
    return errno == EEXIST ? badInput(why) : failure(why);
  }
  // On success the stream takes over the descriptor and closes it with itself. On failure the
  // descriptor is still ours, so the next branch closes it by hand.
  document::File output{::fdopen(fd, "wb")};
  if (output == nullptr) {
    ::close(fd);
    ::unlink(choices.output.c_str());
    return failure("cannot write " + choices.output);
  }
  const Expected<void, document::WriteFailure> copied =
      prepared.write(block, [&output](std::span<const char> bytes) {
        // With an element size of 1 the count is in bytes, so a short write yields false.
        return std::fwrite(bytes.data(), 1, bytes.size(), output.get()) == bytes.size();
      });
  // Closing writes out what is still buffered, so a full disk may show up here first. release()
  // gives up the pointer, which keeps output from closing the stream a second time.
  const bool closed = std::fclose(output.release()) == 0;
  if (!copied || !closed) {
    ::unlink(choices.output.c_str());
    // If the copy stopped because DOCUMENT could not be read, that message is passed on; a failed
    // write or close names OUTPUT instead.
    return failure(!copied && copied.error().kind == document::WriteFailure::Kind::kCannotRead
                       ? copied.error().message
                       : "cannot write " + choices.output);
  }
  return {};
}

Outcome prepareDocument(const Choices& choices, const ToolStreams& io) {
  // The order of these steps matters: the document and the key table are checked before a password
  // is asked for, and OUTPUT is created last, so a refusal in an earlier step leaves no file
  // behind.
  const Expected<document::PreparedDocument, Refusal> prepared = openDocument(choices.document);
  if (!prepared) return Unexpected{prepared.error()};
  const Expected<codec::KeyTable, Refusal> table = keyTableOf(choices);
  if (!table) return Unexpected{table.error()};
  const Expected<contract::PrivateValues, Refusal> values = readPasswords(choices, io, *table);
  if (!values) return Unexpected{values.error()};
  // The same token goes into the block and into the printed option, which is what ties the two
  // together.
  const Expected<std::string, int> token = document::newPrivateToken();
  if (!token) return failure(std::string{"cannot make a token: "} + std::strerror(token.error()));
  const Expected<std::string, std::string> block = contract::privateBlock(*token, *values);
  if (!block)
    return failure("the passwords cannot be written into " + choices.output + ": " + block.error());
  if (Step written = writePrepared(*prepared, *block, choices); !written)
    return Unexpected{std::move(written).error()};
  return std::string{contract::kPrivateToken} + '=' + *token;
}

}  // namespace

int runCodecTool(std::span<const std::string> args, const ToolStreams& io) {
  CLI::App app;
  app.name(std::string(kProgram));
  Choices choices;
  describe(app, choices);

  std::vector<const char*> argv;
  // The pointers borrow from args, which outlives the parse. The program name is passed along too,
  // as CLI11 skips the first entry.
  for (const auto& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& error) {
    // Requests for help or the version arrive as exceptions as well; exit() prints them to out and
    // returns 0. CLI11 has its own codes for the kinds of usage errors, and they become 2 here.
    const int status = app.exit(error, io.out, io.err);
    return status == static_cast<int>(CLI::ExitCodes::Success) ? kExitSuccess : kExitBadInput;
  }

  // The parse succeeded, so there is one subcommand and front() has something to return.
  const CLI::App* const command = app.get_subcommands().front();
  const std::string name = command->get_name();
  Outcome outcome = std::string{};
  const bool passwordCommand = name == "encode-password" || name == "decode-password";
  // Tested ahead of the dispatch, so no command runs with arguments left over. The argument is
  // quoted for the text commands alone, since after the others it may be a password.
  if (const auto extras = app.remaining(true); !extras.empty()) {
    outcome =
        badInput(passwordCommand ? "takes no arguments; it reads standard input"
                 : name == "prepare"
                     ? "takes DOCUMENT and OUTPUT only; it reads the passwords from standard input"
                     : "unexpected argument '" + extras.front() + "'");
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
    // The two password commands are the names left, as describe() adds no further ones.
    outcome = runPasswordCommand(name, choices, io);
  }

  if (!outcome) {
    io.err << kProgram << ": "
           << (outcome.error().status == kExitBadInput ? name + ": " : std::string())
           << outcome.error().message << '\n';
    return outcome.error().status;
  }
  io.out << *outcome << '\n';
  // Text can sit in the stream's buffer without having been delivered. The flush brings an error
  // such as a full disk to light while the exit status can still report it.
  if (!io.out.flush()) {
    io.err << kProgram << ": cannot write the result\n";
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace vezel4::codectool
