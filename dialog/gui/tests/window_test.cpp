// The window of vezel4-print --gui on the bundles of this build: its real widgets clicked, typed
// into (XTest keystrokes) and pasted into as a person does, on the product PPD and on a fixture
// with constraints; what the toolkit holds, what the window shows, and what the job options
// become through the dialog's own print step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cupsapi/queue.h"
#include "dialog/print_dialog.h"
#include "dialog/print_job.h"
#include "gtk_test_support.h"
#include "gui/print_window.h"
#include "gui/queue_chooser.h"
#include "test_support/case_name.h"
#include "toolkit/toolkit.h"
#include "window_support.h"

namespace vezel4::gui {
namespace {

using namespace testing;

TEST(Window, TabsAreThePanelsInBundleOrderAndShowingOneLeavesTheOther) {
  const OpenWindow w(kProductPpd);
  ASSERT_TRUE(w);
  GtkNotebook* pages = w.window->parts().pages;
  std::vector<std::string> titles;
  for (int i = 0; i < gtk_notebook_get_n_pages(pages); ++i) {
    titles.emplace_back(
        gtk_notebook_get_tab_label_text(pages, gtk_notebook_get_nth_page(pages, i)));
  }
  std::vector<std::string> expected;
  for (const dialog::DialogPanel& panel : w.dialog->panels()) expected.push_back(panel.name);
  expected.emplace_back("Summary");
  EXPECT_EQ(titles, expected);
  EXPECT_EQ(expected.front(), "Security");
  EXPECT_EQ(w.dialog->currentPanel(), 0U);  // the first tab's panel was shown
  EXPECT_EQ(w.window->message(), nullptr);

  // Secure print without an identifier; leaving the page saves its values: its check alerts and
  // turns secure print off, which the Security tab shows at once.
  w.pickChoice("SecurityPanel", "waitModePopUp", "secure");
  EXPECT_TRUE(w.dialog->alerts().empty());
  w.showTab("FinishingPanel");
  EXPECT_EQ(w.dialog->currentPanel(), w.panelIndex("FinishingPanel"));
  ASSERT_EQ(w.dialog->alerts().size(), 1U);
  GtkWindow* message = w.window->message();
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(gtk_window_get_modal(message));
  EXPECT_EQ(gtk_window_get_transient_for(message), w.window->window());
  EXPECT_EQ(messageText(message), withoutFinalLineFeed(w.dialog->alerts().front()));
  auto& waitMode = w.view<toolkit::NSPopUpButton>("SecurityPanel", "waitModePopUp");
  EXPECT_EQ(waitMode.indexOfSelectedItem(), 0);
  EXPECT_EQ(gtk_drop_down_get_selected(GTK_DROP_DOWN(w.widget("SecurityPanel", "waitModePopUp"))),
            0U);
  closeMessage(message);
  EXPECT_EQ(w.window->message(), nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(w.window->window())));

