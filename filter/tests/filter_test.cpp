#include "filter/filter.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "codec/encoding.h"
#include "filter_run.h"
#include "test_support/case_name.h"

namespace vezel4::filter {
namespace {

using testing_support::PrintedName;
using namespace std::string_literals;

using filtertest::kFixtures;
using filtertest::kPpd;
using filtertest::Result;
using filtertest::run;

Result runJob(const std::string& options, const std::string& input) {
  return run({"7", "ann", "title", "1", options}, input);
}

const std::string kEnvelope = "\x1B%-12345X@PJL JOB\n";
const std::string kTrailer = "\x1B%-12345X@PJL EOJ\n\x1B%-12345X";
// The jobs below carry neither a job name nor a login name: the header names them by the job's
// title and user ("ann" has no account, so her login name stands for her full name).
const std::string kHeader =
    "@PJL COMMENT \"HEADER ORVANE T410 PS\"\n@PJL COMMENT \"Driver version : 3.4.0\"\n"
    "@PJL SET STRINGCODESET = UTF8\n@PJL SET JOBNAME = \"title\"\n@PJL SET USERNAME = "
    "\"ann\"\n@PJL SET OVCOE = 72\n";
// The output mode of a job without WaitMode: the queue's default (normal in minimal.ppd).
const std::string kHoldOff = "@PJL SET HOLD = OFF\n";
const std::string kEnter = "@PJL ENTER LANGUAGE = POSTSCRIPT\n";

TEST(Filter, WrongArgumentCountIsAUsageError) {
  // Five or six arguments are accepted, so these lists, with four and seven, sit just outside the
  // range.
  for (const auto& arguments : {std::vector<std::string>{"1", "u", "t", "1"},
                                std::vector<std::string>{"1", "u", "t", "1", "", "f", "extra"}}) {
    const Result r = run(arguments, "%!PS\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ERROR: OVVezel4Filter job-id user title copies options [file]\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST(Filter, InputFileThatCannotBeOpened) {
  const Result r = run({"1", "u", "t", "1", "", "/nonexistent/job.ps"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: unable to open print file.: No such file or directory\n");
  EXPECT_EQ(r.out, "");
}

TEST(Filter, InputFileThatCannotBeRead) {
  // A directory can be opened for reading but not read, so this reaches the read error rather than
  // the open error. The empty output shows that no envelope is written before the first read has
  // succeeded.
  const Result r = run({"1", "u", "t", "1", "", "/"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: unable to read print file: Is a directory\n");
  EXPECT_EQ(r.out, "");
}

TEST(Filter, PpdThatCannotBeOpenedStopsTheJob) {
  Result r = run({"1", "u", "t", "1", ""}, "%!PS\n", "/nonexistent.ppd");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: ppeOpenFile(/nonexistent.ppd)\n");
  EXPECT_EQ(r.out, "");
  r = run({"1", "u", "t", "1", ""}, "%!PS\n", nullptr);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: ppeOpenFile(PPD not set)\n");
}

TEST(Filter, EmptyInputWritesNothing) {
  // An empty job counts as success although its message starts with ERROR, and not even the
  // envelope is written.
  const Result r = runJob("", "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "ERROR: Empty print file!\n");
  EXPECT_EQ(r.out, "");
}

TEST(Filter, WrapsPostScriptInTheEnvelope) {
  const Result r = runJob("WaitMode=normal", "%!PS\r\n(a) show\rshowpage\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            kEnvelope + kHeader + kHoldOff + kEnter + "%!PS\r\n(a) show\rshowpage\n" + kTrailer);
}

TEST(Filter, FirstLineIsWrittenAsRead) {
  // Neither the end-of-file rule nor the border rewrite looks at the first line.
  const Result r =
      runJob("com.apple.print.PrintSettings.PMBorder..b.=TRUE", "%%EOF\n\x04\0\n1 2 3 4 ESPrs\n"s);
  EXPECT_EQ(r.out, kEnvelope + kHeader + kHoldOff + kEnter +
                       "%%EOF\n\x04\0\n2.00 3.00 1.00 2.00 ESPrs\r\n"s + kTrailer);
  const Result first = runJob("com.apple.print.PrintSettings.PMBorder..b.=true", "1 2 3 4 ESPrs\n");
  EXPECT_EQ(first.out, kEnvelope + kHeader + kHoldOff + kEnter + "1 2 3 4 ESPrs\n" + kTrailer);
}

TEST(Filter, DropsTheCtrlDAfterTheFinalEof) {
  const Result r = runJob("", "%!PS\nshowpage\n%%EOF\n\x04");
  EXPECT_EQ(r.out, kEnvelope + kHeader + kHoldOff + kEnter + "%!PS\nshowpage\n%%EOF\n" + kTrailer);
}

TEST(Filter, EnvelopeInputGetsTheHeaderBeforeTheLanguageSwitch) {
  const std::string input =
      "\x1B%-12345X@PJL\n@PJL JOB NAME = \"x\"\n@PJL JOB\n@PJL SET COPIES = 2\n"
      "@PJL ENTER LANGUAGE = POSTSCRIPT\n%!PS\n%%EOF\n\x04\x1B%-12345X@PJL EOJ\n\x1B%-12345X";
  // The input's first line is replaced by the filter's own, and its JOB NAME line is dropped while
  // the plain JOB line stays. The Ctrl-D stays too, since its piece runs on into the closing
  // sequence and is not a bare Ctrl-D. The input's own ending serves as the trailer.
  const Result r = runJob("WaitMode=wait", input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kEnvelope + "@PJL JOB\n@PJL SET COPIES = 2\n" + kHeader +
                       "@PJL SET HOLD = OVWAITSTORE\n@PJL SET HOLDTYPE = PUBLIC\n" + kEnter +
                       "%!PS\n%%EOF\n\x04\x1B%-12345X@PJL EOJ\n\x1B%-12345X");
}

TEST(Filter, EnvelopeInputWithoutLanguageSwitchGetsNoHeader) {
  const std::string input = "\x1B%-12345X@PJL COMMENT x\n@PJL JOB NAME\n@PJL INFO\n%%EOF\n\x04";
  const Result r = runJob("WaitMode=wait", input);
  EXPECT_EQ(r.status, 0);
  // The whole input went through the envelope phase, so the copy loop's rules never applied.
  EXPECT_EQ(r.out, kEnvelope + "@PJL INFO\n%%EOF\n\x04");
}

TEST(Filter, EnvelopeIsRecognisedByItsFirst13BytesOnly) {
  Result r = runJob("", "\x1B%-12345X@PJL");
  EXPECT_EQ(r.out, kEnvelope);
  r = runJob("", "\x1B%-12345X@pjl\n");
  EXPECT_EQ(r.out, kEnvelope + kHeader + kHoldOff + kEnter + "\x1B%-12345X@pjl\n" + kTrailer);
}

TEST(Filter, ReadsTheFileArgumentAsRawBytes) {
  const std::string path = testing::TempDir() + "vezel4-raw.ps";
  const std::string job = "%!PS\r\n\0\r\x1A\xFF\n"s;
  std::ofstream{path, std::ios::binary} << job;
  const Result r = run({"1", "ann", "title", "1", "", path}, "ignored standard input\n");
  EXPECT_EQ(r.out, kEnvelope + kHeader + kHoldOff + kEnter + job + kTrailer);
  std::filesystem::remove(path);
}

TEST(Filter, WriteErrorsFailTheJob) {
  // By default the signal would kill the test process on a write to the closed pipe; ignored, it
  // leaves the write to fail with EPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  FdSink closedPipe{fds[1]};
  MemorySource source{"%!PS\nshowpage\n"};
  std::string errors;
  StringSink err{errors};
  const std::vector<std::string_view> arguments{"1", "u", "t", "1", ""};
  EXPECT_EQ(runFilter(arguments, kPpd.c_str(), {source, closedPipe, err}), 1);
  EXPECT_EQ(errors, "ERROR: unable to write print data: Broken pipe\n");
  ::close(fds[1]);

  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  FdSink fullDisk{full};
  const std::string big(1 << 20, 'x');
  MemorySource bigSource{big};
  std::string fullErrors;
  StringSink fullErr{fullErrors};
  EXPECT_EQ(runFilter(arguments, kPpd.c_str(), {bigSource, fullDisk, fullErr}), 1);
  EXPECT_EQ(fullErrors, "ERROR: unable to write print data: No space left on device\n");
  ::close(full);
}

TEST(Filter, CancelledJobIsClosed) {
  CancelFlag cancel = 1;
  const Result r = run({"1", "ann", "title", "1", ""}, "%!PS\nshowpage\n", kPpd.c_str(), &cancel);
  EXPECT_EQ(r.status, 1);
  // What had been read when the cancel came is written, then the PJL job is closed.
  EXPECT_EQ(r.out, kEnvelope + kHeader + kHoldOff + kEnter + "%!PS\nshowpage\n" + kTrailer);
  EXPECT_EQ(r.err, "DEBUG: OVVezel4Filter: job cancelled, PJL job closed\n");
}

// The spooler stops the backend together with the filter: the cancel comes while the job is
// written, and the output fails with it.
class BackendStoppedWithTheJob final : public ByteSink {
 public:
  explicit BackendStoppedWithTheJob(CancelFlag& cancel) noexcept : cancel_(cancel) {}
  WriteResult write(std::span<const char> /*bytes*/) noexcept override {
    cancel_ = 1;
    return Unexpected{EPIPE};
  }

 private:
  CancelFlag& cancel_;
};

TEST(Filter, CancelledJobWhoseOutputFailsIsNoError) {
  // The first write is the last one of a small job, and one in the middle of the copy of a big one.
  for (const std::string& job : {"%!PS\nshowpage\n"s, "%!PS\n" + std::string(1 << 20, 'x')}) {
    CancelFlag cancel = 0;
    BackendStoppedWithTheJob output{cancel};
    MemorySource source{job};
    std::string errors;
    StringSink err{errors};
    FilterConfig config;
    config.cancel = &cancel;
    const std::vector<std::string_view> arguments{"1", "u", "t", "1", ""};
    EXPECT_EQ(runFilter(arguments, kPpd.c_str(), {source, output, err}, config), 1);
    EXPECT_EQ(errors, "DEBUG: OVVezel4Filter: job cancelled, PJL job not closed: Broken pipe\n")
        << job.size();
  }
}

// The line pieces of a job, one byte at a time: an independent model of the filter's reader.
std::vector<std::string> modelPieces(std::string_view job) {
  std::vector<std::string> pieces;
  std::string piece;
  for (std::size_t i = 0; i < job.size(); ++i) {
    piece.push_back(job[i]);
    // Measured before a LF may be joined. With CR as byte 1022 the LF joins and the piece has 1023
    // bytes; with CR as byte 1023 the piece is full and the LF starts a piece of its own.
    const bool full = piece.size() == 1023;
    if (job[i] == '\r' && i + 1 < job.size() && job[i + 1] == '\n' && !full) {
      piece.push_back(job[++i]);
    }
    if (full || job[i] == '\n' || job[i] == '\r') pieces.push_back(std::exchange(piece, {}));
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// The job as the device must receive it when borders are off: the first line as read, then every
// piece except the Ctrl-D pieces that follow a "%%EOF" LF piece.
std::string modelBody(std::string_view job) {
  std::string body;
  bool eofSeen = false;
  bool first = true;
  for (const std::string& piece : modelPieces(job)) {
    // The comparison stops at the first NUL, so Ctrl-D followed by NUL and more bytes counts as a
    // bare Ctrl-D. Without a NUL, find gives npos and the whole piece is taken.
    const std::string text = piece.substr(0, piece.find('\0'));
    if (!first && text == "%%EOF\n") eofSeen = true;
    if (!first && eofSeen && text == "\x04") continue;
    body += piece;
    first = false;
  }
  return body;
}

TEST(Filter, OutputIsEnvelopeHeaderJobAndTrailer) {
  std::mt19937 rng{41};
  const std::vector<std::string> fragments = {"%!PS\n", "%%EOF\n", "%%EOF", "\x04",   "\0"s,
                                              "\r",     "\n",      "\r\n",  "show\n", "ESPrs\n",
                                              "(x) ",   "%",       "\x1B"};
  std::uniform_int_distribution<std::size_t> pick(0, fragments.size());
  std::uniform_int_distribution<int> count(1, 80);
  std::uniform_int_distribution<std::size_t> run(1, 1500);
  std::uniform_int_distribution<std::size_t> block(1, 5000);
  for (int i = 0; i < 400; ++i) {
    std::string job = "%!PS-Adobe-3.0\n";
    for (int n = count(rng); n > 0; --n) {
      const std::size_t f = pick(rng);
      job += f < fragments.size() ? fragments[f] : std::string(run(rng), 'p');
    }
    const std::vector<std::string_view> arguments{"1", "ann", "title", "1", "WaitMode=wait"};
    MemorySource source{job, std::uniform_int_distribution<std::size_t>(0, 300)(rng)};
    std::string out;
    StringSink sink{out};
    std::string errors;
    StringSink err{errors};
    FilterConfig config;
    config.header = {"Tarvel", "3.4.0"};
    config.readBlockSize = block(rng);
    ASSERT_EQ(runFilter(arguments, kPpd.c_str(), {source, sink, err}, config), 0);
    const std::string expected = kEnvelope + kHeader +
                                 "@PJL SET HOLD = OVWAITSTORE\n@PJL SET HOLDTYPE = PUBLIC\n" +
                                 kEnter + modelBody(job) + kTrailer;
    ASSERT_EQ(out, expected) << "job " << i << ": " << testing::PrintToString(job.substr(0, 200));
  }
}

// Whole jobs whose expected output was checked by hand, byte by byte.
std::string readFile(const std::string& path) {
  std::ifstream in{path, std::ios::binary};
  // ASSERT would not compile in a function that returns a value. A missing file therefore fails
  // the test but still yields an empty string.
  EXPECT_TRUE(in.good()) << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class Golden : public testing::TestWithParam<std::string> {};

TEST_P(Golden, JobMatchesItsGoldenFile) {
  const std::string dir = kFixtures + "/golden/" + GetParam();
  const std::string options = readFile(dir + ".options");
  // No user and no title: these jobs pin the header that the job options alone give (the job's
  // title and user stand in for absent names, as the JobControls tests show).
  const Result r = run({"12", "", "", "1", options.substr(0, options.find('\n')), dir + ".ps"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, readFile(dir + ".prn"));
}

INSTANTIATE_TEST_SUITE_P(Jobs, Golden,
                         testing::Values("secure-print", "box-nup-borders",
                                         "envelope-authentication"),
                         PrintedName{});

}  // namespace
}  // namespace vezel4::filter
