// The system log: one formatted line to the sink, standard error by default.
#include "toolkit/log.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vezel4::toolkit {
namespace {

TEST(SystemLog, FormatsOneLineToTheSinkAndRestoresTheOldOne) {
  std::vector<std::string> outer;
  const LogSink previous = setLogSink([&](std::string_view line) { outer.emplace_back(line); });
  {
    const ScopedLogCapture capture;
    NSLog("keyword:%s is NULL", "InputSlot");
    NSLog("Error!(%d)", 5);
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"keyword:InputSlot is NULL", "Error!(5)"}));
  }
  NSLog("[Finishing]updateUI");
  setLogSink(previous);
  EXPECT_EQ(outer, (std::vector<std::string>{"[Finishing]updateUI"}));
}

TEST(SystemLog, WritesToStandardErrorByDefault) {
  testing::internal::CaptureStderr();
  NSLog("init Popup Error!");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "init Popup Error!\n");
}

}  // namespace
}  // namespace vezel4::toolkit
