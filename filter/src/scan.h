#pragma once
// Finding the places where a line piece may need the copy loop's rules.

#include <cstddef>

namespace vezel4::filter::detail {

// Patterns the copy loop looks for.
struct ScanPatterns {
  bool endOfFile = false;  // "%%EOF" LF (until the first one has armed the Ctrl-D rule)
  bool ctrlD = false;      // the byte 0x04 (once armed)
  bool borders = false;    // "ESPrs" followed by LF or CR, and "translate"
};

// Bytes past `n` that scanCandidates may read.
inline constexpr std::size_t kScanLookAhead = 128;

// Offset of the first i in [0, n) where one of the chosen patterns starts at data[i], or n.
// data[0 .. n + kScanLookAhead) must be readable.
std::size_t scanCandidates(const char* data, std::size_t n, ScanPatterns patterns) noexcept;

// The same answer, one byte position at a time (for tests of the vector forms).
std::size_t scanCandidatesScalar(const char* data, std::size_t n, ScanPatterns patterns) noexcept;

}  // namespace vezel4::filter::detail
