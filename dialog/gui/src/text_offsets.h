#pragma once
// Positions in a text as GTK counts them (characters: code points) and as the toolkit counts them
// (UTF-16 units). An unpaired surrogate is one character: the entry shows it as U+FFFD, which is
// one character too (cf::String::utf8).

#include <string_view>

#include "toolkit/view.h"

namespace vezel4::gui {

// The number of characters of `units`.
[[nodiscard]] long characterCount(std::u16string_view units) noexcept;

// The UTF-16 index at which the character `offset` starts; `offset` is clamped to 0 … the
// character count (the count gives the length of `units`).
[[nodiscard]] long unitIndexOfCharacter(std::u16string_view units, long offset) noexcept;

// The offset of the character that starts at or contains the UTF-16 index `index`; an index
// between the two units of a surrogate pair gives the pair's offset. `index` is clamped to
// 0 … the length of `units`.
[[nodiscard]] long characterOffsetOfUnit(std::u16string_view units, long index) noexcept;

// `range` (UTF-16 units of `units`, within them) widened so that it splits no surrogate pair: a
// start between the two units of a pair moves before the pair, an end inside one after it; an
// empty range (a caret) inside a pair moves before it and stays empty.
[[nodiscard]] toolkit::NSRange wholeCharacters(std::u16string_view units,
                                               toolkit::NSRange range) noexcept;

}  // namespace vezel4::gui
