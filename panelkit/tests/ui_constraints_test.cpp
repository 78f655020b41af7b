// The UIConstraints engine on real PPDs, real toolkit controls in a real control table and the
// model dictionary of a real session: copying and selecting the constraints, when a constraint
// is in force, what it does to its target by kind of control, the single-choice and
// related-controls rules, the option values of one pass, and the selection cap.
#include "panelkit/ui_constraints.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cf/cf.h"
#include "cupsapi/ppd.h"
#include "host/host.h"
#include "panelkit/control_binding.h"
#include "panelkit/control_table.h"
#include "test_dialog.h"
#include "toolkit/toolkit.h"

namespace vezel4::panelkit {
namespace {

using cf::str;
using testing::CaseName;
using testing::Dialog;
using testing::fixture;
using testing::PanelRecords;
using testing::storedModel;
using testing::storedText;
using testing::text;

using Values = std::vector<std::pair<std::string, std::string>>;

PPDKeyTableRow keyRow(const std::string& key, std::int32_t controlID,
                      const RelatedControls* related) {
  PPDKeyTableRow row;
  std::strncpy(row.key, key.c_str(), sizeof row.key - 1);
  row.controlID = controlID;
  row.related = related;
  return row;
}

// A control of the panel under test. A control with a `label` ID gets a static-text label
// right after it in the control table, and a PPD-key-table row whose related controls are
// that label (as the panels' tables have them); a static-text entry is a label of its own.
struct ControlSpec {
  std::int16_t id = 0;
  std::uint32_t kind = 0;
  const char* key = nullptr;
  std::int16_t label = 0;
};

// A panel on the dialog of a fixture PPD, made as a panel is made: its pop-ups filled from the
// PPD, its control table built, the PPD's constraints copied and the panel's selected.
class Pane {
 public:
  Pane(const std::string& ppdPath, const std::vector<ControlSpec>& specs)
      : dialog_(ppdPath), records_(dialog_) {
    for (const ControlSpec& spec : specs) addControl(spec);
    for (const auto& related : related_) keyTable_.push_back(related.row);
    keyTable_.push_back(PPDKeyTableRow{});
    fillControls();
    CTblCreate(&table_, sources_, static_cast<std::int16_t>(sources_.size()), ppd());
    UIConstraintsPPDInitializeArgument(ppd(), &list());
    mPPDCstTable = CreateUIConstrainstPPDListForEveryUserPaneArgument(keyTable_.data(),
                                                                      &mPPDCstTableCount, &list());
  }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;
  ~Pane() {
    ReleaseUIConstrainstPPDListForEveryUserPaneArgument(&list());
    UIConstraintsPPDFinalize(&list());
    CTblRelease(&table_);
  }

  [[nodiscard]] ppd_file_t* ppd() const { return dialog_.ppdFile(); }
  [[nodiscard]] Dialog& dialog() { return dialog_; }
  [[nodiscard]] OVSession* session() { return records_.mOVSession; }
  [[nodiscard]] UIConstraintsList& list() { return records_.mCoreContext.CstList; }
  [[nodiscard]] CTbl* table() { return table_.get(); }
  [[nodiscard]] std::vector<PPDKeyTableRow>& keyTable() { return keyTable_; }
  [[nodiscard]] std::int32_t keyRows() const {
    return static_cast<std::int32_t>(keyTable_.size() - 1);
  }

  // Stores values in the model dictionary and shows them in their controls, as a panel does
  // after loading its settings.
  void store(const Values& values) {
    cf::MutableDictionary* model = PDECoreGetModelDictionary(session());
    ASSERT_NE(model, nullptr);
    for (const auto& [key, value] : values) {
      model->setValue(key, str(value));
      for (PDEControlData& row : table_->rows) {
        if (row.key != nullptr && row.key->equalsUTF8(key)) show(row, value);
      }
    }
  }
  // Marks choices in the dialog's PPD without storing them.
  void mark(const Values& marks) {
    for (const auto& [option, choice] : marks) {
      cupsapi::markOption(*ppd(), option.c_str(), choice.c_str());
    }
  }

  // A refresh: everything enabled, then the constraint pass.
  void refresh() {
    ASSERT_NE(mPPDCstTable, nullptr);
    mEnableALL(table());
    EXPECT_EQ(UpdateUIConstraintsPPDArgument(mPPDCstTable, mPPDCstTableCount, keyTable_.data(),
                                             keyRows(), table(), session()),
              kUIConstraintsNoErr);
  }

