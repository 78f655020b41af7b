#include "filter/copy.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "numbers.h"
#include "scan.h"

namespace vezel4::filter {
namespace {

constexpr std::size_t kPieceMax = kLineBufferSize - 1;

// Bytes at the end of the buffer that are not scanned until more input has come (or the input
// has ended), so that every candidate the scan reports has its whole pattern in the buffer.
constexpr std::size_t kPatternTail = 8;

bool contains(const char* text, const char* pattern) noexcept {
  return std::strstr(text, pattern) != nullptr;
}

// The end-of-file rules on a piece of `length` (> 0) bytes, by its text (the bytes before the
// first NUL). Returns whether the piece is written.
bool passesEndOfFile(CopyState& state, const char* piece, std::size_t length) noexcept {
  if (length >= 6 && std::memcmp(piece, "%%EOF\n", 6) == 0 && (length == 6 || piece[6] == '\0')) {
    state.endOfFileSeen = true;
    return true;
  }
  return !(state.endOfFileSeen && piece[0] == '\x04' && (length == 1 || piece[1] == '\0'));
}

constexpr bool isLineEnd(char c) noexcept { return c == '\n' || c == '\r'; }

#if defined(__SSE2__)
// One bit per byte of the 32 at `p` that is an LF or a CR.
std::uint32_t lineEndBits(const char* p) noexcept {
  const auto ends = [](const char* q) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i found = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                       _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(found));
  };
  return ends(p) | (ends(p + 16) << 16U);
}
#endif

// Offset just past the last LF or CR in bytes[floor, at), or floor. Reads only bytes[0, at):
// lines are short, so the 32 bytes before `at` nearly always hold the answer.
std::size_t lineStartBefore(const char* bytes, std::size_t floor, std::size_t at) noexcept {
#if defined(__SSE2__)
  for (; at >= 32 && at > floor; at -= 32) {
    std::uint32_t bits = lineEndBits(bytes + at - 32);
    if (floor > at - 32) bits &= ~((std::uint32_t{1} << (floor - (at - 32))) - 1U);
    if (bits != 0) return at - 32 + (32 - static_cast<std::size_t>(__builtin_clz(bits)));
  }
#endif
  for (; at > floor; --at) {
    if (isLineEnd(bytes[at - 1])) return at;
  }
  return floor;
}

// Offset of the first LF or CR in bytes[from, limit), or limit. May read up to 32 bytes past
// `limit` (the input block is followed by its slack).
std::size_t lineEndFrom(const char* bytes, std::size_t from, std::size_t limit) noexcept {
#if defined(__SSE2__)
  for (; from < limit; from += 32) {
    if (const std::uint32_t bits = lineEndBits(bytes + from); bits != 0) {
      return std::min(limit, from + static_cast<std::size_t>(__builtin_ctz(bits)));
    }
  }
  return limit;
#else
  while (from < limit && !isLineEnd(bytes[from])) ++from;
  return from;
#endif
}

// Offset of the start of the line piece that holds bytes[at], where bytes[floor] (floor <= at)
// starts a piece. A piece begins after every LF and after every CR that is not followed by LF
// (an LF after CR belongs to the CR's piece, or is a piece of its own when the CR filled the
// piece; either way the next piece begins after that LF), and every 1023 bytes along a line
// without line ends.
std::size_t pieceStart(const char* bytes, std::size_t floor, std::size_t at) noexcept {
  const std::size_t lineStart = lineStartBefore(bytes, floor, at);
  return lineStart + (at - lineStart) / kPieceMax * kPieceMax;
}

// Offset just past the piece that starts at `start` and holds no line end before `from`
// (start < from <= start + 1023), as psgets would cut it; 0 when the piece may go on past the
// bytes read so far.
std::size_t pieceEnd(std::span<const char> bytes, std::size_t start, std::size_t from,
                     bool last) noexcept {
  const std::size_t limit = std::min(start + kPieceMax, bytes.size());
  const std::size_t lineEnd = lineEndFrom(bytes.data(), from, limit);
  if (lineEnd == limit) return start + kPieceMax <= bytes.size() || last ? limit : 0;
  std::size_t end = lineEnd + 1;
  if (bytes[lineEnd] == '\r' && end - start < kPieceMax) {  // an LF after it joins the piece
    if (end == bytes.size()) return last ? end : 0;
    if (bytes[end] == '\n') ++end;
  }
  return end;
}

