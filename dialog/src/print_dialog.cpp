/*
 * Hosts the print panels of plug-in bundles over one PPD and one set of print settings, works
 * their controls as a person would, and turns the outcome into job options. The constructor gives
 * the PPD, session, settings and page format to the callback with which loadPanels has the panels
 * made; actions find nothing before that. An action looks up its control, makes its panel the
 * current one and then operates it; leaving a panel saves its values. runPrintStep asks the panels
 * for consent and marks the document's page size, so jobOptions, which merges PPD marks with
 * settings strings, belongs after it.
 */
#include "dialog/print_dialog.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <system_error>

#include "contract/job_options.h"
#include "cupsapi/ppd_translations.h"

namespace vezel4::dialog {
namespace {

namespace fs = std::filesystem;

// Null gives an empty string, so a missing identifier, name or key needs no check at the callers.
std::string utf8(const cf::String* text) { return text != nullptr ? text->utf8() : std::string{}; }

// The place of a bundle identifier in kBundleOrder; past the end for any other.
std::size_t bundleRank(std::string_view identifier) {
  const auto* found = std::find(std::begin(kBundleOrder), std::end(kBundleOrder), identifier);
  return static_cast<std::size_t>(std::distance(std::begin(kBundleOrder), found));
}

// The paper of the PPD page size `size`, named `name`: its dimensions, and its unprintable
// margins from the imageable area.
std::shared_ptr<host::PMPaper> paperOfPageSize(const ppd_size_t& size, std::string_view name) {
  // PPD coordinates are points from the lower left corner, so the top and right margins are
  // differences. A 612 x 792 page with an imageable area from (18, 36) to (594, 780) has left 18,
  // bottom 36, right 612 - 594 = 18 and top 792 - 780 = 12.
  const host::PMPaperMargins margins{
      .top = static_cast<double>(size.length - size.top),
      .left = static_cast<double>(size.left),
      .bottom = static_cast<double>(size.bottom),
      .right = static_cast<double>(size.width - size.right),
  };
  return std::make_shared<host::PMPaper>(cf::str(name), static_cast<double>(size.width),
                                         static_cast<double>(size.length), margins);
}

// The keyword of the PPD's default page size, if it has one with dimensions.
std::optional<std::string> defaultPageSize(ppd_file_t& ppd) {
  const ppd_option_t* option = cupsapi::findOption(ppd, "PageSize");
  // A default that names no known size counts as none; the constructor dereferences the size of
  // the returned keyword without another check.
  if (option == nullptr || cupsapi::findPageSize(ppd, option->defchoice) == nullptr) {
    return std::nullopt;
  }
  return std::string{option->defchoice};
}

// The PPD as messages name it: its file, or the queue it came from (its file is a temporary one).
std::string ppdName(const PrinterSetup& printer) {
  return printer.queue ? "the PPD of the queue " + *printer.queue : "the PPD " + printer.ppdPath;
}

// A name a CUPS option can have: what cupsParseOptions reads back as one name.
bool isOptionName(std::string_view key) {
  // White space, quotes and "=" would end or split the name: "a=b" would come back as the option a
  // with the value b.
  return !key.empty() && key.find_first_of(" \t\n\r\f\v='\"") == std::string_view::npos;
}

// Replaces the value in place when the key is there, so each key stays single and keeps its
// position; otherwise appends.
void addOption(OptionList& options, std::string key, std::string value) {
  const auto same = std::find_if(options.begin(), options.end(),
                                 [&](const auto& option) { return option.first == key; });
  if (same != options.end()) {
    same->second = std::move(value);
  } else {
    options.emplace_back(std::move(key), std::move(value));
  }
}

// Walks the view tree depth first, a view before its subviews and these in their own order, which
// gives the nib order.
void collectControls(toolkit::NSView& view, std::vector<toolkit::NSControl*>& controls) {
  if (auto* control = dynamic_cast<toolkit::NSControl*>(&view)) controls.push_back(control);
  for (const auto& subview : view.subviews()) collectControls(*subview, controls);
}

std::vector<toolkit::NSControl*> nibOrder(const DialogPanel& panel) {
  std::vector<toolkit::NSControl*> controls;
  if (panel.view != nullptr) collectControls(*panel.view, controls);
  return controls;
}

ViewControl describe(const DialogPanel& panel, toolkit::NSControl* control) {
  // The first table row bound to the control wins. A control without a row is still described,
  // with no ID and an empty key.
  const auto row = std::find_if(panel.tableControls.begin(), panel.tableControls.end(),
                                [&](const auto& entry) { return entry.control == control; });
  if (row == panel.tableControls.end()) return {control, std::nullopt, {}};
  return {control, row->controlID, row->settingKey};
}

// The PPD's texts in the user's language, when the PPD has it (read from the open file `fd`):
// the panels then show the PPD's choices in the language of their own labels. A PPD whose file
// cannot be read again keeps its own (English) texts, as one without that language does.
void translatePpd(ppd_file_t& ppd, int fd) {
  // `tags` runs parallel to `offered`: the position of the chosen tag leads back to the PPD's own
  // name for the language, which readPpdTranslations is given.
  const std::vector<std::string> offered = cupsapi::ppdLanguages(ppd);
  std::vector<std::string> tags;
  for (const std::string& name : offered) tags.push_back(host::languageTag(name));
  const std::optional<std::string> chosen = host::chooseLanguage(host::preferredLanguages(), tags);
  if (!chosen) return;
  const auto at = std::find(tags.begin(), tags.end(), *chosen);
  // 2^28 bytes, 256 MiB, is the most that is read into memory for the translations.
  constexpr std::size_t kMostPpdBytes = std::size_t{1} << 28;
  // Parsing the PPD has already read from this descriptor, so it goes back to the start for the
  // second reading.
  if (::lseek(fd, 0, SEEK_SET) != 0) return;
  const Expected<cf::DataRef, int> text =
      cf::createDataWithContentsOfFileDescriptor(fd, kMostPpdBytes);
  if (!text || *text == nullptr) return;
  const auto bytes = (*text)->bytes();
  cupsapi::applyPpdTranslations(
      ppd, cupsapi::readPpdTranslations(
               std::string_view{reinterpret_cast<const char*>(bytes.data()), bytes.size()},
               offered[static_cast<std::size_t>(at - tags.begin())]));
}

}  // namespace

// Lists the table's controls first, in table order, then the view's remaining controls in nib
// order. `listed` keeps a control bound by several rows to one entry, with the ID and key of its
// first row.
std::vector<ViewControl> viewControls(const DialogPanel& panel) {
  const std::vector<toolkit::NSControl*> inView = nibOrder(panel);
  std::vector<ViewControl> controls;
  std::set<const toolkit::NSControl*> listed;
  for (const host::PDEPanelControl& entry : panel.tableControls) {
    // A table may bind controls that are not in the panel's view; those are left out.
    const bool shown = std::find(inView.begin(), inView.end(), entry.control) != inView.end();
    if (!shown || !listed.insert(entry.control).second) continue;
    controls.push_back({entry.control, entry.controlID, entry.settingKey});
  }
  for (toolkit::NSControl* control : inView) {
    if (listed.insert(control).second) controls.push_back({control, std::nullopt, {}});
  }
  return controls;
}

// Gives the controls in view tree order instead, with the same first-row ID and key that
// viewControls would give them.
std::vector<ViewControl> viewControlsInNibOrder(const DialogPanel& panel) {
  std::vector<ViewControl> controls;
  for (toolkit::NSControl* control : nibOrder(panel)) controls.push_back(describe(panel, control));
  return controls;
}

// The summary dictionary holds its own order: the array under "Summary Display Order" lists the
// titles, and each title is in turn a key of the same dictionary. Without that array there are no
// lines, and a title without a value is skipped.
std::vector<SummaryLine> summaryLines(const DialogPanel& panel) {
  std::vector<SummaryLine> lines;
  const cf::DictionaryRef summary = panel.panel->summaryInfo();
  const auto* order =
      summary != nullptr ? cf::as<cf::Array>(summary->getValue("Summary Display Order")) : nullptr;
  for (long i = 0; order != nullptr && i < order->count(); ++i) {
    const cf::Object* title = order->valueAtIndex(i);
    const cf::Object* value = summary->getValue(title);
    if (title == nullptr || value == nullptr) continue;
    lines.push_back({title->description(), value->description()});
  }
  return lines;
}

// --- Opening and closing ------------------------------------------------------------------------

Expected<std::unique_ptr<PrintDialog>, std::string> PrintDialog::open(
    PrinterSetup printer, std::shared_ptr<host::PMPrintSettings> settings,
    AlertObserver alertObserver) {
  // One descriptor serves both the parser and translatePpd, so the two readings see the same file
  // even if the path is replaced in between.
  const Expected<cf::RegularFile, cf::FileFailure> file =
      cf::openRegularFile(printer.ppdPath.c_str());
  // Null both when the file could not be opened and when it is no readable PPD; only the first
  // case has a file error to add to the message.
  cupsapi::PpdFile ppd = file ? cupsapi::openPpd(file->fd.get()) : nullptr;
  if (ppd == nullptr) {
    return Unexpected{"cannot read the PPD " + printer.ppdPath +
                      (file ? "" : ": " + file.error().text())};
  }
  // Comes before the dialog is made, so that panels, which are made later still, find the
  // translated texts.
  translatePpd(*ppd, file->fd.get());
  if (settings == nullptr) settings = std::make_shared<host::PMPrintSettings>();
  return std::make_unique<PrintDialog>(Private{}, std::move(printer), std::move(ppd),
                                       std::move(settings), std::move(alertObserver));
}

PrintDialog::PrintDialog(Private, PrinterSetup printer, cupsapi::PpdFile ppd,
                         std::shared_ptr<host::PMPrintSettings> settings,
                         AlertObserver alertObserver)
    : printer_(std::move(printer)),
      ppd_(std::move(ppd)),
      session_(std::make_shared<host::PMPrintSession>()),
      settings_(std::move(settings)),
      alertObserver_(std::move(alertObserver)),
      presenter_([this](const toolkit::NSAlert& alert) {
        // No one is asked: the alert is recorded and answered with its default button. The lambda
        // keeps `this`, so the dialog must stay at its address.
        recordAlert(alert.messageText().utf8());
        return toolkit::NSAlertDefaultReturn;
      }) {
  // The defaults are marked before anything else gets the PPD. Session and callback receive plain
  // pointers to it, while ppd_ keeps the ownership.
  cupsapi::markDefaults(*ppd_);
  session_->setPPD(ppd_.get());
  session_->setCurrentPrinter(
      std::make_shared<host::PMPrinter>(cf::str(printer_.name), cf::str(printer_.name)));
  documentPageSize_ = defaultPageSize(*ppd_);
  std::shared_ptr<host::PMPaper> paper;
  // Without a usable default size the page format starts with a null paper, and runPrintStep has
  // no PageSize to mark.
  if (documentPageSize_) {
    paper = paperOfPageSize(*cupsapi::findPageSize(*ppd_, documentPageSize_->c_str()),
                            *documentPageSize_);
  }
  pageFormat_ = std::make_shared<host::PMPageFormat>(std::move(paper), host::kPMPortrait);
  callback_ =
      std::make_shared<host::PrintDialogCallback>(ppd_.get(), session_, settings_, pageFormat_);
}

PrintDialog::~PrintDialog() {
  // Panels in reverse order of their making; each lets its plug-in and bundle go after it.
  while (!panels_.empty()) panels_.pop_back();
}

// Works in two passes: it opens every bundle and sorts them, then makes the panels in that order.
// The first bundle that fails ends the loading with its reason, and panels made before it stay in
// panels_.
Expected<void, std::string> PrintDialog::loadPanels(const std::string& folder) {
  const auto fail = [](std::string reason) { return Unexpected{std::move(reason)}; };
  std::error_code failure;
  fs::directory_iterator entries{folder, failure};
  if (failure) return fail("cannot read the plug-in folder " + folder + ": " + failure.message());

  struct Found {
    std::string name;
    std::shared_ptr<host::NSBundle> bundle;
  };
  std::vector<Found> found;
  for (const fs::directory_entry& entry : entries) {
    const fs::path path = entry.path();
    // Other files in the folder are passed over, and so is a ".bundle" that is no folder; neither
    // is an error.
    if (path.extension() != ".bundle" || !entry.is_directory(failure)) continue;
    auto bundle = host::NSBundle::bundleWithPath(path.string());
    if (bundle == nullptr) return fail("cannot open the bundle " + path.string());
    found.push_back({path.stem().string(), std::move(bundle)});
  }
  // A folder is read in no particular order, so the sort makes the panel order repeatable.
  // Identifiers outside kBundleOrder share the rank past its end: they come last, by name.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    const std::size_t rankA = bundleRank(utf8(a.bundle->bundleIdentifier()));
    const std::size_t rankB = bundleRank(utf8(b.bundle->bundleIdentifier()));
    return rankA != rankB ? rankA < rankB : a.name < b.name;
  });

  for (Found& bundle : found) {
    auto plugIn =
        std::dynamic_pointer_cast<host::PDEPlugIn>(bundle.bundle->createPrincipalObject());
    // The cast gives null when the principal object is of another class, so that case and a
    // refused initialisation end in the same message.
    if (plugIn == nullptr || !plugIn->initWithBundle(bundle.bundle)) {
      return fail("the bundle " + bundle.bundle->bundlePath() + " has no print dialog plug-in");
    }
    auto offered = plugIn->PDEPanelsForType(host::kPDEPanelTypePrintDialog, callback_);
    if (!offered) {
      return fail("the bundle " + bundle.bundle->bundlePath() + " cannot make its panel");
    }
    for (std::shared_ptr<host::PDEPanel>& panel : *offered) {
      if (panel == nullptr) continue;
      DialogPanel made;
      made.bundleName = bundle.name;
      made.identifier = utf8(bundle.bundle->bundleIdentifier());
      made.bundle = bundle.bundle;
      made.plugIn = plugIn;
      made.view = panel->panelView();
      made.name = utf8(panel->panelName().get());
      made.kind = utf8(panel->panelKind().get());
      if (const auto keys = panel->supportedPPDOptionKeys()) {
        for (long i = 0; i < keys->count(); ++i) {
          made.supportedPPDOptionKeys.push_back(utf8(cf::as<cf::String>(keys->valueAtIndex(i))));
        }
      }
      made.tableControls = panel->panelControls();
      // The panel is moved only after its view, names, keys and controls have been read through
      // it.
      made.panel = std::move(panel);
      panels_.push_back(std::move(made));
    }
  }
  return {};
}

