#include "scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vezel4::filter::detail {
namespace {

// Every combination of patterns the copy loop uses.
const ScanPatterns kPatternSets[] = {
    {true, false, false}, {false, true, false}, {true, false, true},
    {false, true, true},  {true, true, true},
};

// The vector forms this processor runs.
std::vector<ScanForm> supportedForms() {
  std::vector<ScanForm> forms;
  for (const ScanForm form : {ScanForm::sse2, ScanForm::avx2, ScanForm::avx512}) {
    // Running a form the processor lacks would raise an illegal instruction, so such forms are
    // left out; the list may be empty, and the loops over it then check nothing.
    if (scanFormSupported(form)) forms.push_back(form);
  }
  return forms;
}

// Data at a chosen distance from a 64-byte boundary, with the scanner's look-ahead after it, as
// the input stream provides it.
class Padded {
 public:
  Padded(const std::string& data, std::size_t misalignment)
      : store_(data.size() + kScanLookAhead + 128, '\0') {
    const auto address = reinterpret_cast<std::uintptr_t>(store_.data());
    begin_ = store_.data() + (64 - address % 64) % 64 + misalignment;
    std::copy(data.begin(), data.end(), begin_);
  }
  [[nodiscard]] const char* data() const { return begin_; }

 private:
  std::vector<char> store_;
  // Points into store_, which must therefore not be resized after construction.
  char* begin_ = nullptr;
};

// Ends the scan at its first visit, so the scan's result is the position of that candidate, or n
// if there was none.
std::size_t stop(void* /*context*/, std::size_t /*at*/) noexcept { return kStopScan; }

// The first candidate from `from` on in the given form.
std::size_t firstCandidate(ScanForm form, const char* data, std::size_t from, std::size_t n,
                           ScanPatterns set) {
  return visitCandidatesAs(form, data, from, n, set, CandidateVisitor{stop, nullptr});
}

TEST(Scan, FindsEachPatternAtEveryOffset) {
  const std::string patterns[] = {"%%EOF\n", "\x04", "ESPrs\n", "ESPrs\r", "translate"};
  for (const std::string& pattern : patterns) {
    for (std::size_t at = 0; at < 140; ++at) {
      const std::string data = std::string(at, 'a') + pattern + std::string(40, 'b');
      for (const std::size_t misalignment : {0UL, 1UL, 37UL}) {
        const Padded bytes{data, misalignment};
        for (const ScanPatterns& set : kPatternSets) {
          const std::size_t expected = scanCandidatesScalar(bytes.data(), data.size(), set);
          EXPECT_EQ(scanCandidates(bytes.data(), data.size(), set), expected)
              << pattern << " at " << at;
          for (const ScanForm form : supportedForms()) {
            EXPECT_EQ(firstCandidate(form, bytes.data(), 0, data.size(), set), expected)
                << pattern << " at " << at << " form " << static_cast<int>(form) << " misaligned "
                << misalignment;
          }
        }
        EXPECT_EQ(scanCandidates(bytes.data(), data.size(), {true, true, true}), at)
            << pattern << " at " << at;
      }
    }
  }
}

TEST(Scan, RecognisesOnlyWholePatterns) {
  const std::string near =
      "%%EOF\r %%EOf\n ESPrs  ESPr translat transl\nte E   s t       e %     \n"
      " islands slow t setlinewidth E s\n";
  const Padded bytes{near, 0};
  for (const ScanForm form : supportedForms()) {
    EXPECT_EQ(firstCandidate(form, bytes.data(), 0, near.size(), {true, false, true}), near.size());
  }
  EXPECT_EQ(scanCandidates(bytes.data(), near.size(), {false, false, false}), near.size());
}

// The limit bounds where a pattern may start, not where it ends. With limit 3 the result is the
// limit itself; with limit 4 the pattern starting at 3 counts, although most of its bytes lie
// beyond.
TEST(Scan, StopsAtTheLimitEvenWhenAPatternFollows) {
  const std::string data = "abc%%EOF\n";
  const Padded bytes{data, 0};
  for (const ScanForm form : supportedForms()) {
    EXPECT_EQ(firstCandidate(form, bytes.data(), 0, 3, {true, false, false}), 3U);
    EXPECT_EQ(firstCandidate(form, bytes.data(), 0, 4, {true, false, false}), 3U);
  }
}

// Random data, now dense with the patterns' bytes, now with long stretches without them, with
// whole patterns planted here and there, so that steps, groups of steps and chunks meet
// candidates in every position.
std::string randomData(std::mt19937& rng) {
  const std::string alphabet = "%%EOF\n\r\x04ESPrstranslate e ";
  const std::string patterns[] = {"%%EOF\n", "\x04", "ESPrs\n", "ESPrs\r", "translate"};
  std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> length(0, 3000);
  std::uniform_int_distribution<int> rarity(0, 3);
  const auto rare = static_cast<unsigned>(rarity(rng));
  std::string data(length(rng), ' ');
  // With rare at 0 every byte comes from the alphabet; otherwise about one in 200, 400 or 600
  // does. The test for 0 comes first and so prevents a remainder by zero.
  for (char& c : data) c = rare == 0 || rng() % (rare * 200U) == 0 ? alphabet[letter(rng)] : 'a';
  for (std::size_t n = rng() % 6; n > 0 && !data.empty(); --n) {
    const std::string& pattern = patterns[rng() % std::size(patterns)];
    // Near the end, replace removes only the bytes that are left but inserts the whole pattern, so
    // the data can grow.
    data.replace(rng() % data.size(), pattern.size(), pattern);
  }
  return data;
}

TEST(Scan, VectorFormsAgreeWithTheScalarForm) {
  std::mt19937 rng{7};
  for (int i = 0; i < 4000; ++i) {
    const std::string data = randomData(rng);
    // Cycling through 64 misalignments puts the start of the data at every place within a 64-byte
    // block.
    const Padded bytes{data, static_cast<std::size_t>(i % 64)};
    for (const ScanPatterns& set : kPatternSets) {
      const std::size_t expected = scanCandidatesScalar(bytes.data(), data.size(), set);
      for (const ScanForm form : supportedForms()) {
        ASSERT_EQ(firstCandidate(form, bytes.data(), 0, data.size(), set), expected)
            << "form " << static_cast<int>(form) << ": " << testing::PrintToString(data);
      }
    }
  }
}

// A visitor that goes on a distance after each candidate that depends on where it is, and
// records where it was called.
struct Skipping {
  std::vector<std::size_t> visited;
  std::size_t stopAfter = SIZE_MAX;  // visits before it stops the scan

