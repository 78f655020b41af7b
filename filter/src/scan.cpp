#include "scan.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vezel4::filter::detail {
namespace {

template <bool kEndOfFile, bool kCtrlD, bool kBorders>
bool matchesAt(const char* p) noexcept {
  if (kEndOfFile && std::memcmp(p, "%%EOF\n", 6) == 0) return true;
  if (kCtrlD && *p == '\x04') return true;
  if (kBorders) {
    if (std::memcmp(p, "ESPrs", 5) == 0 && (p[5] == '\n' || p[5] == '\r')) return true;
    if (std::memcmp(p, "translate", 9) == 0) return true;
  }
  return false;
}

template <bool kEndOfFile, bool kCtrlD, bool kBorders>
std::size_t scanScalar(const char* data, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) {
    if (matchesAt<kEndOfFile, kCtrlD, kBorders>(data + i)) return i;
  }
  return n;
}

#if defined(__x86_64__)

// Candidates are found with the first and the last byte of each pattern (a position where
// both are in place); memcmp then confirms them. Masks carry one bit per byte position.
#define VEZEL4_SCAN_LOOP(Vec, width, load, eq, set1, and_, movemask)                                  \
  for (std::size_t i = 0; i < n; i += (width)) {                                                    \
    const char* p = data + i;                                                                        \
    const Vec b0 = load(reinterpret_cast<const Vec*>(p));                                            \
    unsigned mask = 0;                                                                               \
    if constexpr (kEndOfFile) {                                                                      \
      const Vec b5 = load(reinterpret_cast<const Vec*>(p + 5));                                      \
      mask |= static_cast<unsigned>(movemask(and_(eq(b0, set1('%')), eq(b5, set1('\n')))));        \
    }                                                                                                \
    if constexpr (kCtrlD) mask |= static_cast<unsigned>(movemask(eq(b0, set1('\x04'))));            \
    if constexpr (kBorders) {                                                                        \
      const Vec b4 = load(reinterpret_cast<const Vec*>(p + 4));                                      \
      const Vec b8 = load(reinterpret_cast<const Vec*>(p + 8));                                      \
      mask |= static_cast<unsigned>(movemask(and_(eq(b0, set1('E')), eq(b4, set1('s')))));          \
      mask |= static_cast<unsigned>(movemask(and_(eq(b0, set1('t')), eq(b8, set1('e')))));          \
    }                                                                                                \
    if (n - i < (width)) mask &= (1U << (n - i)) - 1U;                                               \
    while (mask != 0) {                                                                              \
      const auto bit = static_cast<std::size_t>(__builtin_ctz(mask));                                \
      if (matchesAt<kEndOfFile, kCtrlD, kBorders>(p + bit)) return i + bit;                          \
      mask &= mask - 1U;                                                                             \
    }                                                                                                \
  }                                                                                                  \
  return n

// Candidates are found with the first and the last byte of each pattern (a position where both
// are in place); matchesAt then confirms them. The masks carry one bit per byte position.
template <bool kEndOfFile, bool kCtrlD, bool kBorders>
__attribute__((target("avx2"))) std::size_t scanAvx2(const char* data, std::size_t n) noexcept {
  VEZEL4_SCAN_LOOP(__m256i, 32, _mm256_loadu_si256, _mm256_cmpeq_epi8, _mm256_set1_epi8, _mm256_and_si256,
                   _mm256_movemask_epi8);
}

template <bool kEndOfFile, bool kCtrlD, bool kBorders>
std::size_t scanSse2(const char* data, std::size_t n) noexcept {
  VEZEL4_SCAN_LOOP(__m128i, 16, _mm_loadu_si128, _mm_cmpeq_epi8, _mm_set1_epi8, _mm_and_si128, _mm_movemask_epi8);
}

#undef VEZEL4_SCAN_LOOP

bool hasAvx2() noexcept {
  static const bool supported = __builtin_cpu_supports("avx2") != 0;
  return supported;
}

template <bool kEndOfFile, bool kCtrlD, bool kBorders>
std::size_t scanWith(const char* data, std::size_t n) noexcept {
  return hasAvx2() ? scanAvx2<kEndOfFile, kCtrlD, kBorders>(data, n)
                   : scanSse2<kEndOfFile, kCtrlD, kBorders>(data, n);
}

#else

template <bool kEndOfFile, bool kCtrlD, bool kBorders>
std::size_t scanWith(const char* data, std::size_t n) noexcept {
  return scanScalar<kEndOfFile, kCtrlD, kBorders>(data, n);
}

#endif

}  // namespace

std::size_t scanCandidates(const char* data, std::size_t n, ScanPatterns patterns) noexcept {
  if (patterns.ctrlD && !patterns.endOfFile && !patterns.borders) {
    const void* hit = std::memchr(data, '\x04', n);
    return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - data) : n;
  }
  const unsigned which = (patterns.endOfFile ? 4U : 0U) | (patterns.ctrlD ? 2U : 0U) | (patterns.borders ? 1U : 0U);
  switch (which) {
    case 0: return n;
    case 1: return scanWith<false, false, true>(data, n);
    case 3: return scanWith<false, true, true>(data, n);
    case 4: return scanWith<true, false, false>(data, n);
    case 5: return scanWith<true, false, true>(data, n);
    case 6: return scanWith<true, true, false>(data, n);
    default: return scanWith<true, true, true>(data, n);
  }
}

// The scalar form is the reference the vector forms are tested against.
std::size_t scanCandidatesScalar(const char* data, std::size_t n, ScanPatterns patterns) noexcept {
  const unsigned which = (patterns.endOfFile ? 4U : 0U) | (patterns.ctrlD ? 2U : 0U) | (patterns.borders ? 1U : 0U);
  switch (which) {
    case 0: return n;
    case 1: return scanScalar<false, false, true>(data, n);
    case 2: return scanScalar<false, true, false>(data, n);
    case 3: return scanScalar<false, true, true>(data, n);
    case 4: return scanScalar<true, false, false>(data, n);
    case 5: return scanScalar<true, false, true>(data, n);
    case 6: return scanScalar<true, true, false>(data, n);
    default: return scanScalar<true, true, true>(data, n);
  }
}

}  // namespace vezel4::filter::detail
