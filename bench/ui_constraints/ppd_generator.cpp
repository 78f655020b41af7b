/*
 * Appends made-up options and constraints to a PPD text until it holds a wanted number of
 * constraints. The existing constraint lines are counted first, and only the shortfall is
 * generated. Every choice follows from a running step number instead of a random source, so equal
 * arguments give equal text.
 */
#include "ppd_generator.h"

#include <cstdio>

namespace vezel4::bench {
namespace {

constexpr std::size_t kExtraChoices = 6;

// Pads to three digits, so 5 gives "OVExtra005". Callers that mark an extra option by name rely on
// this exact form.
std::string extraOption(std::size_t index) {
  char name[16];
  std::snprintf(name, sizeof name, "OVExtra%03zu", index);
  return name;
}

std::string extraChoice(std::size_t index) { return "C" + std::to_string(index % kExtraChoices); }

void appendExtraOptions(std::string& out, std::size_t count) {
  out += "\n*%=================================================================== Extra options\n";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = extraOption(i);
    out += "*OpenUI *" + name + "/Extra " + std::to_string(i) + ": PickOne\n";
    out += "*Default" + name + ": C0\n";
    for (std::size_t c = 0; c < kExtraChoices; ++c) {
      out += "*" + name + " " + extraChoice(c) + "/Setting " + std::to_string(c) + ": \"\"\n";
    }
    out += "*CloseUI: *" + name + "\n";
  }
}

}  // namespace

// Counts a keyword only at the very start of a line. The last line needs no line end: find then
// returns npos, which min cuts to the text size.
std::size_t countConstraintLines(std::string_view ppd) {
  std::size_t count = 0;
  for (std::size_t start = 0; start < ppd.size();) {
    const std::size_t end = std::min(ppd.find('\n', start), ppd.size());
    const std::string_view line = ppd.substr(start, end - start);
    if (line.starts_with("*UIConstraints:") || line.starts_with("*NonUIConstraints:")) ++count;
    start = end + 1;
  }
  return count;
}

std::string generateConstraintsPpd(
    std::string_view product,
    const std::vector<std::pair<std::string, std::vector<std::string>>>& panelOptions,
    std::size_t extraOptions, std::size_t totalConstraints, GeneratedConstraints* made) {
  GeneratedConstraints counts;
  counts.productConstraints = countConstraintLines(product);
  std::string out{product};
  if (!out.empty() && out.back() != '\n') out += '\n';
  // Both counts are used as divisors below, so an empty one returns the product text without
  // additions. Each panel option must also have at least one choice, for the same reason.
  if (extraOptions == 0 || panelOptions.empty()) {
    if (made != nullptr) *made = counts;
    return out;
  }
  appendExtraOptions(out, extraOptions);

  out +=
      "\n*%=================================================================== Extra constraints\n";
  std::size_t panelChoice = 0;  // walks every choice of every panel option in turn
  // If the product already has totalConstraints or more, the loop does not run and nothing is
  // removed.
  for (std::size_t k = counts.productConstraints; k < totalConstraints; ++k) {
    // The extra option changes with every step and its choice after each full round. With 160
    // extra options, step 5 gives OVExtra005 C1 and step 165 gives OVExtra005 C2.
    const std::size_t step = k - counts.productConstraints;
    // Extra options keep their default C0 unless the user marks them, and their constraints
    // name C1 … C5: like the PPD's own, they are in force only for some of the user's choices.
    const std::string extra = "*" + extraOption(step % extraOptions) + " " +
                              extraChoice(1 + (step / extraOptions) % (kExtraChoices - 1));
    // Goes through the options first and moves to the next choice after a full round. With 3
    // options, panelChoice 7 means option 1 and choice index 7 / 3 = 2, wrapped to that option's
    // own number of choices.
    const auto& [option, choices] = panelOptions[panelChoice % panelOptions.size()];
    const std::string panel =
        "*" + option + " " + choices[(panelChoice / panelOptions.size()) % choices.size()];
    // panelChoice advances only in the two cases that use it, so the steps between extra options
    // skip no panel choice.
    switch (step % 4) {
      case 0:
        out += "*UIConstraints: " + extra + " " + panel + "\n";
        ++counts.towardPanels;
        ++panelChoice;
        break;
      case 1:
        out += "*UIConstraints: " + panel + " " + extra + "\n";
        ++counts.fromPanels;
        ++panelChoice;
        break;
      default: {
        // Step 2 with 160 extra options pairs OVExtra002 C1 with OVExtra017 C3. The two indexes
        // differ by 6 * step + 3, an odd number, so with an even option count an option is never
        // paired with itself.
        const std::string other = "*" + extraOption((step * 7 + 3) % extraOptions) + " " +
                                  extraChoice(1 + step % (kExtraChoices - 1));
        out += "*UIConstraints: " + extra + " " + other + "\n";
        ++counts.betweenExtras;
        break;
      }
    }
  }
  if (made != nullptr) *made = counts;
  return out;
}

}  // namespace vezel4::bench
