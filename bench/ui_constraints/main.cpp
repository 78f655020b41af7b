// The constraints benchmark: the product PPD grown to 4096 UIConstraints (and past the 4096
// that a panel can select), a realistic set of choices marked and stored, and per panel the
// creation-time constraint work and one refresh of its controls, against libcups ppdConflicts
// on the same marks.
//
//   vezel4-bench-constraints [PRODUCT_PPD]
//
// Goals: a refresh no slower than one ppdConflicts call, a creation no slower than five.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "ppd_generator.h"

namespace vezel4::bench {
namespace {

// What a user has chosen besides the defaults.
const Choices kUserChoices{{"Resolution", "1200dpi"}, {"SelectColor", "Grayscale"},
                           {"OVDuplex", "True"},      {"Staple", "2PL"},
                           {"Punch", "2Hole"},        {"MediaType", "Recycled"},
                           {"InputSlot", "Tray2"},    {"FrontCoverPage", "Blank"},
                           {"OVExtra005", "C1"},      {"OVExtra017", "C3"}};

constexpr std::size_t kExtraOptions = 160;

// Panels made from the PPD's groups, one per group the panels show: every option of the group
// is a control (a check box for a Boolean option, else a pop-up with a label that follows it
// into the disabled state).
struct GroupPanel {
  PanelTables tables;
  std::vector<panelkit::PPDKeyTableRow> rows;
  std::deque<std::string> keys;
  std::deque<std::vector<std::int32_t>> ids;
  std::deque<panelkit::RelatedControls> related;
};

std::deque<GroupPanel> groupPanels(const ppd_file_t& ppd) {
  std::deque<GroupPanel> panels;
  for (int g = 0; g < ppd.num_groups; ++g) {
    const ppd_group_t& group = ppd.groups[g];
    const std::string_view name = group.name;
    if (name != "Security" && name != "ImageQuality" && name != "Finishing" &&
        name != "PaperSetup") {
      continue;
    }
    GroupPanel& panel = panels.emplace_back();
    panel.tables.name = group.text;
    const auto base = static_cast<std::int16_t>(100 * (g + 1));
    for (int o = 0; o < group.num_options; ++o) {
      const ppd_option_t& option = group.options[o];
      const char* key = panel.keys.emplace_back(option.keyword).c_str();
      const auto id = static_cast<std::int16_t>(base + o);
      panelkit::PPDKeyTableRow row;
      std::snprintf(row.key, sizeof row.key, "%s", key);
      row.controlID = id;
      if (option.ui == PPD_UI_BOOLEAN) {
        panel.tables.sources.push_back({id, nullptr, panelkit::kControlKindCheckBox, key});
      } else {
        const auto label = static_cast<std::int16_t>(id + 50);
        panel.tables.sources.push_back({id, nullptr, panelkit::kControlKindPopupButton, key});
        panel.tables.sources.push_back({label, nullptr, panelkit::kControlKindStaticText, key});
        auto& labelIDs = panel.ids.emplace_back(std::vector<std::int32_t>{label, -1});
        row.related = &panel.related.emplace_back(panelkit::RelatedControls{1, labelIDs.data()});
      }
      panel.rows.push_back(row);
    }
    panel.tables.keyRows = static_cast<std::int32_t>(panel.rows.size());
    panel.rows.push_back(panelkit::PPDKeyTableRow{});
    panel.tables.keyTable = panel.rows.data();
  }
  return panels;
}

// Every option the panels show, with its choices.
std::vector<std::pair<std::string, std::vector<std::string>>> panelOptions(
    const ppd_file_t& ppd, const std::vector<const PanelTables*>& panels) {
  std::vector<std::pair<std::string, std::vector<std::string>>> options;
  for (const PanelTables* panel : panels) {
    for (std::int32_t r = 0; r < panel->keyRows; ++r) {
      for (int g = 0; g < ppd.num_groups; ++g) {
        for (int o = 0; o < ppd.groups[g].num_options; ++o) {
          const ppd_option_t& option = ppd.groups[g].options[o];
          if (std::string_view{option.keyword} != panel->keyTable[r].key) continue;
          std::vector<std::string> choices;
          for (int c = 0; c < option.num_choices; ++c)
            choices.emplace_back(option.choices[c].choice);
          options.emplace_back(option.keyword, std::move(choices));
        }
      }
    }
  }
  return options;
}

// How many records from index `first` on name one of `shown` as option1 or option2.
std::size_t namingShownOptions(
    const ppd_file_t& ppd, int first,
    const std::vector<std::pair<std::string, std::vector<std::string>>>& shown) {
  std::size_t count = 0;
  for (int i = first; i < ppd.num_consts; ++i) {
    const ppd_const_t& record = ppd.consts[i];
    if (std::any_of(shown.begin(), shown.end(), [&](const auto& option) {
          return option.first == record.option1 || option.first == record.option2;
        })) {
      ++count;
    }
  }
  return count;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int run(const std::string& productPath) {
  const std::string product = readFile(productPath);
  const cupsapi::PpdFile productPpd = cupsapi::openPpd(productPath.c_str());
  if (product.empty() || productPpd == nullptr) {
    std::fprintf(stderr, "vezel4-bench-constraints: cannot read %s\n", productPath.c_str());
    return 2;
  }
  const std::deque<GroupPanel> groups = groupPanels(*productPpd);
  std::vector<const PanelTables*> panels;
  for (const GroupPanel& group : groups) panels.push_back(&group.tables);
  const auto shown = panelOptions(*productPpd, panels);
  std::vector<std::string> stored;
  for (const auto& [option, choices] : shown) stored.push_back(option);

  std::printf("Panels: made from the PPD's groups (the panels' own tables are not linked in)\n");
  for (const std::size_t total : {std::size_t{4096}, std::size_t{6144}}) {
    GeneratedConstraints made;
    const std::string text = generateConstraintsPpd(product, shown, kExtraOptions, total, &made);
    char path[] = "/tmp/vezel4-bench-constraints.XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 2;
    close(fd);
    std::ofstream(path, std::ios::binary) << text;
    BenchDialog dialog(path, kUserChoices, stored);
    std::remove(path);
    if (dialog.ppd() == nullptr) {
      std::fprintf(stderr, "vezel4-bench-constraints: the generated PPD does not open\n");
      return 1;
    }

    const int conflicting = cupsapi::conflicts(*dialog.ppd());
    const Timing conflicts = timeConflicts(*dialog.ppd());
    std::printf(
        "\n%d UIConstraints: %zu of the product, %zu extra option → panel option, %zu "
        "panel option → extra option, %zu between the %zu extra options\n",
        dialog.ppd()->num_consts, made.productConstraints, made.towardPanels, made.fromPanels,
        made.betweenExtras, kExtraOptions);
    std::printf("ppdConflicts: %.1f µs per call (%d options in conflict on the marks)\n",
                conflicts.microseconds, conflicting);
    if (dialog.ppd()->num_consts > panelkit::kMaxSelectableUIConstraints) {
      std::printf(
          "past the first %d: %d records, %zu of them naming an option a panel shows "
          "(never selected)\n",
          panelkit::kMaxSelectableUIConstraints,
          dialog.ppd()->num_consts - panelkit::kMaxSelectableUIConstraints,
          namingShownOptions(*dialog.ppd(), panelkit::kMaxSelectableUIConstraints, shown));
    }
    std::printf("%-16s %9s %14s %16s %12s %13s %18s\n", "panel", "selected", "creation µs",
                "creation/(5×c)", "refresh µs", "refresh/c", "disabled ctl/item");
    for (const PanelTables* tables : panels) {
      const Timing creation = timeCreation(*dialog.ppd(), *tables);
      BenchPanel panel(dialog, *tables);
      panel.refresh();  // the first refresh moves values off forbidden choices and stores them
      const Timing update = timeUpdate(panel);
      const auto [controls, items] = panel.disabled();
      std::printf("%-16s %9d %14.1f %16.2f %12.1f %13.2f %11ld/%ld\n", tables->name.c_str(),
                  panel.selected(), creation.microseconds,
                  creation.microseconds / (5 * conflicts.microseconds), update.microseconds,
                  update.microseconds / conflicts.microseconds, controls, items);
    }
  }
  return 0;
}

}  // namespace
}  // namespace vezel4::bench

int main(int argc, char** argv) {
  return vezel4::bench::run(argc > 1 ? argv[1] : VEZEL4_PRODUCT_PPD);
}