// Tells a PPD that was read but cannot serve these panels: it needs a page size with dimensions
// and, for each panel that names PPD options, at least one of them. The panel check covers only
// panels already loaded.
std::optional<std::string> PrintDialog::unfitPpd() const {
  if (pageSizes().empty()) {
    return ppdName(printer_) +
           " has no page size with its dimensions (PageSize and PaperDimension), which every PPD "
           "has: it is cut "
           "short, or no printer's PPD";
  }
  for (const DialogPanel& panel : panels_) {
    const std::vector<std::string>& keys = panel.supportedPPDOptionKeys;
    // One known option is enough, since a model may lack some of them; a panel that names no
    // options cannot judge the PPD.
    if (keys.empty() || std::any_of(keys.begin(), keys.end(), [this](const std::string& key) {
          return cupsapi::findOption(*ppd_, key.c_str()) != nullptr;
        })) {
      continue;
    }
    std::string named;
    // At most three keys are named: A, B, C and D give "A, B, C, ...".
    for (std::size_t i = 0; i < keys.size() && i < 3; ++i) named += (i > 0 ? ", " : "") + keys[i];
    if (keys.size() > 3) named += ", ...";
    return ppdName(printer_) + " has none of the options of the panel " + panel.name + " (" +
           named + "): it is no PPD of the printer the panel is made for, or it is cut short";
  }
  return std::nullopt;
}