// Whether the text [p, end), which ends at end or at a NUL before it, holds `pattern`.
bool textHolds(const char* p, const char* end, std::string_view pattern) noexcept {
  for (; static_cast<std::size_t>(end - p) >= pattern.size() && *p != '\0'; ++p) {
    if (*p == pattern.front() && std::memcmp(p, pattern.data(), pattern.size()) == 0) return true;
  }
  return false;
}

bool textHoldsStrokeName(const char* p, const char* end) noexcept {
  for (; end - p >= 6 && *p != '\0'; ++p) {
    if (*p == 'E' && std::memcmp(p, "ESPrs", 5) == 0 && isLineEnd(p[5])) return true;
  }
  return false;
}

// The words of a piece of at most 64 bytes (runs of bytes that are not white space), one bit
// per byte.
struct Words {
  std::uint64_t starts = 0;  // the first byte of each word
  std::uint64_t ends = 0;    // the last byte of each word
  std::uint64_t digits = 0;
  std::uint64_t points = 0;

  // The bits of the bytes first to last.
  static std::uint64_t span(std::size_t first, std::size_t last) noexcept {
    return (~std::uint64_t{0} >> (63 - last)) & (~std::uint64_t{0} << first);
  }
  // Whether the bytes first to last are all digits or points.
  [[nodiscard]] bool numeric(std::size_t first, std::size_t last) const noexcept {
    return (span(first, last) & ~(digits | points)) == 0;
  }
  // Takes the next word: offsets of its first and last byte. There must be one.
  void next(std::size_t& first, std::size_t& last) noexcept {
    first = static_cast<std::size_t>(__builtin_ctzll(starts));
    last = static_cast<std::size_t>(__builtin_ctzll(ends));
    starts &= starts - 1U;
    ends &= ends - 1U;
  }
};

#if defined(__SSE2__)
// Reads 64 bytes from `p`; only the first `size` (<= 64) count.
Words findWords(const char* p, std::size_t size) noexcept {
  std::uint64_t space = 0;
  std::uint64_t digits = 0;
  std::uint64_t points = 0;
  const auto bits = [](__m128i found) {
    return static_cast<std::uint64_t>(_mm_movemask_epi8(found));
  };
  for (unsigned k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    // White space as isspace has it: ' ' and '\t' to '\r' (the signed comparisons leave out
    // bytes from 0x80 on).
    const __m128i controls = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('\t' - 1)),
                                           _mm_cmplt_epi8(v, _mm_set1_epi8('\r' + 1)));
    space |= bits(_mm_or_si128(controls, _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')))) << (16 * k);
    digits |= bits(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                 _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1))))
              << (16 * k);
    points |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))) << (16 * k);
  }
  const std::uint64_t valid = size >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << size) - 1U;
  const std::uint64_t word = ~space & valid;
  return {word & ~(word << 1U), word & ~(word >> 1U), digits & valid, points & valid};
}
#endif

enum class Border {
  unchanged,  // the piece is written as it is (the current scale may have changed)
  rewritten,  // the piece is replaced by the stroke written into the line buffer
  unsure,     // a form only the plain rule settles; nothing has changed
};

