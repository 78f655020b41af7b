// The candidate scan for processors with AVX-512 (BW); this file is compiled with -mavx512f
// -mavx512bw and called only when the processor has them.
#if defined(__x86_64__)
#include <immintrin.h>

#include "scan_loop.h"

namespace vezel4::filter::detail {
namespace {

// The byte comparisons give mask registers, and a comparison under a mask does the "and" of two
// of them in one step.
struct Avx512 {
  using Vec = __m512i;
  using Mask = __mmask64;
  static constexpr std::size_t kWidth = 64;
  static Vec load(const char* p) noexcept { return _mm512_loadu_si512(p); }
  static Mask none() noexcept { return 0; }
  static Mask eq(Vec v, char c) noexcept { return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(c)); }
  static Mask eqAnd(Mask m, Vec v, char c) noexcept {
    return _mm512_mask_cmpeq_epi8_mask(m, v, _mm512_set1_epi8(c));
  }
  static Mask orm(Mask a, Mask b) noexcept { return a | b; }
  static bool any(Mask m) noexcept { return m != 0; }
  static std::uint64_t bits(Mask m) noexcept { return m; }
};

}  // namespace

std::size_t visitCandidatesAvx512(const char* data, std::size_t from, std::size_t n,
                                  ScanPatterns patterns, const CandidateVisitor& visitor) noexcept {
  return scanWith<Avx512>(data, from, n, patterns, visitor);
}

}  // namespace vezel4::filter::detail

#endif  // __x86_64__