const cf::Dictionary* PrintDialog::modelDictionary() const {
  // The settings nest one dictionary per printer, keyed by its name, in the product dictionary.
  // Null when either level is missing or is no dictionary.
  const auto* product = cf::as<cf::Dictionary>(settings_->value(contract::kProductDictionaryKey));
  return product != nullptr ? cf::as<cf::Dictionary>(product->getValue(printer_.name)) : nullptr;
}

std::vector<PageSizeChoice> PrintDialog::pageSizes() const {
  std::vector<PageSizeChoice> sizes;
  const ppd_option_t* option = cupsapi::findOption(*ppd_, "PageSize");
  for (int i = 0; option != nullptr && i < option->num_choices; ++i) {
    const ppd_choice_t& choice = option->choices[i];
    const ppd_size_t* size = cupsapi::findPageSize(*ppd_, choice.choice);
    // The custom page size libcups adds has no dimensions until a job gives them.
    if (size == nullptr || size->width <= 0 || size->length <= 0) continue;
    // A choice without a text of its own is shown by its keyword.
    sizes.push_back({choice.choice, choice.text[0] != '\0' ? choice.text : choice.choice});
  }
  return sizes;
}

// The alert is stored before the observer hears of it, so an observer that looks at the dialog's
// alerts finds it there.
void PrintDialog::recordAlert(const std::string& message) {
  alerts_.push_back(message);
  if (alertObserver_) alertObserver_(message);
}

