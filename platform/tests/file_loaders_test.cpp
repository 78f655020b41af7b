// The file loaders of the platform (property lists, strings tables, nibs) on what is not a
// regular file: they refuse it without waiting. A FIFO nobody writes would block an open for
// reading for ever, and a host must never hang on a file a user or a bundle put in its way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "cf/cf.h"
#include "host/host.h"
#include "test_support.h"
#include "toolkit/toolkit.h"

namespace vezel4 {
namespace {

namespace fs = std::filesystem;

struct LoaderCase {
  const char* name;
  const char* validContents;                          // a file this loader accepts
  std::function<bool(const std::string& path)> load;  // true when the loader accepted the file
  friend void PrintTo(const LoaderCase& c, std::ostream* out) { *out << c.name; }
};

const LoaderCase kLoaders[] = {
    {"propertyList",
     R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict/></plist>)",
     [](const std::string& path) {
       return cf::readPropertyListFile(path, cf::Mutability::kImmutable) != nullptr;
     }},
    {"stringsTable", R"("PDETitle" = "Security";)",
     [](const std::string& path) { return host::StringsTable::parseFile(path).has_value(); }},
    {"nib", "nib 1;\nNSView @pdeView { }\n",
     [](const std::string& path) {
       const auto owner = std::make_shared<toolkit::NSView>();
       return toolkit::loadNibFile(path, *owner, {});
     }},
};

struct Outcome {
  bool returnedPromptly = false;
  bool loaded = false;
};

// Runs `load` on a thread of its own. When it has not returned within a grace period far beyond
// any real load, the FIFO at `fifo` gets a writer that opens and closes it, so that a loader
// stuck in open or read sees the end of the file and returns: the hang is reported as a failure
// instead of hanging the suite.
Outcome loadGuarded(const std::function<bool()>& load, const std::string& fifo) {
  std::promise<bool> result;
  std::future<bool> done = result.get_future();
  std::thread worker{[&] { result.set_value(load()); }};
  Outcome outcome;
  outcome.returnedPromptly = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  for (int attempt = 0; !outcome.returnedPromptly && attempt < 500 &&
                        done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready;
       ++attempt) {
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
  }
  worker.join();
  outcome.loaded = done.get();
  return outcome;
}

class NonRegularFiles : public testing::TestWithParam<LoaderCase> {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }

  const testing_support::TemporaryFolder folder_;
  const fs::path& dir_ = folder_.path();
};

TEST_P(NonRegularFiles, AreRefusedWithoutWaitingWhileRegularFilesLoad) {
  const LoaderCase& loader = GetParam();
  const toolkit::ScopedLogCapture log;  // the loaders log what they refuse

  const std::string regular = dir_ / "valid";
  std::ofstream{regular} << loader.validContents;
  EXPECT_TRUE(loader.load(regular));

  const std::string fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Outcome fromFifo = loadGuarded([&] { return loader.load(fifo); }, fifo);
  EXPECT_TRUE(fromFifo.returnedPromptly) << "the loader waited for a writer of the FIFO";
  EXPECT_FALSE(fromFifo.loaded);

  const std::string folder = dir_ / "folder";
  ASSERT_TRUE(fs::create_directory(folder));
  EXPECT_FALSE(loader.load(folder));
}

INSTANTIATE_TEST_SUITE_P(All, NonRegularFiles, testing::ValuesIn(kLoaders),
                         testing_support::CaseName{});

}  // namespace
}  // namespace vezel4
