// The outputs of vezel4-print over a dialog with the real panels and the boundary test bundle:
// the JSON object field by field (parsed back with nlohmann-json), --show as a person reads it,
// --summary and the --options bytes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_support.h"
#include "writers.h"

namespace vezel4::dialog::testing {
namespace {

using Json = nlohmann::ordered_json;

// Json is ordered_json, so the keys come back in the order they were written. Comparing them with
// a vector therefore pins the order of the fields as well as their names.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// The feature panels and the boundary test panel, on the product PPD.
class Outputs : public ::testing::Test {
 protected:
  // The tests index panels by this list's order: 1 is Finishing, 3 is the boundary panel. The
  // folder must be declared before the dialog, whose initializer reads its path.
  PluginFolder folder_{{{"ImageLayoutPanel.bundle", kImageLayoutBundle},
                        {"FinishingPanel.bundle", kFinishingBundle},
                        {"SetupPanel.bundle", kSetupBundle},
                        {"BoundaryPanelA.bundle", kBoundaryABundle}}};
  // A failed open or load is reported as a test failure and leaves the dialog null, so a test
  // checks ASSERT_TRUE(dialog_) before it dereferences it.
  OpenDialog dialog_{folder_.path()};

  // Writes the dialog afresh on each call, so the result is a snapshot: a test that needs the
  // state before and after an action calls it twice. Text that is not valid JSON makes parse
  // throw, which fails the test.
  Json json() const {
    std::ostringstream out;
    print::writeJson(out, *dialog_);
    const std::string text = out.str();
    EXPECT_TRUE(text.ends_with("}\n"));
    return Json::parse(text);
  }
  // The boundary panel's secure field, which upper-cases what is typed.
  toolkit::NSTextField* secret() const {
    // The panel is looked up by its bundle name without the ".bundle" that the link in the plug-in
    // folder carries.
    return dialog_.control<toolkit::NSTextField>("BoundaryPanelA", "secretEditText");
  }
};

// Checks one control object: its common fields, the fields of its class and nothing else.
void expectControlShape(const Json& control) {
  // A failed ASSERT leaves only this function, so the caller's loop still goes on to the next
  // control.
  ASSERT_TRUE(control.is_object());
  const std::string kind = control.at("class").get<std::string>();
  // Starts with the five common fields; each branch below appends those of its class in the order
  // the writer must give them. The comparison at the end is exact, so a missing, extra or moved
  // field fails.
  std::vector<std::string> expected = {"outlet", "class", "id", "enabled", "hidden"};
  if (kind == "popup") {
    expected.insert(expected.end(), {"items", "selected"});
    for (const Json& item : control.at("items")) {
      EXPECT_EQ(keysOf(item), (std::vector<std::string>{"title", "value", "enabled"}));
      EXPECT_TRUE(item.at("title").is_string());
      // An item without a value must say null rather than drop the field, since the three keys are
      // fixed above.
      EXPECT_TRUE(item.at("value").is_string() || item.at("value").is_null());
      EXPECT_TRUE(item.at("enabled").is_boolean());
    }
    // An index into the items, or -1 when none is selected: with three items, -1 to 2 pass. The
    // size is cast to long because comparing -1 with an unsigned size would turn it into a huge
    // number.
    const auto selected = control.at("selected").get<long>();
    EXPECT_TRUE(selected >= -1 && selected < static_cast<long>(control.at("items").size()));
  } else if (kind == "checkbox") {
    expected.insert(expected.end(), {"title", "state"});
    EXPECT_TRUE(control.at("title").is_string());
    // The states AppKit gives a button: 1 is on, 0 is off, -1 is mixed.
    EXPECT_TRUE(std::set<int>({1, 0, -1}).contains(control.at("state").get<int>()));
  } else if (kind == "radio") {
    expected.insert(expected.end(), {"cells", "selected"});
  } else if (kind == "text") {
    expected.insert(expected.end(), {"text"});
  } else if (kind == "securetext") {
    // Only the length is expected, so a secure field that also wrote its text would fail the key
    // comparison below.
    expected.insert(expected.end(), {"length"});
    EXPECT_TRUE(control.at("length").is_number_integer());
  } else {
    // The last class allowed; an unknown one stops here and is named in the failure.
    ASSERT_EQ(kind, "label");
    expected.insert(expected.end(), {"text", "color"});
    EXPECT_TRUE(
        std::set<std::string>({"black", "gray"}).contains(control.at("color").get<std::string>()));
  }
  EXPECT_EQ(keysOf(control), expected) << control.dump();
  EXPECT_TRUE(control.at("outlet").is_string());
  EXPECT_TRUE(control.at("id").is_number_integer() || control.at("id").is_null());
  EXPECT_TRUE(control.at("enabled").is_boolean());
  EXPECT_TRUE(control.at("hidden").is_boolean());
}

TEST_F(Outputs, JsonHoldsThePrinterThePanelsTheSettingsTheSummaryAndTheAlerts) {
  ASSERT_TRUE(dialog_);
  ASSERT_EQ(dialog_->selectChoice("Staple", "1PLU"), ActionStatus::kDone);
  // This changes the model through the Paper Setup page. The stapling rule for transparencies
  // reaches the Finishing page only once that page shows itself again.
  ASSERT_EQ(dialog_->selectChoice("MediaType", "Transparency"), ActionStatus::kDone);
  // The Finishing page has not shown itself since: it still shows its stapling.
  const Json earlier = json();
  // Control 6 is the staple pop-up and item 1 is 1PLU, the choice made above.
  EXPECT_EQ(earlier.at("panels")[1].at("controls")[6].at("selected"), 1);
  EXPECT_EQ(earlier.at("panels")[1].at("controls")[6].at("enabled"), true);
  // An action on the Finishing page itself makes it show its controls anew. Between the two
  // snapshots the staple pop-up goes from enabled to disabled while its selection stays 1.
  ASSERT_EQ(dialog_->setCheckBox("Offset", true), ActionStatus::kDone);
  const Json state = json();

  EXPECT_EQ(keysOf(state), (std::vector<std::string>{"printer", "ppd", "queue", "panels",
                                                     "settings", "summary", "alerts"}));
  EXPECT_EQ(state.at("printer"), "Queue1");
  EXPECT_EQ(state.at("ppd"), productPpd());
  EXPECT_TRUE(state.at("queue").is_null());
  // With no alert shown the field is still an empty array, neither null nor left out.
  EXPECT_EQ(state.at("alerts"), Json::array());

  const Json& panels = state.at("panels");
  // Must stop the test on a mismatch, as the code below indexes both this array and the dialog's
  // panels by position.
  ASSERT_EQ(panels.size(), 4U);
  std::vector<std::string> bundles;
  for (std::size_t i = 0; i < panels.size(); ++i) {
    const Json& panel = panels[i];
    const DialogPanel& made = dialog_->panels()[i];
    EXPECT_EQ(keysOf(panel), (std::vector<std::string>{"bundle", "kind", "name",
                                                       "supportedPPDOptionKeys", "controls"}));
    bundles.push_back(panel.at("bundle"));
    EXPECT_EQ(panel.at("kind"), made.kind);
    EXPECT_EQ(panel.at("name"), made.name);
    EXPECT_EQ(panel.at("supportedPPDOptionKeys").get<std::vector<std::string>>(),
              made.supportedPPDOptionKeys);
    for (const Json& control : panel.at("controls")) expectControlShape(control);
  }
  EXPECT_EQ(bundles, (std::vector<std::string>{"ImageLayoutPanel", "FinishingPanel", "SetupPanel",
                                               "BoundaryPanelA"}));

  // Finishing: its table's controls in table order (IDs from its control table, labels last),
  // as the page shows them now.
  const Json& finishing = panels[1].at("controls");
  std::vector<std::string> outlets;
  for (const Json& control : finishing) outlets.push_back(control.at("outlet"));
  EXPECT_EQ(outlets,
            (std::vector<std::string>{
                "ovcollateCheckBox", "offsetCheckBox", "ovduplexCheckBox", "outputBinPopUp",
                "bindingPopUp", "combinationPopUp", "staplePopUp", "punchPopUp", "foldPopUp",
                "centerEraseCheckBox", "outputBinStaticText", "bindingStaticText",
                "combinationStaticText", "stapleStaticText", "punchStaticText", "foldStaticText"}));
  // Compares the whole object, so title, state and ID are pinned together.
  EXPECT_EQ(finishing[0], Json::parse(R"({"outlet": "ovcollateCheckBox", "class": "checkbox",
      "id": 300, "enabled": true, "hidden": false, "title": "Collate copies", "state": 1})"));
  // Transparencies take no staples: the whole pop-up is disabled (keeping its choice), its label
  // gray.
  const Json& staple = finishing[6];
  EXPECT_EQ(staple.at("id"), 307);
  EXPECT_EQ(staple.at("enabled"), false);
  EXPECT_EQ(staple.at("selected"), 1);
  // The raw string needs the delimiter j because the title ends in a parenthesis followed by a
  // quote, which would close a plain raw string early. The item itself stays enabled although its
  // pop-up is not.
  EXPECT_EQ(staple.at("items")[1], Json::parse(R"j({"title": "1 Staple (Upper Left)",
      "value": "1PLU", "enabled": true})j"));
  // Gray is only the label's color: its enabled field stays true.
  EXPECT_EQ(finishing[13], Json::parse(R"({"outlet": "stapleStaticText", "class": "label",
      "id": 357, "enabled": true, "hidden": false, "text": "Staple:", "color": "gray"})"));

  // The boundary panel has no table: every control in nib order, without IDs.
  const Json& boundary = panels[3].at("controls");
  ASSERT_EQ(boundary.size(), 4U);
  EXPECT_EQ(boundary[0].at("outlet"), "modeStaticText");
  EXPECT_EQ(boundary[1].at("class"), "popup");
  EXPECT_EQ(boundary[2].at("class"), "checkbox");
  EXPECT_EQ(boundary[3], Json::parse(R"({"outlet": "secretEditText", "class": "securetext",
      "id": null, "enabled": true, "hidden": false, "length": 0})"));

  // The model dictionary, string values only.
  const Json& settings = state.at("settings");
  EXPECT_EQ(settings.at("Staple"), "1PLU");
  EXPECT_EQ(settings.at("MediaType"), "Transparency");
  for (const auto& item : settings.items()) EXPECT_TRUE(item.value().is_string()) << item.key();

  // Every panel's summary, in panel order, as summaryInfo gives it.
  const Json& summary = state.at("summary");
  ASSERT_EQ(summary.size(), 4U);
  for (std::size_t i = 0; i < summary.size(); ++i) {
    EXPECT_EQ(keysOf(summary[i]), (std::vector<std::string>{"bundle", "lines"}));
    EXPECT_EQ(summary[i].at("bundle"), bundles[i]);
    const auto lines = summaryLines(dialog_->panels()[i]);
    // Stops on a different line count before the loop indexes both lists with j.
    ASSERT_EQ(summary[i].at("lines").size(), lines.size());
    for (std::size_t j = 0; j < lines.size(); ++j) {
      EXPECT_EQ(summary[i].at("lines")[j],
                (Json{{"title", lines[j].title}, {"value", lines[j].value}}));
    }
  }
  // The summary still reports the stapling of the disabled pop-up, by the choice's title and not
  // its key 1PLU.
  EXPECT_EQ(summary[1].at("lines")[6],
            (Json{{"title", "Staple"}, {"value", "1 Staple (Upper Left)"}}));
  EXPECT_EQ(summary[3].at("lines")[0].at("title"), "Panels made");
}

TEST_F(Outputs, JsonHidesPasswordsAndKeepsTheAlertsShown) {
  ASSERT_TRUE(dialog_);
  toolkit::NSText* editor = secret()->beginEditing();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->insertText(*cf::str("s3cret")));
  editor->endEditing();
  // The settings' "vezel4" entry holds one model dictionary per printer name. The test writes into
  // it directly because the fixture's folder has no Security panel to fill in these keys.
  auto* model = cf::as<cf::MutableDictionary>(
      cf::as<cf::Dictionary>(dialog_->settings().value("vezel4"))->getValue("Queue1"));
  ASSERT_NE(model, nullptr);
  // Three cases: a password with a value is masked, an empty one stays empty so that it can be
  // told from a set one, and the section name is no password and is shown as stored.
  model->setValue("local.orvane.printers.vezel4.secureKey", cf::str("3132333435"));
  model->setValue("local.orvane.printers.vezel4.userKey", cf::str(""));
  model->setValue("local.orvane.printers.vezel4.sectionName", cf::str("3132"));
  // The refused print step has to come before the snapshot, which then lists its alert.
  ASSERT_FALSE(dialog_->runPrintStep().mayPrint);  // the boundary panel alerts

