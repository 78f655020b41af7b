// The trace facility is switched off: no scope, no output, nothing done at run time.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/log.h"
#include "panelkit/trace.h"

namespace vezel4::panelkit {
namespace {

// Start is evaluated by the compiler: tracing leaves nothing to do at run time.
static_assert(OVDebug::Start(nullptr, "PDECoreOnInitialize") == nullptr);
static_assert(noexcept(_DebugLog(nullptr, "iNumOfUIConstraints = %d", 3)));
static_assert(noexcept(_ErrorLog(nullptr, "Invalid Parameter")));
static_assert(noexcept(_LogEnd(nullptr)));

TEST(Trace, ProducesNoScopeAndNoOutput) {
  const toolkit::ScopedLogCapture log;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  int id = 0;
  OVDebug* trace = OVDebug::Start(&id, "UIConstraintsPPDFinalize()");
  EXPECT_EQ(trace, nullptr);
  _DebugLog(trace, "iNumOfUIConstraints = %d", 4097);
  _DebugLog(trace, "thisPtr->printQueueName:%@", std::string{"queue"});
  _ErrorLog(trace, "Invalid Parameter");
  _LogEnd(trace);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(log.lines().empty());
}

TEST(Trace, ScopeKeepsItsIdAndTitle) {
  // Never reached by the framework while tracing is off; kept working for when it is on.
  const auto scope = std::make_shared<OVDebug>();
  int id = 0;
  scope->setTitle(&id, cf::str("PDECoreOnInitialize"));
  EXPECT_EQ(scope->getID(), &id);
  EXPECT_EQ(scope->getTitle()->utf8(), "PDECoreOnInitialize");
}

}  // namespace
}  // namespace vezel4::panelkit
