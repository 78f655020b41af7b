#pragma once
// The size of a paper rectangle as the PPD's sizes are compared with it, shared by the paper
// match of the option model and the custom-range test of the paper queries.

#include <cmath>

#include "host/print.h"

namespace vezel4::panelkit::detail {

// Width |right − left| and height |bottom − top| of a PMRect.
struct PaperRectSize {
  float width = 0;
  float height = 0;
};

// libcups keeps paper sizes and the custom range as floats, so the rectangle's size is rounded
// to single precision before it is compared exactly with them.
[[nodiscard]] inline PaperRectSize singlePrecisionSize(const host::PMRect& rect) noexcept {
  return {static_cast<float>(std::fabs(rect.right - rect.left)),
          static_cast<float>(std::fabs(rect.bottom - rect.top))};
}

}  // namespace vezel4::panelkit::detail
