/*
 * Checks that the two copy loops apply the same rules: a Ctrl-D piece is dropped once an "%%EOF"
 * line has been seen, and with borders on, "ESPrs" strokes are rewritten to a smaller rectangle. A
 * table of cases pins the exact bytes for both loops. Random jobs then take the plain loop's
 * output as the reference for the fast one, under varying chunk and block sizes. Two more tests
 * look at the state left after a copy and at how few writes unchanged text needs.
 */
#include "filter/copy.h"
#include "test_support/case_name.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace vezel4::filter {
namespace {

using testing_support::CaseName;
using namespace std::string_literals;

// plain runs copyLines, fast runs copyJob.
enum class Loop { plain, fast };

// Runs one whole job through the chosen loop and returns what reached the sink. chunk and block
// only change how the input is cut up for reading, so they must never change the result;
// finalState, when given, receives the state the loop left behind.
std::string copy(const std::string& input, bool borders, Loop loop, std::size_t chunk = 0,
                 std::size_t block = InputStream::kBlockSize, CopyState* finalState = nullptr) {
  MemorySource source{input, chunk};
  InputStream stream{source, block};
  std::string bytes;
  StringSink sink{bytes};
  Output out{sink, 4096};
  CopyState state{};
  state.borders = borders;
  if (loop == Loop::plain) {
    copyLines(stream, out, state);
  } else {
    copyJob(stream, out, state);
  }
  // The sink's string is complete only after the flush, so this comes before the return.
  EXPECT_TRUE(out.flush());
  if (finalState != nullptr) *finalState = state;
  return bytes;
}

// input and expected are std::string because cases hold NUL bytes. Such literals need the s
// suffix: without it the string would end at its first NUL and the case would test something else.
struct CopyCase {
  const char* name;
  bool borders;
  std::string input;
  std::string expected;
};

// gtest finds this overload by the argument's namespace and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

// Fillers that set where a line is cut into pieces, which hold up to 1023 bytes. After 1023 x's
// "%%EOF" begins a new piece and arms the rule; after 1020 the cut falls inside it, "%%E" and
// "OF", and it does not. Both must stay above kCases, which is initialised from them in order of
// definition.
const std::string x1020(1020, 'x');
const std::string x1023(1023, 'x');

// A stroke is x y width height, moved in by 1/scale on each side: at scale 1, 10 20 100 50 becomes
// 11 21 98 48; at 0.5 the inset is 2 and it becomes 12 22 96 46. In these cases the scale is the
// first number after "translate", and it holds until another usable one comes. A rewritten line
// ends in CR LF whatever ended it before, while lines that are not rewritten keep their bytes.
const CopyCase kCases[] = {
    // End of file and Ctrl-D.
    {"CtrlDAfterEofIsDropped", false, "a\n%%EOF\n\x04", "a\n%%EOF\n"},
    {"EofWithCrLfDoesNotArm", false, "%%EOF\r\n\x04", "%%EOF\r\n\x04"},
    {"CtrlDWithLfIsKept", false, "%%EOF\n\x04\n", "%%EOF\n\x04\n"},
    {"CtrlDBeforeEofIsKept", false, "\x04\0\n%%EOF\n"s, "\x04\0\n%%EOF\n"s},
    {"EveryLaterCtrlDIsDropped", false, "%%EOF\nx\n\x04\0\nmore\n\x04\0\r\x04"s,
     "%%EOF\nx\nmore\n"},
    {"TextStopsAtNul", false, "%%EOF\n\x04\0tail\n"s, "%%EOF\n"},
    {"EofTextStopsAtNul", false, "%%EOF\0\n\x04"s, "%%EOF\0\n\x04"s},
    {"EofInsideALineDoesNotArm", false, "x%%EOF\n\x04", "x%%EOF\n\x04"},
    {"EofAfterALongPieceArms", false, x1023 + "%%EOF\n\x04", x1023 + "%%EOF\n"},
    {"EofSplitByThePieceLimitDoesNotArm", false, x1020 + "%%EOF\n\x04", x1020 + "%%EOF\n\x04"},
    {"EofAfterCrArms", false, "a\r%%EOF\n\x04", "a\r%%EOF\n"},
    {"LineEndsPassUnchanged", false, "a\rb\nc\r\nd\n\re", "a\rb\nc\r\nd\n\re"},
    // Borders.
    {"StrokeAtScaleOne", true, "10 20 100 50 ESPrs\n", "11.00 21.00 98.00 48.00 ESPrs\r\n"},
    {"StrokeAtHalfScale", true, "0 0 translate 0.5 0.5 scale\n10 20 100 50 ESPrs\n",
     "0 0 translate 0.5 0.5 scale\n12.00 22.00 96.00 46.00 ESPrs\r\n"},
    {"StrokeEndingInCr", true, "10 20 100 50 ESPrs\rnext", "11.00 21.00 98.00 48.00 ESPrs\r\nnext"},
    {"WholeLineIsReplaced", true, " 1 2 3 4 stroke-it ESPrs\n", "2.00 3.00 1.00 2.00 ESPrs\r\n"},
    {"ScaleIsKeptForTheJob", true, "0 0 translate 2 2 scale\nx\n1 1 10 10 ESPrs\n1 1 10 10 ESPrs\n",
     "0 0 translate 2 2 scale\nx\n1.50 1.50 9.00 9.00 ESPrs\r\n1.50 1.50 9.00 9.00 ESPrs\r\n"},
    {"ZeroWidthPasses", true, "1 2 0 4 ESPrs\n", "1 2 0 4 ESPrs\n"},
    {"ZeroHeightPasses", true, "1 2 3 0 ESPrs\n", "1 2 3 0 ESPrs\n"},
    {"NotFourNumbersPasses", true, "/ESPrs { 4 copy } def 1 2 ESPrs\n",
     "/ESPrs { 4 copy } def 1 2 ESPrs\n"},
    {"NoLineEndAfterNamePasses", true, "1 2 3 4 ESPrs \n", "1 2 3 4 ESPrs \n"},
    {"UnterminatedLastLinePasses", true, "1 2 3 4 ESPrs", "1 2 3 4 ESPrs"},
    {"NulHidesTheName", true, "1 2 3 4\0 ESPrs\n"s, "1 2 3 4\0 ESPrs\n"s},
    {"NonNumericWidthCountsAsNonZero", true, "1 2 nan 4 ESPrs\n", "2.00 3.00 nan 2.00 ESPrs\r\n"},
    {"UnreadableScaleKeepsThePrevious", true,
     "0 0 translate 0.5 0.5 scale\n/p { translate scale } def\n10 20 100 50 ESPrs\n",
     "0 0 translate 0.5 0.5 scale\n/p { translate scale } def\n12.00 22.00 96.00 46.00 ESPrs\r\n"},
    {"ZeroScaleKeepsThePrevious", true, "0 0 translate 0 0 scale\n10 20 100 50 ESPrs\n",
     "0 0 translate 0 0 scale\n11.00 21.00 98.00 48.00 ESPrs\r\n"},
    {"BordersOffPassesStrokes", false, "0 0 translate 0.5 0.5 scale\n10 20 100 50 ESPrs\n",
     "0 0 translate 0.5 0.5 scale\n10 20 100 50 ESPrs\n"},
    {"RewrittenStrokeIsNoEof", true, "%%EOF\n1 1 5 5 ESPrs\n\x04",
     "%%EOF\n2.00 2.00 3.00 3.00 ESPrs\r\n"},
    {"StrokeSplitByThePieceLimitPasses", true, x1020 + "1 2 3 4 ESPrs\n",
     x1020 + "1 2 3 4 ESPrs\n"},
    // The shapes the spooler writes, and near misses of them, each read as sscanf reads them.
    {"SpoolerPlacementAndStroke", true,
     "18.6 412.5 translate 0.5 0.686 scale\n3.3 3.3 588.4 835.4 ESPrs\n",
     "18.6 412.5 translate 0.5 0.686 scale\n5.30 5.30 584.40 831.40 ESPrs\r\n"},
    {"StrokeWithTabsAndCrLf", true, "\t10\t20 100\v50\fESPrs\r\n",
     "11.00 21.00 98.00 48.00 ESPrs\r\n"},
    {"StrokeNameAfterOtherWords", true, "1 2 3 4 dup pop ESPrs\r", "2.00 3.00 1.00 2.00 ESPrs\r\n"},
    {"WordsBeforeTheNumbersPass", true, "newpath 1 2 3 4 ESPrs\n", "newpath 1 2 3 4 ESPrs\n"},
    {"SignedAndExponentNumbers", true, "-1 +2 1e2 5E1 ESPrs\n", "0.00 3.00 98.00 48.00 ESPrs\r\n"},
    {"NumbersLongerThanEightBytes", true, "123456789 0.000000001 12345678 99.999999 ESPrs\n",
     "123456792.00 1.00 12345676.00 98.00 ESPrs\r\n"},
    {"LineLongerThanAWordScan", true, "1" + std::string(70, ' ') + "2 3 4 ESPrs\n",
     "2.00 3.00 1.00 2.00 ESPrs\r\n"},
    {"TranslateGluedToTheScale", true, "0 0 translate0.5 1 scale\n10 20 100 50 ESPrs\n",
     "0 0 translate0.5 1 scale\n12.00 22.00 96.00 46.00 ESPrs\r\n"},
    {"ScaleInsideAWord", true, "0 0 translate 0.5 xscale\n10 20 100 50 ESPrs\n",
     "0 0 translate 0.5 xscale\n12.00 22.00 96.00 46.00 ESPrs\r\n"},
    {"ScaleHiddenByANul", true, "0 0 translate 0.5 1 \0 scale\n10 20 100 50 ESPrs\n"s,
     "0 0 translate 0.5 1 \0 scale\n11.00 21.00 98.00 48.00 ESPrs\r\n"s},
    {"ScaleWordAfterANulWord", true, "0 0 translate 0.5 \0 scale\n10 20 100 50 ESPrs\n"s,
     "0 0 translate 0.5 \0 scale\n11.00 21.00 98.00 48.00 ESPrs\r\n"s},
    {"PlacementWithoutScaleKeepsTheScale", true, "0 0 translate 0.5 0.5\n10 20 100 50 ESPrs\n",
     "0 0 translate 0.5 0.5\n11.00 21.00 98.00 48.00 ESPrs\r\n"},
    {"NumberRunningIntoTheName", true, "1 2 3 4ESPrs\n", "2.00 3.00 1.00 2.00 ESPrs\r\n"},
    {"PointsOnly", true, ". . . . ESPrs\n", ". . . . ESPrs\n"},
    {"TwoPointsMakeTwoNumbers", true, "1.2.3 2 3 4 ESPrs\n", "2.20 1.30 0.00 1.00 ESPrs\r\n"},
    {"StrokeAtTheEndOfTheJob", true, "x\n1 2 3 4 ESPrs\r", "x\n2.00 3.00 1.00 2.00 ESPrs\r\n"},
};

// gtest registers the parameterised tests as Cases/CopyRules, so the plain TESTs named CopyRules
// below form a suite of their own and do not use this fixture.
class CopyRules : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyRules, BothLoopsApplyTheRules) {
  const auto& c = GetParam();
  EXPECT_EQ(copy(c.input, c.borders, Loop::plain), c.expected);
  // Twelve ways of cutting the input for each case; the small sizes put read boundaries inside
  // patterns such as "%%EOF" and inside numbers.
  for (const std::size_t chunk : {0UL, 1UL, 5UL}) {
    for (const std::size_t block : {1UL, 16UL, 1000UL, InputStream::kBlockSize}) {
      EXPECT_EQ(copy(c.input, c.borders, Loop::fast, chunk, block), c.expected)
          << "chunk " << chunk << " block " << block;
    }
  }
}

