// Every row of the contract's tables of the job controls (contract/output_modes.h: each output
// mode, account track, the private user) through every side that handles it: the Security page in
// the print dialog, vezel4-print's command line, vezel4-codec with lp's options; each road ends in
// the filter core, which must write exactly the row's header lines, and each required field left
// out must stop the road. A row the sides do not handle, a field no row uses, or a mode the PPD
// does not offer at the row's position fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "codec/encoding.h"
#include "codec_tool.h"
#include "command_line.h"
#include "contract/output_modes.h"
#include "contract/private_block.h"
#include "contract/security_fields.h"
#include "cupsapi/options.h"
#include "cupsapi/ppd.h"
#include "dialog_support.h"
#include "filter_run.h"
#include "print_command.h"

namespace vezel4::protocol::testing {
namespace {

using contract::HeaderSet;
using contract::SecurityField;
using dialog::ActionStatus;
using dialog::OptionList;
using dialog::testing::OpenDialog;
using dialog::testing::PluginFolder;
using dialog::testing::productBundles;
using dialog::testing::productPpd;

// One row: an output mode, or a feature switched by its option.
struct Row {
  // Becomes the test case's name through CaseName, which drops everything but letters, digits and
  // underscores. Two rows whose names differ only in what is dropped would give the same name,
  // which GoogleTest refuses.
  std::string name;
  // Chooses how each road switches the row on, and whether expectedLines starts with the HOLD =
  // OFF line.
  enum class Kind { kMode, kAccountTrack, kPrivateUser } kind;
  std::string value;  // the WaitMode value of a mode
  // Keys of the fields the job cannot go without: each test runs once with them all, then once
  // more per key with just that one left out.
  std::vector<const char*> required;
  // Keys of the fields that are filled in like the required ones, but that no test leaves out.
  std::vector<const char*> taken;
  std::vector<HeaderSet> lines;  // after the output mode's HOLD OFF for a feature
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Row's namespace;
// without it a failing case would be printed as the parameter's raw bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// A template because modes and features come from separate tables: a source only needs `required`,
// `taken` and `lines` as ranges, whose elements are copied into vectors.
template <class Source>
Row rowOf(std::string name, Row::Kind kind, std::string value, const Source& source) {
  return {std::move(name),
          kind,
          std::move(value),
          {source.required.begin(), source.required.end()},
          {source.taken.begin(), source.taken.end()},
          {source.lines.begin(), source.lines.end()}};
}

std::vector<Row> rows() {
  std::vector<Row> all;
  for (const contract::OutputMode& mode : contract::kOutputModes) {
    all.push_back(rowOf(std::string{mode.value}, Row::Kind::kMode, std::string{mode.value}, mode));
  }
  all.push_back(rowOf("accountTrack", Row::Kind::kAccountTrack, {}, contract::kAccountTrack));
  all.push_back(rowOf("privateUser", Row::Kind::kPrivateUser, {}, contract::kPrivateUser));
  return all;
}

// Required keys first, then taken ones. The order matters to callers that give passwords: the
// --password flags and the password lines on the input are built in the same pass over this list
// and so pair up.
std::vector<const char*> usedFields(const Row& row) {
  std::vector<const char*> used = row.required;
  used.insert(used.end(), row.taken.begin(), row.taken.end());
  return used;
}

// An unknown key fails the test but still yields a field, the table's first, so that callers can
// go on without a null check. ADD_FAILURE is used since the fatal ASSERT macros cannot return from
// a function that gives a value.
const SecurityField& fieldOf(std::string_view key) {
  const SecurityField* field = contract::findSecurityField(key);
  if (field == nullptr) ADD_FAILURE() << key << " is no Security field";
  return field != nullptr ? *field : contract::kSecurityFields.front();
}

// A value every field of its kind takes.
std::string sampleOf(const SecurityField& field) {
  // Asked before the character type, so a password field gets this sample whatever its type is.
  if (field.password) return "Pa55word";
  switch (field.type) {
    case contract::CharacterType::kNumeric:
      return "42";
    case contract::CharacterType::kWide:
      // "é" as its two UTF-8 bytes. The space after \xA9 also ends the escape: a hex escape takes
      // every hex digit that follows, so "12" directly after it would be read as part of the byte.
      return "Caf\xC3\xA9 12";
    case contract::CharacterType::kAscii:
      break;
  }
  return "ID-12";
}

const std::string kDocument = "%!PS-Adobe-3.0\n%%EndComments\n%%Page: 1 1\nshowpage\n";

using FilterRun = filter::filtertest::Result;

// The filter core on `document` with the job options `options`, with the product PPD.
FilterRun filterJob(const OptionList& options, const std::string& document = kDocument) {
  // The arguments in the order CUPS gives them to a filter: job id, user, title, copies, options.
  // The title is the same one the dialog and vezel4-print are given.
  return filter::filtertest::run(
      {"42", "ann", "Quarterly report", "1", cupsapi::optionString(options)}, document,
      productPpd().c_str());
}

// The header lines after the fixed ones: the job controls.
std::string jobControlLines(const std::string& out) {
  // The two fixed lines that enclose the job controls. With only "@PJL SET HOLD = OFF" between
  // them, the result is that one line with its LF; with nothing between them it is empty.
  constexpr std::string_view kFrom = "@PJL SET OVCOE = 72\n";
  constexpr std::string_view kTo = "@PJL ENTER LANGUAGE = POSTSCRIPT\n";
  const std::size_t from = out.find(kFrom);
  const std::size_t to = out.find(kTo);
  // The marker text can equal no expected lines, which are either empty or start with "@PJL", so a
  // missing header shows up as a failed comparison. Refusing `to < from` also keeps the length
  // below from wrapping round.
  if (from == std::string::npos || to == std::string::npos || to < from) return "(no header)";
  return out.substr(from + kFrom.size(), to - from - kFrom.size());
}

// The first option of that name wins. An option that is missing and one with an empty value both
// give an empty string.
std::string valueOf(const OptionList& options, std::string_view key) {
  for (const auto& [name, value] : options) {
    if (name == key) return value;
  }
  return {};
}

// The lines the row gives when each field it uses holds its sample, the passwords as the job's
// options (or private block) carry them in `passwordTexts`.
std::string expectedLines(const Row& row, const std::map<std::string, std::string>& passwordTexts) {
  // A feature row is run without choosing an output mode, so the HOLD = OFF line comes before its
  // own lines. For a mode, the row's lines are all that is expected.
  std::string lines = row.kind == Row::Kind::kMode ? "" : "@PJL SET HOLD = OFF\n";
  for (const HeaderSet& set : row.lines) {
    lines += "@PJL SET " + std::string{set.command} + " = ";
    // A line with a fixed word may have no field, and a null key must not reach fieldOf, which
    // would build a string_view from it.
    const std::string sample = set.field != nullptr ? sampleOf(fieldOf(set.field)) : std::string{};
    switch (set.form) {
      case HeaderSet::Form::kWord:
        lines += set.word;
        break;
      case HeaderSet::Form::kNumber:
        lines += sample;
        break;
      case HeaderSet::Form::kText:
      case HeaderSet::Form::kTextOrJobName:
        lines += '"' + sample + '"';
        break;
      // The expected password is worked out from the text this very job carries, not from the
      // sample: the hex is undone first, then the nibble coding, the order the nesting below
      // gives. A password with no text in the map is expected as an empty pair of quotes.
      case HeaderSet::Form::kPassword: {
        const auto text = passwordTexts.find(set.field);
        lines += '"' +
                 (text != passwordTexts.end() ? codec::nibbleDecode(codec::hexDecode(text->second))
                                              : "") +
                 '"';
        break;
      }
    }
    lines += '\n';
  }
  return lines;
}

// For the roads that carry passwords as job options; the overload that takes a document serves the
// lp road. A password missing from the options is still entered, with an empty text.
std::map<std::string, std::string> passwordTextsIn(const OptionList& options, const Row& row) {
  std::map<std::string, std::string> texts;
  for (const char* key : usedFields(row)) {
    if (fieldOf(key).password) texts[key] = valueOf(options, key);
  }
  return texts;
}

class ProtocolRow : public ::testing::TestWithParam<Row> {};

// --- The Security page, in the print dialog ------------------------------------------------------

// The row switched on in the dialog, and every Security field typed into but `leftOut`: the row's
// fields take their samples, every other field takes no input.
void fillOnThePage(const OpenDialog& dialog, const Row& row, std::string_view leftOut = {}) {
  // The ASSERT macros here return from this helper only, not from the test that called it: a
  // failed switch leaves the fields untyped, is recorded as a failure, and the caller carries on.
  switch (row.kind) {
    case Row::Kind::kMode:
      ASSERT_EQ(dialog->selectChoice(contract::kWaitMode, row.value), ActionStatus::kDone);
      break;
    case Row::Kind::kAccountTrack:
      ASSERT_EQ(dialog->setCheckBox(contract::kAccountTrack.option, true), ActionStatus::kDone);
      break;
    case Row::Kind::kPrivateUser:
      ASSERT_EQ(dialog->setCheckBox(contract::kPrivateUser.option, true), ActionStatus::kDone);
      // Checking the box is not enough for this row: the user type must also be private, which is
      // radio row 1 here, "--user private" on the command line and the value "private" among lp's
      // options.
      ASSERT_EQ(dialog->selectRadioRow(contract::kUserType, 1), ActionStatus::kDone);
      break;
  }
  const std::vector<const char*> used = usedFields(row);
  // Goes through the whole table, not just the row's fields, so that a field left enabled though
  // the row has no use for it is caught as well.
  for (const SecurityField& field : contract::kSecurityFields) {
    if (leftOut == field.key) continue;
    // The keys are compared as text; comparing the `const char*` values themselves would compare
    // addresses.
    const bool uses = std::find_if(used.begin(), used.end(), [&](const char* key) {
                        return std::string_view{key} == field.key;
                      }) != used.end();
    const dialog::TypingResult typed = dialog->typeText(field.key, *cf::str(sampleOf(field)));
    EXPECT_EQ(typed.status, uses ? ActionStatus::kDone : ActionStatus::kDisabled) << field.key;
  }
}

TEST_P(ProtocolRow, TheSecurityPageEnablesItsFieldsAndTheFilterWritesItsLines) {
  const Row& row = GetParam();
  const PluginFolder folder{productBundles()};
  const OpenDialog dialog{folder.path()};
  ASSERT_TRUE(dialog);
  fillOnThePage(dialog, row);
  ASSERT_TRUE(dialog->runPrintStep().mayPrint) << (dialog.seen.empty() ? "" : dialog.seen.front());
  const OptionList options = dialog->jobOptions("Quarterly report");
  const FilterRun run = filterJob(options);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(jobControlLines(run.out), expectedLines(row, passwordTextsIn(options, row)));

  // A new dialog for each key, so that nothing typed in an earlier round can fill the gap. The
  // print step must refuse and `seen` must hold exactly one entry.
  for (const char* key : row.required) {
    const OpenDialog without{folder.path()};
    ASSERT_TRUE(without);
    fillOnThePage(without, row, key);
    EXPECT_FALSE(without->runPrintStep().mayPrint) << key;
    EXPECT_EQ(without.seen.size(), 1U) << key;
  }
}

// --- vezel4-print's command line -----------------------------------------------------------------

struct PrintRun {
  int status = -1;
  OptionList options;
  std::string err;
};

// vezel4-print with the row switched on and its fields given by their command-line names but
// `leftOut`, writing the job options.
PrintRun printWithCommandLine(const Row& row, std::string_view leftOut = {}) {
  std::vector<std::string> args = {"vezel4-print", "--ppd", productPpd(), "--plugins",
                                   dialog::testing::kBuildPluginFolder};
  switch (row.kind) {
    case Row::Kind::kMode:
      args.insert(args.end(), {"--select", std::string{contract::kWaitMode} + "=" + row.value});
      break;
    case Row::Kind::kAccountTrack:
      args.insert(args.end(), {"--check", contract::kAccountTrack.option});
      break;
    case Row::Kind::kPrivateUser:
      args.insert(args.end(), {"--check", contract::kPrivateUser.option, "--user", "private"});
      break;
  }
  // Passwords never go into the arguments: each --password flag names a field, and its value
  // follows on the input, one line per flag in the same order.
  std::string passwords;
  for (const char* key : usedFields(row)) {
    if (leftOut == key) continue;
    const SecurityField& field = fieldOf(key);
    if (field.password) {
      args.insert(args.end(), {"--password", std::string{field.commandLine}});
      passwords += sampleOf(field) + "\n";
    } else {
      args.insert(args.end(), {"--type", std::string{field.commandLine} + "=" + sampleOf(field)});
    }
  }
  args.insert(args.end(), {"--title", "Quarterly report", "--options"});
  std::istringstream in{passwords};
  std::ostringstream out;
  std::ostringstream err;
  PrintRun run;
  run.status = print::runPrintCommand(args, {.in = in,
                                             .out = out,
                                             .err = err,
                                             .inputIsTerminal = false,
                                             .pluginsVariable = std::nullopt,
                                             .executable = {}});
  run.err = err.str();
  std::istringstream lines{out.str()};
  for (std::string line; std::getline(lines, line);) {
    // Split at the first equals sign, so a value may hold more of them: "a=b=c" gives the name "a"
    // and the value "b=c". Lines without one are passed over.
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos)
      run.options.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return run;
}

TEST_P(ProtocolRow, VezelPrintNamesItsFieldsAndTheFilterWritesItsLines) {
  const Row& row = GetParam();
  const PrintRun printed = printWithCommandLine(row);
  ASSERT_EQ(printed.status, print::kExitDone) << printed.err;
  const FilterRun run = filterJob(printed.options);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(jobControlLines(run.out), expectedLines(row, passwordTextsIn(printed.options, row)));

  // Here the command itself must stop, before the filter is reached, and write no options at all
  // rather than a partial set.
  for (const char* key : row.required) {
    const PrintRun without = printWithCommandLine(row, key);
    EXPECT_EQ(without.status, print::kExitStopped) << key << ": " << without.err;
    EXPECT_TRUE(without.options.empty()) << key;
  }
}

// --- vezel4-codec and lp's options ---------------------------------------------------------------

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

ToolRun codecTool(std::vector<std::string> args, const std::string& input = {}) {
  args.insert(args.begin(), "vezel4-codec");
  std::istringstream in{input};
  std::ostringstream out;
  std::ostringstream err;
  ToolRun run;
  run.status = codectool::runCodecTool(args, {in, out, err, false});
  run.out = out.str();
  // Takes off one final LF, so that the output can be used as an option's value as it stands.
  if (!run.out.empty() && run.out.back() == '\n') run.out.pop_back();
  run.err = err.str();
  return run;
}

// A job as lp sends it after vezel4-codec: the row switched on by its options, the names and
// numbers encoded by `encode`, the passwords in the document that `prepare` writes, but
// `leftOut`.
struct LpJob {
  OptionList options;
  std::string document = kDocument;
};

LpJob lpJob(const Row& row, std::string_view leftOut = {}) {
  LpJob job;
  switch (row.kind) {
    case Row::Kind::kMode:
      job.options.emplace_back(contract::kWaitMode, row.value);
      break;
    case Row::Kind::kAccountTrack:
      job.options.emplace_back(contract::kAccountTrack.option, "True");
      break;
    case Row::Kind::kPrivateUser:
      job.options.emplace_back(contract::kPrivateUser.option, "True");
      job.options.emplace_back(contract::kUserType, "private");
      break;
  }
  std::vector<std::string> prepare;
  std::string passwords;
  for (const char* key : usedFields(row)) {
    if (leftOut == key) continue;
    const SecurityField& field = fieldOf(key);
    if (field.password) {
      prepare.insert(prepare.end(), {"--password", std::string{field.commandLine}});
      passwords += sampleOf(field) + "\n";
      continue;
    }
    const ToolRun encoded = codecTool({"encode", sampleOf(field)});
    EXPECT_EQ(encoded.status, codectool::kExitSuccess) << encoded.err;
    job.options.emplace_back(key, encoded.out);
  }
  // With no password to give, `prepare` is not run and the job keeps the plain document. This also
  // happens when the field left out was the row's only password.
  if (prepare.empty()) return job;
  const testing_support::TemporaryFolder folder;
  const std::string document = (folder.path() / "job.ps").string();
  const std::string prepared = (folder.path() / "job-private.ps").string();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the tool opens it.
  std::ofstream{document} << kDocument;
  prepare.insert(prepare.begin(), "prepare");
  // The command ends up as "prepare", the --password pairs, the document to read, then the one to
  // write.
  prepare.insert(prepare.end(), {document, prepared});
  const ToolRun made = codecTool(prepare, passwords);
  EXPECT_EQ(made.status, codectool::kExitSuccess) << made.err;
  // The tool prints an option as NAME=VALUE, which has to travel with the prepared document, so it
  // joins the job's options.
  const std::size_t equals = made.out.find('=');
  if (equals != std::string::npos)
    job.options.emplace_back(made.out.substr(0, equals), made.out.substr(equals + 1));
  std::stringstream bytes;
  bytes << std::ifstream{prepared}.rdbuf();
  job.document = bytes.str();
  return job;
}

// The password texts a prepared document carries, by key.
std::map<std::string, std::string> passwordTextsIn(const std::string& document) {
  // Only lines read as a value of the private block count; the rest of the document is passed
  // over. If a key came twice, the later text would stay.
  std::map<std::string, std::string> texts;
  std::istringstream lines{document};
  for (std::string line; std::getline(lines, line);) {
    const contract::PrivateLine read = contract::readPrivateLine(line);
    if (read.kind == contract::PrivateLine::Kind::kValue)
      texts[std::string{read.first}] = read.second;
  }
  return texts;
}

TEST_P(ProtocolRow, VezelCodecMakesItsValuesAndTheFilterWritesItsLines) {
  const Row& row = GetParam();
  const LpJob job = lpJob(row);
  const FilterRun run = filterJob(job.options, job.document);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(jobControlLines(run.out), expectedLines(row, passwordTextsIn(job.document)));

  // On this road nothing checks for the missing field before the filter, so the filter itself must
  // refuse: status 1, no output, and a message naming both the field and the option that gives it.
  for (const char* key : row.required) {
    const LpJob without = lpJob(row, key);
    const FilterRun refused = filterJob(without.options, without.document);
    EXPECT_EQ(refused.status, 1) << key;
    EXPECT_EQ(refused.out, "") << key;
    const SecurityField& field = fieldOf(key);
    EXPECT_NE(refused.err.find("needs " + std::string{field.what} + ", " +
                               std::string{field.typedOption}),
              std::string::npos)
        << refused.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ProtocolRow, ::testing::ValuesIn(rows()),
                         testing_support::CaseName{});

// --- The tables themselves -----------------------------------------------------------------------

TEST(ProtocolTables, EveryFieldIsUsedByARowAndEveryModeIsThePpdsChoiceAtItsPosition) {
  const std::vector<Row> all = rows();
  for (const SecurityField& field : contract::kSecurityFields) {
    // Looks through the required and the taken fields of each row, so one use of either sort is
    // enough.
    const bool used = std::any_of(all.begin(), all.end(), [&](const Row& row) {
      const std::vector<const char*> fields = usedFields(row);
      return std::any_of(fields.begin(), fields.end(),
                         [&](const char* key) { return std::string_view{key} == field.key; });
    });
    EXPECT_TRUE(used) << field.key << " is in no output mode or feature";
  }
  const cupsapi::PpdFile ppd = cupsapi::openPpd(productPpd().c_str());
  ASSERT_NE(ppd, nullptr);
  const ppd_option_t* waitMode = cupsapi::findOption(*ppd, contract::kWaitMode);
  ASSERT_NE(waitMode, nullptr);
  // Must hold before the loop, which uses one index for both lists; being an ASSERT, it ends the
  // test when the counts differ.
  ASSERT_EQ(static_cast<std::size_t>(waitMode->num_choices), contract::kOutputModes.size());
  for (std::size_t i = 0; i < contract::kOutputModes.size(); ++i) {
    EXPECT_EQ(std::string_view{waitMode->choices[i].choice}, contract::kOutputModes[i].value) << i;
  }
}

}  // namespace
}  // namespace vezel4::protocol::testing
