// The window's tests run in one process on one display: GTK is initialised once, before any test.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check()) {
    std::fprintf(stderr, "%s: cannot open a display (run the tests under xvfb-run)\n", argv[0]);
    return 1;
  }
  return RUN_ALL_TESTS();
}
