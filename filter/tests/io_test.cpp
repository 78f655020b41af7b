#include "filter/io.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "filter/input_stream.h"

namespace vezel4::filter {
namespace {

TEST(Output, KeepsOrderBetweenBufferedAndDirectWrites) {
  std::string bytes;
  StringSink sink{bytes};
  Output out{sink, 8};
  out.put("ab");
  out.put(std::string(20, 'x'));  // larger than half a block: goes straight to the sink
  out.put('c');
  out.put("defghij");  // does not fit behind "c": the block is flushed first
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(bytes, "ab" + std::string(20, 'x') + "cdefghij");
}

// Records what reaches the sink, write by write.
class RecordingSink final : public ByteSink {
 public:
  WriteResult write(std::span<const char> bytes) noexcept override {
    writes.emplace_back(bytes.data(), bytes.size());
    return {};
  }
  WriteResult writeRuns(std::span<const std::span<const char>> runs) noexcept override {
    std::string gathered;
    for (const auto run : runs) gathered.append(run.data(), run.size());
    writes.push_back(gathered);
    ++gatheredWrites;
    return {};
  }
  [[nodiscard]] std::string all() const {
    std::string bytes;
    for (const auto& w : writes) bytes += w;
    return bytes;
  }
  std::vector<std::string> writes;
  int gatheredWrites = 0;
};

TEST(Output, BytesInPlaceKeepTheirOrderAndAreNotCopiedUntilReleased) {
  RecordingSink sink;
  Output out{sink, 64};
  std::string block = "0123456789abcdefghij";
  out.put("<");
  out.putInPlace({block.data(), 4});
  out.putInPlace({block.data() + 4, 4});  // joins the run before it
  out.put("|");
  out.putInPlace({block.data() + 10, 3});
  out.release();  // few bytes: copied into the block, nothing written yet
  EXPECT_TRUE(sink.writes.empty());
  block.assign(block.size(), '#');  // the input block is refilled
  out.put(">");
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.all(), "<01234567|abc>");
  EXPECT_EQ(sink.writes.size(), 1U);
}

TEST(Output, ManyBytesInPlaceLeaveInOneGatheredWrite) {
  RecordingSink sink;
  Output out{sink, 64};
  const std::string block(200, 'x');
  out.put("a");
  out.putInPlace({block.data(), 100});
  out.put("b");
  out.putInPlace({block.data() + 120, 40});
  out.release();  // more than half a block in place: written, with what came before
  ASSERT_EQ(sink.writes.size(), 1U);
  EXPECT_EQ(sink.gatheredWrites, 1);
  EXPECT_EQ(sink.writes[0], "a" + std::string(100, 'x') + "b" + std::string(40, 'x'));
  out.put(std::string(40, 'y'));  // at least half a block: straight to the sink
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.all(),
            "a" + std::string(100, 'x') + "b" + std::string(40, 'x') + std::string(40, 'y'));
}

TEST(Output, MoreRunsThanOneWriteTakesKeepTheirOrder) {
  RecordingSink sink;
  Output out{sink};
  std::string block;
  for (std::size_t i = 0; i < 3 * Output::kMaxRuns; ++i) block += static_cast<char>('a' + i % 26);
  std::string expected;
  for (std::size_t i = 0; i < block.size(); ++i) {
    if (i % 2 == 0) {
      out.putInPlace({block.data() + i, 1});  // never joins: a buffered byte lies between
    } else {
      out.put('-');
    }
    expected += i % 2 == 0 ? block[i] : '-';
  }
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.all(), expected);
  EXPECT_GE(sink.writes.size(), 3U);
}

// A writer that is interrupted again and again while the pipe is full: the kernel then takes
// part of a gathered write, or none of it, and the rest must follow in order.
TEST(Output, GatheredWritesThroughAPipeSurviveInterruptions) {
  struct sigaction action {};
  action.sa_handler = [](int /*signal*/) {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: writev returns early
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
  std::string expected;
  std::mt19937 rng{2};
  std::string block(400000, ' ');
  for (char& c : block) c = static_cast<char>('A' + rng() % 26);
  std::thread writer{[&] {
    FdSink sink{fds[1]};
    Output out{sink, 8192};
    for (std::size_t at = 0; at < block.size();) {
      const std::size_t n = std::min<std::size_t>(block.size() - at, 1 + rng() % 700);
      out.putInPlace({block.data() + at, n});
      expected.append(block, at, n);
      out.put(std::to_string(at));
      expected += std::to_string(at);
      at += n + rng() % 3;  // now and then a byte is left out, so that runs do not join
      if (rng() % 40 == 0) out.release();
    }
    EXPECT_TRUE(out.flush());
    ::close(fds[1]);
  }};
  std::string received;
  char buffer[997];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
    ::pthread_kill(writer.native_handle(), SIGUSR1);
  }
  writer.join();
  ::close(fds[0]);
  ::sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
}

