#include "scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vezel4::filter::detail {
namespace {

// Every combination of patterns the copy loop uses.
const ScanPatterns kPatternSets[] = {
    {true, false, false}, {false, true, false}, {true, false, true}, {false, true, true}, {true, true, true},
};

// A buffer with the scanner's look-ahead after the data, as the input stream provides it.
std::vector<char> padded(const std::string& data) {
  std::vector<char> bytes(data.begin(), data.end());
  bytes.resize(data.size() + kScanLookAhead, '\0');
  return bytes;
}

TEST(Scan, FindsEachPatternAtEveryOffset) {
  const std::string patterns[] = {"%%EOF\n", "\x04", "ESPrs\n", "ESPrs\r", "translate"};
  for (const std::string& pattern : patterns) {
    for (std::size_t at = 0; at < 70; ++at) {
      const std::string data = std::string(at, 'a') + pattern + std::string(40, 'b');
      const auto bytes = padded(data);
      for (const ScanPatterns& set : kPatternSets) {
        EXPECT_EQ(scanCandidates(bytes.data(), data.size(), set), scanCandidatesScalar(bytes.data(), data.size(), set))
            << pattern << " at " << at;
      }
      EXPECT_EQ(scanCandidates(bytes.data(), data.size(), {true, true, true}), at) << pattern << " at " << at;
    }
  }
}

TEST(Scan, RecognisesOnlyWholePatterns) {
  const std::string near = "%%EOF\r %%EOf\n ESPrs  ESPr translat transl\nte E   s t       e %     \n";
  const auto bytes = padded(near);
  EXPECT_EQ(scanCandidates(bytes.data(), near.size(), {true, false, true}), near.size());
  EXPECT_EQ(scanCandidates(bytes.data(), near.size(), {false, false, false}), near.size());
}

TEST(Scan, StopsAtTheLimitEvenWhenAPatternFollows) {
  const std::string data = "abc%%EOF\n";
  const auto bytes = padded(data);
  EXPECT_EQ(scanCandidates(bytes.data(), 3, {true, false, false}), 3U);
  EXPECT_EQ(scanCandidates(bytes.data(), 4, {true, false, false}), 3U);
}

TEST(Scan, VectorFormsAgreeWithTheScalarForm) {
  std::mt19937 rng{7};
  const std::string alphabet = "%%EOF\n\r\x04ESPrstranslate e ";
  std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> length(0, 300);
  for (int i = 0; i < 20000; ++i) {
    std::string data(length(rng), ' ');
    for (char& c : data) c = alphabet[letter(rng)];
    const auto bytes = padded(data);
    for (const ScanPatterns& set : kPatternSets) {
      ASSERT_EQ(scanCandidates(bytes.data(), data.size(), set), scanCandidatesScalar(bytes.data(), data.size(), set))
          << testing::PrintToString(data);
    }
  }
}

}  // namespace
}  // namespace vezel4::filter::detail
