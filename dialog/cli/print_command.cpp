/*
 * Carries out one parsed command line from printer to exit status. A Run opens the dialog for a
 * PPD file or a queue, applies the actions in order, writes the state outputs, then prints,
 * filters or opens the window, and saves the settings last. Steps report through the shared exit
 * codes: the first failing action ends the run, while a failed print step still lets the settings
 * be saved. Messages, alerts and log lines go to the error stream with control characters escaped.
 * The dialog is shared by the later steps, so it must be open before them.
 */
#include "print_command.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string_view>
#include <utility>

#include "command_line.h"
#include "contract/product.h"
#include "cupsapi/options.h"
#include "cupsapi/queue.h"
#include "dialog/filter_run.h"
#include "dialog/locations.h"
#include "dialog/print_dialog.h"
#include "dialog/print_job.h"
#include "dialog/settings_file.h"
#include "dialog/stored_values.h"
#include "dialog/translation.h"
#include "document/prepared_document.h"
#include "gui/print_window.h"
#include "gui/queue_chooser.h"
#include "host/languages.h"
#include "host/system.h"
#include "toolkit/log.h"
#include "terminal/line_input.h"
#include "visible_text.h"
#include "writers.h"

namespace vezel4::print {
namespace {

namespace fs = std::filesystem;
using dialog::ActionStatus;

constexpr std::string_view kProgram = "vezel4-print: ";

// The longest password line read; a password field takes far less (the field refuses the rest).
constexpr std::size_t kMaxPasswordLine = 1023;

// What a control is called in messages.
std::string controlName(const Action& action) {
  // The default covers the paper kinds: kPaper, kLandscape and kFitTo.
  switch (action.kind) {
    case Action::Kind::kSelect:
      return "the pop-up for the PPD option " + action.name;
    case Action::Kind::kCheck:
    case Action::Kind::kUncheck:
      return "the check box for the PPD option " + action.name;
    case Action::Kind::kUser:
      return "the user radio buttons";
    case Action::Kind::kType:
      return "the field " + action.name;
    case Action::Kind::kPassword:
      return "the " + action.name + " password field";
    default:
      return "the paper";
  }
}

// The message for an action that could not be carried out.
std::string failure(const Action& action, ActionStatus status) {
  const std::string what = controlName(action);
  switch (status) {
    case ActionStatus::kNoSuchControl:
      return "no panel has " + what;
    case ActionStatus::kHidden:
      return what + " is hidden";
    case ActionStatus::kDisabled:
      return what + " is disabled";
    case ActionStatus::kNoSuchItem:
      // Only a pop-up and the user radio buttons are told apart here. Option Duplex with choice
      // Foo gives "the pop-up for the PPD option Duplex has no choice Foo"; the radio buttons give
      // "the user radio buttons have no private button".
      return action.kind == Action::Kind::kSelect ? what + " has no choice " + action.value
                                                  : what + " have no " + action.name + " button";
    case ActionStatus::kItemDisabled:
      return action.kind == Action::Kind::kSelect
                 ? "the choice " + action.value + " of " + action.name + " is disabled"
                 : "the " + action.name + " button is disabled";
    case ActionStatus::kRefused:
      return action.kind == Action::Kind::kPassword ? what + " refused the password (too wide)"
                                                    : what + " refused the text (too wide)";
    case ActionStatus::kNoSuchPaper:
      return "the PPD has no page size " + action.name;
    case ActionStatus::kDone:
      break;
  }
  // Reached for kDone, which both callers rule out before they ask for a message.
  return {};
}

// The login name of the account, for the filter's user argument.
std::string loginName() {
  if (const passwd* entry = ::getpwuid(::geteuid());
      entry != nullptr && entry->pw_name != nullptr) {
    return entry->pw_name;
  }
  // An account without a passwd entry still gets a user argument: its number as text, such as
  // "1000".
  return std::to_string(::geteuid());
}

// While it lives, the panels' log lines go to `err` as the run's other messages do: escaped.
class EscapedLog {
 public:
  // setLogSink hands back the sink it replaces, which is kept for the destructor. The new sink
  // holds a reference to `err`, so the stream must outlive this object.
  explicit EscapedLog(std::ostream& err)
      : previous_(toolkit::setLogSink([&err](std::string_view line) {
          err << visibleText(line) << '\n' << std::flush;
        })) {}
  // A copy would put the previous sink back a second time, and too early for the object still in
  // use.
  EscapedLog(const EscapedLog&) = delete;
  EscapedLog& operator=(const EscapedLog&) = delete;
  ~EscapedLog() { toolkit::setLogSink(std::move(previous_)); }

