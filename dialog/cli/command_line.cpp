#include "command_line.h"

// GCC's null-dereference analysis trips over the string handling that CLI11 instantiates here
// (CLI::detail::split), a false report from inside the library: not ours to change.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <map>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "contract/job_options.h"
#include "contract/security_fields.h"

// The command line in three parts: what --help says about each option (Help text), the options
// CLI11 reads and the rules between them (Declarations), and the values read, checked and turned
// into an Invocation (Conversion). A new option is a line in each: its help entry, its
// declaration into a field of Given, and its conversion into the Invocation.

namespace vezel4::print {
namespace {

constexpr std::string_view kProgram = "vezel4-print";

// --- The Security fields ------------------------------------------------------------------------

// The key of the Security field the command line names `field` (contract::SecurityField's
// commandLine), among the passwords or the others.
std::optional<std::string> keyOf(std::string_view field, bool password) {
  const contract::SecurityField* found = contract::findCommandLineField(field, password);
  if (found == nullptr) return std::nullopt;
  return found->key;
}

// The names of the fields --type takes, for messages and help.
const std::string& textFieldNames() {
  static const std::string names = contract::commandLineNames(false, ", ");
  return names;
}

// --- Help text ----------------------------------------------------------------------------------

constexpr const char* kDescription =
    "The print dialog of Vezel4 printers on the command line: opens the printer's PPD, loads the "
    "panel bundles, carries out the actions through the panels' own controls, in the order "
    "given, then writes the outputs.";

constexpr const char* kFooter =
    "Exit status: 0 done; 1 a system failure (PPD unreadable, a bundle that cannot be loaded, "
    "CUPS refused the job); 2 usage, or an action that cannot be carried out; 3 an alert was "
    "shown or a panel stopped the print.\nPasswords are never taken from the command line.";

// An option's entry on --help: the value it takes (empty for a flag) and what it does.
struct OptionHelp {
  std::string_view flag;
  std::string_view value;
  std::string_view text;
};

// The actions that take a value, in the order --help lists them (after --settings): each may be
// given any number of times, and every occurrence is carried out in command-line order. The
// Security fields are named as the contract names them.
const std::array<OptionHelp, 8>& actionHelp() {
  static const std::string typeText =
      "The Security field FIELD (" + textFieldNames() + ") gets TEXT as typed, then Return";
  static const std::string passwordValue = contract::commandLineNames(true, "|");
  static const std::string passwordText =
      "The password field " + contract::commandLineNames(true, ", ", " or ") +
      " gets a password read without echo from the terminal, or one line of "
      "standard input";
  static const std::array<OptionHelp, 8> help = {{
      {"--select", "OPTION=CHOICE",
       "The pop-up bound to the PPD option OPTION chooses CHOICE (a keyword)"},
      {"--check", "OPTION", "The check box bound to the PPD option OPTION is turned on"},
      {"--uncheck", "OPTION", "The check box bound to the PPD option OPTION is turned off"},
      {"--user", "public|private", "The Security panel's user: public or private"},
      {"--type", "FIELD=TEXT", typeText},
      {"--password", passwordValue, passwordText},
      {"--paper", "KEYWORD|NAME=WxH",
       "The document's paper: the PPD page size KEYWORD, or NAME=WxH in points"},
      {"--fit-to", "NAME", "Scale to fit onto the destination paper NAME"},
  }};
  return help;
}

// Every other option, in the order --help lists them (the actions come after --settings).
constexpr OptionHelp kOptionHelp[] = {
    {"--ppd", "FILE", "The printer's PPD file"},
    {"--printer", "NAME",
     "The current printer's name, with --ppd (default: the PPD file's name without .ppd)"},
    {"--queue", "NAME", "A CUPS queue: its PPD comes from CUPS, and --print prints to it"},
    {"--plugins", "DIR",
     "The plug-in folder of the panel bundles (default: $VEZEL4_PLUGINS, else the bundles of "
     "the same build)"},
    {"--settings", "FILE",
     "Print settings loaded at the start and saved at the end (XML property list, mode 0600, "
     "never with a password)"},
    {"--landscape", {}, "The document's page setup becomes landscape"},
    {"--show", {}, "Write each panel as a person reads it"},
    {"--json", {}, "Write the dialog's state as one JSON object"},
    {"--summary", {}, "Write each panel's summary lines"},
    {"--options",
     {},
     "Run the print step and write the job options, one key=value line each (a value with "
     "control characters as key=\"...\" with escapes)"},
    {"--print", "FILE", "Run the print step and print FILE to the queue"},
    {"--filter", "FILE",
     "Run the print step and write what the printer would receive for FILE (the filter's "
     "output)"},
    {"--gui", "[FILE]",
     "After the actions, open the print dialog's window (its Print button runs the print step "
     "and prints to the queue), with FILE as the document, else one chosen in the window; "
     "without --ppd and --queue, a chooser of the CUPS queues of this printer comes first"},
    {"--screenshot", "DIR",
     "With --gui: draw each tab of the window into DIR/<bundle>.png and DIR/Summary.png at the "
     "window's size, then exit without waiting"},
    {"--filter-program", "PATH",
     "The filter --filter runs (default: the filter of the same build)"},
    {"--title", "TEXT", "The job's name (default: the printed file's name)"},
    {"--system-version", "HEX",
     "The system version the panels see, in hex (default: 1049, for 10.4.9)"},
};

// The entry of `flag` in kOptionHelp. A flag without one does not compile: the search runs past
// the end of the table, which no constant evaluation may do.
consteval const OptionHelp& help(std::string_view flag) {
  std::size_t i = 0;
  while (kOptionHelp[i].flag != flag) ++i;
  return kOptionHelp[i];
}

// --- Declarations -------------------------------------------------------------------------------

// What the parse fills in: each option's text as given (empty when it was not), the flags, and
// each action option's values. CLI11 writes into the fields, so Given stays where it was made
// while the parser lives.
struct Given {
  std::string ppd, printer, queue, plugins, settings, printFile, filterFile, filterProgram, title,
      systemVersion, guiDocument, screenshot;
  bool show = false;
  bool json = false;
  bool summary = false;
  bool options = false;
  // By the place of the option in actionHelp().
  std::vector<std::vector<std::string>> actionValues =
      std::vector<std::vector<std::string>>(actionHelp().size());
  // The action options, --landscape among them, with their flags.
  std::map<const CLI::Option*, std::string_view> actionFlags;
};

template <class Value>
CLI::Option* addOption(CLI::App& app, const OptionHelp& help, Value& value) {
  return app.add_option(std::string{help.flag}, value, std::string{help.text})
      ->type_name(std::string{help.value});
}

CLI::Option* addFlag(CLI::App& app, const OptionHelp& help, bool& value) {
  return app.add_flag(std::string{help.flag}, value, std::string{help.text});
}

// The actions that take a value: one value per occurrence, all kept in command-line order; the
// user and the password field are one of their names.
void declareActions(CLI::App& app, Given& given) {
  for (std::size_t i = 0; i < actionHelp().size(); ++i) {
    const OptionHelp& action = actionHelp()[i];
    CLI::Option* option = addOption(app, action, given.actionValues[i])->allow_extra_args(false);
    given.actionFlags[option] = action.flag;
    if (action.flag == "--user") {
      option->check(CLI::IsMember({"public", "private"}));
    } else if (action.flag == "--password") {
      std::vector<std::string> names;
      for (const contract::SecurityField& field : contract::kSecurityFields) {
        if (field.password) names.emplace_back(field.commandLine);
      }
      option->check(CLI::IsMember(names));
    }
  }
}

// Every option, in the order --help lists them, with the rules between them.
void declareOptions(CLI::App& app, Given& given) {
  app.name(std::string{kProgram});
  app.description(kDescription);

  CLI::Option* ppd = addOption(app, help("--ppd"), given.ppd);
  CLI::Option* printer = addOption(app, help("--printer"), given.printer)->needs(ppd);
  CLI::Option* queue =
      addOption(app, help("--queue"), given.queue)->excludes(ppd)->excludes(printer);
  addOption(app, help("--plugins"), given.plugins);
  addOption(app, help("--settings"), given.settings);

  declareActions(app, given);
  const OptionHelp& landscape = help("--landscape");
  given.actionFlags[app.add_flag(std::string{landscape.flag})
                        ->description(std::string{landscape.text})] = landscape.flag;

  addFlag(app, help("--show"), given.show);
  addFlag(app, help("--json"), given.json);
  addFlag(app, help("--summary"), given.summary);
  CLI::Option* options = addFlag(app, help("--options"), given.options);
  CLI::Option* print = addOption(app, help("--print"), given.printFile)->needs(queue);
  CLI::Option* filter = addOption(app, help("--filter"), given.filterFile);
  CLI::Option* gui = addOption(app, help("--gui"), given.guiDocument)
                         ->expected(0, 1)
                         ->excludes(options)
                         ->excludes(print)
                         ->excludes(filter);
  addOption(app, help("--screenshot"), given.screenshot)->needs(gui);
  addOption(app, help("--filter-program"), given.filterProgram);
  addOption(app, help("--title"), given.title);
  addOption(app, help("--system-version"), given.systemVersion);
  app.footer(kFooter);
}

// Runs the parser over `args`; when they do not parse, the status to exit with (help and CLI11's
// messages written to `out` and `err`).
Expected<void, int> parse(CLI::App& app, std::span<const std::string> args, std::ostream& out,
                          std::ostream& err) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error, out, err);
    return Unexpected{status == static_cast<int>(CLI::ExitCodes::Success) ? kExitDone : kExitUsage};
  }
  return {};
}

