#pragma once
// The PPDs of the constraints benchmark: the product PPD with extra options and as many extra
// UIConstraints as it takes to reach a given total.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vezel4::bench {

// How the generated constraints are made up.
struct GeneratedConstraints {
  std::size_t productConstraints = 0;  // the product PPD's own
  std::size_t towardPanels = 0;        // extra option → a panel option (can act on a panel)
  std::size_t fromPanels = 0;          // a panel option → extra option (selected, no effect)
  std::size_t betweenExtras = 0;       // extra option → extra option (never selected)
};

// The text of the product PPD `product` (its own options and constraints unchanged) followed
// by `extraOptions` PickOne options "OVExtraNNN" of six choices "C0" … "C5" (default C0) and
// generated constraints up to `totalConstraints` in all. `panelOptions` are the product options
// that the panels show, with their choices, in the order to cycle through: a quarter of the
// generated constraints forbid one of their choices while an extra option has some value, a
// quarter go the other way, and half are between extra options only. The same arguments give
// the same text. `made` receives the make-up.
[[nodiscard]] std::string generateConstraintsPpd(
    std::string_view product,
    const std::vector<std::pair<std::string, std::vector<std::string>>>& panelOptions,
    std::size_t extraOptions, std::size_t totalConstraints, GeneratedConstraints* made);

// The number of "*UIConstraints:" and "*NonUIConstraints:" lines of a PPD text.
[[nodiscard]] std::size_t countConstraintLines(std::string_view ppd);

}  // namespace vezel4::bench
