// The road of the Security page's values to the device: typed on the page, handed to the job by
// shouldPrint at the top level of the print settings, taken from there as the filter's job
// options, and written by the filter core into the job's PJL header. And the other roads a
// secret could take: the log, the alerts, the summary and every text the page shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/cipher.h"
#include "codec/encoding.h"
#include "codec/key_table.h"
#include "cupsapi/options.h"
#include "filter/filter.h"
#include "security_host.h"
#include "toolkit/log.h"

namespace vezel4::panels::testing {
namespace {

constexpr std::string_view kEnvelope = "\x1B%-12345X@PJL JOB\n";
constexpr std::string_view kHeaderStart =
    "@PJL COMMENT \"HEADER ORVANE T410 PS\"\n"
    "@PJL COMMENT \"Driver version : 3.4.0\"\n"
    "@PJL SET STRINGCODESET = UTF8\n"
    "@PJL SET JOBNAME = \"Quarterly report\"\n"
    "@PJL SET USERNAME = \"Ann Example\"\n"
    "@PJL SET OVCOE = 72\n";
constexpr std::string_view kEnter = "@PJL ENTER LANGUAGE = POSTSCRIPT\n";
constexpr std::string_view kTrailer = "\x1B%-12345X@PJL EOJ\n\x1B%-12345X";
constexpr std::string_view kJob =
    "%!PS\n/Helvetica findfont 12 scalefont setfont\n(x) show\nshowpage\n";

// A job option value as the spooler's option text quotes it.
std::string quoted(std::string_view value) {
  std::string text = "'";
  for (const char c : value) {
    if (c == '\'' || c == '\\') text += '\\';
    text += c;
  }
  return text + "'";
}

// The string entries at the top level of the print settings, as the print system hands them to
// the filter: job options, and the option text of the filter's command line.
struct JobOptionsOf {
  explicit JobOptionsOf(const host::PMPrintSettings& settings) {
    for (const auto& [key, value] : settings.entries()) {
      const auto* keyText = cf::as<cf::String>(key.get());
      const auto* valueText = cf::as<cf::String>(value.get());
      if (keyText == nullptr || valueText == nullptr) continue;
      options.add(keyText->utf8().c_str(), valueText->utf8().c_str());
    }
    for (const cups_option_t& option : options.all()) {
      text += std::string{text.empty() ? "" : " "} + option.name + "=" + quoted(option.value);
    }
  }
  cupsapi::JobOptions options;
  std::string text;
};

// The 72 cipher bytes a password text carries, as the codec decodes it.
std::string cipherBytes(const std::string& passwordText) {
  return codec::nibbleDecode(codec::hexDecode(passwordText));
}

// What the filter core writes for the job with `options`, with the product PPD.
struct FilterRun {
  int status = -1;
  std::string out;
  std::string err;
};
FilterRun runFilter(const std::string& optionText) {
  const std::vector<std::string_view> arguments{"42", "ann", "Quarterly report", "1", optionText};
  filter::MemorySource input{kJob};
  FilterRun run;
  filter::StringSink output{run.out};
  filter::StringSink errors{run.err};
  filter::FilterConfig config;
  config.header = {"Tarvel", "3.4.0"};
  run.status = filter::runFilter(arguments, productPpd().c_str(), {input, output, errors}, config);
  return run;
}

// A header line: its text, or the prefix of a password line whose bytes come from the stored
// password text under `passwordKey`.
struct HeaderLine {
  std::string text;
  const char* passwordKey = nullptr;
  std::string password;  // what was typed
};
HeaderLine line(std::string text) { return {std::move(text) + "\n", nullptr, {}}; }
HeaderLine passwordLine(std::string prefix, const char* key, std::string password) {
  return {std::move(prefix), key, std::move(password)};
}

struct RoadCase {
  std::string name;
  std::function<void(const SecurityPage&)> fill;
  std::vector<HeaderLine> lines;  // after the OVCOE line
};

void PrintTo(const RoadCase& c, std::ostream* out) { *out << c.name; }

class SecurityRoad : public ::testing::TestWithParam<RoadCase> {};

TEST_P(SecurityRoad, TheTypedValuesReachTheJobHeaderExactly) {
  const RoadCase& c = GetParam();
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  c.fill(page);
  // The print system's own entry: the document's job name.
  page.dialog.settings->setValue("com.apple.print.JobInfo.PMJobName", cf::str("Quarterly report"),
                                 false);
  ASSERT_TRUE(page.panel->shouldPrint());
  EXPECT_TRUE(page.alerts.messages().empty());

  const JobOptionsOf job{*page.dialog.settings};
  // The option text says what the options say.
  const cupsapi::JobOptions parsed{job.text.c_str()};
  ASSERT_EQ(parsed.count(), job.options.count());
  for (const cups_option_t& option : job.options.all()) {
    EXPECT_EQ(parsed.get(option.name), std::string_view{option.value}) << option.name;
  }

  std::string expected{kEnvelope};
  expected += kHeaderStart;
  for (const HeaderLine& l : c.lines) {
    if (l.passwordKey == nullptr) {
      expected += l.text;
      continue;
    }
    const std::string passwordText{job.options.get(l.passwordKey).value_or("")};
    // The job carries the password text of what was typed, under the panel's key.
    ASSERT_EQ(passwordText,
              codec::OVCFStringEncodeWithEncrypt(l.password, 4, 0, codec::KeyTable::builtIn()))
        << l.passwordKey;
    const std::string bytes = cipherBytes(passwordText);
    ASSERT_EQ(bytes.size(), 72U);
    expected += l.text + "\"" + bytes + "\"\n";
  }
  expected += kEnter;

  const FilterRun run = runFilter(job.text);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.substr(0, expected.size()), expected);
  EXPECT_EQ(run.out.substr(expected.size()), std::string{kJob} + std::string{kTrailer});
  for (const HeaderLine& l : c.lines) {
    if (l.passwordKey != nullptr) {
      EXPECT_EQ(run.out.find(l.password), std::string::npos) << "clear password in the job";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, SecurityRoad,
    ::testing::Values(
        RoadCase{"securePrint",
                 [](const SecurityPage& page) {
                   ASSERT_TRUE(page.chooseMode("secure"));
                   ASSERT_TRUE(page.type("secureIDEditText", "1234"));
                   ASSERT_TRUE(page.type("securePasswordEditText", "Pa55word"));
                 },
                 {line("@PJL SET HOLD = ON"), line("@PJL SET HOLDTYPE = PRIVATE"),
                  line("@PJL SET OVJOBID = \"1234\""),
                  passwordLine("@PJL SET HOLDKEY = ", kSecureKey, "Pa55word")}},
        RoadCase{"documentBox",
                 [](const SecurityPage& page) {
                   ASSERT_TRUE(page.chooseMode("store"));
                   ASSERT_TRUE(page.type("boxFileNameEditText", "Minutes"));
                   ASSERT_TRUE(page.type("boxNumberEditText", "0042"));
                 },
                 {line("@PJL SET BOXHOLD = STORE"), line("@PJL SET BOXNUM = 42"),
                  line("@PJL SET BOXFILENAME = \"Minutes\"")}},
        RoadCase{"documentBoxNamedAfterTheJob",
                 [](const SecurityPage& page) {
                   ASSERT_TRUE(page.chooseMode("storeprint"));
                   ASSERT_TRUE(page.type("boxNumberEditText", "7"));
                 },
                 {line("@PJL SET BOXHOLD = STOREANDPRINT"), line("@PJL SET BOXNUM = 7"),
                  line("@PJL SET BOXFILENAME = \"Quarterly report\"")}},
        RoadCase{"privateUser",
                 [](const SecurityPage& page) {
                   ASSERT_TRUE(page.authenticateAs(1));
                   ASSERT_TRUE(page.type("userNameEditText", "ann.example"));
                   ASSERT_TRUE(page.type("userPasswordEditText", "user-pass-1"));
                 },
                 {line("@PJL SET HOLD = OFF"), line("@PJL SET BOXHOLDTYPE = PRIVATE"),
                  line("@PJL SET OVUSERNAME = \"ann.example\""),
                  passwordLine("@PJL SET OVUSERKEY = ", kUserKey, "user-pass-1")}},
        // The public user's password is the filter's setting, not the page's.
        RoadCase{
            "publicUser",
            [](const SecurityPage& page) { ASSERT_TRUE(page.authenticateAs(0)); },
            {line("@PJL SET HOLD = OFF"), line("@PJL SET BOXHOLDTYPE = PUBLIC"),
             line("@PJL SET OVUSERNAME = \"Public\""), line("@PJL SET OVUSERKEY = \"Tarvel\"")}},
        RoadCase{"accountTrack",
                 [](const SecurityPage& page) {
                   ASSERT_TRUE(page.accountTrack()->performClick());
                   ASSERT_TRUE(page.type("sectionNameEditText", "SALES"));
                   ASSERT_TRUE(page.type("sectionPasswordEditText", "acct-pw"));
                 },
                 {line("@PJL SET HOLD = OFF"), line("@PJL SET OVSECTIONNAME = \"SALES\""),
                  passwordLine("@PJL SET OVSECTIONKEY = ", kSectionKey, "acct-pw")}}),
    panelkit::testing::CaseName{});

// --- Where a secret must not go ------------------------------------------------------------------

// Every text the page shows a user: labels, titles, items, cells, the plain fields' texts.
void collectShownTexts(const toolkit::NSView& view, std::vector<std::string>& texts) {
  if (const auto* field = dynamic_cast<const toolkit::NSTextField*>(&view)) {
    if (!field->isKindOfClass<toolkit::NSSecureTextField>()) {
      texts.push_back(text(field->stringValue().get()));
    }
  } else if (const auto* button = dynamic_cast<const toolkit::NSButton*>(&view)) {
    texts.push_back(text(button->title()));
  } else if (const auto* matrix = dynamic_cast<const toolkit::NSMatrix*>(&view)) {
    for (const toolkit::NSCell* cell : matrix->cells()) texts.push_back(text(cell->title()));
  } else if (const auto* popUp = dynamic_cast<const toolkit::NSPopUpButton*>(&view)) {
    texts.push_back(text(popUp->stringValue().get()));
    for (long i = 0; i < popUp->numberOfItems(); ++i) {
      texts.push_back(text(popUp->itemAtIndex(i)->title()));
    }
  } else if (const auto* box = dynamic_cast<const toolkit::NSBox*>(&view)) {
    texts.push_back(text(box->title()));
  }
  for (const auto& subview : view.subviews()) collectShownTexts(*subview, texts);
}

TEST(SecuritySecrets, NoPasswordOrPasswordTextIsLoggedSummarisedAlertedOrShown) {
  const toolkit::ScopedLogCapture log;
  std::vector<std::string> seen;  // every text that leaves the page but the job's own entries
  const auto collect = [&seen](const host::PDEPanel& panel) {
    auto& p = const_cast<host::PDEPanel&>(panel);
    for (const auto& [title, value] : summaryLines(*p.summaryInfo())) {
      seen.push_back(title);
      seen.push_back(value);
    }
    seen.push_back(text(p.panelName().get()));
    collectShownTexts(*p.panelView(), seen);
  };
  const std::vector<std::string> passwords = {"Pa55word", "user-pass-1", "acct-pw"};
  {
    const SecurityPage page;
    ASSERT_TRUE(page.panel);
    // Passwords typed while the fields they belong with are still missing: the alerts come.
    ASSERT_TRUE(page.chooseMode("secure"));
    ASSERT_TRUE(page.type("securePasswordEditText", passwords[0]));
    ASSERT_TRUE(page.authenticateAs(1));
    ASSERT_TRUE(page.type("userPasswordEditText", passwords[1]));
    ASSERT_TRUE(page.accountTrack()->performClick());
    ASSERT_TRUE(page.type("sectionNameEditText", "SALES"));
    ASSERT_TRUE(page.type("sectionPasswordEditText", passwords[2]));
    collect(*page.panel);
    EXPECT_FALSE(page.panel->shouldPrint());
    EXPECT_TRUE(page.panel->saveValuesAndReturnError(nullptr));
    ASSERT_EQ(page.alerts.messages().size(), 2U);
    // Then everything filled, saved, summarised and printed.
    ASSERT_TRUE(page.chooseMode("secure"));
    ASSERT_TRUE(page.type("secureIDEditText", "1234"));
    ASSERT_TRUE(page.authenticateAs(1));
    ASSERT_TRUE(page.type("userNameEditText", "ann.example"));
    EXPECT_TRUE(page.panel->saveValuesAndReturnError(nullptr));
    EXPECT_TRUE(page.panel->shouldPrint());
    collect(*page.panel);
    // Another dialog on the same settings restores the passwords into its secure fields.
    const Dialog again{productPpd(), kQueue, page.dialog.settings};
    const OpenPanel second{kSecurityBundle, again};
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->restoreValuesAndReturnError(nullptr));
    EXPECT_EQ(
        text(second.control<toolkit::NSTextField>("userPasswordEditText")->stringValue().get()),
        passwords[1]);
    collect(*second);
    for (const std::string& message : page.alerts.messages()) seen.push_back(message);
    for (const std::string& informative : page.alerts.informativeTexts()) {
      seen.push_back(informative);
    }

    // What the job carries of each password is its password text; nothing holds it in clear.
    std::vector<std::string> secrets = passwords;
    for (const char* key : {kSecureKey, kUserKey, kSectionKey}) {
      const std::string passwordText = page.printed(key);
      ASSERT_EQ(passwordText.size(), 288U) << key;
      secrets.push_back(passwordText);
      secrets.push_back(codec::hexDecode(passwordText));  // its nibble text
    }
    for (const auto& [key, value] : page.dialog.settings->entries()) {
      const auto* valueText = cf::as<cf::String>(value.get());
      if (valueText == nullptr) continue;
      for (const std::string& password : passwords) {
        EXPECT_EQ(valueText->utf8().find(password), std::string::npos)
            << text(cf::as<cf::String>(key.get()));
      }
    }
    for (const std::string& line : log.lines()) seen.push_back(line);
    ASSERT_GT(seen.size(), 60U);
    for (const std::string& shown : seen) {
      for (const std::string& secret : secrets) {
        EXPECT_EQ(shown.find(secret), std::string::npos) << "\"" << shown << "\"";
      }
    }
  }
}

}  // namespace
}  // namespace vezel4::panels::testing