// A descriptor left non-blocking by whoever opened it: a full pipe is waited for, not an error.
TEST(FdSink, WaitsForANonBlockingPipeToTakeMore) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  std::string sent(200000, ' ');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('a' + i % 23);
  std::string received;
  std::thread reader{[&] {
    char buffer[1000];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<std::size_t>(n));
      std::this_thread::sleep_for(std::chrono::microseconds(50));  // slower than the writer
    }
  }};
  FdSink sink{fds[1]};
  const std::span<const char> half{sent.data(), sent.size() / 2};
  EXPECT_TRUE(sink.write(half));
  const std::span<const char> runs[] = {
      {sent.data() + half.size(), 1000},
      {sent.data() + half.size() + 1000, sent.size() - half.size() - 1000}};
  EXPECT_TRUE(sink.writeRuns(runs));
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_TRUE(received == sent);
}

// The spooler's status pipe: a failing filter leaves once its last line has been read, not
// before, however late the reader comes.
TEST(AwaitReader, ReturnsOnlyOnceTheReaderHasTakenEveryByte) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string line = "ERROR: the job's own message\n";
  ASSERT_EQ(::write(fds[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
  std::atomic<bool> reading{false};
  std::string received;
  std::thread reader{[&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    reading = true;  // before the bytes leave the pipe
    char buffer[8];  // in small pieces, as a reader with little room left takes them
    while (received.size() < line.size()) {
      const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
    }
  }};
  EXPECT_TRUE(awaitReader(fds[1], nullptr, std::chrono::seconds(30)));
  EXPECT_TRUE(reading);
  reader.join();
  EXPECT_EQ(received, line);
  ::close(fds[0]);
  ::close(fds[1]);
}

// It never hangs: not on a pipe nobody reads (until the limit), not once the reader is gone or
// the job is cancelled (at once); a file is no pipe and holds what was written.
TEST(AwaitReader, GivesUpWhereNoReaderWillTakeTheBytes) {
  using std::chrono::milliseconds;
  struct Case {
    const char* what;
    bool closeReader;
    CancelFlag cancel;
    milliseconds limit;
  };
  const Case cases[] = {
      {"nobody reads", false, 0, milliseconds(200)},
      {"the reader is gone", true, 0, milliseconds(20000)},
      {"the job is cancelled", false, 1, milliseconds(20000)},
  };
  std::signal(SIGPIPE, SIG_IGN);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "ERROR: x\n", 9), 9);
    if (c.closeReader) ::close(fds[0]);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(awaitReader(fds[1], &c.cancel, c.limit));
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_LT(waited, milliseconds(10000));
    if (c.limit < milliseconds(1000)) {
      EXPECT_GE(waited, c.limit);
    }
    if (!c.closeReader) ::close(fds[0]);
    ::close(fds[1]);
  }
  char path[] = "/tmp/vezel4-await-XXXXXX";
  const int file = ::mkstemp(path);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::write(file, "ERROR: x\n", 9), 9);
  EXPECT_TRUE(awaitReader(file, nullptr, milliseconds(20000)));
  ::close(file);
  ::unlink(path);
}

TEST(Output, ReportsTheFirstWriteErrorOfARealDescriptor) {
  std::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  FdSink pipeSink{fds[1]};
  Output toPipe{pipeSink, 16};
  toPipe.put("data");
  const WriteResult toPipeFlushed = toPipe.flush();
  ASSERT_FALSE(toPipeFlushed);
  EXPECT_EQ(toPipeFlushed.error(), EPIPE);
  EXPECT_EQ(toPipe.error(), EPIPE);
  ::close(fds[1]);

  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  FdSink fullSink{full};
  Output toFull{fullSink, 16};
  toFull.put(std::string(100, 'x'));
  toFull.put("more");
  EXPECT_FALSE(toFull.flush());
  EXPECT_EQ(toFull.error(), ENOSPC);
  ::close(full);
}

TEST(Output, OstreamSinkReportsAFailedStream) {
  std::ostringstream stream;
  OstreamSink sink{stream};
  EXPECT_TRUE(sink.write({"ok", 2}));
  EXPECT_EQ(stream.str(), "ok");
  stream.setstate(std::ios::badbit);
  const WriteResult failed = sink.write({"x", 1});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), EIO);
}

TEST(InputStream, ReportsTheErrorOfAFailedRead) {
  Expected<FileSource, int> directory = FileSource::open("/");
  ASSERT_TRUE(directory);
  InputStream stream{*directory};
  EXPECT_FALSE(stream.fill(1));
  EXPECT_TRUE(stream.ended());
  EXPECT_EQ(stream.error(), EISDIR);
}

TEST(InputStream, CancelledReadsStop) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  CancelFlag cancel = 1;
  FdSource source{fds[0], &cancel};
  InputStream stream{source};
  EXPECT_FALSE(stream.fill(1));  // would block on the empty pipe without the flag
  EXPECT_EQ(stream.error(), ECANCELED);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(InputStream, KeepsUnconsumedBytesAcrossReads) {
  MemorySource source{"abcdefgh", 3};
  InputStream stream{source, 3};
  ASSERT_TRUE(stream.fill(2));
  stream.consume(1);
  ASSERT_TRUE(stream.fill(5));
  EXPECT_EQ(std::string(stream.available().data(), stream.available().size()).substr(0, 5),
            "bcdef");
  EXPECT_EQ(stream.position(), 1U);
  EXPECT_EQ(stream.available().data()[stream.available().size()], '\0')
      << "the slack must read as NUL";
}

}  // namespace
}  // namespace vezel4::filter
