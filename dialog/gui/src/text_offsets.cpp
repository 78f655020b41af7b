/*
 * Converts between UTF-16 indexes and character offsets by walking the text from its start, so
 * each conversion takes time in proportion to the distance walked.
 */
#include "text_offsets.h"

#include <algorithm>
#include <cstddef>

namespace vezel4::gui {
namespace {

// The number of units of the character that starts at `index` (1 or 2).
std::size_t unitsAt(std::u16string_view units, std::size_t index) noexcept {
  // The mask keeps the top six bits, which mark 0xD800–0xDBFF as first and 0xDC00–0xDFFF as second
  // halves.
  const bool high = (units[index] & 0xFC00U) == 0xD800U;
  const bool pair = high && index + 1 < units.size() && (units[index + 1] & 0xFC00U) == 0xDC00U;
  return pair ? 2 : 1;
}

}  // namespace

long characterCount(std::u16string_view units) noexcept {
  long count = 0;
  for (std::size_t i = 0; i < units.size(); i += unitsAt(units, i)) ++count;
  return count;
}

long unitIndexOfCharacter(std::u16string_view units, long offset) noexcept {
  std::size_t i = 0;
  for (long n = 0; n < offset && i < units.size(); ++n) i += unitsAt(units, i);
  return static_cast<long>(i);
}

long characterOffsetOfUnit(std::u16string_view units, long index) noexcept {
  const std::size_t end =
      static_cast<std::size_t>(std::clamp(index, 0L, static_cast<long>(units.size())));
  long offset = 0;
  std::size_t i = 0;
  while (i < end) {
    const std::size_t next = i + unitsAt(units, i);
    // In "a😀b" (4 units), index 2 lies inside the pair at 1 and 2, so the result is 1.
    if (next > end) break;  // `index` is inside this pair
    i = next;
    ++offset;
  }
  return offset;
}

toolkit::NSRange wholeCharacters(std::u16string_view units, toolkit::NSRange range) noexcept {
  const long size = static_cast<long>(units.size());
  const auto insidePair = [&](long index) {
    return index > 0 && index < size &&
           (units[static_cast<std::size_t>(index - 1)] & 0xFC00U) == 0xD800U &&
           (units[static_cast<std::size_t>(index)] & 0xFC00U) == 0xDC00U;
  };
  long start = std::clamp(range.location, 0L, size);
  long end = std::clamp(range.location + range.length, start, size);
  // Emptiness is noted before `start` moves; otherwise a caret inside a pair would become a
  // selection. In "a😀b", {2, 0} gives {1, 0}, while {2, 1} gives {1, 2}.
  const bool empty = start == end;
  if (insidePair(start)) --start;
  if (empty) end = start;
  if (insidePair(end)) ++end;
  return {start, end - start};
}

}  // namespace vezel4::gui
