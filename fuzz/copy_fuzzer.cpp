// The block copy loop against the line-by-line loop: for any job, any way the input arrives and
// either border setting, both must write the same bytes and end in the same state.
#include <cstdlib>
#include <string>

#include "filter/copy.h"
#include "fuzz_support.h"

namespace {

using namespace vezel4::filter;

struct Copy {
  std::string bytes;
  CopyState state;
};

Copy run(std::string_view job, bool borders, bool fast, std::size_t chunk, std::size_t block) {
  MemorySource source{job, chunk};
  InputStream input{source, block};
  Copy result;
  StringSink sink{result.bytes};
  Output out{sink, 256};
  result.state.borders = borders;
  if (fast) {
    copyJob(input, out, result.state);
  } else {
    copyLines(input, out, result.state);
  }
  if (!out.flush()) std::abort();  // a string takes every byte
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vezel4::fuzz::Bytes in{data, size};
  const std::uint8_t flags = in.byte();
  const std::size_t chunk = in.byte();
  const std::size_t block = 1 + in.byte() * 17U;
  const std::string_view job = in.rest();
  const bool borders = (flags & 1U) != 0;
  const Copy plain = run(job, borders, false, 0, InputStream::kBlockSize);
  const Copy fast = run(job, borders, true, chunk, block);
  if (plain.bytes != fast.bytes || plain.state.endOfFileSeen != fast.state.endOfFileSeen ||
      !(plain.state.scale == fast.state.scale || (plain.state.scale != plain.state.scale))) {
    std::abort();
  }
  return 0;
}