// CaseName supplies the last part of each test's name, and gtest accepts only unique names made of
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Cases, CopyRules, testing::ValuesIn(kCases), CaseName{});

TEST(CopyRules, ScaleAndEndOfFileStateOutliveThePiece) {
  CopyState state;
  // The two scale factors differ on purpose of the check: 0.25 must be kept and 4 ignored.
  copy("0 0 translate 0.25 4 scale\n%%EOF\n", true, Loop::fast, 0, 64, &state);
  EXPECT_FLOAT_EQ(state.scale, 0.25F);
  EXPECT_TRUE(state.endOfFileSeen);
}

// Random jobs built from the fragments the rules react to, so that patterns meet line ends,
// NUL bytes, piece limits and block boundaries in every combination.
std::string randomJob(std::mt19937& rng) {
  // Besides whole lines there are bare parts that join into patterns or near misses. "sl" alone,
  // for instance, is a candidate for the vector scan, which matchesAt must then reject unless the
  // rest of "translate" surrounds it.
  static const std::vector<std::string> fragments = {
      "%%EOF\n",
      "%%EOF",
      "\x04",
      "\0"s,
      "\r",
      "\n",
      "\r\n",
      "ESPrs",
      " ESPrs\n",
      "ESPrs\r",
      "10 20 100 50 ESPrs\n",
      "1 2 0 4 ESPrs\r\n",
      "0 0 translate 0.5 0.5 scale\n",
      "translate",
      "scale",
      "%!PS-Adobe-3.0\n",
      "showpage\n",
      "/F 12 scalefont setfont\n",
      "72 720 moveto (Hi) show\n",
      "E",
      "t",
      "%",
      "403.81 125 translate 0.731 0.649 scale\n",
      "11.69 6.0 453.2 171.2 ESPrs\n",
      "newpath 4 14.88 285 676.9 ESPrs\n",
      "72 72 translate userdict /sc get scale\n",
      "1.5 ",
      "\t",
      "-2 ",
      "1e1 ",
      "12345678 ",
      "sl",
      " ESPrs",
      "0 ",
  };
  // The upper bound is inclusive and lies past the last index: size() picks a long run of y,
  // size() + 1 and size() + 2 a short run of z.
  std::uniform_int_distribution<std::size_t> pick(0, fragments.size() + 2);
  std::uniform_int_distribution<std::size_t> count(0, 60);
  // Lengths on both sides of the 1023-byte piece limit; a run of 2200 fills two pieces and leaves
  // 154 bytes for a third.
  std::uniform_int_distribution<std::size_t> longRun(900, 2200);
  std::string job;
  // The number of parts is drawn once, in the initialiser; zero gives an empty job, which the
  // loops must handle too.
  for (std::size_t n = count(rng); n > 0; --n) {
    const std::size_t i = pick(rng);
    if (i < fragments.size()) {
      job += fragments[i];
    } else if (i == fragments.size()) {
      job.append(longRun(rng), 'y');
    } else {
      // Short runs shift whatever follows by a few bytes, so patterns start at changing offsets
      // within a vector.
      job.append(std::uniform_int_distribution<std::size_t>(1, 30)(rng), 'z');
    }
  }
  return job;
}

