#pragma once
// The candidate scan, written once over an instruction-set traits type. Each translation unit
// that includes this header compiles its own copy (internal linkage), with its own target flags,
// so code built for one instruction set never ends up in another's path.
//
// A traits type gives: Vec (kWidth bytes), Mask (one flag per byte of a Vec), load(p), eq(v, c)
// (bytes equal to c), eqAnd(m, v, c) (m and eq(v, c)), orm, none(), any(m) and bits(m) (the flags
// as the low kWidth bits of an integer).

#include <algorithm>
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

// Candidates are positions where two bytes of a pattern are in place; matchesAt confirms them.
template <class Isa, bool kEndOfFile, bool kCtrlD, bool kBorders>
inline typename Isa::Mask candidatesAt(const char* p) noexcept {
  const typename Isa::Vec b0 = Isa::load(p);
  typename Isa::Mask found = Isa::none();
  if constexpr (kEndOfFile)
    found = Isa::orm(found, Isa::eqAnd(Isa::eq(b0, '%'), Isa::load(p + 5), '\n'));
  if constexpr (kCtrlD) found = Isa::orm(found, Isa::eq(b0, '\x04'));
  if constexpr (kBorders) {
    // "ESPrs" by its 'E' and "translate" by its "sl": both have that 's' four bytes on, so one
    // comparison serves both.
    const auto first = Isa::orm(Isa::eq(b0, 'E'), Isa::eq(Isa::load(p + 5), 'l'));
    found = Isa::orm(found, Isa::eqAnd(first, Isa::load(p + 4), 's'));
  }
  return found;
}

constexpr std::size_t kStep = 64;        // byte positions per step of the scan
constexpr std::size_t kChunkSteps = 32;  // steps worked out before their candidates are visited
constexpr std::size_t kGroupSteps = 4;   // steps looked at together first when that pays

// One bit per candidate for each of the `steps` (<= 32) steps from data + i; returns one bit per
// step that holds any. The vectors of a step are only gathered into a bit mask when one of them
// holds a candidate. Kept out of line: the vector constants stay in registers here, while the
// visitor, which may clobber every vector register, runs elsewhere.
template <class Isa, bool kEndOfFile, bool kCtrlD, bool kBorders>
[[gnu::noinline]] std::uint32_t stepMasks(const char* data, std::size_t i, std::size_t steps,
                                          std::uint64_t* masks) noexcept {
  constexpr std::size_t kVectors = kStep / Isa::kWidth;
  std::uint32_t live = 0;
  for (std::size_t s = 0; s < steps; ++s, i += kStep) {
    if constexpr (!kBorders) {
      // Without the border patterns the first bytes alone, '%' and 0x04, are rare in PostScript:
      // a group of steps without them needs no more than one comparison per vector.
      if (s % kGroupSteps == 0 && steps - s >= kGroupSteps) {
        typename Isa::Mask first = Isa::none();
        for (std::size_t k = 0; k < kGroupSteps * kVectors; ++k) {
          const typename Isa::Vec b0 = Isa::load(data + i + k * Isa::kWidth);
          if constexpr (kEndOfFile) first = Isa::orm(first, Isa::eq(b0, '%'));
          if constexpr (kCtrlD) first = Isa::orm(first, Isa::eq(b0, '\x04'));
        }
        if (!Isa::any(first)) {
          s += kGroupSteps - 1;
          i += (kGroupSteps - 1) * kStep;
          continue;
        }
      }
    }
    const char* const p = data + i;
    typename Isa::Mask found[kVectors];
    typename Isa::Mask any = Isa::none();
    for (std::size_t k = 0; k < kVectors; ++k) {
      found[k] = candidatesAt<Isa, kEndOfFile, kCtrlD, kBorders>(p + k * Isa::kWidth);
      any = Isa::orm(any, found[k]);
    }
    if (Isa::any(any)) {
      std::uint64_t mask = 0;
      for (std::size_t k = 0; k < kVectors; ++k) mask |= Isa::bits(found[k]) << (k * Isa::kWidth);
      masks[s] = mask;
      live |= std::uint32_t{1} << s;
    }
  }
  return live;
}

template <class Isa, bool kEndOfFile, bool kCtrlD, bool kBorders>
std::size_t scanLoop(const char* data, std::size_t from, std::size_t n,
                     const CandidateVisitor& visitor) noexcept {
  std::uint64_t masks[kChunkSteps];
  std::size_t i = from;  // everything before it has been looked at
  while (i < n) {
    const std::size_t chunk = i;
    // After a first step that ends where the data is aligned to a step, the steps' first loads
    // are aligned (none of them straddles two cache lines).
    const auto misaligned =
        static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(data + chunk) % kStep);
    const std::size_t steps =
        misaligned != 0 ? 1 : std::min(kChunkSteps, (n - chunk + kStep - 1) / kStep);
    const std::size_t chunkEnd =
        std::min(n, chunk + (misaligned != 0 ? kStep - misaligned : steps * kStep));
    // Only the steps that hold a candidate are visited.
    for (std::uint32_t live =
             stepMasks<Isa, kEndOfFile, kCtrlD, kBorders>(data, chunk, steps, masks);
         live != 0 && i < chunkEnd; live &= live - 1U) {
      const auto s = static_cast<std::size_t>(__builtin_ctz(live));
      const std::size_t stepStart = chunk + s * kStep;
      if (stepStart + kStep <= i) continue;  // a visit went on past it
      std::uint64_t mask = masks[s];
      if (i > stepStart) mask &= ~std::uint64_t{0} << (i - stepStart);
      if (chunkEnd - stepStart < kStep) mask &= (std::uint64_t{1} << (chunkEnd - stepStart)) - 1U;
      while (mask != 0) {
        const auto bit = static_cast<std::size_t>(__builtin_ctzll(mask));
        mask &= mask - 1U;
        if (!matchesAt<kEndOfFile, kCtrlD, kBorders>(data + stepStart + bit)) continue;
        const std::size_t resume = visitor.visit(visitor.context, stepStart + bit);
        if (resume == kStopScan) return stepStart + bit;
        i = resume;
        if (resume >= stepStart + kStep) break;  // the scan goes on past this step
        mask &= ~std::uint64_t{0} << (resume - stepStart);
      }
    }
    i = std::max(i, chunkEnd);
  }
  return n;
}

template <class Isa>
std::size_t scanWith(const char* data, std::size_t from, std::size_t n, ScanPatterns patterns,
                     const CandidateVisitor& visitor) noexcept {
  const unsigned which =
      (patterns.endOfFile ? 4U : 0U) | (patterns.ctrlD ? 2U : 0U) | (patterns.borders ? 1U : 0U);
  switch (which) {
    case 0:
      return n;
    case 1:
      return scanLoop<Isa, false, false, true>(data, from, n, visitor);
    case 2:
      return scanLoop<Isa, false, true, false>(data, from, n, visitor);
    case 3:
      return scanLoop<Isa, false, true, true>(data, from, n, visitor);
    case 4:
      return scanLoop<Isa, true, false, false>(data, from, n, visitor);
    case 5:
      return scanLoop<Isa, true, false, true>(data, from, n, visitor);
    case 6:
      return scanLoop<Isa, true, true, false>(data, from, n, visitor);
    default:
      return scanLoop<Isa, true, true, true>(data, from, n, visitor);
  }
}

}  // namespace
}  // namespace vezel4::filter::detail