  // The Summary tab is no panel: the panel left saves, none is current, and the tab lists every
  // panel's summary lines in their order, as they are now.
  w.pickChoice("FinishingPanel", "staplePopUp", "1PLU");
  gtk_notebook_set_current_page(pages, gtk_notebook_get_n_pages(pages) - 1);
  settle();
  EXPECT_FALSE(w.dialog->currentPanel());
  std::vector<std::string> summary;
  for (const dialog::DialogPanel& panel : w.dialog->panels()) {
    summary.push_back(panel.name);
    for (const dialog::SummaryLine& line : dialog::summaryLines(panel)) {
      summary.push_back(line.title);
      summary.push_back(line.value);
    }
  }
  EXPECT_EQ(shownTexts(w.window->parts().summary), summary);
  const std::string staple =
      w.view<toolkit::NSPopUpButton>("FinishingPanel", "staplePopUp").titleOfSelectedItem()->utf8();
  EXPECT_NE(std::find(summary.begin(), summary.end(), staple), summary.end()) << staple;
  w.showTab("SecurityPanel");
  EXPECT_EQ(w.dialog->currentPanel(), 0U);
}

// One constraint whose cause a person clicks in the window: the choice it rules out greyed at
// once, in the toolkit and on the screen, and the job options after the print step.
struct ConstraintCase {
  std::string name;
  std::string ppd;
  const char* causeOutlet;     // a Finishing pop-up, or null: the window's paper drop-down
  const char* causeChoice;     // its PPD choice, or the paper's title
  const char* targetOutlet;    // the Finishing pop-up the constraint reaches
  const char* before;          // a choice of the target picked first, or null
  const char* targetChoice;    // the item greyed, or null: the whole pop-up
  const char* selectedAfter;   // the choice the target holds afterwards
  dialog::OptionList options;  // job options the print step must give
};

std::ostream& operator<<(std::ostream& out, const ConstraintCase& c) { return out << c.name; }

const ConstraintCase kConstraintCases[] = {
    {"AnOutputTrayGreysTheStaplePopUp",
     kConstraintsPpd,
     "outputBinPopUp",
     "InnerTray",
     "staplePopUp",
     nullptr,
     nullptr,
     "None",
     {{"OutputBin", "InnerTray"}, {"Staple", "None"}}},
    {"APaperGreysAHolePunchAndMovesItsChoice",
     kProductPpd,
     nullptr,
     "A3",
     "punchPopUp",
     "3Hole",
     "3Hole",
     "None",
     {{"PageSize", "A3"}, {"Punch", "None"}}},
};

class Constraint : public ::testing::TestWithParam<ConstraintCase> {};

TEST_P(Constraint, GreysTheChoiceAsSoonAsItsCauseIsClicked) {
  const ConstraintCase& c = GetParam();
  const OpenWindow w(c.ppd);
  ASSERT_TRUE(w);
  w.showTab("FinishingPanel");
  auto& target = w.view<toolkit::NSPopUpButton>("FinishingPanel", c.targetOutlet);
  GtkWidget* targetWidget = w.widget("FinishingPanel", c.targetOutlet);
  if (c.before != nullptr) w.pickChoice("FinishingPanel", c.targetOutlet, c.before);
  const long greyed = c.targetChoice != nullptr
                          ? target.indexOfItemWithRepresentedObject(cf::str(c.targetChoice).get())
                          : -1;
  const auto isGreyed = [&] {
    if (c.targetChoice == nullptr) {
      return !target.isEnabled() && !gtk_widget_get_sensitive(targetWidget);
    }
    const std::vector<ListRow> rows = listRows(targetWidget);
    return !target.itemAtIndex(greyed)->isEnabled() &&
           !rows.at(static_cast<std::size_t>(greyed)).sensitive;
  };
  EXPECT_FALSE(isGreyed());

  if (c.causeOutlet != nullptr) {
    w.pickChoice("FinishingPanel", c.causeOutlet, c.causeChoice);
  } else {
    ASSERT_TRUE(pick(w.window->parts().paper, c.causeChoice));
    EXPECT_EQ(w.dialog->documentPageSize(), c.causeChoice);
  }
  EXPECT_TRUE(isGreyed());
  const long selected = target.indexOfSelectedItem();
  EXPECT_EQ(selected, target.indexOfItemWithRepresentedObject(cf::str(c.selectedAfter).get()));
  EXPECT_EQ(gtk_drop_down_get_selected(GTK_DROP_DOWN(targetWidget)), static_cast<guint>(selected));

  const dialog::OptionList options = w.printStepOptions();
  for (const auto& [key, value] : c.options) EXPECT_EQ(option(options, key), value) << key;
}

INSTANTIATE_TEST_SUITE_P(Window, Constraint, ::testing::ValuesIn(kConstraintCases),
                         testing_support::CaseName{});

// Paper types whose titles repeat or are empty (their text is no UTF-8): the list shows a row for
// each, and the row a person clicks is the choice the job gets, the last one included.
TEST(Window, EveryChoiceIsARowOfItsOwnWhateverItsTitle) {
  const OpenWindow w(std::string{PANELS_FIXTURES} + "/choice_titles.ppd");
  ASSERT_TRUE(w);
  w.showTab("SetupPanel");
  auto& mediaType = w.view<toolkit::NSPopUpButton>("SetupPanel", "mediaTypePopUp");
  GtkWidget* dropDown = w.widget("SetupPanel", "mediaTypePopUp");
  const std::vector<ListRow> rows = listRows(dropDown);
  EXPECT_EQ(rows, (std::vector<ListRow>{{"Plain Paper", true},
                                        {"Thick Paper", true},
                                        {"Thick Paper", true},
                                        {"", true},
                                        {"", true}}));
  const std::vector<std::pair<guint, std::string>> picks = {
      {4, "Film"}, {1, "Thick1"}, {3, "Labels"}, {2, "Thick2"}};
  for (const auto& [position, choice] : picks) {
    clickListRow(dropDown, position);
    EXPECT_EQ(mediaType.indexOfSelectedItem(), static_cast<long>(position)) << choice;
    EXPECT_EQ(gtk_drop_down_get_selected(GTK_DROP_DOWN(dropDown)), position) << choice;
    EXPECT_EQ(option(w.printStepOptions(), "MediaType"), choice);
  }
}

TEST(Window, TheNinthCharacterOfTheAccountNameIsNeverShown) {
  const OpenWindow w(kProductPpd);
  ASSERT_TRUE(w);
  click(w.widget("SecurityPanel", "sectionManagementCheckBox"));
  GtkWidget* name = w.widget("SecurityPanel", "sectionNameEditText");
  ASSERT_TRUE(gtk_widget_is_sensitive(name));
  const Keyboard keyboard(w.window->window());
  gtk_widget_grab_focus(name);
  settle();
  {
    const ShownTexts shown(name);
    keyboard.type("abcdefghi");
    for (const std::string& text : shown.texts()) EXPECT_LE(text.size(), 8U) << text;
    EXPECT_EQ(shown.texts().back(), "abcdefgh");
  }
  EXPECT_STREQ(gtk_editable_get_text(textOf(name)), "abcdefgh");
  EXPECT_EQ(gtk_editable_get_position(textOf(name)), 8);
  EXPECT_EQ(
      w.view<toolkit::NSTextField>("SecurityPanel", "sectionNameEditText").stringValue()->utf8(),
      "abcdefgh");
  keyboard.press("Return");

  GtkWidget* password = w.widget("SecurityPanel", "sectionPasswordEditText");
  gtk_widget_grab_focus(password);
  settle();
  keyboard.type("acct42");
  keyboard.press("Return");
  const dialog::OptionList options = w.printStepOptions();
  EXPECT_EQ(option(options, "OVSectionManagement"), "True");
  EXPECT_EQ(option(options, std::string{kKey} + "sectionName"), nibble("abcdefgh"));
  // The password goes as its password text, never as typed.
  const auto key = option(options, std::string{kKey} + "sectionKey");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->size(), 288U);
  for (const auto& [name_, value] : options) EXPECT_EQ(value.find("acct42"), std::string::npos);
}

