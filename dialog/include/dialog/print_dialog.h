#pragma once
// The print dialog of vezel4-print, without a face: it opens the printer's PPD, offers the panels
// of a plug-in folder, and drives them as the desktop platform's print dialog does. A command line
// or a window puts a face on it; nothing here knows of either.
//
// The sequence, as the desktop dialog has it:
//   opening     the PPD opened, its texts put into the user's language when it has translations
//               for it (host::preferredLanguages, the panels' own choice), and its defaults
//               marked; a printing session whose current printer
//               is the printer, holding the PPD; the print settings (given, so a host can load
//               them first); a page format with the PPD's default page size, portrait
//   panels      loadPanels: every bundle of the folder, in bundle order (kBundleOrder, then the
//               others by folder name), made, offered and created, each asked for its view; at
//               the start no panel is current
//   actions     each through the owning panel's real control, as a click or a keystroke: first
//               the panel that owns the control becomes the current panel (the previous one gets
//               shouldHide, then saveValuesAndReturnError; the new one willShow); a window does
//               the same when the user shows another panel (showPanel, leaveCurrentPanel)
//   paper       the document's paper, its orientation and scale to fit change the page format or
//               the print settings and post "PMPrintDestinationPaperDidChangeNotification"; the
//               current panel stays
//   print step  the current panel gets shouldHide (no save), then every panel shouldPrint in
//               bundle order until one answers NO; then the job options
//
// Alerts the panels show while the dialog lives go to the dialog's presenter: each is recorded
// (alerts()) and handed to the host's observer. Any alert stops printing (runPrintStep).
//
// One dialog at a time: the dialog installs the process's alert presenter for its lifetime. All of
// it runs on the thread that made it (the panels' one user-interface thread).

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cf/cf.h"
#include "contract/job_options.h"
#include "cupsapi/ppd.h"
#include "host/host.h"
#include "panels/panel_bundles.h"
#include "result/expected.h"
#include "toolkit/toolkit.h"

namespace vezel4::dialog {

// The bundle identifiers (panel kinds) whose panels come first, in this order: the product's
// panels.
inline constexpr const auto& kBundleOrder = panels::kPanelBundleIdentifiers;

// Print-settings keys the dialog itself writes.
inline constexpr std::string_view kJobNameKey = contract::kJobName;
inline constexpr std::string_view kPageToPaperMappingTypeKey =
    "com.apple.print.PageToPaperMappingType";
// The mapping type of scale to fit.
inline constexpr int kPageToPaperMappingScaleToFit = 2;

// The printer the dialog is for.
struct PrinterSetup {
  std::string name;                  // the current printer's identifier (also its shown name)
  std::string ppdPath;               // the PPD file
  std::optional<std::string> queue;  // the CUPS queue the PPD came from, if it did
};

// One panel the dialog offered, with what the dialog asked of it when it made it (name, kind,
// keys and controls do not change while the panel lives, so outputs need not ask again).
struct DialogPanel {
  std::string bundleName;  // the bundle folder's name without ".bundle"
  std::string identifier;  // the bundle identifier
  std::shared_ptr<host::NSBundle> bundle;
  std::shared_ptr<host::PDEPlugIn> plugIn;
  std::shared_ptr<host::PDEPanel> panel;
  toolkit::NSView* view = nullptr;  // panelView, borrowed from the panel
  std::string name;                 // panelName
  std::string kind;                 // panelKind
  std::vector<std::string> supportedPPDOptionKeys;
  // panelControls: the controls of the panel's table (borrowed), in its order.
  std::vector<host::PDEPanelControl> tableControls;
};

// A control of a panel's view as outputs list it.
struct ViewControl {
  toolkit::NSControl* control = nullptr;  // borrowed
  std::optional<std::int32_t> controlID;  // its ID in the panel's control table, when it has one
  std::string settingKey;                 // empty for none
};

// The controls of the panel's view: those of its table in table order, then the others in nib
// order (depth first through the view).
[[nodiscard]] std::vector<ViewControl> viewControls(const DialogPanel& panel);
// Every control of the view in nib order, with what the table knows of it.
[[nodiscard]] std::vector<ViewControl> viewControlsInNibOrder(const DialogPanel& panel);

// One line of a panel's summary.
struct SummaryLine {
  std::string title;
  std::string value;
};
// The panel's summaryInfo lines in the order of its "Summary Display Order" (a title the summary
// has no value for is left out; a value that is no string is given as its description).
[[nodiscard]] std::vector<SummaryLine> summaryLines(const DialogPanel& panel);

// How an action went.
enum class ActionStatus {
  kDone,
  kNoSuchControl,  // no panel has a control of that kind bound to the key
  kHidden,         // the control (or a view around it) is hidden
  kDisabled,       // the control takes no input
  kNoSuchItem,     // the pop-up has no item for the choice, the matrix no such cell
  kItemDisabled,   // the item or cell is disabled
  kRefused,        // the field refused the text: it holds what it held before
  kNoSuchPaper,    // the PPD has no page size of that keyword
};

// What typing into a field did.
struct TypingResult {
  ActionStatus status = ActionStatus::kDone;
  // The field's text afterwards; differs from the text typed when the field changed it.
  cf::StringRef after;
  // True when the field took the text but holds something else (characters removed, NFC).
  bool changed = false;
};

// How the print step went.
struct PrintStepResult {
  bool mayPrint = false;                 // no panel said NO and no alert was shown during the run
  std::optional<std::string> refusedBy;  // the bundle name of the panel that answered NO
  // An alert was shown by the step itself (a window, where the user answers the alerts shown
  // before and goes on, is stopped by these only).
  bool alertDuringStep = false;
};

// A page size of the PPD: its "PageSize" choice keyword and the choice's text.
struct PageSizeChoice {
  std::string keyword;
  std::string text;
};

using OptionList = std::vector<std::pair<std::string, std::string>>;

// Receives the message of every alert the panels show.
using AlertObserver = std::function<void(const std::string& message)>;

class PrintDialog {
  struct Private {};