  // The state of a control: "on" or "off" and, for a pop-up or radio group, its items ("-"
  // before a disabled item, "*" after the selected one), for a check box its state; for a
  // static text its colour.
  [[nodiscard]] std::string state(std::int32_t id) {
    const PDEControlData* row = PDEControlDataGetByID(table(), id);
    if (row == nullptr) return "(no control)";
    if (row->kind == kControlKindStaticText) {
      const auto colour = dynamic_cast<const toolkit::NSTextField&>(*row->control).textColor();
      return colour == toolkit::NSColor::blackColor()  ? "black"
             : colour == toolkit::NSColor::grayColor() ? "gray"
                                                       : "other";
    }
    std::string result = row->control->isEnabled() ? "on" : "off";
    if (const auto* popUp = dynamic_cast<const toolkit::NSPopUpButton*>(row->control)) {
      result += ":";
      for (long i = 0; i < popUp->numberOfItems(); ++i) {
        const toolkit::NSMenuItem* item = popUp->itemAtIndex(i);
        result += std::string{" "} + (item->isEnabled() ? "" : "-") +
                  text(cf::as<cf::String>(item->representedObject())) +
                  (popUp->indexOfSelectedItem() == i ? "*" : "");
      }
    } else if (const auto* matrix = dynamic_cast<const toolkit::NSMatrix*>(row->control)) {
      result += ":";
      for (long i = 0; i < matrix->numberOfRows(); ++i) {
        const toolkit::NSCell* cell = matrix->cellAtRow(i, 0);
        result += std::string{" "} + (cell->isEnabled() ? "" : "-") + text(cell->title()) +
                  (matrix->selectedRow() == i ? "*" : "");
      }
    } else if (const auto* box = dynamic_cast<const toolkit::NSButton*>(row->control);
               box != nullptr && row->kind == kControlKindCheckBox) {
      result += ": " + std::to_string(box->state());
    }
    return result;
  }

  // The value stored under `key` in the model dictionary, or "(none)".
  [[nodiscard]] std::string stored(std::string_view key) const {
    return storedText(storedModel(*dialog_.settings, "Queue1"), key);
  }
  // The choice of `option` marked in the dialog's PPD, or "(none)".
  [[nodiscard]] std::string marked(const char* option) const {
    const ppd_choice_t* choice = cupsapi::findMarkedChoice(*ppd(), option);
    return choice != nullptr ? choice->choice : "(none)";
  }

  ppd_const_t* mPPDCstTable = nullptr;
  std::int32_t mPPDCstTableCount = -1;

 private:
  struct Related {
    std::vector<std::int32_t> ids;
    RelatedControls record;
    PPDKeyTableRow row;
  };

  void addControl(const ControlSpec& spec) {
    std::shared_ptr<toolkit::NSControl> control;
    if (spec.kind == kControlKindPopupButton) {
      control = std::make_shared<toolkit::NSPopUpButton>();
      popUps_.push_back({dynamic_cast<toolkit::NSPopUpButton*>(control.get()), spec.key});
    } else if (spec.kind == kControlKindRadioGroup) {
      control = radioGroup(spec.key);
    } else if (spec.kind == kControlKindStaticText || spec.kind == kControlKindEditText) {
      auto field = std::make_shared<toolkit::NSTextField>();
      field->setEditable(spec.kind == kControlKindEditText);
      control = field;
    } else {
      control = std::make_shared<toolkit::NSButton>();
    }
    controls_.push_back(control);
    sources_.push_back({spec.id, control.get(), spec.kind, spec.key});
    if (spec.kind == kControlKindStaticText) return;

    auto& related = related_.emplace_back();
    if (spec.label != 0) {
      addControl({spec.label, kControlKindStaticText, spec.key, 0});
      related.ids = {spec.label, -1};
      related.record = {1, related.ids.data()};
    }
    related.row = keyRow(spec.key, spec.id, spec.label != 0 ? &related.record : nullptr);
  }

  // A one-column matrix with a cell per choice of `key`, titled with the choice keyword.
  std::shared_ptr<toolkit::NSMatrix> radioGroup(const char* key) {
    auto matrix = std::make_shared<toolkit::NSMatrix>();
    const ppd_option_t* option = cupsapi::findOption(*ppd(), key);
    const long count = option != nullptr ? option->num_choices : 0;
    matrix->renewRows(count, 1);
    for (long i = 0; i < count; ++i) {
      matrix->cellAtRow(i, 0)->setTitle(str(option->choices[i].choice));
    }
    matrix->selectCellAtRow(0, 0);
    return matrix;
  }

  // The pop-ups list the choices of their options, as the panel's binding fills them.
  void fillControls() {
    std::vector<PanelTableRow> rows;
    for (const auto& [popUp, key] : popUps_) {
      rows.push_back({popUp, kPanelKindPopUpButton, key, nullptr, nullptr, false});
    }
    PanelTable panelTable(std::move(rows));
    initializeUI(ppd(), &panelTable, "local.vezel4.test.panelkit.Labels");
  }

