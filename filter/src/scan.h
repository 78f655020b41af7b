#pragma once
// Finding the places where a line piece may need the copy loop's rules.

#include <cstddef>
#include <cstdint>

namespace vezel4::filter::detail {

// Patterns the copy loop looks for.
struct ScanPatterns {
  bool endOfFile = false;  // "%%EOF" LF (until the first one has armed the Ctrl-D rule)
  bool ctrlD = false;      // the byte 0x04 (once armed)
  bool borders = false;    // "ESPrs" followed by LF or CR, and "translate"
};

// Bytes past `n` that the scans may read.
inline constexpr std::size_t kScanLookAhead = 128;

// What a visitor returns to end the scan at the candidate it was given.
inline constexpr std::size_t kStopScan = SIZE_MAX;

// Receives the candidates of a scan in order. `visit` gets the offset `at` of a candidate and
// returns the offset where the scan goes on (> at; candidates before it are skipped), or
// kStopScan.
struct CandidateVisitor {
  std::size_t (*visit)(void* context, std::size_t at) noexcept;
  void* context;
};

// Hands every i in [from, n) where one of the chosen patterns starts at data[i] to `visitor`, in
// order, and continues where the visitor says. Returns the offset of the candidate at which the
// visitor stopped the scan, or n. data[0 .. n + kScanLookAhead) must be readable.
std::size_t visitCandidates(const char* data, std::size_t from, std::size_t n,
                            ScanPatterns patterns, const CandidateVisitor& visitor) noexcept;

// Offset of the first i in [0, n) where one of the chosen patterns starts at data[i], or n.
// data[0 .. n + kScanLookAhead) must be readable.
std::size_t scanCandidates(const char* data, std::size_t n, ScanPatterns patterns) noexcept;

// The same answer, one byte position at a time (for tests of the vector forms).
std::size_t scanCandidatesScalar(const char* data, std::size_t n, ScanPatterns patterns) noexcept;

// The vector forms of the scan; visitCandidates takes the best one the processor has.
enum class ScanForm { sse2, avx2, avx512 };

// Whether this processor runs `form` (never outside x86-64).
bool scanFormSupported(ScanForm form) noexcept;

// visitCandidates in the given form, which must be supported (for tests of each form).
std::size_t visitCandidatesAs(ScanForm form, const char* data, std::size_t from, std::size_t n,
                              ScanPatterns patterns, const CandidateVisitor& visitor) noexcept;

}  // namespace vezel4::filter::detail