 public:
  // The dialog for `printer` with `settings` (made empty when null): the PPD opened and its
  // defaults marked, the session, the page format. The reason when the PPD cannot be opened or
  // read, or is no regular file (a FIFO is refused at once, never waited on).
  [[nodiscard]] static Expected<std::unique_ptr<PrintDialog>, std::string> open(
      PrinterSetup printer, std::shared_ptr<host::PMPrintSettings> settings,
      AlertObserver alertObserver);

  PrintDialog(Private, PrinterSetup printer, cupsapi::PpdFile ppd,
              std::shared_ptr<host::PMPrintSettings> settings, AlertObserver alertObserver);
  PrintDialog(const PrintDialog&) = delete;
  PrintDialog& operator=(const PrintDialog&) = delete;
  // The panels go first (they borrow the PPD and the callback's objects), the PPD last.
  ~PrintDialog();

  // Offers the panels of every bundle in `folder`, in bundle order, each asked for its view.
  // The reason when the folder cannot be read or a bundle cannot be opened, has no plug-in, or
  // cannot make its panel; a plug-in that offers no panel for the print dialog is passed over.
  [[nodiscard]] Expected<void, std::string> loadPanels(const std::string& folder);
  // Why the PPD is not one to put the panels on, as a message that names it; nothing when it is.
  // libcups reads a PPD cut short without a word, up to where it ends, and any printer's PPD: so
  // a PPD without a page size with its dimensions (pageSizes() is empty), which every PPD has,
  // and one that has none of the PPD options a panel names (its supportedPPDOptionKeys: the PPD
  // is no PPD of the printer the panel is made for, or it ends before them) are not. A PPD that
  // lacks only some of a panel's options is: their controls are hidden.
  [[nodiscard]] std::optional<std::string> unfitPpd() const;

  [[nodiscard]] const PrinterSetup& printer() const noexcept { return printer_; }
  [[nodiscard]] ppd_file_t& ppd() const noexcept { return *ppd_; }
  [[nodiscard]] host::PMPrintSettings& settings() const noexcept { return *settings_; }
  [[nodiscard]] host::PMPageFormat& pageFormat() const noexcept { return *pageFormat_; }
  [[nodiscard]] const std::vector<DialogPanel>& panels() const noexcept { return panels_; }
  // The index of the current panel; none at the start.
  [[nodiscard]] std::optional<std::size_t> currentPanel() const noexcept { return current_; }
  // The PPD's page sizes that have dimensions, in the order of its "PageSize" choices.
  [[nodiscard]] std::vector<PageSizeChoice> pageSizes() const;
  // The messages of the alerts shown so far, in order.
  [[nodiscard]] const std::vector<std::string>& alerts() const noexcept { return alerts_; }
  // The model dictionary of the printer ("vezel4" → printer name), or null while none exists.
  [[nodiscard]] const cf::Dictionary* modelDictionary() const;
  // The PPD page-size keyword of the document's paper when it is one (the PPD default, or
  // setPaperSize); none after setPaper.
  [[nodiscard]] const std::optional<std::string>& documentPageSize() const noexcept {
    return documentPageSize_;
  }

