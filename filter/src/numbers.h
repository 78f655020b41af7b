#pragma once
// The two number patterns of the border rewrite, read exactly as sscanf reads them, and the
// "%.2f" rewrite, written exactly as printf writes it. The plain decimal forms that the spooler
// writes take exact fast routines; anything else is left to the standard conversions.

#include <cstddef>
#include <optional>
#include <span>

namespace vezel4::filter::detail {

// What one "%f" conversion does with the text at the cursor.
enum class Conversion {
  assigned,  // a plain number was read and assigned
  failed,    // sscanf would stop here without assigning (no number can start here)
  unsure,    // anything else: only sscanf itself can tell
};

// White space as the "%f" conversion and a blank in a scanf format skip it.
constexpr bool isSpace(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One "%f" conversion over the text that starts at `p` and ends at `end` or at a NUL before it.
// White space is skipped first. A number [+-]digits[.[digits]] or [+-].digits followed by white
// space or the end of the text is assigned to `value`, exactly as strtof rounds it, and `p` moves
// past it. `failed` leaves `p` after the white space; `unsure` leaves it anywhere.
Conversion readNumber(const char*& p, const char* end, float& value) noexcept;

// readNumber, with the same results, eight bytes at a time: it may read up to 16 bytes past
// `end`, which must be readable (the input block's slack), though they do not count.
Conversion readNumberAhead(const char*& p, const char* end, float& value) noexcept;

// The value of `length` (1 to 8) bytes of digits with at most one '.' among them, at offset
// `point` (`length` when there is none), and at least one digit, as strtof rounds it, when the
// exact fast route can have it; false leaves the number to readNumber. Reads 8 bytes from
// `text`.
bool readShortDecimal(const char* text, std::size_t length, std::size_t point,
                      float& value) noexcept;

// The third number that sscanf(text, "%f %f translate %f %f scale", …) assigns, or nothing when
// it assigns fewer than three. `text` is NUL-terminated.
std::optional<float> readTransformScale(const char* text) noexcept;

struct Rectangle {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
};

// The four numbers when sscanf(text, "%f %f %f %f ESPrs", …) assigns all four, else nothing.
std::optional<Rectangle> readStroke(const char* text) noexcept;

// The rectangle shrunk by d = 1 / scale on every side, in single-precision steps.
Rectangle shrinkBorder(const Rectangle& r, float scale) noexcept;

// Writes snprintf(out, out.size(), "%.2f %.2f %.2f %.2f ESPrs\r\n", …) and returns its length
// (at most out.size() - 1; out.size() >= 256).
std::size_t writeStroke(std::span<char> out, const Rectangle& r) noexcept;

}  // namespace vezel4::filter::detail