TEST(Window, APastedBoxNumberShowsOnlyItsDigitsWithTheCaretAfterThem) {
  const OpenWindow w(kProductPpd);
  ASSERT_TRUE(w);
  w.pickChoice("SecurityPanel", "waitModePopUp", "store");
  GtkWidget* box = w.widget("SecurityPanel", "boxNumberEditText");
  ASSERT_TRUE(gtk_widget_is_sensitive(box));
  gtk_widget_grab_focus(box);
  settle();
  {
    const ShownTexts shown(box);
    paste(box, "12a4");
    EXPECT_EQ(shown.texts(), std::vector<std::string>{"124"});
  }
  EXPECT_STREQ(gtk_editable_get_text(textOf(box)), "124");
  EXPECT_EQ(gtk_editable_get_position(textOf(box)), 3);
  EXPECT_EQ(
      w.view<toolkit::NSTextField>("SecurityPanel", "boxNumberEditText").stringValue()->utf8(),
      "124");
  Keyboard(w.window->window()).press("Return");
  const dialog::OptionList options = w.printStepOptions();
  EXPECT_EQ(option(options, "WaitMode"), "store");
  EXPECT_EQ(option(options, std::string{kKey} + "boxNumber"), nibble("124"));
}

TEST(Window, AuthenticationAsAPrivateUserIsClickedAndTyped) {
  const OpenWindow w(kProductPpd);
  ASSERT_TRUE(w);
  GtkWidget* users = w.widget("SecurityPanel", "userRadioButton");
  GtkWidget* privateUser = gtk_widget_get_last_child(users);  // the matrix's second row
  EXPECT_FALSE(gtk_widget_is_sensitive(privateUser));         // only with authentication
  click(w.widget("SecurityPanel", "userAuthenticationCheckBox"));
  ASSERT_TRUE(gtk_widget_is_sensitive(privateUser));
  GtkWidget* name = w.widget("SecurityPanel", "userNameEditText");
  EXPECT_FALSE(gtk_widget_is_sensitive(name));  // the public user has none
  click(privateUser);
  EXPECT_EQ(w.view<toolkit::NSMatrix>("SecurityPanel", "userRadioButton").selectedRow(), 1);
  EXPECT_TRUE(gtk_check_button_get_active(GTK_CHECK_BUTTON(privateUser)));
  ASSERT_TRUE(gtk_widget_is_sensitive(name));
  const Keyboard keyboard(w.window->window());
  gtk_widget_grab_focus(name);
  settle();
  keyboard.type("jdoe");
  keyboard.press("Return");
  gtk_widget_grab_focus(w.widget("SecurityPanel", "userPasswordEditText"));
  settle();
  keyboard.type("userpw1");
  keyboard.press("Return");
  const dialog::OptionList options = w.printStepOptions();
  EXPECT_EQ(option(options, "OVAuthentication"), "True");
  EXPECT_EQ(option(options, std::string{kKey} + "userType"), "private");
  EXPECT_EQ(option(options, std::string{kKey} + "userName"), nibble("jdoe"));
  const auto key = option(options, std::string{kKey} + "userKey");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->size(), 288U);
}