// The border rule over a reader of the piece's text, in the order sscanf reads the two
// patterns. The reader gives number(value) (one "%f"), literal(word) (white space, then the
// word; nothing is taken when it does not follow), holds(word) and holdsStrokeName() (the text
// from the reader's position on holds the word, or "ESPrs" and a line end, before any NUL).
template <class Reader>
Border borderRule(CopyState& state, Reader& in, std::span<char> line,
                  std::size_t& length) noexcept {
  const auto stop = [](detail::Conversion c) {
    return c == detail::Conversion::failed ? Border::unchanged : Border::unsure;
  };
  detail::Rectangle r;
  for (float* value : {&r.x, &r.y}) {
    if (const auto c = in.number(*value); c != detail::Conversion::assigned) return stop(c);
  }
  if (in.literal("translate")) {
    // "%f %f translate %f": no stroke can follow, and what was read holds no "scale".
    float scale = 0;
    if (const auto c = in.number(scale); c != detail::Conversion::assigned) return stop(c);
    if (scale != 0.0F && in.holds("scale")) state.scale = scale;
    return Border::unchanged;
  }
  for (float* value : {&r.w, &r.h}) {
    if (const auto c = in.number(*value); c != detail::Conversion::assigned) return stop(c);
  }
  // Four numbers and white space hold no stroke name: searching on from here is enough.
  if (r.w == 0.0F || r.h == 0.0F || !in.holdsStrokeName()) return Border::unchanged;
  length = detail::writeStroke(line, detail::shrinkBorder(r, state.scale));
  return Border::rewritten;
}

// Reads the text [p, end) of a piece in the input block (followed by its slack) number by
// number, exactly as sscanf; only the forms readNumber does not settle are `unsure`.
class TextReader {
 public:
  TextReader(const char* p, const char* end) noexcept : p_(p), end_(end) {}

  detail::Conversion number(float& value) noexcept {
    return detail::readNumberAhead(p_, end_, value);
  }
  bool literal(std::string_view word) noexcept {
    while (p_ != end_ && detail::isSpace(*p_)) ++p_;
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::memcmp(p_, word.data(), word.size()) != 0) {
      return false;
    }
    p_ += word.size();
    return true;
  }
  [[nodiscard]] bool holds(std::string_view word) const noexcept {
    return textHolds(p_, end_, word);
  }
  [[nodiscard]] bool holdsStrokeName() const noexcept { return textHoldsStrokeName(p_, end_); }

 private:
  const char* p_;
  const char* end_;
};

#if defined(__SSE2__)
// Reads a piece of at most 64 bytes word by word, with every word found at once; a number is a
// word of digits with at most one point. Anything else, and any word that only sscanf could
// read, is `unsure`.
class WordReader {
 public:
  WordReader(const char* piece, std::size_t size) noexcept
      : piece_(piece), end_(piece + size), words_(findWords(piece, size)) {}

  detail::Conversion number(float& value) noexcept {
    if (words_.starts == 0) return detail::Conversion::failed;  // the text ends in white space
    words_.next(first_, last_);
    return wordNumber(value) ? detail::Conversion::assigned : detail::Conversion::unsure;
  }
  bool literal(std::string_view word) noexcept {
    if (words_.starts == 0) return false;
    Words rest = words_;
    std::size_t first = 0;
    std::size_t last = 0;
    rest.next(first, last);
    if (last - first + 1 != word.size() ||
        std::memcmp(piece_ + first, word.data(), word.size()) != 0)
      return false;
    words_ = rest;
    first_ = first;
    last_ = last;
    return true;
  }
  [[nodiscard]] bool holds(std::string_view word) const noexcept {
    // The spooler's own line has the word after one more number, which (like white space) holds
    // no NUL that would end the text before it.
    if (words_.starts != 0) {
      Words rest = words_;
      std::size_t first = 0;
      std::size_t last = 0;
      rest.next(first, last);
      if (words_.numeric(first, last) && rest.starts != 0) {
        rest.next(first, last);
        if (last - first + 1 == word.size() &&
            std::memcmp(piece_ + first, word.data(), word.size()) == 0)
          return true;
      }
    }
    return textHolds(after(), end_, word);
  }
  [[nodiscard]] bool holdsStrokeName() const noexcept { return textHoldsStrokeName(after(), end_); }

 private:
  [[nodiscard]] const char* after() const noexcept { return piece_ + last_ + 1; }

  // The word just taken as a plain number, when the exact fast route can have it.
  bool wordNumber(float& value) const noexcept {
    const std::size_t length = last_ - first_ + 1;
    if (length > 8 || !words_.numeric(first_, last_)) return false;
    const std::uint64_t word = Words::span(first_, last_);
    const std::uint64_t points = word & words_.points;
    if ((points & (points - 1U)) != 0 || (word & words_.digits) == 0) return false;
    const std::size_t point =
        points != 0 ? static_cast<std::size_t>(__builtin_ctzll(points)) - first_ : length;
    return detail::readShortDecimal(piece_ + first_, length, point, value);
  }

