#include "command_line.h"

// GCC's null-dereference analysis trips over the string handling that CLI11 instantiates here
// (CLI::detail::split), a false report from inside the library: not ours to change.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop
#include <charconv>
#include <cmath>
#include <map>
#include <ostream>
#include <string_view>
#include <utility>

#include "contract/job_options.h"

namespace vezel4::print {
namespace {

constexpr std::string_view kProgram = "vezel4-print";

// The Security fields by the names the command line gives them.
using FieldNames = std::map<std::string, std::string, std::less<>>;

const FieldNames& textFields() {
  static const FieldNames fields = {
      {"secure-id", contract::kSecureName},     {"box-file-name", contract::kBoxFileName},
      {"box-number", contract::kBoxNumber},     {"user-name", contract::kUserName},
      {"section-name", contract::kSectionName},
  };
  return fields;
}

const FieldNames& passwordFields() {
  static const FieldNames fields = {{"secure", contract::kSecureKey},
                                    {"user", contract::kUserKey},
                                    {"section", contract::kSectionKey}};
  return fields;
}

std::optional<std::string> keyOf(const FieldNames& fields, std::string_view field) {
  const auto found = fields.find(field);
  if (found == fields.end()) return std::nullopt;
  return found->second;
}

// "NAME=VALUE" split at the first "=", with a non-empty NAME.
std::optional<std::pair<std::string, std::string>> splitAssignment(std::string_view text) {
  const auto at = text.find('=');
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  return std::pair{std::string{text.substr(0, at)}, std::string{text.substr(at + 1)}};
}

// A size in points: a positive decimal number.
std::optional<double> points(std::string_view text) {
  double value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
      value <= 0) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::uint32_t> hexVersion(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  std::uint32_t value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || failure != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// One occurrence of an action option, checked and split into an Action; the reason otherwise.
struct Parsed {
  std::optional<Action> action;
  std::string error;
};

Parsed actionOf(std::string_view flag, const std::string& value) {
  Action action;
  action.argument = std::string{flag} + (flag == "--landscape" ? "" : " " + value);
  const auto fail = [&](std::string reason) { return Parsed{std::nullopt, action.argument + ": " + std::move(reason)}; };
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
      return fail("expected FIELD=TEXT with FIELD one of secure-id, box-file-name, box-number, "
                  "user-name, section-name");
    }
    action.kind = Action::Kind::kType;
    std::tie(action.name, action.value) = std::move(*assignment);
  } else if (flag == "--password") {
    action.kind = Action::Kind::kPassword;
    action.name = value;
  } else if (flag == "--paper") {
    action.kind = Action::Kind::kPaper;
    if (auto assignment = splitAssignment(value)) {
      const auto x = assignment->second.find('x');
      const auto width = x != std::string::npos ? points(std::string_view{assignment->second}.substr(0, x)) : std::nullopt;
      const auto height = x != std::string::npos ? points(std::string_view{assignment->second}.substr(x + 1)) : std::nullopt;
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
  return {std::move(action), {}};
}

}  // namespace

std::optional<std::string> textFieldKey(std::string_view field) { return keyOf(textFields(), field); }

std::optional<std::string> passwordFieldKey(std::string_view field) {
  return keyOf(passwordFields(), field);
}

ParseResult parseCommandLine(std::span<const std::string> args, std::ostream& out,
                             std::ostream& err) {
  CLI::App app;
  app.name(std::string{kProgram});
  app.description(
      "The print dialog of Vezel4 printers on the command line: opens the printer's PPD, loads the "
      "panel bundles, carries out the actions through the panels' own controls, in the order "
      "given, then writes the outputs.");
  Invocation invocation;
  std::string ppd, printer, queue, plugins, settings, printFile, filterFile, filterProgram, title,
      systemVersion, guiDocument, screenshot;

  auto* ppdOption = app.add_option("--ppd", ppd, "The printer's PPD file")->type_name("FILE");
  auto* printerOption =
      app.add_option("--printer", printer,
                     "The current printer's name, with --ppd (default: the PPD file's name "
                     "without .ppd)")
          ->type_name("NAME")
          ->needs(ppdOption);
  auto* queueOption =
      app.add_option("--queue", queue,
                     "A CUPS queue: its PPD comes from CUPS, and --print prints to it")
          ->type_name("NAME")
          ->excludes(ppdOption)
          ->excludes(printerOption);
  app.add_option("--plugins", plugins,
                 "The plug-in folder of the panel bundles (default: $VEZEL4_PLUGINS, else the "
                 "bundles of the same build)")
      ->type_name("DIR");
  app.add_option("--settings", settings,
                 "Print settings loaded at the start and saved at the end (XML property list, "
                 "mode 0600, never with a password)")
      ->type_name("FILE");

  // The actions: one value per occurrence, all kept in command-line order.
  std::vector<std::string> ignored;
  const std::vector<std::pair<const char*, const char*>> actionOptions = {
      {"--select", "The pop-up bound to the PPD option OPTION chooses CHOICE (a keyword)"},
      {"--check", "The check box bound to the PPD option OPTION is turned on"},
      {"--uncheck", "The check box bound to the PPD option OPTION is turned off"},
      {"--user", "The Security panel's user: public or private"},
      {"--type", "The Security field FIELD (secure-id, box-file-name, box-number, user-name, "
                 "section-name) gets TEXT as typed, then Return"},
      {"--password", "The password field secure, user or section gets a password read without "
                     "echo from the terminal, or one line of standard input"},
      {"--paper", "The document's paper: the PPD page size KEYWORD, or NAME=WxH in points"},
      {"--fit-to", "Scale to fit onto the destination paper NAME"},
  };
  std::vector<std::vector<std::string>> actionValues(actionOptions.size());
  std::map<const CLI::Option*, std::string_view> actionFlags;
  const std::map<std::string_view, const char*> typeNames = {
      {"--select", "OPTION=CHOICE"}, {"--check", "OPTION"},  {"--uncheck", "OPTION"},
      {"--user", "public|private"},  {"--type", "FIELD=TEXT"}, {"--password", "secure|user|section"},
      {"--paper", "KEYWORD|NAME=WxH"}, {"--fit-to", "NAME"}};
  for (std::size_t i = 0; i < actionOptions.size(); ++i) {
    auto* option = app.add_option(actionOptions[i].first, actionValues[i], actionOptions[i].second)
                       ->type_name(typeNames.at(actionOptions[i].first))
                       ->allow_extra_args(false);
    actionFlags[option] = actionOptions[i].first;
    if (std::string_view{actionOptions[i].first} == "--user") {
      option->check(CLI::IsMember({"public", "private"}));
    } else if (std::string_view{actionOptions[i].first} == "--password") {
      option->check(CLI::IsMember({"secure", "user", "section"}));
    }
  }
  actionFlags[app.add_flag("--landscape")->description(
      "The document's page setup becomes landscape")] = "--landscape";

  app.add_flag("--show", invocation.show, "Write each panel as a person reads it");
  app.add_flag("--json", invocation.json, "Write the dialog's state as one JSON object");
  app.add_flag("--summary", invocation.summary, "Write each panel's summary lines");
  auto* optionsFlag =
      app.add_flag("--options", invocation.options,
                   "Run the print step and write the job options, one key=value line each");
  auto* printOption =
      app.add_option("--print", printFile, "Run the print step and print FILE to the queue")
          ->type_name("FILE")
          ->needs(queueOption);
  auto* filterOption =
      app.add_option("--filter", filterFile,
                     "Run the print step and write what the printer would receive for FILE (the "
                     "filter's output)")
          ->type_name("FILE");
  auto* guiOption =
      app.add_option("--gui", guiDocument,
                     "After the actions, open the print dialog's window (its Print button runs "
                     "the print step and prints to the queue), with FILE as the document, else "
                     "one chosen in the window; without --ppd and --queue, a chooser of the CUPS "
                     "queues of this printer comes first")
          ->type_name("[FILE]")
          ->expected(0, 1)
          ->excludes(optionsFlag)
          ->excludes(printOption)
          ->excludes(filterOption);
  app.add_option("--screenshot", screenshot,
                 "With --gui: draw each tab of the window into DIR/<bundle>.png and "
                 "DIR/Summary.png at the window's size, then exit without waiting")
      ->type_name("DIR")
      ->needs(guiOption);
  app.add_option("--filter-program", filterProgram,
                 "The filter --filter runs (default: the filter of the same build)")
      ->type_name("PATH");
  app.add_option("--title", title, "The job's name (default: the printed file's name)")
      ->type_name("TEXT");
  app.add_option("--system-version", systemVersion,
                 "The system version the panels see, in hex (default: 1049, for 10.4.9)")
      ->type_name("HEX");
  app.footer(
      "Exit status: 0 done; 1 a system failure (PPD unreadable, a bundle that cannot be loaded, "
      "CUPS refused the job); 2 usage, or an action that cannot be carried out; 3 an alert was "
      "shown or a panel stopped the print.\nPasswords are never taken from the command line.");

  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error, out, err);
    return {std::nullopt, status == static_cast<int>(CLI::ExitCodes::Success) ? kExitDone : kExitUsage};
  }
  const auto usage = [&](const std::string& message) {
    err << kProgram << ": " << message << "\nRun with --help for more information.\n";
    return ParseResult{std::nullopt, kExitUsage};
  };
  invocation.gui = app.count("--gui") > 0;
  if (ppd.empty() && queue.empty() && !invocation.gui) {
    return usage("--ppd FILE or --queue NAME is required");
  }