TEST(Window, APrintStoppedByAnEmptySecureIdLeavesTheAlertAndTheWindow) {
  // A queue no server has: the stopped print never reaches CUPS.
  const OpenWindow w(kProductPpd, withQueue("no-such-queue", kProductPpd));
  ASSERT_TRUE(w);
  w.pickChoice("SecurityPanel", "waitModePopUp", "secure");
  ASSERT_TRUE(gtk_widget_is_sensitive(w.window->parts().print));
  click(w.window->parts().print);
  ASSERT_EQ(w.dialog->alerts().size(), 1U);
  const std::string alert = withoutFinalLineFeed(w.dialog->alerts().back());
  EXPECT_EQ(alert,
            "Secure print ID is empty. Secure print needs it: enter the Secure print ID, "
            "then print again.");
  GtkWindow* message = w.window->message();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(messageText(message), alert);
  EXPECT_TRUE(gtk_window_get_modal(message));
  EXPECT_EQ(gtk_window_get_transient_for(message), w.window->window());
  EXPECT_EQ(w.window->outcome(), PrintWindow::Outcome::kOpen);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(w.window->window())));
  EXPECT_EQ(gtk_notebook_get_current_page(w.window->parts().pages), 0);  // Security in front
  EXPECT_EQ(w.out.str(), "");  // no request id: nothing was sent
  closeMessage(message);
  EXPECT_EQ(w.window->message(), nullptr);
  EXPECT_TRUE(gtk_widget_is_sensitive(w.window->parts().print));  // the person may try again
}

TEST(Window, ThePaperIsTheDocumentsAndTheDropDownHoldsThePpdsPageSizes) {
  const OpenWindow w(kProductPpd);
  ASSERT_TRUE(w);
  GtkWidget* paper = w.window->parts().paper;
  std::vector<std::string> sizes;
  for (const dialog::PageSizeChoice& size : w.dialog->pageSizes()) sizes.push_back(size.text);
  EXPECT_EQ(sizes.size(), 10U);
  EXPECT_EQ(itemTitles(paper), sizes);
  EXPECT_EQ(w.dialog->documentPageSize(), "A4");  // the PPD's default
  EXPECT_EQ(itemTitles(paper).at(gtk_drop_down_get_selected(GTK_DROP_DOWN(paper))), "A4");
  ASSERT_TRUE(pick(paper, "B4 (JIS)"));
  EXPECT_EQ(w.dialog->documentPageSize(), "B4");
  EXPECT_EQ(w.dialog->pageFormat().paper()->name()->utf8(), "B4");
}

TEST(Window, APaperOfItsOwnSizeIsShownFirstWhileItIsTheDocuments) {
  // --paper Card=288x432 on the command line, before the window opens.
  const OpenWindow w(kProductPpd,
                     withActions([](dialog::PrintDialog& d) { d.setPaper("Card", 288, 432); }));
  ASSERT_TRUE(w);
  GtkWidget* paper = w.window->parts().paper;
  std::vector<std::string> titles = itemTitles(paper);
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.front(), "Card (288 \u00d7 432 pt)");
  EXPECT_EQ(titles.size(), w.dialog->pageSizes().size() + 1);
  EXPECT_EQ(gtk_drop_down_get_selected(GTK_DROP_DOWN(paper)), 0U);
  ASSERT_TRUE(pick(paper, "A5"));
  EXPECT_EQ(w.dialog->documentPageSize(), "A5");
  titles = itemTitles(paper);
  EXPECT_EQ(titles.size(), w.dialog->pageSizes().size());
  EXPECT_EQ(titles.at(gtk_drop_down_get_selected(GTK_DROP_DOWN(paper))), "A5");
}