  static void show(PDEControlData& row, const std::string& value) {
    if (auto* popUp = dynamic_cast<toolkit::NSPopUpButton*>(row.control)) {
      popUp->selectItemAtIndex(popUp->indexOfItemWithRepresentedObject(str(value).get()));
    } else if (auto* matrix = dynamic_cast<toolkit::NSMatrix*>(row.control)) {
      for (long i = 0; i < matrix->numberOfRows(); ++i) {
        if (text(matrix->cellAtRow(i, 0)->title()) == value) matrix->selectCellAtRow(i, 0);
      }
    } else if (auto* box = dynamic_cast<toolkit::NSButton*>(row.control)) {
      box->setState(value == "True" ? 1 : 0);
    }
  }

  Dialog dialog_;
  PanelRecords records_;
  std::vector<std::shared_ptr<toolkit::NSControl>> controls_;
  std::vector<std::pair<toolkit::NSPopUpButton*, const char*>> popUps_;
  std::vector<PDEControlDataSource> sources_;
  std::deque<Related> related_;  // rows point into it: it must not move
  std::vector<PPDKeyTableRow> keyTable_;
  CTblRef table_;
};

// The option keywords of records, as "option1 choice1 > option2 choice2" lines.
std::vector<std::string> describe(const ppd_const_t* records, std::int32_t count) {
  std::vector<std::string> lines;
  for (std::int32_t i = 0; i < count; ++i) {
    const ppd_const_t& r = records[i];
    lines.push_back(std::string{r.option1} + " " + r.choice1 + " > " + r.option2 + " " + r.choice2);
  }
  return lines;
}

// --- Copy, selection, release --------------------------------------------------------------------

TEST(UIConstraintsList, CopiesTheRecordsAndSelectsThoseNamingThePanelsOptionsExactly) {
  const Dialog dialog(fixture("constraints_force.ppd"));
  ASSERT_NE(dialog.ppdFile(), nullptr);
  UIConstraintsList list;
  ASSERT_EQ(UIConstraintsPPDInitializeArgument(dialog.ppdFile(), &list), kUIConstraintsNoErr);
  ASSERT_EQ(list.iNumOfUIConstraints, 7);
  ASSERT_NE(list.ppdConstT, nullptr);
  EXPECT_NE(list.ppdConstT.get(), dialog.ppdFile()->consts);
  EXPECT_EQ(std::memcmp(list.ppdConstT.get(), dialog.ppdFile()->consts, 7 * sizeof(ppd_const_t)),
            0);

  const std::vector<PPDKeyTableRow> finishing{keyRow("Staple", 400, nullptr),
                                              keyRow("Punch", 401, nullptr),
                                              keyRow("Fold", 402, nullptr), PPDKeyTableRow{}};
  std::int32_t count = -1;
  const ppd_const_t* first =
      CreateUIConstrainstPPDListForEveryUserPaneArgument(finishing.data(), &count, &list);
  ASSERT_NE(first, nullptr);
  // PPD order, either option, case-sensitive ("fold" is not Fold).
  EXPECT_EQ(
      describe(first, count),
      (std::vector<std::string>{"Media Film > Staple Corner", "Staple Corner > Media Film",
                                "Duplex true > Punch 2Hole", "Duplex True > Punch 4Hole",
                                "media Glossy > Fold Half", "Finisher Installed > Fold ZFold"}));

  const std::vector<PPDKeyTableRow> media{keyRow("Media", 500, nullptr), PPDKeyTableRow{}};
  const ppd_const_t* second =
      CreateUIConstrainstPPDListForEveryUserPaneArgument(media.data(), &count, &list);
  EXPECT_EQ(describe(second, count),
            (std::vector<std::string>{"Media Film > Staple Corner", "Staple Corner > Media Film",
                                      "Media Film > fold ZFold"}));

  // Nothing selected still gives an array of its own.
  const std::vector<PPDKeyTableRow> none{keyRow("Resolution", 600, nullptr), PPDKeyTableRow{}};
  const ppd_const_t* third =
      CreateUIConstrainstPPDListForEveryUserPaneArgument(none.data(), &count, &list);
  EXPECT_EQ(count, 0);
  ASSERT_NE(third, nullptr);
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);