// --- Actions ------------------------------------------------------------------------------------

template <class T>
std::optional<PrintDialog::FoundControl> PrintDialog::find(std::string_view key) const {
  // Takes the first row, in panel order, whose key matches and whose control is a T. The same key
  // bound to another kind of control is passed over, and the callers' static_cast relies on this
  // check.
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    for (const host::PDEPanelControl& entry : panels_[i].tableControls) {
      if (entry.settingKey == key && dynamic_cast<T*>(entry.control) != nullptr) {
        return FoundControl{i, entry.control};
      }
    }
  }
  return std::nullopt;
}

void PrintDialog::showPanel(std::size_t panel) {
  // Showing the current panel again does nothing, so a run of actions on one panel neither saves
  // nor reloads it between them.
  if (current_ == panel || panel >= panels_.size()) return;
  leaveCurrentPanel();
  current_ = panel;
  panels_[panel].panel->willShow();
}

void PrintDialog::leaveCurrentPanel() {
  if (!current_) return;
  host::PDEPanel& previous = *panels_[*current_].panel;
  // The panel hides first and saves after. Its answers are not looked at, so a panel cannot stop
  // the change to another one.
  previous.shouldHide();
  previous.saveValuesAndReturnError(nullptr);
  current_.reset();
}

// Shows the control's panel before judging the control, so the current panel may have changed even
// when the answer is kHidden or kDisabled. kDone means here only that the control can be operated.
ActionStatus PrintDialog::prepare(const FoundControl& found) {
  showPanel(found.panel);
  if (found.control->isHiddenOrHasHiddenAncestor()) return ActionStatus::kHidden;
  if (!found.control->acceptsInput()) return ActionStatus::kDisabled;
  return ActionStatus::kDone;
}

