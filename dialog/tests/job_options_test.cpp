// The job options the print step hands on, and how the filter gets them: the marked PPD options
// in PPD order, the print settings' string entries over them, the job name last; the filter's
// command line and environment (the option string it parses back is cupsapi's, cupsapi/tests).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "cupsapi/ppd.h"
#include "dialog/filter_run.h"
#include "dialog_support.h"

namespace vezel4::dialog::testing {
namespace {

// A dialog on job_options.ppd without panels: only the PPD's defaults are marked.
class JobOptions : public ::testing::Test {
 protected:
  TemporaryFolder noPlugins_;
  OpenDialog dialog_{noPlugins_.path().string(), fixture("job_options.ppd")};
};

TEST_F(JobOptions, AreTheMarkedOptionsInPpdOrderThenTheSettingsThenTheJobName) {
  ASSERT_TRUE(dialog_);
  host::PMPrintSettings& settings = dialog_->settings();
  settings.setValue("Alpha", cf::str("True"), false);  // takes the marked option's place
  settings.setValue("Zeta.key", cf::str("last of the settings"), false);
  settings.setValue("Beta.key", cf::str("Ana P\u00e9rez"), false);
  settings.setValue("bad key", cf::str("x"), false);  // no CUPS option name
  settings.setValue("quote'key", cf::str("x"), false);
  settings.setValue("Number.key", cf::Number::create(2), false);  // not a string
  settings.setValue(kJobNameKey, cf::str("from the settings"), false);

  // OVSecureID, marked None, is not sent: the Security page sends its fields encoded.
  EXPECT_EQ(dialog_->jobOptions("Report.ps"),
            (OptionList{{"Zed", "One"},
                        {"Mode", "normal"},
                        {"Alpha", "True"},
                        {"PageSize", "Letter"},  // marking PageSize took PageRegion's mark
                        {"Beta.key", "Ana P\u00e9rez"},
                        {"Zeta.key", "last of the settings"},
                        {std::string{kJobNameKey}, "Report.ps"}}));
  // Without a job name the settings' own entry stands.
  EXPECT_EQ(dialog_->jobOptions(std::nullopt).back(),
            (std::pair<std::string, std::string>{std::string{kJobNameKey}, "from the settings"}));
}

TEST_F(JobOptions, ThePrintStepMarksTheDocumentsPageSize) {
  ASSERT_TRUE(dialog_);
  const auto pageSize = [&] {
    std::map<std::string, std::string> options;
    for (const auto& [key, value] : dialog_->jobOptions(std::nullopt)) options[key] = value;
    return options.contains("PageSize") ? options.at("PageSize") : "(none)";
  };
  ASSERT_EQ(dialog_->setPaperSize("A4"), ActionStatus::kDone);
  EXPECT_EQ(pageSize(), "Letter");  // marked at the print step, not before
  ASSERT_TRUE(dialog_->runPrintStep().mayPrint);
  EXPECT_EQ(pageSize(), "A4");

  // A paper of the document's own leaves the marks as they are.
  dialog_->setPaper("Postcard", 283, 420);
  cupsapi::markOption(dialog_->ppd(), "PageSize", "Letter");
  ASSERT_TRUE(dialog_->runPrintStep().mayPrint);
  EXPECT_EQ(pageSize(), "Letter");
}

TEST(Filter, RunsWithTheSpoolersCommandLineAndThePpdVariable) {
  TemporaryFolder folder;
  const auto report = folder.path() / "report";
  const auto program = folder.path() / "filter";
  {
    std::ofstream script{program};
    script << "#!/bin/sh\n"
              "{ printf '%s\\n' \"$1\" \"$2\" \"$3\" \"$4\" \"$5\" \"$6\" \"$#\" \"$PPD\"; } > '"
           << report.string() << "'\n[ $# = 5 ] && cat >> '" << report.string() << "'\nexit 7\n";
  }
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  const FilterJob job{.program = program.string(),
                      .ppdPath = "/etc/cups/ppd/Queue1.ppd",
                      .printer = "Queue1",
                      .user = "jdoe",
                      .title = "Q3 report",
                      .options = {{"WaitMode", "secure"}, {"name", "it's"}},
                      .file = "/tmp/job.ps",
                      .input = nullptr};
  const Expected<int, std::string> status = runFilter(job);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(*status, 7);
  std::ifstream in{report};
  std::stringstream lines;
  lines << in.rdbuf();
  EXPECT_EQ(lines.str(),
            "1\njdoe\nQ3 report\n1\nWaitMode='secure' name='it\\'s'\n/tmp/job.ps\n6\n"
            "/etc/cups/ppd/Queue1.ppd\n");

  // A document written to the filter's standard input: five arguments, and the bytes as written,
  // however large (more than a pipe holds).
  FilterJob piped = job;
  const std::string document = "%!PS-Adobe-3.0\n" + std::string(200'000, 'x');
  piped.input = [&document](const cupsapi::DocumentWriter& write) -> Expected<void, std::string> {
    if (write({document.data(), 10}) && write({document.data() + 10, document.size() - 10}))
      return {};
    return Unexpected{std::string{}};
  };
  const Expected<int, std::string> pipedStatus = runFilter(piped);
  ASSERT_TRUE(pipedStatus) << pipedStatus.error();
  EXPECT_EQ(*pipedStatus, 7);
  std::ifstream pipedIn{report};
  std::stringstream pipedLines;
  pipedLines << pipedIn.rdbuf();
  EXPECT_EQ(pipedLines.str(),
            "1\njdoe\nQ3 report\n1\nWaitMode='secure' name='it\\'s'\n\n5\n"
            "/etc/cups/ppd/Queue1.ppd\n" +
                document);
  // A document that cannot be read is the failure, whatever the filter made of the rest.
  piped.input = [](const cupsapi::DocumentWriter& write) -> Expected<void, std::string> {
    static_cast<void>(write({"%!", 2}));  // what the filter got of it does not matter
    return Unexpected{std::string{"cannot read the document"}};
  };
  const Expected<int, std::string> unread = runFilter(piped);
  ASSERT_FALSE(unread);
  EXPECT_EQ(unread.error(), "cannot read the document");

  FilterJob absent = job;
  absent.program = (folder.path() / "absent").string();
  const Expected<int, std::string> missing = runFilter(absent);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("absent"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace vezel4::dialog::testing