  const Json state = json();
  EXPECT_EQ(state.at("panels")[3].at("controls")[3].at("length"), 6);
  const Json& settings = state.at("settings");
  EXPECT_EQ(settings.at("local.orvane.printers.vezel4.secureKey"), "(hidden)");
  EXPECT_EQ(settings.at("local.orvane.printers.vezel4.userKey"), "");
  EXPECT_EQ(settings.at("local.orvane.printers.vezel4.sectionName"), "3132");
  EXPECT_EQ(state.at("alerts"), Json::array({"Check I agree first."}));
  // Searches the whole output, so a leak through the summary or another field is caught too. Both
  // spellings are tried because the field upper-cases what is typed.
  const std::string text = state.dump();
  for (const char* secret : {"S3CRET", "s3cret", "3132333435"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  }
}

TEST_F(Outputs, ShowReadsAsAPersonSeesThePage) {
  ASSERT_TRUE(dialog_);
  ASSERT_EQ(dialog_->selectChoice("Staple", "1PLU"), ActionStatus::kDone);
  ASSERT_EQ(dialog_->setCheckBox("OVDuplex", true), ActionStatus::kDone);
  ASSERT_EQ(dialog_->setPaperSize("A3"), ActionStatus::kDone);
  toolkit::NSText* editor = secret()->beginEditing();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->insertText(*cf::str("abc")));
  editor->endEditing();
  std::ostringstream out;
  print::writeShow(out, *dialog_);
  const std::string text = out.str();