ActionStatus PrintDialog::selectChoice(std::string_view option, std::string_view choice) {
  const auto found = find<toolkit::NSPopUpButton>(option);
  if (!found) return ActionStatus::kNoSuchControl;
  if (const ActionStatus status = prepare(*found); status != ActionStatus::kDone) return status;
  auto& popUp = static_cast<toolkit::NSPopUpButton&>(*found->control);
  // Items are found by their represented object, the choice's keyword, and not by their title,
  // which follows the user's language.
  const long index = popUp.indexOfItemWithRepresentedObject(cf::str(choice).get());
  if (index < 0) return ActionStatus::kNoSuchItem;
  return popUp.userSelectItemAtIndex(index) ? ActionStatus::kDone : ActionStatus::kItemDisabled;
}

ActionStatus PrintDialog::setCheckBox(std::string_view option, bool on) {
  const auto found = find<toolkit::NSButton>(option);
  if (!found) return ActionStatus::kNoSuchControl;
  // The state is compared before prepare is asked, so a disabled or hidden box that already has
  // the wanted state counts as done. The panel is shown first, so that the state is the one it has
  // after willShow.
  showPanel(found->panel);
  auto& checkBox = static_cast<toolkit::NSButton&>(*found->control);
  const int wanted = on ? toolkit::NSOnState : toolkit::NSOffState;
  if (checkBox.state() == wanted) return ActionStatus::kDone;
  if (const ActionStatus status = prepare(*found); status != ActionStatus::kDone) return status;
  // A mixed box turns on at the first click, so turning it off takes a second one.
  for (int click = 0; click < 2 && checkBox.state() != wanted; ++click) {
    if (!checkBox.performClick()) break;
  }
  return ActionStatus::kDone;
}