  const char* piece_;
  const char* end_;
  Words words_;
  std::size_t first_ = 0;  // the word taken last
  std::size_t last_ = 0;
};
#endif

// The border rule on the piece [piece, piece + size) where it lies in the input block, without
// copying it, with the result of the plain rule (adjustBorder). A piece whose first bytes
// cannot start a number is left at once; short pieces that start with a digit or a point (the
// spooler's lines) are read word by word.
Border adjustBorderInPlace(CopyState& state, const char* piece, std::size_t size,
                           std::span<char> line, std::size_t& length) noexcept {
  const char* const end = piece + size;
  const char* first = piece;
  while (first != end && detail::isSpace(*first)) ++first;
  if (first == end) return Border::unchanged;
#if defined(__SSE2__)
  if (size <= 64 && ((*first >= '0' && *first <= '9') || *first == '.')) {
    WordReader words{piece, size};
    if (const Border border = borderRule(state, words, line, length); border != Border::unsure)
      return border;
  }
#endif
  TextReader text{first, end};
  return borderRule(state, text, line, length);
}

enum class Outcome { keep, rewrite, drop };

// Every rule for the piece [piece, piece + size) of the input block. A rewritten piece is left
// in `line` (length bytes).
Outcome applyRules(CopyState& state, const char* piece, std::size_t size, std::span<char> line,
                   std::size_t& length) noexcept {
  if (state.borders) {
    switch (adjustBorderInPlace(state, piece, size, line, length)) {
      case Border::rewritten:
        return Outcome::rewrite;
      case Border::unchanged:
        break;
      case Border::unsure: {
        // The plain loop's own steps, on a copy of the piece as psgets would have stored it.
        std::memcpy(line.data(), piece, size);
        line[size] = '\0';
        length = size;
        if (!processLine(state, line, length)) return Outcome::drop;
        return length == size && std::memcmp(line.data(), piece, size) == 0 ? Outcome::keep
                                                                            : Outcome::rewrite;
      }
    }
  }
  return passesEndOfFile(state, piece, size) ? Outcome::keep : Outcome::drop;
}

}  // namespace

void adjustBorder(CopyState& state, std::span<char> line, std::size_t& length) noexcept {
  const char* const text = line.data();
  if (contains(text, "translate") && contains(text, "scale")) {
    // A line that only looks like a transformation (a procedure definition, say) must not leave
    // a scale the stroke adjustment cannot divide by.
    if (const auto scale = detail::readTransformScale(text); scale && *scale != 0.0F)
      state.scale = *scale;
  }
  if (contains(text, "ESPrs\n") || contains(text, "ESPrs\r")) {
    const auto stroke = detail::readStroke(text);
    if (stroke && stroke->w != 0.0F && stroke->h != 0.0F) {
      length = detail::writeStroke(line, detail::shrinkBorder(*stroke, state.scale));
    }
  }
}