  // The Finishing page in nib order: labels before their pop-ups; on A3, no three holes.
  const std::string finishing =
      "Finishing\n"
      "  [x] Collate copies\n"
      "  [ ] Offset each copy\n"
      "  [x] Print on both sides\n"
      "  Output tray:\n"
      "  [Finisher Upper Tray]  choices: *Finisher Upper Tray, Finisher Lower Tray, Inner Tray\n"
      "  Binding edge:\n"
      "  [Left Edge]  choices: *Left Edge, Top Edge, Right Edge\n"
      "  Combine pages: (gray)\n"
      "  [Off]  (disabled)  choices: *Off, Booklet (disabled)\n"
      "  Staple:\n";
  // One search for the whole block, so these lines must follow each other with nothing between
  // them.
  EXPECT_NE(text.find(finishing), std::string::npos) << text;
  // The brackets hold the current choice, the asterisk marks it in the list, and "(disabled)"
  // follows a choice that cannot be taken.
  EXPECT_NE(text.find("  Hole punch:\n  [Off]  choices: *Off, 2 Holes, 3 Holes (disabled), "
                      "4 Holes\n"),
            std::string::npos)
      << text;
  // The boundary page: its secure field as one bullet per character, never its text.
  EXPECT_NE(text.find("\nBoundary\n  Output mode:\n"), std::string::npos) << text;
  // Three bullets for the three characters typed.
  EXPECT_NE(text.find("  [\u2022\u2022\u2022]\n"), std::string::npos) << text;
  // The field turned "abc" into "ABC", so that is how its text would appear.
  EXPECT_EQ(text.find("ABC"), std::string::npos);
  // Panels in order, each once, separated by a blank line.
  EXPECT_TRUE(text.starts_with("Image Quality\n")) << text;
  // The first newline ends the previous panel's last line and the second is the blank line.
  EXPECT_NE(text.find("\n\nFinishing\n"), std::string::npos);
  EXPECT_NE(text.find("\n\nPaper Setup\n"), std::string::npos);
}

TEST_F(Outputs, SummaryListsEachPanelsLinesInItsOrder) {
  ASSERT_TRUE(dialog_);
  ASSERT_EQ(dialog_->selectChoice("Fold", "Half"), ActionStatus::kDone);
  std::ostringstream out;
  print::writeSummary(out, *dialog_);
  // The block runs from one panel's name to the next, so an extra line or a blank line between
  // panels fails, unlike in the --show output. "Half" appears by its title, "Half Fold".
  EXPECT_NE(out.str().find("Finishing\n"
                           "  Collate copies: On\n"
                           "  Offset each copy: Off\n"
                           "  Print on both sides: Off\n"
                           "  Output tray: Finisher Upper Tray\n"
                           "  Binding edge: Left Edge\n"
                           "  Combine pages: Off\n"
                           "  Staple: Off\n"
                           "  Hole punch: Off\n"
                           "  Fold: Half Fold\n"
                           "  Erase the binding shadow: Off\n"
                           "Paper Setup\n"),
            std::string::npos)
      << out.str();
  // Only the start of the line is checked; the value is left open.
  EXPECT_NE(out.str().find("Boundary\n  Panels made: "), std::string::npos) << out.str();
}

TEST(OptionsOutput, IsOneKeyValueLinePerOptionWithTheBytesAsTheyAre) {
  std::ostringstream out;
  // Needs no dialog, as the options are passed in directly. Quotes and spaces go out unescaped,
  // unlike in the filter's option string, and an empty value still gets its line, ending in the
  // equals sign.
  print::writeOptions(out, {{"WaitMode", "secure"},
                            {"com.apple.print.JobInfo.PMJobName", "Q3 'final' report"},
                            {"local.orvane.printers.vezel4.loginName", "Ana P\u00e9rez"},
                            {"local.orvane.printers.vezel4.boxFileName", ""}});
  // The expected text spells out the two UTF-8 bytes of the accented letter, so a change of
  // encoding or an escape would fail.
  EXPECT_EQ(out.str(),
            "WaitMode=secure\n"
            "com.apple.print.JobInfo.PMJobName=Q3 'final' report\n"
            "local.orvane.printers.vezel4.loginName=Ana P\xc3\xa9rez\n"
            "local.orvane.printers.vezel4.boxFileName=\n");
}

}  // namespace
}  // namespace vezel4::dialog::testing