  // The nodes are chained in the order the selections were made.
  ASSERT_EQ(list.iNumOfLocalAlloc, 3);
  const UIConstraintsListLocalCtrl* top = list.pTopOfLocalCtrl.get();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->self, top);
  EXPECT_EQ(top->previous, nullptr);
  EXPECT_EQ(top->localConstraints.get(), first);
  const UIConstraintsListLocalCtrl* middle = top->next.get();
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle->self, middle);
  EXPECT_EQ(middle->previous, top);
  EXPECT_EQ(middle->localConstraints.get(), second);
  ASSERT_NE(middle->next, nullptr);
  EXPECT_EQ(middle->next->previous, middle);
  EXPECT_EQ(middle->next->localConstraints.get(), third);
  EXPECT_EQ(middle->next->next, nullptr);

  EXPECT_EQ(ReleaseUIConstrainstPPDListForEveryUserPaneArgument(&list), kUIConstraintsNoErr);
  EXPECT_EQ(list.pTopOfLocalCtrl, nullptr);
  EXPECT_EQ(list.iNumOfLocalAlloc, 0);
  EXPECT_EQ(list.iNumOfUIConstraints, 7);  // the copy stays until the list is finalised
  EXPECT_EQ(UIConstraintsPPDFinalize(&list), kUIConstraintsNoErr);
  EXPECT_EQ(list.ppdConstT, nullptr);
  EXPECT_EQ(list.iNumOfUIConstraints, 0);
}

TEST(UIConstraintsList, MissingArgumentsAndAPPDWithoutConstraints) {
  const Dialog dialog(fixture("check_boxes.ppd"));
  UIConstraintsList list;
  EXPECT_EQ(UIConstraintsPPDInitializeArgument(nullptr, &list), kUIConstraintsParamErr);
  EXPECT_EQ(UIConstraintsPPDInitializeArgument(dialog.ppdFile(), nullptr), kUIConstraintsParamErr);
  EXPECT_EQ(UIConstraintsPPDInitializeArgument(dialog.ppdFile(), &list), kUIConstraintsNoErr);
  EXPECT_EQ(list.iNumOfUIConstraints, 0);
  EXPECT_EQ(list.ppdConstT, nullptr);

  const std::vector<PPDKeyTableRow> keys{keyRow("Collate", 300, nullptr), PPDKeyTableRow{}};
  std::int32_t count = 77;
  EXPECT_EQ(CreateUIConstrainstPPDListForEveryUserPaneArgument(keys.data(), &count, nullptr),
            nullptr);
  EXPECT_EQ(count, 77);
  EXPECT_NE(CreateUIConstrainstPPDListForEveryUserPaneArgument(keys.data(), &count, &list),
            nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list.iNumOfLocalAlloc, 1);

  EXPECT_EQ(ReleaseUIConstrainstPPDListForEveryUserPaneArgument(nullptr), kUIConstraintsNoErr);
  EXPECT_EQ(UIConstraintsPPDFinalize(nullptr), kUIConstraintsParamErr);
  EXPECT_EQ(ReleaseUIConstrainstPPDListForEveryUserPaneArgument(&list), kUIConstraintsNoErr);
  EXPECT_EQ(UIConstraintsPPDFinalize(&list), kUIConstraintsNoErr);
}

// A PPD whose 4096 first constraints are fillers, followed by `tail`.
std::string writeManyConstraints(const std::vector<std::string>& tail) {
  const std::string path = ::testing::TempDir() + "many_constraints.ppd";
  std::ofstream out(path);
  out << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*LanguageEncoding: ISOLatin1\n"
         "*ModelName: \"Many\"\n*NickName: \"Many\"\n"
         "*OpenUI *Trigger/Trigger: Boolean\n*DefaultTrigger: True\n"
         "*Trigger False/Off: \"\"\n*Trigger True/On: \"\"\n*CloseUI: *Trigger\n"
         "*OpenUI *Staple/Staple: PickOne\n*DefaultStaple: None\n"
         "*Staple None/None: \"\"\n*Staple Corner/Corner: \"\"\n*Staple Center/Center: \"\"\n"
         "*Staple Booklet/Booklet: \"\"\n*CloseUI: *Staple\n";
  for (int i = 0; i < kMaxSelectableUIConstraints - 1; ++i) {
    out << "*UIConstraints: *Trigger True *Filler" << i % 50 << " On\n";
  }
  for (const std::string& line : tail) out << "*UIConstraints: " << line << "\n";
  return path;
}

