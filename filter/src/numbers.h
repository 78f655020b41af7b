#pragma once
// The two number patterns of the border rewrite, read exactly as sscanf reads them, and the
// "%.2f" rewrite, written exactly as printf writes it. Plain decimal numbers (the only kind the
// spooler writes) take a fast path; anything else is left to the C library itself.

#include <cstddef>
#include <optional>
#include <span>

namespace vezel4::filter::detail {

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

// Writes snprintf(out, out.size(), "%.2f %.2f %.2f %.2f ESPrs\r\n", …) and returns its length
// (at most out.size() - 1; out.size() >= 256).
std::size_t writeStroke(std::span<char> out, const Rectangle& r) noexcept;

}  // namespace vezel4::filter::detail
