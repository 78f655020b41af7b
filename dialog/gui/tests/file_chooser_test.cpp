// The window's document chosen with its file chooser, as a person chooses it. A program of its own:
// see CMakeLists.txt.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gtk_test_support.h"
#include "gui/gobject_ptr.h"
#include "window_support.h"

namespace vezel4::gui {
namespace {

using namespace testing;

TEST(Window, TheDocumentComesFromTheFileChooser) {
  char pattern[] = "/tmp/vezel4-window-doc.XXXXXX";
  const int fd = mkstemp(pattern);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string document = pattern;
  const OpenWindow w(kProductPpd, withQueue("somewhere"));
  ASSERT_TRUE(w);
  EXPECT_FALSE(gtk_widget_get_sensitive(w.window->parts().print));  // nothing to print yet
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(w.window->parts().document)), "No document chosen");
  click(w.window->parts().chooseDocument);
  // Without a portal the chooser is a dialog of this process.
  GtkFileChooser* chooser = nullptr;
  ASSERT_TRUE(runUntil([&] {
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
      const GObjectPtr<GObject> window = adopt(G_OBJECT(g_list_model_get_item(toplevels, i)));
      if (GTK_IS_FILE_CHOOSER_DIALOG(window.get()) &&
          gtk_widget_get_mapped(GTK_WIDGET(window.get()))) {
        chooser = GTK_FILE_CHOOSER(window.get());
      }
    }
    return chooser != nullptr;
  }));
  const GObjectPtr<GFile> file = adopt(g_file_new_for_path(document.c_str()));
  ASSERT_TRUE(gtk_file_chooser_set_file(chooser, file.get(), nullptr));
  // The chooser selects the file once it has read its folder.
  ASSERT_TRUE(runUntil([&] {
    const GObjectPtr<GFile> selected = adopt(gtk_file_chooser_get_file(chooser));
    return selected != nullptr && g_file_equal(selected.get(), file.get());
  }));
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  // The chooser goes; what it had started reading finishes.
  runUntil([] { return false; }, 0.5);
  const std::string name = document.substr(document.rfind('/') + 1);
  EXPECT_EQ(gtk_label_get_text(GTK_LABEL(w.window->parts().document)), name);
  EXPECT_TRUE(gtk_widget_get_sensitive(w.window->parts().print));
  std::remove(document.c_str());
}

}  // namespace
}  // namespace vezel4::gui