  // The actions in the order they were given: the n-th occurrence of an option is its n-th value.
  std::map<const CLI::Option*, std::size_t> taken;
  for (const CLI::Option* option : app.parse_order()) {
    const auto flag = actionFlags.find(option);
    if (flag == actionFlags.end()) continue;
    const std::size_t index = taken[option]++;
    const auto& results = option->results();
    const std::string value = index < results.size() ? results[index] : std::string{};
    Parsed parsed = actionOf(flag->second, value);
    if (!parsed.action) return usage(parsed.error);
    invocation.actions.push_back(std::move(*parsed.action));
  }

  if (!ppd.empty()) invocation.ppd = ppd;
  if (!printer.empty()) invocation.printer = printer;
  if (!queue.empty()) invocation.queue = queue;
  if (!plugins.empty()) invocation.plugins = plugins;
  if (!settings.empty()) invocation.settings = settings;
  if (!printFile.empty()) invocation.printFile = printFile;
  if (!filterFile.empty()) invocation.filterFile = filterFile;
  if (!filterProgram.empty()) invocation.filterProgram = filterProgram;
  if (app.count("--title") > 0) invocation.title = title;
  if (!guiDocument.empty()) invocation.guiDocument = guiDocument;
  if (!screenshot.empty()) invocation.screenshot = screenshot;
  if (app.count("--system-version") > 0) {
    invocation.systemVersion = hexVersion(systemVersion);
    if (!invocation.systemVersion) return usage("--system-version " + systemVersion + ": not a hex number");
  }
  return {std::move(invocation), kExitDone};
}

}  // namespace vezel4::print
