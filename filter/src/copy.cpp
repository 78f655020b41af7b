#include "filter/copy.h"

#include <array>
#include <cstring>

#include "numbers.h"
#include "scan.h"

namespace vezel4::filter {
namespace {

constexpr std::size_t kPieceMax = kLineBufferSize - 1;

// Bytes at the end of the buffer that are not scanned until more input has come (or the input
// has ended), so that every candidate the scan reports has its whole pattern in the buffer.
constexpr std::size_t kPatternTail = 8;

bool contains(const char* text, const char* pattern) noexcept { return std::strstr(text, pattern) != nullptr; }

// Offset of the start of the line piece that holds `bytes[at]`, where bytes[0] is the start of a
// piece and bytes[at] is not an LF. A piece begins after every LF and after every CR that is not
// followed by LF (an LF after CR belongs to the CR's piece, or is a piece of its own when the CR
// filled the piece; either way the next piece begins after that LF), and every 1023 bytes along
// a line without line ends.
std::size_t pieceStart(std::span<const char> bytes, std::size_t at) noexcept {
  const char* const base = bytes.data();
  const auto* lf = static_cast<const char*>(::memrchr(base, '\n', at));
  const char* from = lf != nullptr ? lf + 1 : base;
  const auto* cr = static_cast<const char*>(::memrchr(from, '\r', static_cast<std::size_t>(base + at - from)));
  const char* last = cr != nullptr ? cr : lf;
  const std::size_t lineStart = last != nullptr ? static_cast<std::size_t>(last - base) + 1 : 0;
  return lineStart + (at - lineStart) / kPieceMax * kPieceMax;
}

}  // namespace

void adjustBorder(CopyState& state, std::span<char> line, std::size_t& length) noexcept {
  const char* const text = line.data();
  if (contains(text, "translate") && contains(text, "scale")) {
    // A line that only looks like a transformation (a procedure definition, say) must not leave
    // a scale the stroke adjustment cannot divide by.
    if (const auto scale = detail::readTransformScale(text); scale && *scale != 0.0F) state.scale = *scale;
  }
  if (contains(text, "ESPrs\n") || contains(text, "ESPrs\r")) {
    auto stroke = detail::readStroke(text);
    if (stroke && stroke->w != 0.0F && stroke->h != 0.0F) {
      const float d = 1.0F / state.scale;
      stroke->x = stroke->x + d;
      stroke->y = stroke->y + d;
      stroke->w = stroke->w - 2 * d;
      stroke->h = stroke->h - 2 * d;
      length = detail::writeStroke(line, *stroke);
    }
  }
}

bool processLine(CopyState& state, std::span<char> line, std::size_t& length) noexcept {
  if (state.borders) adjustBorder(state, line, length);
  const std::size_t textLength = ::strnlen(line.data(), length);
  if (textLength == 6 && std::memcmp(line.data(), "%%EOF\n", 6) == 0) {
    state.endOfFileSeen = true;
    return true;
  }
  return !(state.endOfFileSeen && textLength == 1 && line[0] == '\x04');
}

void copyLines(InputStream& input, Output& out, CopyState& state) {
  std::array<char, kLineBufferSize> line{};
  while (out.error() == 0) {
    const auto stored = psgets(line, input);
    if (!stored) return;
    std::size_t length = *stored;
    if (processLine(state, line, length)) out.putBytes({line.data(), length});
  }
}

void copyJob(InputStream& input, Output& out, CopyState& state, const CancelFlag* cancel) {
  std::array<char, kLineBufferSize> line{};
  std::size_t scanned = 0;  // bytes at the start of input.available() known to hold no candidate
  for (;;) {
    if (out.error() != 0) return;
    const std::span<const char> bytes = input.available();
    // A cancelled job ends where its input has come to: what was read is still written, by the
    // same rules, before the caller closes the PJL job.
    const bool last = input.ended() || (cancel != nullptr && *cancel != 0);
    const std::size_t limit = last ? bytes.size() : (bytes.size() > kPatternTail ? bytes.size() - kPatternTail : 0);
    if (scanned >= limit) {
      if (last) {
        out.putBytes(bytes);
        input.consume(bytes.size());
        return;
      }
      // Pass on what was scanned except the piece the scan stopped in, which may still turn out
      // to need the rules, and read on.
      const std::size_t cut = pieceStart(bytes, scanned);
      out.putBytes(bytes.first(cut));
      input.consume(cut);
      scanned -= cut;
      input.fillMore();
      continue;
    }
    const detail::ScanPatterns patterns{!state.endOfFileSeen, state.endOfFileSeen, state.borders};
    const std::size_t hit = scanned + detail::scanCandidates(bytes.data() + scanned, limit - scanned, patterns);
    if (hit == limit) {
      scanned = limit;
      continue;
    }
    // Everything before the piece that holds the pattern is unchanged; the piece itself goes
    // through the rules exactly as the plain loop runs it.
    const std::size_t start = pieceStart(bytes, hit);
    out.putBytes(bytes.first(start));
    input.consume(start);
    const auto stored = psgets(line, input);
    if (!stored) return;
    std::size_t length = *stored;
    if (processLine(state, line, length)) out.putBytes({line.data(), length});
    scanned = 0;
  }
}

}  // namespace vezel4::filter
