// Expected keeps a value and a reason of the same type apart, moves what it holds out, and a
// void result is a success until a reason is given.
#include "result/expected.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vezel4 {
namespace {

Expected<std::string, std::string> echo(bool ok) {
  if (!ok) return Unexpected{std::string{"refused"}};
  return std::string{"text"};
}

TEST(Expected, TellsAValueFromAReasonOfTheSameType) {
  const auto good = echo(true);
  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(*good, "text");
  EXPECT_EQ(good.value_or("other"), "text");

  const auto bad = echo(false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "refused");
  EXPECT_EQ(bad.value_or("other"), "other");
}

TEST(Expected, MovesAMoveOnlyValueOut) {
  Expected<std::unique_ptr<int>, int> held{std::make_unique<int>(7)};
  ASSERT_TRUE(held);
  const std::unique_ptr<int> taken = *std::move(held);
  EXPECT_EQ(*taken, 7);

  const Expected<std::unique_ptr<int>, int> failed = Unexpected{2};
  EXPECT_EQ(failed.error(), 2);
}

TEST(Expected, VoidIsSuccessUntilAReasonIsGiven) {
  const Expected<void, std::string> done;
  EXPECT_TRUE(done);
  const Expected<void, std::string> failed = Unexpected{std::string{"full disk"}};
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "full disk");
}

}  // namespace
}  // namespace vezel4
