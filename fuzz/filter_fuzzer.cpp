// The whole filter core on any input bytes with any job options: it must not crash, must end
// with a valid status (0, or 1 for a job it refuses with one line and no output: job controls the
// printer cannot be told as asked, a private-values token without its block), must write the
// same bytes however the input arrives, and, for a job that lies within the head where blocks
// are looked for, must give the printer no line of a private block.
#include <cstdlib>
#include <string>
#include <vector>

#include "contract/private_block.h"
#include "filter/filter.h"
#include "fuzz_support.h"

namespace {

using namespace vezel4::filter;

struct Run {
  int status;
  std::string out;
  std::string err;
};

Run run(const std::string& options, std::string_view job, std::size_t chunk, std::size_t block) {
  const std::vector<std::string_view> arguments{"1", "fuzz", "title", "1", options};
  MemorySource source{job, chunk};
  Run r{};
  StringSink sink{r.out};
  StringSink err{r.err};
  FilterConfig config;
  config.header = {"Tarvel", "3.4.0"};
  config.readBlockSize = block;
  config.writeBlockSize = 512;
  r.status = runFilter(arguments, VEZEL4_FUZZ_PPD, {source, sink, err}, config);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vezel4::fuzz::Bytes in{data, size};
  const std::size_t chunk = in.byte();
  const std::size_t block = 1 + in.byte() * 31U;
  std::string options{in.until('\n')};
  options = options.substr(0, options.find('\0'));
  const std::string_view job = in.rest();

  const Run a = run(options, job, 0, InputStream::kBlockSize);
  const Run b = run(options, job, chunk, block);
  if (a.status != b.status || a.out != b.out || a.err != b.err) std::abort();
  if (a.status == 1) {
    // Job controls the printer cannot be told as asked: nothing for the printer, one ERROR line.
    if (!a.out.empty() || !a.err.starts_with("ERROR: ") || a.err.find('\n') + 1 != a.err.size())
      std::abort();
    return 0;
  }
  if (a.status != 0) std::abort();
  if (job.empty() != a.out.empty()) std::abort();
  if (!job.empty() && !a.out.starts_with("\x1B%-12345X@PJL JOB\n")) std::abort();
  if (job.size() <= vezel4::contract::kMaxPrivateHeader &&
      vezel4::contract::findPrivateBlockLine(a.out) != std::string::npos) {
    std::abort();
  }
  return 0;
}