ActionStatus PrintDialog::selectRadioRow(std::string_view settingKey, long row) {
  const auto found = find<toolkit::NSMatrix>(settingKey);
  if (!found) return ActionStatus::kNoSuchControl;
  if (const ActionStatus status = prepare(*found); status != ActionStatus::kDone) return status;
  auto& matrix = static_cast<toolkit::NSMatrix&>(*found->control);
  // Stays in the selected column and falls back to the first when nothing is selected and the
  // column is negative.
  const long column = std::max(matrix.selectedColumn(), 0L);
  const toolkit::NSCell* cell = matrix.cellAtRow(row, column);
  if (cell == nullptr) return ActionStatus::kNoSuchItem;
  if (!cell->isEnabled()) return ActionStatus::kItemDisabled;
  // The cell was enabled, so a refusal at this point concerns the matrix as a whole.
  return matrix.userSelectCellAtRow(row, column) ? ActionStatus::kDone : ActionStatus::kDisabled;
}

// Types through the field's editor as a person would: select all, replace, press Return. The
// result is then judged by comparing what the field held before, what was typed and what it holds
// now.
TypingResult PrintDialog::typeText(std::string_view settingKey, const cf::String& text) {
  const auto found = find<toolkit::NSTextField>(settingKey);
  if (!found) return {ActionStatus::kNoSuchControl, nullptr, false};
  if (const ActionStatus status = prepare(*found); status != ActionStatus::kDone) {
    return {status, nullptr, false};
  }
  auto& field = static_cast<toolkit::NSTextField&>(*found->control);
  const cf::StringRef before = field.stringValue();
  toolkit::NSText* editor = field.beginEditing();
  if (editor == nullptr) return {ActionStatus::kDisabled, nullptr, false};
  editor->setSelectedRange({0, before->length()});
  // With everything selected, one backward delete empties the field.
  if (text.empty()) {
    editor->deleteBackward();
  } else {
    editor->insertText(text);
  }
  // Return ends the editing, so the value is read only after it.
  editor->insertNewline();

  TypingResult result;
  result.after = field.stringValue();
  // The comparison uses composed characters, so an "e" with a separate accent typed over the same
  // "é" does not count as refused.
  const cf::StringRef normalised = text.createNormalized(cf::NormalizationForm::kC);
  const cf::String& wanted = normalised != nullptr ? *normalised : text;
  // Refused means the old value stayed although another was typed: "12x" typed over "12" that
  // leaves "12". Typing "12" over "12" is no refusal.
  if (result.after->isEqual(*before) && !wanted.isEqual(*before)) {
    result.status = ActionStatus::kRefused;
  }
  // Accepted, but not as typed: "345" typed over "12" that leaves "34" is reported as changed.
  result.changed = result.status == ActionStatus::kDone && !result.after->isEqual(text);
  return result;
}

// --- Paper --------------------------------------------------------------------------------------

void PrintDialog::postPaperChange() {
  // Posted after the page format or settings have been updated, so an observer that reads them
  // gets the new paper. The settings object is the notification's sender.
  host::NSNotificationCenter::defaultCenter().postNotificationName(
      host::kPMPrintDestinationPaperDidChangeNotification, settings_.get());
}