  // --- Showing panels ----------------------------------------------------------------------------

  // The panel `panel` (an index of panels()) becomes the current panel: nothing happens when it
  // already is; else the current one, if any, gets shouldHide then saveValuesAndReturnError, and
  // the new one willShow.
  void showPanel(std::size_t panel);
  // No panel is current any more (another page of the dialog is shown): the current one, if any,
  // gets shouldHide then saveValuesAndReturnError.
  void leaveCurrentPanel();

  // --- Actions on controls (the owning panel becomes current first) -----------------------------

  // The pop-up bound to the PPD option `option` picks the item whose represented object is the
  // keyword `choice`.
  ActionStatus selectChoice(std::string_view option, std::string_view choice);
  // The check box bound to the PPD option `option` is clicked unless it is already on (`on`) or
  // off; nothing happens then.
  ActionStatus setCheckBox(std::string_view option, bool on);
  // The radio matrix stored under `settingKey` selects `row` (in its selected column, else the
  // first).
  ActionStatus selectRadioRow(std::string_view settingKey, long row);
  // The text field stored under `settingKey` gets `text` as a user types it: editing begins, the
  // whole text is selected, one insertion of `text` (one backspace when it is empty), then
  // Return, which ends editing and sends the field's action. kRefused when the field holds what
  // it held before although the NFC form of `text` differs from that.
  TypingResult typeText(std::string_view settingKey, const cf::String& text);

  // --- The page format ---------------------------------------------------------------------------

  // The document's paper becomes the PPD page size `keyword`, named by it.
  ActionStatus setPaperSize(std::string_view keyword);
  // The document's paper becomes a paper `name` of `width` × `height` points.
  void setPaper(std::string_view name, double width, double height);
  void setLandscape();
  // Scale to fit onto the destination paper `name`: the mapping type and a destination paper of
  // that name (of no size: only its name is ever read) in the print settings.
  void fitToPaper(std::string_view name);

  // --- Printing ----------------------------------------------------------------------------------

  // The current panel's shouldHide, then shouldPrint of every panel in order until one answers NO;
  // then, when the document's paper is a PPD page size, "PageSize" is marked with it.
  PrintStepResult runPrintStep();
  // The job options: every marked PPD option (in PPD order) but the Security fields' typed-value
  // options (contract::kTypedFieldOptions, for other dialogs: the Security page sends its fields
  // encoded) and the standard controls (contract::kStandardControlOptions: their queue defaults
  // leave the panels' options to decide), then every top-level entry of the print settings whose
  // key and value are strings (sorted by key; a marked option of the same name takes its value in
  // place), then kJobNameKey with `jobName` when given. Keys that cannot be CUPS option names
  // (empty, or holding a blank, "=" or a quote) are left out.
  [[nodiscard]] OptionList jobOptions(const std::optional<std::string>& jobName) const;

 private:
  struct FoundControl {
    std::size_t panel = 0;
    toolkit::NSControl* control = nullptr;
  };
  // The first control of class T stored under `key`, in bundle order.
  template <class T>
  [[nodiscard]] std::optional<FoundControl> find(std::string_view key) const;
  // The panel becomes current (see the header comment), then the control's state is checked:
  // kDone when it takes input.
  ActionStatus prepare(const FoundControl& found);
  void postPaperChange();
  void recordAlert(const std::string& message);

  PrinterSetup printer_;
  cupsapi::PpdFile ppd_;
  std::shared_ptr<host::PMPrintSession> session_;
  std::shared_ptr<host::PMPrintSettings> settings_;
  std::shared_ptr<host::PMPageFormat> pageFormat_;
  std::shared_ptr<host::PrintDialogCallback> callback_;
  std::optional<std::string> documentPageSize_;
  AlertObserver alertObserver_;
  std::vector<std::string> alerts_;
  toolkit::ScopedAlertPresenter presenter_;
  std::vector<DialogPanel> panels_;
  std::optional<std::size_t> current_;
};

}  // namespace vezel4::dialog