TEST(UIConstraintsList, OnlyTheFirst4096RecordsCanAct) {
  // Record 4095 is the last that can be selected; 4096 and later never are.
  const std::string path =
      writeManyConstraints({"*Trigger True *Staple Center", "*Trigger True *Staple Corner",
                            "*Trigger True *Staple Booklet"});
  Pane pane(path, {{400, kControlKindPopupButton, "Staple", 450}});
  std::remove(path.c_str());
  EXPECT_EQ(pane.list().iNumOfUIConstraints, kMaxSelectableUIConstraints + 2);
  ASSERT_EQ(pane.mPPDCstTableCount, 1);
  EXPECT_EQ(describe(pane.mPPDCstTable, 1),
            std::vector<std::string>{"Trigger True > Staple Center"});
  pane.refresh();
  EXPECT_EQ(pane.state(400), "on: None* Corner -Center Booklet");
}

// --- When a constraint is in force
// -----------------------------------------------------------------

struct ForceCase {
  std::string name;
  Values stored;  // in the job ticket
  Values marks;   // in the PPD only
  std::string staple;
  std::string punch;
  std::string fold;
  friend void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.name; }
};

class ConstraintForce : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ConstraintForce, DisablesWhatTheCurrentValuesForbid) {
  const ForceCase& c = GetParam();
  Pane pane(fixture("constraints_force.ppd"), {{400, kControlKindPopupButton, "Staple", 450},
                                               {401, kControlKindPopupButton, "Punch", 451},
                                               {402, kControlKindPopupButton, "Fold", 452}});
  pane.mark(c.marks);
  pane.store(c.stored);
  pane.refresh();
  EXPECT_EQ(pane.state(400), c.staple);
  EXPECT_EQ(pane.state(401), c.punch);
  EXPECT_EQ(pane.state(402), c.fold);
  for (const std::int32_t label : {450, 451, 452}) EXPECT_EQ(pane.state(label), "black");
}

constexpr const char* kStapleOpen = "on: None* Corner Center";
constexpr const char* kPunchOpen = "on: None* 2Hole 4Hole";
constexpr const char* kFoldOpen = "on: None* Half ZFold";

INSTANTIATE_TEST_SUITE_P(
    Values, ConstraintForce,
    ::testing::Values(
        ForceCase{"NothingStoredNothingMarked", {}, {}, kStapleOpen, kPunchOpen, kFoldOpen},
        // Without a stored value the PPD's current choice is the value.
        ForceCase{"NothingStoredTheMarkedChoiceDecides",
                  {},
                  {{"Media", "Film"}},
                  "on: None* -Corner Center",
                  kPunchOpen,
                  kFoldOpen},
        // A stored value comes before the PPD's choice, in either sense.
        ForceCase{"AStoredValueComesFirst",
                  {{"Media", "Film"}},
                  {{"Media", "Plain"}},
                  "on: None* -Corner Center",
                  kPunchOpen,
                  kFoldOpen},
        ForceCase{"AStoredValueThatIsNotChoice1",
                  {{"Media", "Plain"}},
                  {{"Media", "Film"}},
                  kStapleOpen,
                  kPunchOpen,
                  kFoldOpen},
        // "media" finds no stored value: only the PPD's choice can put it in force.
        ForceCase{"Option1InAnotherCaseIgnoresTheStoredValue",
                  {{"Media", "Glossy"}},
                  {},
                  kStapleOpen,
                  kPunchOpen,
                  kFoldOpen},
        ForceCase{"Option1InAnotherCaseFollowsTheMarkedChoice",
                  {{"Media", "Plain"}},
                  {{"Media", "Glossy"}},
                  kStapleOpen,
                  kPunchOpen,
                  "on: None* -Half ZFold"},
        ForceCase{"Choice1ComparesWithCase",
                  {{"Duplex", "True"}},
                  {},
                  kStapleOpen,
                  "on: None* 2Hole -4Hole",
                  kFoldOpen},
        ForceCase{"Choice1InLowerCaseMatchesOnlyItsOwnSpelling",
                  {{"Duplex", "true"}},
                  {},
                  kStapleOpen,
                  "on: None* -2Hole 4Hole",
                  kFoldOpen},
        ForceCase{"AnOption1MissingFromThePPDIsSkipped",
                  {{"Finisher", "Installed"}},
                  {},
                  kStapleOpen,
                  kPunchOpen,
                  kFoldOpen}),
    CaseName{});

// --- What a constraint in force does to its target ----------------------------------------------

struct TargetCase {
  std::string name;
  Values stored;
  std::map<std::int32_t, std::string> states;
  Values storedAfter;
  Values markedAfter;
  friend void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }
};

class ConstraintTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ConstraintTarget, ChangesTheTargetByItsKind) {
  const TargetCase& c = GetParam();
  Pane pane(fixture("constraints_targets.ppd"), {{500, kControlKindPopupButton, "Tray", 550},
                                                 {501, kControlKindPopupButton, "Bin", 551},
                                                 {502, kControlKindPopupButton, "Staple", 552},
                                                 {503, kControlKindPopupButton, "Punch", 553},
                                                 {504, kControlKindRadioGroup, "Quality", 554},
                                                 {505, kControlKindCheckBox, "Duplex", 0},
                                                 {506, kControlKindCheckBox, "Offset", 0},
                                                 {507, kControlKindEditText, "Note", 0},
                                                 {508, kControlKindIcon, "Logo", 0}});
  pane.store(c.stored);
  pane.refresh();
  for (const auto& [id, state] : c.states) EXPECT_EQ(pane.state(id), state) << "control " << id;
  for (const auto& [key, value] : c.storedAfter) EXPECT_EQ(pane.stored(key), value) << key;
  for (const auto& [option, choice] : c.markedAfter) {
    EXPECT_EQ(pane.marked(option.c_str()), choice) << option;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ConstraintTarget,
    ::testing::Values(
        TargetCase{"NotInForce",
                   {{"Media", "Plain"},
                    {"Tray", "Upper"},
                    {"Bin", "Side"},
                    {"Quality", "Best"},
                    {"Duplex", "True"},
                    {"Offset", "True"}},
                   {{500, "on: Upper* Lower Manual"},
                    {550, "black"},
                    {501, "on: Face Side*"},
                    {551, "black"},
                    {502, "on: None* Corner Center"},
                    {552, "black"},
                    {503, "on: None* 2Hole 4Hole"},
                    {504, "on: Draft Normal Best*"},
                    {505, "on: 1"},
                    {506, "on: 1"},
                    {507, "on"},
                    {508, "on"}},
                   {{"Tray", "Upper"},
                    {"Bin", "Side"},
                    {"Quality", "Best"},
                    {"Duplex", "True"},
                    {"Offset", "True"}},
                   {}},
        TargetCase{"InForceWithTheForbiddenChoicesStored",
                   {{"Media", "Film"},
                    {"Tray", "Upper"},
                    {"Bin", "Side"},
                    {"Quality", "Best"},
                    {"Duplex", "True"},
                    {"Offset", "True"}},
                   {// Moved to the first enabled item, which is stored and marked.
                    {500, "on: -Upper Lower* Manual"},
                    {550, "black"},
                    // No enabled item left: item 1, and the pop-up disabled with its label.
                    {501, "off: -Face* -Side"},
                    {551, "gray"},
                    // No second choice: the whole pop-up, and its label.
                    {502, "off: None* Corner Center"},
                    {552, "gray"},
                    // No such choice: nothing.
                    {503, "on: None* 2Hole 4Hole"},
                    {553, "black"},
                    {504, "on: Draft* Normal -Best"},
                    {554, "black"},
                    // The forbidden True turns to False, and the box is disabled.
                    {505, "off: 0"},
                    // No such choice, but a check box is disabled all the same.
                    {506, "off: 1"},
                    {507, "off"},
                    {508, "on"}},
                   {{"Tray", "Lower"},
                    {"Bin", "Face"},
                    {"Quality", "Draft"},
                    {"Duplex", "False"},
                    {"Offset", "True"}},
                   {{"Tray", "Lower"}, {"Bin", "Face"}, {"Quality", "Draft"}, {"Duplex", "False"}}},
        TargetCase{"InForceWithAllowedChoicesStored",
                   {{"Media", "Film"},
                    {"Tray", "Manual"},
                    {"Quality", "Normal"},
                    {"Duplex", "False"},
                    {"Offset", "False"}},
                   {{500, "on: -Upper Lower Manual*"},
                    // Every item disabled but nothing stored to move off: left enabled.
                    {501, "on: -Face* -Side"},
                    {551, "black"},
                    {504, "on: Draft Normal* -Best"},
                    {505, "off: 0"},
                    {506, "off: 0"}},
                   {{"Tray", "Manual"},
                    {"Bin", "(none)"},
                    {"Quality", "Normal"},
                    {"Duplex", "False"},
                    {"Offset", "False"}},
                   // Nothing was stored by the pass, so nothing was marked.
                   {{"Tray", "Upper"}, {"Duplex", "False"}}}),
    CaseName{});

// --- PageSize as option1
// ---------------------------------------------------------------------------

struct PageSizeCase {
  std::string name;
  const char* paper;  // the page format's paper, of width × height points; none when null
  double width;
  double height;
  Values stored;
  Values marks;
  std::string staple;
  friend void PrintTo(const PageSizeCase& c, std::ostream* os) { *os << c.name; }
};

class PageSizeValue : public ::testing::TestWithParam<PageSizeCase> {};

TEST_P(PageSizeValue, IsTheStoredOneTheDocumentsPaperOrThePPDsChoice) {
  const PageSizeCase& c = GetParam();
  Pane pane(fixture("constraints_page_size.ppd"), {{400, kControlKindPopupButton, "Staple", 450}});
  pane.dialog().pageFormat->setPaper(
      c.paper != nullptr ? std::make_shared<host::PMPaper>(str(c.paper), c.width, c.height)
                         : nullptr);
  pane.mark(c.marks);
  pane.store(c.stored);
  pane.refresh();
  EXPECT_EQ(pane.state(400), c.staple);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageSizeValue,
    ::testing::Values(PageSizeCase{"AStoredValueComesFirst",
                                   "A4",
                                   595,
                                   842,
                                   {{"PageSize", "A5"}},
                                   {},
                                   "on: None* Corner Center -Booklet"},
                      PageSizeCase{"WithoutOneTheDocumentsPaper",
                                   "US Letter",
                                   612,
                                   792,
                                   {},
                                   {{"PageSize", "A5"}},
                                   "on: None* Corner -Center Booklet"},
                      // Matched by its size, whatever the page format calls it.
                      PageSizeCase{"TheDocumentsPaperByItsSize",
                                   "Brief",
                                   420,
                                   595,
                                   {},
                                   {},
                                   "on: None* Corner Center -Booklet"},
                      PageSizeCase{"WithoutADocumentPaperThePPDsChoice",
                                   nullptr,
                                   0,
                                   0,
                                   {},
                                   {{"PageSize", "Letter"}},
                                   "on: None* Corner -Center Booklet"}),
    CaseName{});

// --- Single-choice and related-controls rules ---------------------------------------------------

TEST(SingleChoiceRule, DisablesAControlLeftWithOneChoiceAtEveryRefresh) {
  Pane pane(fixture("constraints_single_choice.ppd"),
            {{600, kControlKindPopupButton, "ColorModel", 650},
             {601, kControlKindPopupButton, "Tray", 651},
             {602, kControlKindCheckBox, "Duplex", 0}});
  pane.store({{"Media", "Plain"}});
  pane.refresh();
  EXPECT_EQ(pane.state(600), "off: Gray*");
  EXPECT_EQ(pane.state(650), "gray");
  EXPECT_EQ(pane.state(601), "on: Upper* Lower");
  EXPECT_EQ(pane.state(651), "black");
  EXPECT_EQ(pane.state(602), "on: 0");  // no items: never judged by this rule

  pane.store({{"Media", "Film"}});
  pane.refresh();
  EXPECT_EQ(pane.state(601), "off: Upper* -Lower");
  EXPECT_EQ(pane.state(651), "gray");

  // Every refresh starts from everything enabled.
  pane.store({{"Media", "Plain"}});
  pane.refresh();
  EXPECT_EQ(pane.state(601), "on: Upper* Lower");
  EXPECT_EQ(pane.state(651), "black");
  EXPECT_EQ(pane.state(600), "off: Gray*");
}

TEST(SingleChoiceRule, StillRunsWithoutTheDialogsPPD) {
  Pane pane(fixture("constraints_single_choice.ppd"),
            {{600, kControlKindPopupButton, "ColorModel", 650},
             {601, kControlKindPopupButton, "Tray", 651}});
  pane.store({{"Media", "Film"}});
  pane.dialog().session->setPPD(nullptr);
  pane.refresh();
  EXPECT_EQ(pane.state(601), "on: Upper* Lower");  // no constraint evaluated
  EXPECT_EQ(pane.state(600), "off: Gray*");
  EXPECT_EQ(pane.state(650), "gray");
}

TEST(RelatedControlsRule, UsesTheFirstSixteenIDsAndSkipsUnknownOnes) {
  std::vector<ControlSpec> specs{{502, kControlKindPopupButton, "Staple", 0},
                                 {500, kControlKindPopupButton, "Tray", 0}};
  for (std::int16_t id = 800; id <= 817; ++id) {
    specs.push_back({id, kControlKindStaticText, "Staple", 0});
  }
  Pane pane(fixture("constraints_targets.ppd"), specs);
  // 18 IDs, the second unknown: the first 16 are used, so 800 … 814 turn gray.
  std::vector<std::int32_t> ids{800, 999};
  for (std::int32_t id = 801; id <= 816; ++id) ids.push_back(id);
  ids.push_back(-1);
  const RelatedControls many{18, ids.data()};
  const std::int32_t trayIDs[] = {817, -1};
  const RelatedControls tray{1, trayIDs};
  pane.keyTable()[0].related = &many;
  pane.keyTable()[1].related = &tray;

  pane.store({{"Media", "Film"}, {"Tray", "Manual"}});
  pane.refresh();
  ASSERT_EQ(pane.state(502), "off: None* Corner Center");
  EXPECT_EQ(pane.state(500), "on: -Upper Lower Manual*");
  for (std::int32_t id = 800; id <= 814; ++id) EXPECT_EQ(pane.state(id), "gray") << id;
  EXPECT_EQ(pane.state(815), "black");
  EXPECT_EQ(pane.state(816), "black");
  EXPECT_EQ(pane.state(817), "black");  // its control is enabled
}

// --- The option values of one pass
// ----------------------------------------------------------------

TEST(PassValues, AValueReadEarlyInAPassServesTheWholePass) {
  Pane pane(fixture("constraints_cache.ppd"), {{700, kControlKindPopupButton, "Media", 750},
                                               {701, kControlKindPopupButton, "Tray", 751},
                                               {702, kControlKindPopupButton, "Finish", 752}});
  pane.store({{"Media", "Glossy"}, {"Tray", "Manual"}});
  pane.refresh();
  EXPECT_EQ(pane.state(700), "on: Plain* -Glossy Film");
  EXPECT_EQ(pane.stored("Media"), "Plain");
  // The third constraint still saw the Glossy read by the first.
  EXPECT_EQ(pane.state(702), "on: Matte* Satin Gloss");

  pane.refresh();
  EXPECT_EQ(pane.state(702), "off: Matte* -Satin -Gloss");
  EXPECT_EQ(pane.state(752), "gray");
}

TEST(PassValues, WhatAStoredValueChangesInThePPDIsReadAgain) {
  Pane pane(fixture("constraints_cache.ppd"), {{710, kControlKindCheckBox, "ManualFeed", 0},
                                               {711, kControlKindPopupButton, "Staple", 761}});
  pane.store({{"Media", "Film"}, {"ManualFeed", "False"}});
  ASSERT_EQ(pane.marked("InputSlot"), "Tray1");
  pane.refresh();
  EXPECT_EQ(pane.state(710), "off: 1");
  EXPECT_EQ(pane.stored("ManualFeed"), "True");
  EXPECT_EQ(pane.marked("InputSlot"), "(none)");
  EXPECT_EQ(pane.state(711), "on: None* -Corner Center");
}

TEST(PassValues, TheCacheHoldsCopiesNewestFirstAndComesBeforeTheJobTicket) {
  Pane pane(fixture("constraints_force.ppd"), {{400, kControlKindPopupButton, "Staple", 450},
                                               {401, kControlKindPopupButton, "Punch", 451},
                                               {402, kControlKindPopupButton, "Fold", 452}});
  const std::string long41(41, 'x');
  pane.store({{"Media", "Film"}, {"Duplex", long41}, {"Finisher", "Installed"}});
  const ppd_const_t* records = pane.list().ppdConstT.get();
  const std::int32_t count = pane.list().iNumOfUIConstraints;

  UIConstraintsValueCache cache;
  EXPECT_EQ(
      UpdateUIConstraintsPPDImplementArgument(records, count, pane.keyTable().data(),
                                              pane.keyRows(), pane.table(), &cache, pane.session()),
      kUIConstraintsNoErr);
  // Staple and media have no stored value, Finisher is no option: only two pairs.
  ASSERT_EQ(cache.pairs.size(), 2U);
  EXPECT_EQ(text(cache.pairs[0].option.get()), "Duplex");
  EXPECT_EQ(text(cache.pairs[0].value.get()), long41);
  EXPECT_EQ(text(cache.pairs[1].option.get()), "Media");
  EXPECT_EQ(text(cache.pairs[1].value.get()), "Film");
  EXPECT_EQ(pane.state(400), "on: None* -Corner Center");
  // Every record was given, "Media Film > fold ZFold" too: it names no control.
  EXPECT_EQ(pane.state(402), "on: None* Half ZFold");

  // A pair already in the cache wins over the job ticket; a value longer than 41 bytes is not
  // kept, so it matches nothing.
  mEnableALL(pane.table());
  UIConstraintsValueCache given;
  given.pairs.push_back({str("Media"), str("Plain")});
  pane.store({{"Duplex", long41 + "y"}});
  UpdateUIConstraintsPPDImplementArgument(records, count, pane.keyTable().data(), pane.keyRows(),
                                          pane.table(), &given, pane.session());
  ASSERT_EQ(given.pairs.size(), 2U);
  EXPECT_EQ(text(given.pairs[0].option.get()), "Duplex");
  EXPECT_EQ(given.pairs[0].value, nullptr);
  EXPECT_EQ(pane.state(400), "on: None* Corner Center");
  EXPECT_EQ(pane.state(401), "on: None* 2Hole 4Hole");
}

}  // namespace
}  // namespace vezel4::panelkit
