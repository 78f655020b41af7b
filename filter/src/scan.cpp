#include "scan.h"

#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "scan_loop.h"

namespace vezel4::filter::detail {

#if defined(__x86_64__)
// In scan_avx2.cpp, built for AVX2.
std::size_t scanCandidatesAvx2(const char* data, std::size_t n, ScanPatterns patterns) noexcept;
#endif

namespace {

#if defined(__x86_64__)
// SSE2 is part of every x86-64 processor.
struct Sse2 {
  using Vec = __m128i;
  static constexpr std::size_t kWidth = 16;
  static Vec load(const char* p) noexcept { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static Vec zero() noexcept { return _mm_setzero_si128(); }
  static Vec eq(Vec v, char c) noexcept { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
  static Vec andv(Vec a, Vec b) noexcept { return _mm_and_si128(a, b); }
  static Vec orv(Vec a, Vec b) noexcept { return _mm_or_si128(a, b); }
  static std::uint64_t mask(Vec v) noexcept { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)); }
};

bool hasAvx2() noexcept {
  static const bool supported = __builtin_cpu_supports("avx2") != 0;
  return supported;
}
#endif

}  // namespace

std::size_t scanCandidates(const char* data, std::size_t n, ScanPatterns patterns) noexcept {
  if (patterns.ctrlD && !patterns.endOfFile && !patterns.borders) {
    const void* hit = std::memchr(data, '\x04', n);
    return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - data) : n;
  }
#if defined(__x86_64__)
  return hasAvx2() ? scanCandidatesAvx2(data, n, patterns) : scanWith<Sse2>(data, n, patterns);
#else
  return scanCandidatesScalar(data, n, patterns);
#endif
}

std::size_t scanCandidatesScalar(const char* data, std::size_t n, ScanPatterns patterns) noexcept {
  for (std::size_t i = 0; i < n; ++i) {
    const char* p = data + i;
    if (patterns.endOfFile && matchesAt<true, false, false>(p)) return i;
    if (patterns.ctrlD && matchesAt<false, true, false>(p)) return i;
    if (patterns.borders && matchesAt<false, false, true>(p)) return i;
  }
  return n;
}

}  // namespace vezel4::filter::detail
