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
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "finishing/finishing_tables.h"
#include "harness.h"
#include "imagelayout/imagelayout_tables.h"
#include "ppd_generator.h"
#include "security/security_tables.h"
#include "setup/setup_tables.h"

namespace vezel4::bench {
namespace {

// What a user has chosen besides the defaults.
const Choices kUserChoices{{"Resolution", "1200dpi"}, {"SelectColor", "Grayscale"},
                           {"OVDuplex", "True"},      {"Staple", "2PL"},
                           {"Punch", "2Hole"},        {"MediaType", "Recycled"},
                           {"InputSlot", "Tray2"},    {"FrontCoverPage", "Blank"},
                           {"OVExtra005", "C1"},      {"OVExtra017", "C3"}};

constexpr std::size_t kExtraOptions = 160;

// A panel's constraint tables as its bundle defines them: its PPD key table and the first
// `count` rows of its control-table sources (the harness makes the controls).
PanelTables bundleTables(std::string name, std::span<const panelkit::PPDKeyTableRow> keyTable,
                         std::int32_t keyRows, std::span<const panelkit::ControlSourceSpec> sources,
                         std::int16_t count) {
  PanelTables tables;
  tables.name = std::move(name);
  tables.keyTable = keyTable.data();
  tables.keyRows = keyRows;
  for (const panelkit::ControlSourceSpec& source : sources.first(static_cast<std::size_t>(count))) {
    tables.sources.push_back({source.id, nullptr, source.kind, source.key});
  }
  return tables;
}

// The four panels, in the order the print dialog offers them, with the bundles' own tables.
std::vector<PanelTables> bundlePanels() {
  std::vector<PanelTables> panels;
  panels.push_back(bundleTables(
      "Security", security::SetupPPDKeyTableSecurity, security::kSetupPPDKeyTableSecurityRows,
      security::SecurityControlSources, security::kSecurityControlSourceCount));
  panels.push_back(bundleTables("Image quality", imagelayout::SetupPPDKeyTableImageLayout,
                                imagelayout::kSetupPPDKeyTableImageLayoutRows,
                                imagelayout::ImageLayoutControlSources,
                                imagelayout::kImageLayoutControlSourceCount));
  panels.push_back(bundleTables(
      "Finishing", finishing::SetupPPDKeyTableFinishing, finishing::kSetupPPDKeyTableFinishingRows,
      finishing::FinishingControlSources, finishing::kFinishingControlSourceCount));
  panels.push_back(bundleTables("Paper setup", setup::SetupPPDKeyTableSetup,
                                setup::kSetupPPDKeyTableSetupRows, setup::SetupControlSources,
                                setup::kSetupControlSourceCount));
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
  const std::vector<PanelTables> bundles = bundlePanels();
  std::vector<const PanelTables*> panels;
  for (const PanelTables& tables : bundles) panels.push_back(&tables);
  const auto shown = panelOptions(*productPpd, panels);
  std::vector<std::string> stored;
  for (const auto& [option, choices] : shown) stored.push_back(option);

  std::printf("Panels: the bundles' own PPD key tables and control tables\n");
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
