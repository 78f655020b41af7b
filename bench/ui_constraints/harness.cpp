/*
 * Builds a print dialog and its panels in memory from a PPD and times the constraint work done on
 * them. BenchDialog marks the choices in the PPD and stores them through its session; BenchPanel
 * then fills real controls, shows the stored values in them and selects the constraints that its
 * refresh applies. A panel keeps references to its dialog and its tables, so both must outlive it,
 * and it needs a dialog whose PPD has opened. The timing functions hand timeCalls a lambda that
 * measures its own work, which keeps set-up and clean-up out of the figures.
 */
#include "harness.h"

#include <algorithm>

#include "panelkit/control_binding.h"
#include "panelkit/session.h"
#include "panelkit/ticket.h"

namespace vezel4::bench {
namespace {

using Clock = std::chrono::steady_clock;

std::shared_ptr<toolkit::NSControl> controlOfKind(std::uint32_t kind) {
  if (kind == panelkit::kControlKindPopupButton) return std::make_shared<toolkit::NSPopUpButton>();
  if (kind == panelkit::kControlKindRadioGroup) return std::make_shared<toolkit::NSMatrix>();
  if (kind == panelkit::kControlKindStaticText || kind == panelkit::kControlKindEditText ||
      kind == panelkit::kControlKindEditUnicodeText) {
    auto field = std::make_shared<toolkit::NSTextField>();
    field->setEditable(kind != panelkit::kControlKindStaticText);
    return field;
  }
  // Any kind not named above gets a plain button, which showStoredValue then treats as an on/off
  // box.
  return std::make_shared<toolkit::NSButton>();
}

// Shows the stored value of the row's option in its control, as a panel does after loading.
void showStoredValue(const panelkit::PDEControlData& row, panelkit::OVSession* session) {
  cf::String* value = nullptr;
  if (row.key == nullptr ||
      panelkit::PDECustomGetJobTicketPPDDict(session, row.key.get(), &value) != 0) {
    return;
  }
  // The pop-up is tested before the button because in AppKit a pop-up button is itself a button.
  // Radio groups and text fields have no branch here and keep their initial state.
  if (auto* popUp = dynamic_cast<toolkit::NSPopUpButton*>(row.control)) {
    popUp->selectItemAtIndex(popUp->indexOfItemWithRepresentedObject(value));
  } else if (auto* box = dynamic_cast<toolkit::NSButton*>(row.control)) {
    // Only the exact keyword "True" turns the box on; any other stored keyword turns it off.
    box->setState(value->equalsUTF8("True") ? 1 : 0);
  }
}

}  // namespace

BenchDialog::BenchDialog(const std::string& path, const Choices& choices,
                         const std::vector<std::string>& storedOptions)
    : ppd_(cupsapi::openPpd(path.c_str())),
      printSession_(std::make_shared<host::PMPrintSession>()),
      settings_(std::make_shared<host::PMPrintSettings>()),
      pageFormat_(std::make_shared<host::PMPageFormat>(
          std::make_shared<host::PMPaper>(cf::str("A4"), 595.0, 842.0))) {
  // After a failed open, ppd() stays null and the session is never set up, so callers test ppd()
  // first.
  if (ppd_ == nullptr) return;
  cupsapi::markDefaults(*ppd_);
  // Marked after the defaults, so that a user choice replaces the default of its option.
  for (const auto& [option, choice] : choices) {
    cupsapi::markOption(*ppd_, option.c_str(), choice.c_str());
  }
  printSession_->setPPD(ppd_.get());
  printSession_->setCurrentPrinter(
      std::make_shared<host::PMPrinter>(cf::str("Queue1"), cf::str("Bench printer")));
  callback_ = std::make_shared<host::PrintDialogCallback>(ppd_.get(), printSession_, settings_,
                                                          pageFormat_);
  // The session holds plain pointers to members of this object, which is one reason the dialog
  // cannot be copied. Both are set before the core is initialized with the session.
  session_.object = callback_.get();
  session_.Context = &context_;
  panelkit::PDECoreOnInitialize(&session_);

  cf::MutableDictionary* model = panelkit::PDECoreGetModelDictionary(&session_);
  for (const std::string& option : storedOptions) {
    // Reads the marks made above, so it has to follow them. An option without a marked choice is
    // not stored.
    if (const ppd_choice_t* marked = cupsapi::findMarkedChoice(*ppd_, option.c_str())) {
      model->setValue(option, cf::str(marked->choice));
    }
  }
}

BenchDialog::~BenchDialog() = default;

BenchPanel::BenchPanel(BenchDialog& dialog, const PanelTables& tables)
    : dialog_(dialog), tables_(tables) {
  // A copy, because the caller's tables are const and their sources carry no usable control.
  std::vector<panelkit::PDEControlDataSource> sources = tables.sources;
  std::vector<panelkit::PanelTableRow> popUps;
  for (panelkit::PDEControlDataSource& source : sources) {
    controls_.push_back(controlOfKind(source.kind));
    // The source gets a plain pointer; controls_ keeps the control alive for as long as the panel
    // exists.
    source.control = controls_.back().get();
    if (source.kind == panelkit::kControlKindPopupButton && source.key != nullptr) {
      popUps.push_back(
          {source.control, panelkit::kPanelKindPopUpButton, source.key, nullptr, nullptr, false});
    }
  }
  panelkit::PanelTable panelTable(std::move(popUps));
  panelkit::initializeUI(dialog.ppd(), &panelTable, "local.orvane.print.pde.vezel4.Bench");
  panelkit::CTblCreate(&table_, sources, static_cast<std::int16_t>(sources.size()), dialog.ppd());
  // Runs after initializeUI has filled the pop-ups, since a stored value can only be selected
  // among existing items.
  for (const panelkit::PDEControlData& row : table_->rows) showStoredValue(row, dialog.session());

  panelkit::UIConstraintsPPDInitializeArgument(dialog.ppd(), &list_);
  constraints_ = panelkit::CreateUIConstrainstPPDListForEveryUserPaneArgument(tables.keyTable,
                                                                              &count_, &list_);
}

BenchPanel::~BenchPanel() {
  // Gives back the selection, then the copied constraints, then the control table. The controls
  // outlive all three, as members are destroyed after this body.
  panelkit::ReleaseUIConstrainstPPDListForEveryUserPaneArgument(&list_);
  panelkit::UIConstraintsPPDFinalize(&list_);
  panelkit::CTblRelease(&table_);
}

void BenchPanel::refresh() {
  if (constraints_ == nullptr) return;
  // Enabling everything first keeps disabled states of an earlier refresh from carrying over into
  // this one.
  panelkit::mEnableALL(table_.get());
  panelkit::UpdateUIConstraintsPPDArgument(constraints_, count_, tables_.keyTable, tables_.keyRows,
                                           table_.get(), dialog_.session());
}

std::pair<long, long> BenchPanel::disabled() const {
  std::pair<long, long> counts{0, 0};
  for (const panelkit::PDEControlData& row : table_->rows) {
    if (row.kind == panelkit::kControlKindStaticText) continue;
    if (!panelkit::PDEControlDataIsEnabled(&row)) ++counts.first;
    // Item numbers start at 1. Items are counted even when their control is itself disabled, so
    // the two counts are independent.
    const long items = panelkit::PDEControlDataItemGetCount(&row);
    for (long item = 1; item <= items; ++item) {
      if (!panelkit::PDEControlDataItemIsEnabled(&row, item)) ++counts.second;
    }
  }
  return counts;
}

Timing timeCalls(const std::function<std::chrono::nanoseconds()>& call) {
  constexpr auto kBatch = std::chrono::milliseconds(50);
  constexpr int kBatches = 7;
  // Calibrate: calls per batch.
  long perBatch = 1;
  // Doubles the calls until they take a quarter of a batch, 12.5 ms, then scales up to about 50
  // ms. At 100 µs a call, 128 calls take 12.8 ms, the scale is 3.90625 and a batch becomes 500
  // calls. A single call longer than 50 ms scales below 1 and is held at one call per batch.
  for (;;) {
    std::chrono::nanoseconds spent{0};
    for (long i = 0; i < perBatch; ++i) spent += call();
    if (spent >= kBatch / 4 || perBatch > (1L << 24)) {
      const double scale = static_cast<double>(kBatch.count()) * 1e6 /
                           static_cast<double>(std::max<long long>(spent.count(), 1));
      perBatch = std::max(1L, static_cast<long>(static_cast<double>(perBatch) * scale));
      break;
    }
    perBatch *= 2;
  }
  std::vector<double> perCall;
  for (int b = 0; b < kBatches; ++b) {
    std::chrono::nanoseconds spent{0};
    for (long i = 0; i < perBatch; ++i) spent += call();
    perCall.push_back(static_cast<double>(spent.count()) / 1e3 / static_cast<double>(perBatch));
  }
  std::sort(perCall.begin(), perCall.end());
  // With seven sorted batches the median is index 3, so a few disturbed batches do not shift the
  // figure.
  return {perCall[perCall.size() / 2], perBatch * kBatches};
}

Timing timeCreation(ppd_file_t& ppd, const PanelTables& tables) {
  return timeCalls([&] {
    panelkit::UIConstraintsList list;
    std::int32_t count = 0;
    const auto start = Clock::now();
    panelkit::UIConstraintsPPDInitializeArgument(&ppd, &list);
    const ppd_const_t* selection = panelkit::CreateUIConstrainstPPDListForEveryUserPaneArgument(
        tables.keyTable, &count, &list);
    // The clock stops before the release calls below, so freeing the list is not part of the
    // creation time.
    const auto spent = Clock::now() - start;
    if (selection == nullptr) return std::chrono::nanoseconds{0};
    panelkit::ReleaseUIConstrainstPPDListForEveryUserPaneArgument(&list);
    panelkit::UIConstraintsPPDFinalize(&list);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(spent);
  });
}

Timing timeUpdate(BenchPanel& panel) {
  // Every call works on the same panel, so each starts from the values the previous refresh left.
  // A caller that wants the settled cost refreshes once beforehand.
  return timeCalls([&] {
    const auto start = Clock::now();
    panel.refresh();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
  });
}

Timing timeConflicts(ppd_file_t& ppd) {
  // Storing each result in a volatile keeps the compiler from dropping it as unused.
  volatile int sink = 0;
  return timeCalls([&] {
    const auto start = Clock::now();
    sink = cupsapi::conflicts(ppd);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
  });
}

}  // namespace vezel4::bench