bool processLine(CopyState& state, std::span<char> line, std::size_t& length) noexcept {
  if (state.borders) adjustBorder(state, line, length);
  return passesEndOfFile(state, line.data(), length);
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

namespace {

// The copy loop's work on one input block: the scan hands it every candidate, and it applies the
// rules to the candidate's piece where the piece lies. Offsets are into the block, which starts
// at a piece start.
class BlockCopy {
 public:
  BlockCopy(CopyState& state, Output& out) noexcept : state_(state), out_(out) {}

  // A new block; `last`: no more bytes will follow it.
  void start(std::span<const char> bytes, bool last) noexcept {
    bytes_ = bytes;
    last_ = last;
    passed_ = 0;
    floor_ = 0;
  }

  // Scans bytes [from, limit) and handles the candidates. Returns where the scan waits for more
  // input, or `limit` when it got there; `patternsChanged` is set when it stopped because a
  // piece armed the Ctrl-D rule (the scan then goes on at the returned offset).
  std::size_t scan(std::size_t from, std::size_t limit, bool& patternsChanged) noexcept {
    const detail::ScanPatterns patterns{!state_.endOfFileSeen, state_.endOfFileSeen,
                                        state_.borders};
    resume_ = kNowhere;
    wait_ = kNowhere;
    const detail::CandidateVisitor visitor{[](void* self, std::size_t at) noexcept {
                                             return static_cast<BlockCopy*>(self)->visit(at);
                                           },
                                           this};
    detail::visitCandidates(bytes_.data(), from, limit, patterns, visitor);
    patternsChanged = resume_ != kNowhere;
    if (patternsChanged) return resume_;
    return wait_ != kNowhere ? wait_ : std::max(limit, floor_);
  }

  // Hands on the bytes before the piece that holds bytes[at] (or all of them) and returns their
  // number: the caller consumes them.
  std::size_t passUpTo(std::size_t at) noexcept {
    const std::size_t cut =
        at < bytes_.size() ? pieceStart(bytes_.data(), floor_, at) : bytes_.size();
    out_.putInPlace(bytes_.subspan(passed_, cut - passed_));
    return cut;
  }

 private:
  static constexpr std::size_t kNowhere = SIZE_MAX;

  std::size_t visit(std::size_t hit) noexcept {
    // No pattern begins with a line end, so the piece holding the hit ends after it.
    const std::size_t start = pieceStart(bytes_.data(), floor_, hit);
    const std::size_t end = pieceEnd(bytes_, start, hit + 1, last_);
    if (end == 0) {  // the rest of the piece is still to come
      wait_ = hit;
      return detail::kStopScan;
    }
    const bool armed = state_.endOfFileSeen;
    std::size_t length = 0;
    const Outcome outcome = applyRules(state_, bytes_.data() + start, end - start, line_, length);
    if (outcome != Outcome::keep) {
      out_.putInPlace(bytes_.subspan(passed_, start - passed_));
      if (outcome == Outcome::rewrite) out_.putBytes({line_.data(), length});
      passed_ = end;
    }
    floor_ = end;
    if (state_.endOfFileSeen != armed) {
      resume_ = end;
      return detail::kStopScan;
    }
    return end;
  }

  CopyState& state_;
  Output& out_;
  std::array<char, kLineBufferSize> line_{};
  std::span<const char> bytes_;
  bool last_ = false;
  std::size_t passed_ = 0;  // the bytes before are handed on (in place, rewritten or dropped)
  std::size_t floor_ = 0;   // a piece start: no candidate before it is left to handle
  std::size_t resume_ = kNowhere;
  std::size_t wait_ = kNowhere;
};

}  // namespace

void copyJob(InputStream& input, Output& out, CopyState& state, const CancelFlag* cancel) {
  BlockCopy block{state, out};
  std::size_t scanned = 0;  // bytes of input.available() that hold no candidate left to handle
  while (out.error() == 0) {
    const std::span<const char> bytes = input.available();
    // A cancelled job ends where its input has come to: what was read is still written, by the
    // same rules, before the caller closes the PJL job.
    const bool last = input.ended() || (cancel != nullptr && *cancel != 0);
    const std::size_t limit =
        last ? bytes.size() : (bytes.size() > kPatternTail ? bytes.size() - kPatternTail : 0);
    block.start(bytes, last);
    std::size_t wait = std::max(scanned, limit);
    for (bool patternsChanged = true; patternsChanged && scanned < limit;) {
      wait = block.scan(scanned, limit, patternsChanged);
      scanned = wait;
    }
    if (last) {
      input.consume(block.passUpTo(bytes.size()));
      break;
    }
    // Pass on what was scanned except the piece the scan waits in, which may still turn out to
    // need the rules. The block's bytes move when more is read, so nothing may refer to them.
    const std::size_t cut = block.passUpTo(wait);
    input.consume(cut);
    scanned = wait - cut;
    out.release();
    input.fillMore();
  }
  out.release();
}

}  // namespace vezel4::filter
