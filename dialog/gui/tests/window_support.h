#pragma once
// What the window's tests share: the print dialog of this build's bundles with its window on the
// test's display, and readers of what the window shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialog/print_dialog.h"
#include "gtk_test_support.h"
#include "gui/print_window.h"
#include "host/system.h"
#include "toolkit/toolkit.h"

namespace vezel4::gui::testing {

inline const std::string kPlugins = BUILD_PLUGIN_FOLDER;
inline const std::string kProductPpd = PRODUCT_PPD;
inline const std::string kConstraintsPpd = std::string{PANELS_FIXTURES} + "/constraints.ppd";
inline constexpr std::string_view kKey = "local.orvane.printers.vezel4.";

// Nibble text, as the job options carry names and numbers: each byte as two characters.
inline std::string nibble(std::string_view text) {
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    encoded += static_cast<char>('0' + (byte >> 4));
    encoded += static_cast<char>('0' + (byte & 0x0F));
  }
  return encoded;
}

// What the window is opened with: the printer's queue (none: a PPD file), the document, and
// what is done to the dialog before the window is made (as vezel4-print carries out the command
// line's actions first).
struct WindowStart {
  std::optional<std::string> queue;
  std::optional<std::string> document;
  std::function<void(dialog::PrintDialog&)> actions;
};
inline WindowStart withQueue(std::string queue,
                             std::optional<std::string> document = std::nullopt) {
  return {std::move(queue), std::move(document), {}};
}
inline WindowStart withActions(std::function<void(dialog::PrintDialog&)> actions) {
  return {std::nullopt, std::nullopt, std::move(actions)};
}

// The print dialog of this build's bundles on `ppd`, and its window, presented and mapped. The
// dialog's alerts go to the window as vezel4-print hands them over.
struct OpenWindow {
  explicit OpenWindow(const std::string& ppd, WindowStart start = {}) {
    Expected<std::unique_ptr<dialog::PrintDialog>, std::string> opened =
        dialog::PrintDialog::open({start.queue.value_or("Queue1"), ppd, start.queue}, nullptr,
                                  [this](const std::string& message) {
                                    if (window) window->showAlert(message);
                                  });
    if (!opened) {
      ADD_FAILURE() << opened.error();
      return;
    }
    dialog = *std::move(opened);
    if (const Expected<void, std::string> loaded = dialog->loadPanels(kPlugins); !loaded) {
      ADD_FAILURE() << loaded.error();
      dialog.reset();
      return;
    }
    if (start.actions) start.actions(*dialog);
    PrintWindowSetup setup;
    setup.document = std::move(start.document);
    setup.out = &out;
    window = std::make_unique<PrintWindow>(*dialog, std::move(setup));
    gtk_window_present(window->window());
    EXPECT_TRUE(runUntil([this] { return gtk_widget_get_mapped(GTK_WIDGET(window->window())); }));
    settle();
  }
  OpenWindow(const OpenWindow&) = delete;
  OpenWindow& operator=(const OpenWindow&) = delete;
  ~OpenWindow() {
    toolkit::NSText::fieldEditor().endEditing();
    window.reset();
    settle();
  }
  explicit operator bool() const { return window != nullptr; }

  [[nodiscard]] std::size_t panelIndex(std::string_view bundle) const {
    for (std::size_t i = 0; i < dialog->panels().size(); ++i) {
      if (dialog->panels()[i].bundleName == bundle) return i;
    }
    ADD_FAILURE() << "no panel " << bundle;
    return 0;
  }
  template <class T = toolkit::NSView>
  [[nodiscard]] T& view(std::string_view bundle, std::string_view outlet) const {
    auto* found =
        dynamic_cast<T*>(dialog->panels()[panelIndex(bundle)].view->viewWithIdentifier(outlet));
    if (found == nullptr) ADD_FAILURE() << "no " << outlet << " in " << bundle;
    return *found;
  }
  [[nodiscard]] GtkWidget* widget(std::string_view bundle, std::string_view outlet) const {
    return window->renderer(panelIndex(bundle)).widgetFor(view(bundle, outlet));
  }
  // Shows the tab of `bundle` as a click on it does.
  void showTab(std::string_view bundle) const {
    gtk_notebook_set_current_page(window->parts().pages, static_cast<int>(panelIndex(bundle)));
    settle();
  }
  // Picks the item of the PPD choice `choice` from the drop-down of a pop-up.
  void pickChoice(std::string_view bundle, std::string_view outlet, std::string_view choice) const {
    auto& popUp = view<toolkit::NSPopUpButton>(bundle, outlet);
    const long index = popUp.indexOfItemWithRepresentedObject(cf::str(choice).get());
    ASSERT_GE(index, 0) << choice;
    gtk_drop_down_set_selected(GTK_DROP_DOWN(widget(bundle, outlet)), static_cast<guint>(index));
    settle();
  }
  // The job options as the print step leaves them (empty when it is stopped).
  [[nodiscard]] dialog::OptionList printStepOptions() const {
    const dialog::PrintStepResult step = dialog->runPrintStep();
    EXPECT_TRUE(step.mayPrint) << (step.refusedBy ? *step.refusedBy : "an alert");
    return step.mayPrint ? dialog->jobOptions(std::nullopt) : dialog::OptionList{};
  }

  host::ScopedSystemVersion systemVersion{host::kHostSystemVersion};
  std::unique_ptr<dialog::PrintDialog> dialog;
  std::ostringstream out;
  std::unique_ptr<PrintWindow> window;
};

inline std::optional<std::string> option(const dialog::OptionList& options, std::string_view key) {
  for (const auto& [name, value] : options) {
    if (name == key) return value;
  }
  return std::nullopt;
}

inline std::string messageText(GtkWindow* message) {
  gchar* text = nullptr;
  g_object_get(message, "text", &text, nullptr);
  std::string result = text != nullptr ? text : "";
  g_free(text);
  return result;
}

// Closes the message window with its button.
inline void closeMessage(GtkWindow* message) {
  GtkWidget* button = findDescendant(GTK_WIDGET(message), GTK_TYPE_BUTTON);
  ASSERT_NE(button, nullptr);
  click(button);
}

// What the Summary tab shows, label by label in reading order.
inline std::vector<std::string> shownTexts(GtkWidget* grid) {
  std::vector<std::pair<std::pair<int, int>, std::string>> cells;
  for (GtkWidget* child = gtk_widget_get_first_child(grid); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    int column = 0;
    int row = 0;
    gtk_grid_query_child(GTK_GRID(grid), child, &column, &row, nullptr, nullptr);
    cells.push_back({{row, column}, gtk_label_get_text(GTK_LABEL(child))});
  }
  std::sort(cells.begin(), cells.end());
  std::vector<std::string> texts;
  for (auto& [place, text] : cells) texts.push_back(std::move(text));
  return texts;
}

inline std::string withoutFinalLineFeed(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace vezel4::gui::testing