ActionStatus PrintDialog::setPaperSize(std::string_view keyword) {
  const std::string name{keyword};
  const ppd_size_t* size = cupsapi::findPageSize(*ppd_, name.c_str());
  // An unknown keyword leaves the paper as it was and posts nothing.
  if (size == nullptr) return ActionStatus::kNoSuchPaper;
  pageFormat_->setPaper(paperOfPageSize(*size, keyword));
  // Only remembered here; runPrintStep marks it in the PPD.
  documentPageSize_ = name;
  postPaperChange();
  return ActionStatus::kDone;
}

void PrintDialog::setPaper(std::string_view name, double width, double height) {
  pageFormat_->setPaper(std::make_shared<host::PMPaper>(cf::str(name), width, height));
  // This paper is given by its dimensions and need not be in the PPD, so no page size may be
  // marked for it in the print step.
  documentPageSize_.reset();
  postPaperChange();
}

void PrintDialog::setLandscape() {
  pageFormat_->setOrientation(host::kPMLandscape);
  postPaperChange();
}

void PrintDialog::fitToPaper(std::string_view name) {
  settings_->setValue(kPageToPaperMappingTypeKey, cf::Number::create(kPageToPaperMappingScaleToFit),
                      false);
  // The destination paper carries only its name; its dimensions are left at 0.
  settings_->setDestinationPaper(std::make_shared<host::PMPaper>(cf::str(name), 0.0, 0.0));
  postPaperChange();
}

// --- Printing -----------------------------------------------------------------------------------

PrintStepResult PrintDialog::runPrintStep() {
  const std::size_t alertsBefore = alerts_.size();
  // The current panel hides as if the user had left it, but it stays current, and its values are
  // not saved here.
  if (current_) panels_[*current_].panel->shouldHide();
  PrintStepResult result;
  for (const DialogPanel& panel : panels_) {
    // The first refusal ends the round, so the panels after it are not asked.
    if (!panel.panel->shouldPrint()) {
      result.refusedBy = panel.bundleName;
      break;
    }
  }
  // Marked after the panels have had their say, so the document's size replaces a PageSize marked
  // earlier, and before jobOptions reads the marks.
  if (documentPageSize_) cupsapi::markOption(*ppd_, "PageSize", documentPageSize_->c_str());
  // Looks at the whole list: an alert recorded before this step also holds the job back, while
  // alertDuringStep tells only of new ones.
  result.mayPrint = !result.refusedBy && alerts_.empty();
  result.alertDuringStep = alerts_.size() > alertsBefore;
  return result;
}

OptionList PrintDialog::jobOptions(const std::optional<std::string>& jobName) const {
  OptionList options;
  for (auto& [keyword, choice] : cupsapi::markedChoices(*ppd_)) {
    // Options of these two groups are not taken from the marks; they reach the job only as
    // settings strings, through the loop below.
    if (isOptionName(keyword) && contract::findTypedFieldOption(keyword) == nullptr &&
        !contract::isStandardControlOption(keyword)) {
      options.emplace_back(std::move(keyword), std::move(choice));
    }
  }
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& [key, value] : settings_->entries()) {
    const auto* name = cf::as<cf::String>(key.get());
    const auto* text = cf::as<cf::String>(value.get());
    // Entries that are not strings, such as the model dictionaries, are no job options and stay
    // out.
    if (name != nullptr && text != nullptr && isOptionName(name->utf8())) {
      entries.emplace_back(name->utf8(), text->utf8());
    }
  }
  // Sorting makes the order of appended options independent of the order in which the settings
  // hold them.
  std::sort(entries.begin(), entries.end());
  // A setting wins over a mark: marks A=1, B=2 with settings A=3, C=4 give A=3, B=2, C=4.
  for (auto& [key, value] : entries) addOption(options, std::move(key), std::move(value));
  // Added last, so a given job name replaces one from the settings.
  if (jobName) addOption(options, std::string{kJobNameKey}, *jobName);
  return options;
}

}  // namespace vezel4::dialog
