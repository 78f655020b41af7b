// The candidate scan for processors with AVX2; this file is compiled with -mavx2 and called only
// when the processor has it.
#if defined(__x86_64__)
#include <immintrin.h>

#include "scan_loop.h"

namespace vezel4::filter::detail {
namespace {

struct Avx2 {
  using Vec = __m256i;
  using Mask = __m256i;
  static constexpr std::size_t kWidth = 32;
  static Vec load(const char* p) noexcept {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static Mask none() noexcept { return _mm256_setzero_si256(); }
  static Mask eq(Vec v, char c) noexcept { return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c)); }
  static Mask eqAnd(Mask m, Vec v, char c) noexcept { return _mm256_and_si256(m, eq(v, c)); }
  static Mask orm(Mask a, Mask b) noexcept { return _mm256_or_si256(a, b); }
  static bool any(Mask m) noexcept { return _mm256_movemask_epi8(m) != 0; }
  static std::uint64_t bits(Mask m) noexcept {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(m));
  }
};

}  // namespace

std::size_t visitCandidatesAvx2(const char* data, std::size_t from, std::size_t n,
                                ScanPatterns patterns, const CandidateVisitor& visitor) noexcept {
  return scanWith<Avx2>(data, from, n, patterns, visitor);
}

}  // namespace vezel4::filter::detail

#endif  // __x86_64__