// --- Conversion ---------------------------------------------------------------------------------

// "NAME=VALUE" split at the first "=", with a non-empty NAME.
std::optional<std::pair<std::string, std::string>> splitAssignment(std::string_view text) {
  // Later "=" signs belong to the value: "A=b=c" gives A and "b=c". "A=" gives an empty value,
  // while "=b" gives nothing.
  const auto at = text.find('=');
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  return std::pair{std::string{text.substr(0, at)}, std::string{text.substr(at + 1)}};
}

// A size in points: a positive decimal number.
std::optional<double> points(std::string_view text) {
  double value = 0;
  // from_chars ignores the locale, so the decimal sign is a point everywhere, and it skips no
  // leading blanks.
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text such as "595pt". from_chars also reads "inf" and "nan",
  // and a NaN would pass the test for value <= 0, hence isfinite.
  if (failure != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
      value <= 0) {
    return std::nullopt;
  }
  return value;
}

// Reads "1049" and "0x1049" alike as 0x1049, which is 4169. A value over 32 bits fails as out of
// range.
std::optional<std::uint32_t> hexVersion(std::string_view text) {
  // from_chars does not accept the prefix in base 16: it would read the "0" and stop at the "x". A
  // bare "0x" leaves an empty text, which is refused below.
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  std::uint32_t value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || failure != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// One occurrence of an action option, checked and split into an Action.
Expected<Action, std::string> actionOf(std::string_view flag, const std::string& value) {
  Action action;
  action.argument = std::string{flag} + (flag == "--landscape" ? "" : " " + value);
  const auto fail = [&](const std::string& reason) {
    return Unexpected{action.argument + ": " + reason};
  };
  if (flag == "--select") {
    auto assignment = splitAssignment(value);
    if (!assignment) return fail("expected OPTION=CHOICE");
    action.kind = Action::Kind::kSelect;
    std::tie(action.name, action.value) = std::move(*assignment);
  } else if (flag == "--check" || flag == "--uncheck") {
    action.kind = flag == "--check" ? Action::Kind::kCheck : Action::Kind::kUncheck;
    action.name = value;
  } else if (flag == "--user") {
    action.kind = Action::Kind::kUser;
    action.name = value;
  } else if (flag == "--type") {
    auto assignment = splitAssignment(value);
    if (!assignment || !textFieldKey(assignment->first)) {
      return fail("expected FIELD=TEXT with FIELD one of " + textFieldNames());
    }
    action.kind = Action::Kind::kType;
    std::tie(action.name, action.value) = std::move(*assignment);
  } else if (flag == "--password") {
    action.kind = Action::Kind::kPassword;
    action.name = value;
  } else if (flag == "--paper") {
    action.kind = Action::Kind::kPaper;
    if (auto assignment = splitAssignment(value)) {
      const std::string_view size = assignment->second;
      const auto x = size.find('x');
      const auto width = x != std::string_view::npos ? points(size.substr(0, x)) : std::nullopt;
      const auto height = x != std::string_view::npos ? points(size.substr(x + 1)) : std::nullopt;
      if (!width || !height) return fail("expected NAME=WxH with a width and height in points");
      action.name = std::move(assignment->first);
      action.width = width;
      action.height = height;
    } else if (value.empty()) {
      return fail("expected a PPD page size keyword or NAME=WxH");
    } else {
      action.name = value;
    }
  } else if (flag == "--landscape") {
    action.kind = Action::Kind::kLandscape;
  } else {
    action.kind = Action::Kind::kFitTo;
    if (value.empty()) return fail("expected a paper name");
    action.name = value;
  }
  return action;
}

// The actions in the order they were given: the n-th occurrence of an option is its n-th value.
// The reason of the first that cannot be an action, if one cannot.
Expected<std::vector<Action>, std::string> actionsOf(const CLI::App& app, const Given& given) {
  std::vector<Action> actions;
  std::map<const CLI::Option*, std::size_t> taken;
  for (const CLI::Option* option : app.parse_order()) {
    const auto flag = given.actionFlags.find(option);
    if (flag == given.actionFlags.end()) continue;
    const std::size_t index = taken[option]++;
    const auto& results = option->results();
    const std::string value = index < results.size() ? results[index] : std::string{};
    Expected<Action, std::string> action = actionOf(flag->second, value);
    if (!action) return Unexpected{std::move(action).error()};
    actions.push_back(*std::move(action));
  }
  return actions;
}

// A text option's value: nothing when it was not given (or given empty).
std::optional<std::string> givenText(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>{text};
}

// The invocation the parsed command line asks for, or the reason it is none.
Expected<Invocation, std::string> invocationOf(const CLI::App& app, const Given& given) {
  Invocation invocation;
  invocation.gui = app.count("--gui") > 0;
  if (given.ppd.empty() && given.queue.empty() && !invocation.gui) {
    return Unexpected{std::string{"--ppd FILE or --queue NAME is required"}};
  }
  Expected<std::vector<Action>, std::string> actions = actionsOf(app, given);
  if (!actions) return Unexpected{std::move(actions).error()};
  invocation.actions = *std::move(actions);

  invocation.ppd = givenText(given.ppd);
  invocation.printer = givenText(given.printer);
  invocation.queue = givenText(given.queue);
  invocation.plugins = givenText(given.plugins);
  invocation.settings = givenText(given.settings);
  invocation.show = given.show;
  invocation.json = given.json;
  invocation.summary = given.summary;
  invocation.options = given.options;
  invocation.printFile = givenText(given.printFile);
  invocation.filterFile = givenText(given.filterFile);
  invocation.filterProgram = givenText(given.filterProgram);
  if (app.count("--title") > 0) invocation.title = given.title;  // an empty title is a title
  invocation.guiDocument = givenText(given.guiDocument);
  invocation.screenshot = givenText(given.screenshot);
  if (app.count("--system-version") > 0) {
    invocation.systemVersion = hexVersion(given.systemVersion);
    if (!invocation.systemVersion)
      return Unexpected{"--system-version " + given.systemVersion + ": not a hex number"};
  }
  return invocation;
}

Unexpected<int> usage(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\nRun with --help for more information.\n";
  return Unexpected{kExitUsage};
}

}  // namespace

std::optional<std::string> textFieldKey(std::string_view field) { return keyOf(field, false); }

std::optional<std::string> passwordFieldKey(std::string_view field) { return keyOf(field, true); }

Expected<Invocation, int> parseCommandLine(std::span<const std::string> args, std::ostream& out,
                                           std::ostream& err) {
  CLI::App app;
  Given given;
  declareOptions(app, given);
  if (const Expected<void, int> parsed = parse(app, args, out, err); !parsed)
    return Unexpected{parsed.error()};
  Expected<Invocation, std::string> invocation = invocationOf(app, given);
  if (!invocation) return usage(err, invocation.error());
  return *std::move(invocation);
}

}  // namespace vezel4::print