// Counts what reaches the sink: gathered writes and the runs in them.
class CountingSink final : public ByteSink {
 public:
  WriteResult write(std::span<const char> bytes) noexcept override {
    bytes_.append(bytes.data(), bytes.size());
    ++writes;
    ++runs;
    return {};
  }
  // However many runs are gathered, this is one write; runs grows by their number, which lets the
  // test tell few large runs from many small ones.
  WriteResult writeRuns(std::span<const std::span<const char>> gathered) noexcept override {
    for (const auto run : gathered) bytes_.append(run.data(), run.size());
    ++writes;
    runs += gathered.size();
    return {};
  }
  [[nodiscard]] const std::string& bytes() const { return bytes_; }
  std::size_t writes = 0;
  std::size_t runs = 0;

 private:
  std::string bytes_;
};

TEST(CopyRules, UnchangedLinesLeaveInLargeWritesThatBreakOnlyAtRewrites) {
  std::string job;
  for (int i = 0; i < 20000; ++i) job += "72 720 moveto (line " + std::to_string(i) + ") show\n";
  // Taken before the inserts, so the three places stay fixed while the job grows by 19 bytes with
  // each stroke.
  const std::size_t size = job.size();
  for (const std::size_t at : {size / 5, size / 2, size * 4 / 5}) {
    // Just past the next LF, so the stroke becomes a line of its own instead of splitting a moveto
    // line.
    const std::size_t line = job.find('\n', at) + 1;
    job.insert(line, "10 20 100 50 ESPrs\n");
  }
  MemorySource source{job};
  InputStream stream{source};
  CountingSink sink;
  Output out{sink};
  CopyState state{};
  state.borders = true;
  copyJob(stream, out, state);
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.bytes(), copy(job, true, Loop::plain));
  // One write per block read, each one run, except that a rewritten line and the bytes after it
  // add two runs.
  const std::size_t blocks = (job.size() + InputStream::kBlockSize - 1) / InputStream::kBlockSize;
  // The block count is rounded up: one byte more than a full block counts as two.
  EXPECT_LE(sink.writes, blocks + 1);
  // Two extra runs for each of the three strokes inserted above. A loop that passed unchanged
  // lines on one by one would add thousands of runs and fail here.
  EXPECT_LE(sink.runs, sink.writes + 2 * 3);
}

TEST(CopyRules, FastLoopGivesThePlainLoopsBytes) {
  // A fixed seed repeats the same jobs on each run with the same standard library, so a reported
  // job number can be found again.
  std::mt19937 rng{20261218};
  std::uniform_int_distribution<std::size_t> chunk(0, 40);
  // Starts at 1, since a block must hold something, and reaches past the piece limit, so a block
  // may hold part of a piece or several.
  std::uniform_int_distribution<std::size_t> block(1, 3000);
  for (int i = 0; i < 3000; ++i) {
    const std::string job = randomJob(rng);
    const bool borders = i % 2 == 0;
    const std::string expected = copy(job, borders, Loop::plain);
    // Drawn in separate statements: as arguments of one call their order would be unspecified, and
    // the failure message needs both values.
    const std::size_t c = chunk(rng);
    const std::size_t b = block(rng);
    ASSERT_EQ(copy(job, borders, Loop::fast, c, b), expected)
        << "job " << i << " chunk " << c << " block " << b << " borders " << borders;
  }
}

}  // namespace
}  // namespace vezel4::filter
