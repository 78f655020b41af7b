#pragma once
// Small text helpers of the filter.

#include <optional>
#include <string_view>

#include "contract/job_options.h"

namespace vezel4::filter::detail {

// Whole-value comparison without regard to ASCII case (contract::equalsIgnoringCase); an absent
// value equals nothing.
constexpr bool equalsIgnoringCase(std::optional<std::string_view> value,
                                  std::string_view expected) noexcept {
  return value && contract::equalsIgnoringCase(*value, expected);
}

}  // namespace vezel4::filter::detail
