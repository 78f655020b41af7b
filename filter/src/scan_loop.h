#pragma once
// The candidate scan, written once over an instruction-set traits type. Each translation unit
// that includes this header compiles its own copy (internal linkage), with its own target flags,
// so code built for one instruction set never ends up in another's path.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan.h"

namespace vezel4::filter::detail {
namespace {  // NOLINT(google-build-namespaces): one private copy per instruction set

template <bool kEndOfFile, bool kCtrlD, bool kBorders>
inline bool matchesAt(const char* p) noexcept {
  if (kEndOfFile && std::memcmp(p, "%%EOF\n", 6) == 0) return true;
  if (kCtrlD && *p == '\x04') return true;
  if (kBorders) {
    if (std::memcmp(p, "ESPrs", 5) == 0 && (p[5] == '\n' || p[5] == '\r')) return true;
    if (std::memcmp(p, "translate", 9) == 0) return true;
  }
  return false;
}

// Candidates are positions where the first and the last byte of a pattern (and for "translate"
// one more) are in place;
// matchesAt confirms them. Two vectors are tested per step and their masks (one bit per byte
// position) are only worked out when either holds a candidate.
template <class Isa, bool kEndOfFile, bool kCtrlD, bool kBorders>
inline typename Isa::Vec candidatesAt(const char* p) noexcept {
  using Vec = typename Isa::Vec;
  const Vec b0 = Isa::load(p);
  Vec found = Isa::zero();
  if constexpr (kEndOfFile) found = Isa::orv(found, Isa::andv(Isa::eq(b0, '%'), Isa::eq(Isa::load(p + 5), '\n')));
  if constexpr (kCtrlD) found = Isa::orv(found, Isa::eq(b0, '\x04'));
  if constexpr (kBorders) {
    found = Isa::orv(found, Isa::andv(Isa::eq(b0, 'E'), Isa::eq(Isa::load(p + 4), 's')));
    // "translate" by three of its bytes: t and e alone meet too often in PostScript words.
    const auto te = Isa::andv(Isa::eq(b0, 't'), Isa::eq(Isa::load(p + 8), 'e'));
    found = Isa::orv(found, Isa::andv(te, Isa::eq(Isa::load(p + 5), 'l')));
  }
  return found;
}

template <class Isa, bool kEndOfFile, bool kCtrlD, bool kBorders>
std::size_t scanLoop(const char* data, std::size_t n) noexcept {
  constexpr std::size_t kStep = 2 * Isa::kWidth;
  for (std::size_t i = 0; i < n; i += kStep) {
    const char* p = data + i;
    const auto low = candidatesAt<Isa, kEndOfFile, kCtrlD, kBorders>(p);
    const auto high = candidatesAt<Isa, kEndOfFile, kCtrlD, kBorders>(p + Isa::kWidth);
    if (Isa::mask(Isa::orv(low, high)) == 0) continue;
    std::uint64_t mask = Isa::mask(low) | (Isa::mask(high) << Isa::kWidth);
    if (n - i < kStep) mask &= (std::uint64_t{1} << (n - i)) - 1U;
    while (mask != 0) {
      const auto bit = static_cast<std::size_t>(__builtin_ctzll(mask));
      if (matchesAt<kEndOfFile, kCtrlD, kBorders>(p + bit)) return i + bit;
      mask &= mask - 1U;
    }
  }
  return n;
}

template <class Isa>
std::size_t scanWith(const char* data, std::size_t n, ScanPatterns patterns) noexcept {
  const unsigned which = (patterns.endOfFile ? 4U : 0U) | (patterns.ctrlD ? 2U : 0U) | (patterns.borders ? 1U : 0U);
  switch (which) {
    case 0: return n;
    case 1: return scanLoop<Isa, false, false, true>(data, n);
    case 2: return scanLoop<Isa, false, true, false>(data, n);
    case 3: return scanLoop<Isa, false, true, true>(data, n);
    case 4: return scanLoop<Isa, true, false, false>(data, n);
    case 5: return scanLoop<Isa, true, false, true>(data, n);
    case 6: return scanLoop<Isa, true, true, false>(data, n);
    default: return scanLoop<Isa, true, true, true>(data, n);
  }
}

}  // namespace
}  // namespace vezel4::filter::detail