 private:
  toolkit::LogSink previous_;
};

// The state of one run. It is called once: openDialog fills queuePpd_ and dialog_, and the steps
// after it use dialog_ without a null check.
class Run {
 public:
  Run(const Invocation& invocation, const CommandContext& context)
      : invocation_(invocation), context_(context) {}

  int operator()();

 private:
  // The message on standard error (and, for a window a person sees, in an error window too);
  // `status` is the result.
  int fail(int status, const std::string& message) const {
    warn(message);
    // errorWindows_ stays false until a display is open, so earlier failures appear on standard
    // error alone.
    if (errorWindows_) gui::showError(message);
    return status;
  }
  // A message on standard error, for a person: its control characters escaped (visible_text.h).
  void warn(const std::string& message) const {
    context_.err << kProgram << visibleText(message) << '\n';
  }
  // On false, *status holds the exit status and the message has been given already; on true,
  // *status is untouched.
  bool openDialog(int* status);
  std::optional<std::string> chooseQueue(int* status);
  int carryOut(const Action& action);
  int type(const Action& action, const std::string& key, const cf::String& text);
  int printStep();
  int filter(const dialog::OptionList& options, const std::string& title);
  int runWindow();

  // Both are references: the invocation and the context must outlive the Run.
  const Invocation& invocation_;
  const CommandContext& context_;
  // Kept as a member because the dialog's printer setup names this PPD's path long after
  // openDialog has returned. Declared before dialog_, it is destroyed after it.
  cupsapi::QueuePpd queuePpd_;
  std::unique_ptr<dialog::PrintDialog> dialog_;
  bool errorWindows_ = false;  // failures are shown in a window as well
  // Where alerts go besides standard error: the window, while it is open.
  std::function<void(const std::string&)> alertShown_;
};

std::optional<std::string> Run::chooseQueue(int* status) {
  const std::vector<std::string> queues = dialog::productQueues();
  if (queues.empty()) {
    // An empty list has two causes: the server cannot be reached, or it has no suitable queue. The
    // server is asked first, so that the person is not told to name a queue when none can be
    // reached.
    if (const std::optional<std::string> unreachable = cupsapi::serverUnreachable()) {
      *status = fail(kExitFailure, *unreachable);
      return std::nullopt;
    }
    *status = fail(kExitFailure, "no CUPS queue has the PPD of a " +
                                     std::string{contract::kProductModelName} +
                                     ": name a queue with --queue, or a PPD with --ppd");
    return std::nullopt;
  }
  std::optional<std::string> chosen = gui::QueueChooser{queues}.run();
  if (!chosen) *status = kExitStopped;  // the person gave up: nothing is printed
  return chosen;
}

// Works in a fixed order: printer, settings file, dialog, panels, stored values. Each stage needs
// the results of the one before it.
bool Run::openDialog(int* status) {
  dialog::PrinterSetup printer;
  std::optional<std::string> queue = invocation_.queue;
  if (!queue && !invocation_.ppd) {  // --gui alone: the person chooses
    queue = chooseQueue(status);
    if (!queue) return false;
  }
  if (queue) {
    Expected<cupsapi::QueuePpd, std::string> fetched = cupsapi::fetchQueuePpd(*queue);
    if (!fetched) {
      *status =
          fail(kExitFailure, "cannot get the PPD of the queue " + *queue + ": " + fetched.error());
      // *status is set by now, so the caller returns it without a further message.
      return false;
    }
    queuePpd_ = *std::move(fetched);
    printer = {*queue, queuePpd_.path(), queue};
  } else {
    // Without --printer the name comes from the file: /tmp/office.ppd gives "office", while
    // /tmp/office.ppd.gz, whose extension is .gz, keeps its whole name "office.ppd.gz".
    const fs::path ppd{*invocation_.ppd};
    std::string name = invocation_.printer.value_or(
        ppd.extension() == ".ppd" ? ppd.stem().string() : ppd.filename().string());
    printer = {std::move(name), *invocation_.ppd, std::nullopt};
  }

  // Starts with default-constructed settings. They are shared with the dialog, and a settings
  // file, if named, is read into them before the dialog sees them.
  auto settings = std::make_shared<host::PMPrintSettings>();
  if (invocation_.settings) {
    if (const Expected<void, std::string> loaded =
            dialog::loadSettingsFile(*invocation_.settings, *settings);
        !loaded) {
      *status = fail(kExitFailure, loaded.error());
      return false;
    }
  }
  // Must come before the open call, which moves both the settings and the printer away. The values
  // wait in `stored` until the panels are loaded and can take them.
  const cf::DictionaryRef stored = dialog::takeStoredValues(*settings, printer.name);
  std::ostream& err = context_.err;
  Expected<std::unique_ptr<dialog::PrintDialog>, std::string> opened = dialog::PrintDialog::open(
      std::move(printer), std::move(settings), [&err, this](const std::string& message) {
        // Line ends at the end of an alert are dropped because one is added below: "Stopped\n\n"
        // prints as a single line with no blank ones after it. The window gets the message
        // unchanged.
        std::string_view text{message};
        while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        err << kProgram << "alert: " << visibleText(text, true) << '\n';
        if (alertShown_) alertShown_(message);
      });
  if (!opened) {
    *status = fail(kExitFailure, opened.error());
    return false;
  }
  dialog_ = *std::move(opened);
  // --plugins wins over the environment variable, which wins over the default folder.
  const std::string folder = invocation_.plugins.value_or(context_.pluginsVariable.value_or(
      dialog::defaultLocations(context_.executable, dialog::configuredLayout()).plugins));
  {
    // A PPD cut short, or not the panels', is refused with one message: the panels' log lines of
    // their making ("init Popup Error!" for each control whose option is missing) wait until it
    // passes.
    std::optional<toolkit::ScopedLogCapture> making{std::in_place};
    if (const Expected<void, std::string> loaded = dialog_->loadPanels(folder); !loaded) {
      // Ends the capture and drops its lines, so the failure message stands alone.
      making.reset();
      *status = fail(kExitFailure, loaded.error());
      return false;
    }
    if (const std::optional<std::string> missing = dialog_->unfitPpd()) {
      making.reset();
      *status = fail(kExitFailure, *missing);
      return false;
    }
    // The lines are copied out before the capture that holds them goes, and logged only after it
    // has ended; otherwise they would be captured again instead of reaching the log.
    const std::vector<std::string> lines = making->lines();
    making.reset();
    // The line is passed as an argument, not as the format, so a percent sign in it is printed as
    // it is.
    for (const std::string& line : lines) toolkit::NSLog("%s", line.c_str());
  }
  // Comes after loadPanels because the stored values are put into the panels' controls. A refused
  // value counts as a usage error, not as a failure to load.
  if (stored != nullptr) {
    if (const auto refused = dialog::applyStoredValues(*dialog_, *stored)) {
      *status = fail(kExitUsage, "the settings file " + *invocation_.settings + ": " +
                                     refused->key + ": " + refused->reason);
      return false;
    }
  }
  return true;
}

// Shared by kType and kPassword. A refused text ends the run; a text the field took but altered
// gives a warning and still counts as done.
int Run::type(const Action& action, const std::string& key, const cf::String& text) {
  const dialog::TypingResult result = dialog_->typeText(key, text);
  if (result.status != ActionStatus::kDone) {
    std::string message = action.argument + ": " + failure(action, result.status);
    // The field's content is quoted for kType only, so that a password never appears in a message.
    // The warning below keeps to the same rule.
    if (result.status == ActionStatus::kRefused && action.kind == Action::Kind::kType) {
      message += "; it still holds \"" + result.after->utf8() + "\"";
    }
    return fail(kExitUsage, message);
  }
  if (result.changed) {
    warn(action.argument + ": " +
         (action.kind == Action::Kind::kPassword
              ? "the field removed characters from the password"
              : "the field made it \"" + result.after->utf8() + "\""));
  }
  return kExitDone;
}

// Returns kExitDone or the status of a failure already reported. Cases that reach the end of the
// switch share the message there; typed text and passwords return on their own.
int Run::carryOut(const Action& action) {
  ActionStatus status = ActionStatus::kDone;
  switch (action.kind) {
    case Action::Kind::kSelect:
      status = dialog_->selectChoice(action.name, action.value);
      break;
    case Action::Kind::kCheck:
    case Action::Kind::kUncheck:
      status = dialog_->setCheckBox(action.name, action.kind == Action::Kind::kCheck);
      break;
    case Action::Kind::kUser:
      // Row 1 is private and row 0 public; a name other than "private" selects row 0.
      status = dialog_->selectRadioRow(kUserTypeKey, action.name == "private" ? 1 : 0);
      break;
    case Action::Kind::kType: {
      const cf::StringRef text = cf::String::createWithUTF8(action.value);
      if (text == nullptr) return fail(kExitUsage, action.argument + ": TEXT is not valid UTF-8");
      // The key is dereferenced unchecked, so action.name must be a field textFieldKey knows. The
      // password case relies on passwordFieldKey in the same way.
      return type(action, *textFieldKey(action.name), *text);
    }
    case Action::Kind::kPassword: {
      // Starts as a failure because it is declared outside the branches, which both assign it;
      // echoOff can then end with its own branch.
      Expected<std::string, terminal::LineFailure> line =
          Unexpected{terminal::LineFailure::kNoInput};
      if (context_.inputIsTerminal) {
        // Echo goes off before the prompt shows: what is typed once the prompt is seen is neither
        // echoed nor flushed by the switch.
        const terminal::EchoOff echoOff;
        context_.err << "Password (" << action.name << "): " << std::flush;
        line = terminal::readLine(context_.in, kMaxPasswordLine);
        // The person's Enter was not echoed, so the cursor is still on the prompt's line.
        context_.err << '\n';
      } else {
        // Piped input gets no prompt. Each password action reads its own line, so several
        // passwords come in the order of their actions.
        line = terminal::readLine(context_.in, kMaxPasswordLine);
      }
      if (!line) {
        return fail(kExitUsage, action.argument + (line.error() == terminal::LineFailure::kTooLong
                                                       ? ": the password line is too long"
                                                       : ": no password on the standard input"));
      }
      const cf::StringRef text = cf::String::createWithUTF8(*line);
      if (text == nullptr)
        return fail(kExitUsage, action.argument + ": the password is not valid UTF-8");
      return type(action, *passwordFieldKey(action.name), *text);
    }
    case Action::Kind::kPaper:
      // With both measures the paper is set to that size in points; with the keyword alone the PPD
      // must have it, and the lookup can fail.
      if (action.width && action.height) {
        dialog_->setPaper(action.name, *action.width, *action.height);
      } else {
        status = dialog_->setPaperSize(action.name);
      }
      break;
    case Action::Kind::kLandscape:
      dialog_->setLandscape();
      break;
    case Action::Kind::kFitTo:
      dialog_->fitToPaper(action.name);
      break;
  }
  if (status != ActionStatus::kDone) {
    return fail(kExitUsage, action.argument + ": " + failure(action, status));
  }
  return kExitDone;
}

// The panels are asked first, since a panel or an alert may stop the print; the job's options are
// collected only once they agree.
int Run::printStep() {
  const dialog::PrintStepResult step = dialog_->runPrintStep();
  if (!step.mayPrint) {
    return fail(kExitStopped, step.refusedBy ? "the panel " + *step.refusedBy + " stopped the print"
                                             : "an alert was shown: nothing is printed");
  }
  // If both files are set, the one to print is passed for the name, and the filter run gets the
  // same title.
  const auto name = dialog::jobName(
      invocation_.title, invocation_.printFile ? invocation_.printFile : invocation_.filterFile);
  const dialog::OptionList options = dialog_->jobOptions(name);
  if (invocation_.options) writeOptions(context_.out, options);
  // Puts the options out before the job is submitted, so they are there even if the submission
  // fails.
  context_.out.flush();
  if (invocation_.printFile) {
    // Needs a queue: --print cannot work from a PPD file alone, and the queue is dereferenced
    // unchecked.
    const Expected<int, std::string> printed =
        dialog::submitJob(*invocation_.queue, *invocation_.printFile, name.value_or(""), options);
    if (!printed) return fail(kExitFailure, printed.error());
    context_.out << visibleText(dialog::requestIdText(*invocation_.queue, *printed)) << '\n';
    context_.out.flush();
  }
  // Comes last, so a refused submission returns before the filter is started.
  if (invocation_.filterFile) return filter(options, name.value_or(""));
  return kExitDone;
}

// Runs the filter on --filter's document as the spooler would, the job's passwords in the
// document on its standard input as they travel through the spooler.
int Run::filter(const dialog::OptionList& options, const std::string& title) {
  // Splits the job in two: the options the filter gets as arguments, and the private block that
  // travels in the document.
  const Expected<dialog::SpoolerJob, std::string> spooled = dialog::spoolerJob(options);
  if (!spooled) return fail(kExitFailure, spooled.error());
  dialog::FilterJob job{
      .program = invocation_.filterProgram.value_or(
          dialog::defaultLocations(context_.executable, dialog::configuredLayout()).filter),
      .ppdPath = dialog_->printer().ppdPath,
      .printer = dialog_->printer().name,
      .user = loginName(),
      .title = title,
      .options = spooled->options,
      .file = *invocation_.filterFile,
      .input = nullptr,
  };
  // Declared outside the condition because job.input is made from this document, which has to live
  // until runFilter returns. It stays empty, and the input null, when the job has no private
  // block.
  std::optional<Expected<document::PreparedDocument, document::Refusal>> prepared;
  if (!spooled->privateBlock.empty()) {
    prepared = document::PreparedDocument::open(job.file, document::Purpose::kPrint);
    // Two layers: the optional is filled by now, so *prepared tests whether opening the document
    // succeeded.
    if (!*prepared) return fail(kExitFailure, prepared->error().message);
    job.input = (*prepared)->source(spooled->privateBlock);
  }
  context_.out.flush();
  const Expected<int, std::string> status = dialog::runFilter(job);
  if (!status) return fail(kExitFailure, status.error());
  // The filter's own status appears only in the message: a filter that ends with 4 makes this run
  // end with kExitFailure, which is 1.
  if (*status != 0) {
    return fail(kExitFailure,
                "the filter " + job.program + " ended with status " + std::to_string(*status));
  }
  return kExitDone;
}

int Run::runWindow() {
  gui::PrintWindow window(*dialog_, {.document = invocation_.guiDocument,
                                     .title = invocation_.title,
                                     .interactive = !invocation_.screenshot,
                                     .out = &context_.out});
  // The alerts of the actions are shown when the window opens, the later ones as they come.
  for (const std::string& alert : dialog_->alerts()) window.showAlert(alert);
  // The function refers to the local window, so it has to be cleared before this method returns.
  alertShown_ = [&window](const std::string& message) { window.showAlert(message); };
  int status = kExitDone;
  if (invocation_.screenshot) {
    // Screenshots are saved without running the window, so nothing waits for a person.
    if (const Expected<void, std::string> saved = window.saveScreenshots(*invocation_.screenshot);
        !saved) {
      status = fail(kExitFailure, saved.error());
    }
  } else if (window.run() != gui::PrintWindow::Outcome::kPrinted) {
    status = kExitStopped;  // closed without printing
  }
  alertShown_ = nullptr;
  return status;
}

// The language and system version are set before the dialog opens, since its panels and texts
// depend on them. A failed opening or action returns at once, skipping the outputs and leaving the
// settings file unsaved.
int Run::operator()() {
  host::setSystemVersion(invocation_.systemVersion.value_or(host::kHostSystemVersion));
  // --json is the same in every language: the panels, the PPD's texts and every other output of
  // this run are English then.
  if (invocation_.json) host::setPreferredLanguages(std::vector<std::string>{"C"});
  if (invocation_.gui) {
    if (!gui::openDisplay()) {
      return fail(kExitFailure,
                  "--gui needs a display, and none could be opened (DISPLAY or WAYLAND_DISPLAY "
                  "must name one that answers)");
    }
    // A screenshot run has nobody to close an error window, so its failures go to standard error
    // alone.
    errorWindows_ = !invocation_.screenshot;
  }
  // After gtk_init, which sets the locale: the window's texts and the words of --show follow the
  // panels' language.
  dialog::useInterfaceLanguage(
      dialog::defaultLocations(context_.executable, dialog::configuredLayout()).catalogues);
  int status = kExitDone;
  if (!openDialog(&status)) return status;
  for (const Action& action : invocation_.actions) {
    if (const int failed = carryOut(action); failed != kExitDone) return failed;
  }
  if (invocation_.show) writeShow(context_.out, *dialog_);
  if (invocation_.json) writeJson(context_.out, *dialog_);
  if (invocation_.summary) writeSummary(context_.out, *dialog_);
  // The window may stay open for a long time; the state outputs should be readable before it does.
  context_.out.flush();
  if (invocation_.gui) {
    status = runWindow();
  } else if (invocation_.printStep()) {
    status = printStep();
  }
  // In the window the person answered the alerts and printed all the same: done.
  const bool interactive = invocation_.gui && !invocation_.screenshot;
  // An alert turns a finished run into a stopped one even without a print step: --show after an
  // action that raised an alert exits with 3. An earlier failure status is kept.
  if (status == kExitDone && !interactive && !dialog_->alerts().empty()) status = kExitStopped;
  // Reached after a stopped or failed print too, so the state the actions left is still saved.
  if (invocation_.settings) {
    if (const Expected<void, std::string> saved =
            dialog::saveSettingsFile(*invocation_.settings, dialog_->settings());
        !saved) {
      warn(saved.error());
      // The first problem decides the status: a stopped run stays 3 even if saving fails as well.
      if (status == kExitDone) status = kExitFailure;
    }
  }
  return status;
}

}  // namespace

int runPrintCommand(std::span<const std::string> args, const CommandContext& context) {
  // The command line's own messages may quote an argument: escaped as every other message is.
  std::ostringstream parseMessages;
  const Expected<Invocation, int> parsed = parseCommandLine(args, context.out, parseMessages);
  context.err << visibleText(parseMessages.str(), true);
  // The error is an exit status, not always a failure: after help or the version it is kExitDone.
  if (!parsed) return parsed.error();
  // Made before the Run and so destroyed after it, which keeps log lines escaped until the dialog
  // is gone.
  const EscapedLog log{context.err};
  return Run{*parsed, context}();
}

}  // namespace vezel4::print