  static std::size_t visit(void* context, std::size_t at) noexcept {
    auto& self = *static_cast<Skipping*>(context);
    self.visited.push_back(at);
    if (self.visited.size() == self.stopAfter) return kStopScan;
    // Moves forward by 1 to 97 bytes and depends only on the position, so the same candidates
    // always lead to the same path: from 10 the next scan starts at 49. Candidates in between must
    // not be visited.
    return at + 1 + (at * 7919) % 97;
  }
};

TEST(Scan, GoesOnWhereTheVisitorSays) {
  std::mt19937 rng{11};
  for (int i = 0; i < 3000; ++i) {
    const std::string data = randomData(rng);
    const Padded bytes{data, static_cast<std::size_t>(i % 64)};
    const std::size_t from = data.empty() ? 0 : rng() % data.size();
    const std::size_t stopAfter = i % 3 == 0 ? 1 + rng() % 5 : SIZE_MAX;
    for (const ScanPatterns& set : kPatternSets) {
      // The same visits, one scalar scan from each place the visitor names.
      Skipping model{{}, stopAfter};
      std::size_t expectedResult = data.size();
      for (std::size_t at = from; at < data.size();) {
        const std::size_t hit = at + scanCandidatesScalar(bytes.data() + at, data.size() - at, set);
        if (hit == data.size()) break;
        at = Skipping::visit(&model, hit);
        if (at == kStopScan) {
          expectedResult = hit;
          break;
        }
      }
      for (const ScanForm form : supportedForms()) {
        Skipping actual{{}, stopAfter};
        const std::size_t result = visitCandidatesAs(form, bytes.data(), from, data.size(), set,
                                                     CandidateVisitor{Skipping::visit, &actual});
        ASSERT_EQ(actual.visited, model.visited)
            << "form " << static_cast<int>(form) << " from " << from;
        ASSERT_EQ(result, expectedResult) << "form " << static_cast<int>(form);
      }
      Skipping best{{}, stopAfter};
      visitCandidates(bytes.data(), from, data.size(), set,
                      CandidateVisitor{Skipping::visit, &best});
      ASSERT_EQ(best.visited, model.visited) << "best form, from " << from;
    }
  }
}

}  // namespace
}  // namespace vezel4::filter::detail
