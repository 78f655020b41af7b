/*
 * Finds the places in a buffer where one of the chosen patterns starts and hands them in order to
 * a visitor, whose answer says where the scan goes on. A search for Ctrl-D alone is left to
 * memchr; other choices go to the widest vector form the processor has, or outside x86-64 to a
 * scalar loop. scanCandidates runs the same scan with a visitor that stops at once, so the first
 * hit becomes its result.
 */
#include "scan.h"

#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "scan_loop.h"

namespace vezel4::filter::detail {

#if defined(__x86_64__)
// In scan_avx2.cpp and scan_avx512.cpp, built for those instruction sets.
std::size_t visitCandidatesAvx2(const char* data, std::size_t from, std::size_t n,
                                ScanPatterns patterns, const CandidateVisitor& visitor) noexcept;
std::size_t visitCandidatesAvx512(const char* data, std::size_t from, std::size_t n,
                                  ScanPatterns patterns, const CandidateVisitor& visitor) noexcept;
#endif

namespace {

#if defined(__x86_64__)
// SSE2 is part of every x86-64 processor.
struct Sse2 {
  using Vec = __m128i;
  using Mask = __m128i;
  static constexpr std::size_t kWidth = 16;
  static Vec load(const char* p) noexcept {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static Mask none() noexcept { return _mm_setzero_si128(); }
  static Mask eq(Vec v, char c) noexcept { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
  static Mask eqAnd(Mask m, Vec v, char c) noexcept { return _mm_and_si128(m, eq(v, c)); }
  static Mask orm(Mask a, Mask b) noexcept { return _mm_or_si128(a, b); }
  static bool any(Mask m) noexcept { return _mm_movemask_epi8(m) != 0; }
  static std::uint64_t bits(Mask m) noexcept {
    // stepMasks shifts the 16 flags of vector k by k * 16 to build a 64-bit step mask, so no bit
    // above the lowest 16 may be set here.
    return static_cast<std::uint32_t>(_mm_movemask_epi8(m));
  }
};

ScanForm bestForm() noexcept {
  // Chosen on the first call and kept: the processor is asked once, not on each scan.
  static const ScanForm best = scanFormSupported(ScanForm::avx512) ? ScanForm::avx512
                               : scanFormSupported(ScanForm::avx2) ? ScanForm::avx2
                                                                   : ScanForm::sse2;
  return best;
}
#endif

std::size_t stopAtFirst(void* /*context*/, std::size_t /*at*/) noexcept { return kStopScan; }

}  // namespace

bool scanFormSupported(ScanForm form) noexcept {
#if defined(__x86_64__)
  switch (form) {
    case ScanForm::sse2:
      return true;
    case ScanForm::avx2:
      return __builtin_cpu_supports("avx2") != 0;
    case ScanForm::avx512:
      return __builtin_cpu_supports("avx512bw") != 0;
  }
#endif
  // Outside x86-64 this is the only use of form, and the answer is no for each one.
  static_cast<void>(form);
  return false;
}

std::size_t visitCandidatesAs(ScanForm form, const char* data, std::size_t from, std::size_t n,
                              ScanPatterns patterns, const CandidateVisitor& visitor) noexcept {
#if defined(__x86_64__)
  switch (form) {
    case ScanForm::avx512:
      return visitCandidatesAvx512(data, from, n, patterns, visitor);
    case ScanForm::avx2:
      return visitCandidatesAvx2(data, from, n, patterns, visitor);
    case ScanForm::sse2:
      break;
  }
  return scanWith<Sse2>(data, from, n, patterns, visitor);
#else
  static_cast<void>(form);
  for (std::size_t i = from; i < n;) {
    // The scalar scan counts from data + i, so i is added back. With i = 10, n = 50 and no hit it
    // returns 40, and at == n ends the loop.
    const std::size_t at = i + scanCandidatesScalar(data + i, n - i, patterns);
    if (at == n) break;
    i = visitor.visit(visitor.context, at);
    if (i == kStopScan) return at;
  }
  return n;
#endif
}

std::size_t visitCandidates(const char* data, std::size_t from, std::size_t n,
                            ScanPatterns patterns, const CandidateVisitor& visitor) noexcept {
  if (patterns.ctrlD && !patterns.endOfFile && !patterns.borders) {
    // The visitor may answer with an offset at or past n; the loop condition then ends the scan
    // before n - i could wrap around.
    for (std::size_t i = from; i < n;) {
      const void* hit = std::memchr(data + i, '\x04', n - i);
      if (hit == nullptr) break;
      const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
      i = visitor.visit(visitor.context, at);
      if (i == kStopScan) return at;
    }
    return n;
  }
#if defined(__x86_64__)
  return visitCandidatesAs(bestForm(), data, from, n, patterns, visitor);
#else
  return visitCandidatesAs(ScanForm::sse2, data, from, n, patterns, visitor);
#endif
}

std::size_t scanCandidates(const char* data, std::size_t n, ScanPatterns patterns) noexcept {
  return visitCandidates(data, 0, n, patterns, CandidateVisitor{stopAtFirst, nullptr});
}

std::size_t scanCandidatesScalar(const char* data, std::size_t n, ScanPatterns patterns) noexcept {
  // Only the start of a pattern has to lie before n. "translate" at n - 1 is read up to data[n +
  // 7], which the look-ahead the caller provides covers.
  for (std::size_t i = 0; i < n; ++i) {
    const char* p = data + i;
    if (patterns.endOfFile && matchesAt<true, false, false>(p)) return i;
    if (patterns.ctrlD && matchesAt<false, true, false>(p)) return i;
    if (patterns.borders && matchesAt<false, false, true>(p)) return i;
  }
  return n;
}

}  // namespace vezel4::filter::detail
