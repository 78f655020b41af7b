#include "filter/io.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sstream>
#include <string>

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

TEST(Output, ReportsTheFirstWriteErrorOfARealDescriptor) {
  std::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  FdSink pipeSink{fds[1]};
  Output toPipe{pipeSink, 16};
  toPipe.put("data");
  EXPECT_FALSE(toPipe.flush());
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
  EXPECT_EQ(sink.write({"ok", 2}), 0);
  EXPECT_EQ(stream.str(), "ok");
  stream.setstate(std::ios::badbit);
  EXPECT_EQ(sink.write({"x", 1}), EIO);
}

TEST(InputStream, ReportsTheErrorOfAFailedRead) {
  FileSource directory{"/"};
  ASSERT_TRUE(directory.valid());
  InputStream stream{directory};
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
  EXPECT_EQ(std::string(stream.available().data(), stream.available().size()).substr(0, 5), "bcdef");
  EXPECT_EQ(stream.position(), 1U);
  EXPECT_EQ(stream.available().data()[stream.available().size()], '\0') << "the slack must read as NUL";
}

}  // namespace
}  // namespace vezel4::filter