TEST(QueueChooserWindow, ListsTheQueuesAndGivesTheOneChosen) {
  QueueChooser chooser({"office", "vezel4-2nd-floor"});
  gtk_window_present(chooser.window());
  ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(chooser.window())); }));
  EXPECT_EQ(itemTitles(chooser.queueList()),
            (std::vector<std::string>{"office", "vezel4-2nd-floor"}));
  ASSERT_TRUE(pick(chooser.queueList(), "vezel4-2nd-floor"));
  EXPECT_FALSE(chooser.answered());
  click(chooser.chooseButton());
  EXPECT_TRUE(chooser.answered());
  EXPECT_EQ(chooser.choice(), "vezel4-2nd-floor");

  QueueChooser giveUp({"office"});
  gtk_window_present(giveUp.window());
  settle();
  click(giveUp.cancelButton());
  EXPECT_TRUE(giveUp.answered());
  EXPECT_FALSE(giveUp.choice());
}

// Run by tests/e2e/gui_e2e.py, which starts a private cupsd (CUPS_SERVER) with a queue of the
// product PPD (VEZEL4_E2E_QUEUE) and one of another printer's, and names the document
// (VEZEL4_E2E_DOCUMENT), the password to type (VEZEL4_E2E_PASSWORD) and the file the job's number
// goes to (VEZEL4_E2E_RESULT); it then compares what the queue received with the device's rules.
TEST(WindowThroughCups, ASecurePrintTypedIntoTheWindowReachesTheQueue) {
  const char* queue = std::getenv("VEZEL4_E2E_QUEUE");
  const char* document = std::getenv("VEZEL4_E2E_DOCUMENT");
  const char* password = std::getenv("VEZEL4_E2E_PASSWORD");
  const char* result = std::getenv("VEZEL4_E2E_RESULT");
  if (queue == nullptr || document == nullptr || password == nullptr || result == nullptr) {
    GTEST_SKIP() << "run by tests/e2e/gui_e2e.py with a private cupsd";
  }
  // The printer chooser offers this printer's queues only.
  const std::vector<std::string> queues = dialog::productQueues();
  EXPECT_EQ(queues, std::vector<std::string>{queue});
  {
    QueueChooser chooser(queues);
    gtk_window_present(chooser.window());
    ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(chooser.window())); }));
    click(chooser.chooseButton());
    EXPECT_EQ(chooser.choice(), queue) << chooser.answered();
  }

  // The dialog on the queue's PPD from CUPS, as vezel4-print --gui --queue opens it.
  const Expected<cupsapi::QueuePpd, std::string> fetched = cupsapi::fetchQueuePpd(queue);
  ASSERT_TRUE(fetched) << fetched.error();
  const OpenWindow w(fetched->path(), withQueue(queue, document));
  ASSERT_TRUE(w);
  w.pickChoice("SecurityPanel", "waitModePopUp", "secure");
  const Keyboard keyboard(w.window->window());
  gtk_widget_grab_focus(w.widget("SecurityPanel", "secureIDEditText"));
  settle();
  keyboard.type("1234");
  keyboard.press("Return");
  GtkWidget* passwordEntry = w.widget("SecurityPanel", "securePasswordEditText");
  gtk_widget_grab_focus(passwordEntry);
  settle();
  {
    const ShownTexts shown(passwordEntry);
    keyboard.type(password);
    ASSERT_FALSE(shown.texts().empty());
    for (const std::string& text : shown.texts()) {
      EXPECT_EQ(text.find_first_not_of("\u2022"), std::string::npos);  // bullets, never the text
    }
  }
  keyboard.press("Return");

  click(w.window->parts().print);
  const std::string out = w.out.str();
  const std::string prefix = "request id is " + std::string{queue} + "-";
  ASSERT_EQ(out.rfind(prefix, 0), 0U)
      << out
      << (w.window->message() != nullptr ? messageText(w.window->message())
                                         : std::string{"(no message)"});
  const std::string id = out.substr(prefix.size(), out.find(' ', prefix.size()) - prefix.size());
  EXPECT_EQ(out, prefix + id + " (1 file(s))\n");
  EXPECT_EQ(w.window->outcome(), PrintWindow::Outcome::kPrinted);
  GtkWindow* message = w.window->message();
  ASSERT_NE(message, nullptr);
  EXPECT_NE(messageText(message).find(out.substr(0, out.size() - 1)), std::string::npos);
  EXPECT_FALSE(gtk_widget_get_sensitive(w.window->parts().print));  // one job only
  std::ofstream{result} << id << '\n';
  // The window closes with the message.
  closeMessage(message);
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(w.window->window())));
}

}  // namespace
}  // namespace vezel4::gui
