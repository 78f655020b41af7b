// The window in every language it ships, at its default size: every text whole (no label cut off
// with an ellipsis, none drawn with glyphs the faces lack), every pop-up item whole in its
// drop-down, the window's own texts and the panels' in the same language. The pictures of the
// Japanese and Chinese windows are taken by vezel4-print itself (window_cli_test.py).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/locations.h"
#include "dialog/translation.h"
#include "gui/snapshot.h"
#include "host/languages.h"
#include "window_support.h"

namespace vezel4::gui::testing {
namespace {

// The process speaks `language` (the panels, the PPD's texts and the window's catalogue) for the
// scope's duration.
class ScopedInterfaceLanguage {
 public:
  explicit ScopedInterfaceLanguage(const std::string& language) {
    host::setPreferredLanguages(std::vector<std::string>{language});
    dialog::useInterfaceLanguage(dialog::configuredLayout().build.catalogues);
  }
  ScopedInterfaceLanguage(const ScopedInterfaceLanguage&) = delete;
  ScopedInterfaceLanguage& operator=(const ScopedInterfaceLanguage&) = delete;
  ~ScopedInterfaceLanguage() {
    host::setPreferredLanguages(std::nullopt);
    dialog::useInterfaceLanguage(dialog::configuredLayout().build.catalogues);
  }
};

// The labels of `root` that are drawn now.
std::vector<GtkLabel*> drawnLabels(GtkWidget* root) {
  std::vector<GtkLabel*> labels;
  if (!gtk_widget_is_drawable(root)) return labels;
  if (GTK_IS_LABEL(root) && *gtk_label_get_text(GTK_LABEL(root)) != '\0') {
    labels.push_back(GTK_LABEL(root));
  }
  for (GtkWidget* child = gtk_widget_get_first_child(root); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    for (GtkLabel* label : drawnLabels(child)) labels.push_back(label);
  }
  return labels;
}

// Every drawn label of `root` has the room its whole text takes, on one line, in its own font,
// and faces that have its characters.
void expectWholeTexts(GtkWidget* root, const std::string& where) {
  for (GtkLabel* label : drawnLabels(root)) {
    const char* text = gtk_label_get_text(label);
    PangoLayout* whole = gtk_widget_create_pango_layout(GTK_WIDGET(label), text);
    pango_layout_set_attributes(whole, gtk_label_get_attributes(label));
    int width = 0;
    pango_layout_get_pixel_size(whole, &width, nullptr);
    const bool wraps = gtk_label_get_wrap(label);
    EXPECT_TRUE(wraps || width <= gtk_widget_get_width(GTK_WIDGET(label)))
        << where << ": cut off: \"" << text << "\" takes " << width << " pixels of "
        << gtk_widget_get_width(GTK_WIDGET(label));
    EXPECT_EQ(pango_layout_get_unknown_glyphs_count(whole), 0)
        << where << ": no face has the characters of \"" << text << "\"";
    g_object_unref(whole);
  }
}

class WindowInLanguage : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowInLanguage, ShowsEveryTextWholeAtItsDefaultSize) {
  const ScopedInterfaceLanguage language{GetParam()};
  const OpenWindow open{kProductPpd};
  ASSERT_TRUE(open);
  GtkWidget* window = GTK_WIDGET(open.window->window());
  GtkNotebook* pages = open.window->parts().pages;
  const auto& panels = open.dialog->panels();
  for (int page = 0; page < gtk_notebook_get_n_pages(pages); ++page) {
    gtk_notebook_set_current_page(pages, page);
    ASSERT_TRUE(waitForFrames(window, 2));
    const std::size_t index = static_cast<std::size_t>(page);
    const std::string where = std::string{GetParam()} + ", " +
                              (index < panels.size() ? panels[index].bundleName : "Summary");
    expectWholeTexts(window, where);
    if (index >= panels.size()) continue;
    // Each item of each pop-up, shown in its drop-down as the selected one.
    for (const dialog::ViewControl& entry : dialog::viewControls(panels[index])) {
      auto* popUp = dynamic_cast<toolkit::NSPopUpButton*>(entry.control);
      if (popUp == nullptr || popUp->isHiddenOrHasHiddenAncestor()) continue;
      const long selected = popUp->indexOfSelectedItem();
      GtkWidget* dropDown = open.window->renderer(index).widgetFor(*popUp);
      ASSERT_NE(dropDown, nullptr);
      for (long item = 0; item < popUp->numberOfItems(); ++item) {
        popUp->selectItemAtIndex(item);
        open.window->renderer(index).synchronize();
        ASSERT_TRUE(waitForFrames(window, 2));  // laid out with the new item
        expectWholeTexts(dropDown, where + ", " + popUp->identifier());
      }
      popUp->selectItemAtIndex(selected);
      open.window->renderer(index).synchronize();
    }
  }
  // The window's own texts are the language's too: its Summary tab's title is no English one.
  const char* summary =
      gtk_notebook_get_tab_label_text(pages, gtk_notebook_get_nth_page(pages, -1));
  ASSERT_NE(summary, nullptr);
  EXPECT_STRNE(summary, "Summary");
  EXPECT_STREQ(summary, dialog::tr("Summary"));
  // An alert of a panel comes up in a message window whose button is GTK's own, in the language
  // (GTK's catalogue, which follows the same languages).
  open.window->showAlert(open.dialog->panels().front().name);
  ASSERT_TRUE(runUntil([&] { return open.window->message() != nullptr; }));
  GtkWidget* button = findDescendant(GTK_WIDGET(open.window->message()), GTK_TYPE_BUTTON);
  ASSERT_NE(button, nullptr);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(button)), g_dgettext("gtk40", "_OK"));
  if (std::string_view{GetParam()} == "fr" || std::string_view{GetParam()} == "zh-Hans") {
    EXPECT_STRNE(gtk_button_get_label(GTK_BUTTON(button)), "_OK");
  }
  closeMessage(open.window->message());
  // A window that fits a small screen.
  EXPECT_LE(gtk_widget_get_width(window), 1024);
  EXPECT_LE(gtk_widget_get_height(window), 768);
}

INSTANTIATE_TEST_SUITE_P(All, WindowInLanguage,
                         ::testing::Values("fr", "de", "es", "it", "ja", "zh-Hans"),
                         [](const auto& param) {
                           std::string name = param.param;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace vezel4::gui::testing
