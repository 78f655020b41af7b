#pragma once
// Small text helpers of the filter.

#include <optional>
#include <string_view>

namespace vezel4::filter::detail {

// Whole-value comparison without regard to ASCII case; an absent value equals nothing.
constexpr bool equalsIgnoringCase(std::optional<std::string_view> value, std::string_view expected) noexcept {
  if (!value || value->size() != expected.size()) return false;
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (lower((*value)[i]) != lower(expected[i])) return false;
  }
  return true;
}

}  // namespace vezel4::filter::detail
