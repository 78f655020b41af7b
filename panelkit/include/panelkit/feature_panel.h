#pragma once
// The feature panels' tables and outlets, made from one row list per panel.
//
// A feature panel shows PPD options only: each is a pop-up with a static-text label, or a check
// box without one, stored, labelled and looked up under its PPD keyword. Its bundle lists every
// option once (FeatureOption: outlet, label outlet, keyword, IDs), in the page's order, as a
// constexpr array; FeatureTables makes the three tables of panel.h from that list and
// FeaturePanel connects the outlets it names; the bundle's classes and entry point are made from
// the list by the build (vezel4_add_panel FEATURE, panels/CMakeLists.txt). A new option is one row
// of the list (plus its nib objects, strings and PPD lines).
//
// The tables, as every feature panel has them:
//   panelRows       the controls in the page's order, then the labels in the same order
//   ppdKeyTable     one row per option by ascending control ID, a pop-up with its label as its
//                   one related control, then the end row (empty key)
//   controlSources  the controls by ascending control ID, their labels either after all of them
//                   (kAfterTheControls) or each directly after its control (kAfterEachControl),
//                   then an all-zero row
// The list is checked at compile time: IDs and outlets unique, a label for every pop-up and none
// for a check box, keywords that fit a PPD key table row.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "panelkit/control_table.h"
#include "panelkit/panel.h"
#include "panelkit/ui_constraints.h"
#include "toolkit/controls.h"
#include "toolkit/text.h"

namespace vezel4::panelkit {

// One option of a feature panel.
struct FeatureOption {
  std::int16_t kind = 0;          // kPanelKindPopUpButton or kPanelKindCheckBox
  std::string_view outlet;        // the control's nib outlet
  std::string_view labelOutlet;   // the label's nib outlet; empty for a check box
  const char* keyword = nullptr;  // PPD option keyword (static storage)
  std::int16_t id = 0;            // the control's ID
  std::int16_t labelID = 0;       // the label's ID; 0 for a check box

  [[nodiscard]] constexpr bool hasLabel() const noexcept { return !labelOutlet.empty(); }
};

// A pop-up of the PPD option `keyword` with its label.
[[nodiscard]] constexpr FeatureOption popUpOption(std::string_view outlet,
                                                  std::string_view labelOutlet, const char* keyword,
                                                  std::int16_t id, std::int16_t labelID) {
  return {kPanelKindPopUpButton, outlet, labelOutlet, keyword, id, labelID};
}
// A check box of the PPD option `keyword`, without a label.
[[nodiscard]] constexpr FeatureOption checkBoxOption(std::string_view outlet, const char* keyword,
                                                     std::int16_t id) {
  return {kPanelKindCheckBox, outlet, {}, keyword, id, 0};
}

// Where the control table puts the labels.
enum class LabelPlacement { kAfterTheControls, kAfterEachControl };

namespace detail {

template <std::size_t N>
constexpr std::size_t labelCount(const FeatureOption (&options)[N]) {
  return static_cast<std::size_t>(
      std::count_if(options, options + N, [](const FeatureOption& o) { return o.hasLabel(); }));
}

// The options' places in the list, by ascending control ID.
template <std::size_t N>
constexpr std::array<std::size_t, N> byControlID(const FeatureOption (&options)[N]) {
  std::array<std::size_t, N> order{};
  for (std::size_t i = 0; i < N; ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return options[a].id < options[b].id; });
  return order;
}

constexpr std::size_t length(const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

template <std::size_t N>
constexpr bool isWellFormed(const FeatureOption (&options)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    const FeatureOption& o = options[i];
    const bool popUp = o.kind == kPanelKindPopUpButton;
    if (!popUp && o.kind != kPanelKindCheckBox) return false;
    if (o.outlet.empty() || o.keyword == nullptr || o.id == 0) return false;
    if (length(o.keyword) == 0 || length(o.keyword) >= sizeof(PPDKeyTableRow{}.key)) return false;
    if (popUp != o.hasLabel() || popUp != (o.labelID != 0)) return false;
    for (std::size_t j = 0; j < N; ++j) {
      const FeatureOption& p = options[j];
      if (p.id == o.labelID || (p.labelID != 0 && p.labelID == o.id)) return false;
      if (p.outlet == o.labelOutlet || (p.hasLabel() && p.labelOutlet == o.outlet)) return false;
      if (j == i) continue;
      if (p.id == o.id || (p.labelID != 0 && p.labelID == o.labelID)) return false;
      if (p.outlet == o.outlet || (p.hasLabel() && p.labelOutlet == o.labelOutlet)) return false;
    }
  }
  return true;
}

}  // namespace detail

// The tables of the feature panel whose row list is `Options` (a constexpr array of static
// storage), its labels placed in the control table as `Labels` says.
template <const auto& Options, LabelPlacement Labels>
struct FeatureTables {
  static constexpr std::size_t kOptions = std::size(Options);
  static constexpr std::size_t kLabels = detail::labelCount(Options);
  static_assert(detail::isWellFormed(Options),
                "a feature option needs a kind, an outlet, a keyword of 1 to 40 characters and "
                "unique IDs and outlets; a pop-up has a label, a check box none");

  // Rows of ppdKeyTable before its end row, and the source rows CTblCreate takes.
  static constexpr std::int32_t kPPDKeyTableRows = static_cast<std::int32_t>(kOptions);
  static constexpr std::int16_t kControlSourceCount = static_cast<std::int16_t>(kOptions + kLabels);

  static constexpr std::array<PanelRowSpec, kOptions + kLabels> panelRows = [] {
    std::array<PanelRowSpec, kOptions + kLabels> rows{};
    std::size_t r = 0;
    for (const FeatureOption& o : Options) {
      rows[r++] = o.kind == kPanelKindPopUpButton ? popUpRow(o.outlet, o.keyword)
                                                  : checkBoxRow(o.outlet, o.keyword);
    }
    for (const FeatureOption& o : Options) {
      if (o.hasLabel()) rows[r++] = labelRow(o.labelOutlet, o.keyword);
    }
    return rows;
  }();

  // Each option's related-control IDs (its label's, then -1), and the record pointing at them.
  static constexpr std::array<std::array<std::int32_t, 2>, kOptions> relatedIDs = [] {
    std::array<std::array<std::int32_t, 2>, kOptions> ids{};
    for (std::size_t i = 0; i < kOptions; ++i) ids[i] = {Options[i].labelID, -1};
    return ids;
  }();
  static constexpr std::array<RelatedControls, kOptions> related = [] {
    std::array<RelatedControls, kOptions> records{};
    for (std::size_t i = 0; i < kOptions; ++i) records[i] = {1, relatedIDs[i].data()};
    return records;
  }();

  static constexpr std::array<PPDKeyTableRow, kOptions + 1> ppdKeyTable = [] {
    std::array<PPDKeyTableRow, kOptions + 1> rows{};
    std::size_t r = 0;
    for (const std::size_t i : detail::byControlID(Options)) {
      const FeatureOption& o = Options[i];
      PPDKeyTableRow& row = rows[r++];
      for (std::size_t c = 0; o.keyword[c] != '\0'; ++c) row.key[c] = o.keyword[c];
      row.controlID = o.id;
      row.related = o.hasLabel() ? &related[i] : nullptr;
    }
    return rows;
  }();

  static constexpr std::array<ControlSourceSpec, kOptions + kLabels + 1> controlSources = [] {
    std::array<ControlSourceSpec, kOptions + kLabels + 1> rows{};
    std::size_t r = 0;
    const auto order = detail::byControlID(Options);
    const auto label = [](const FeatureOption& o) {
      return ControlSourceSpec{o.labelID, o.labelOutlet, kControlKindStaticText, o.keyword};
    };
    for (const std::size_t i : order) {
      const FeatureOption& o = Options[i];
      rows[r++] = {o.id, o.outlet,
                   o.kind == kPanelKindPopUpButton ? kControlKindPopupButton : kControlKindCheckBox,
                   o.keyword};
      if (Labels == LabelPlacement::kAfterEachControl && o.hasLabel()) rows[r++] = label(o);
    }
    if (Labels == LabelPlacement::kAfterTheControls) {
      for (const std::size_t i : order) {
        if (Options[i].hasLabel()) rows[r++] = label(Options[i]);
      }
    }
    return rows;
  }();

  // `names` (bundle name, panel kind, action selector, log lines) with these tables.
  [[nodiscard]] static constexpr PanelDefinition definition(PanelDefinition names) {
    names.panelRows = panelRows;
    names.controlSources = controlSources;
    names.controlSourceCount = kControlSourceCount;
    names.ppdKeyTable = ppdKeyTable.data();
    names.ppdKeyTableRows = kPPDKeyTableRows;
    return names;
  }
};

// The panel class of a feature panel: the skeleton with an outlet for every control and label of
// `Options`, each taking nib objects of its own class only (NSPopUpButton, NSButton,
// NSTextField).
template <const auto& Options>
class FeaturePanel : public PanelSkeleton {
 public:
  using PanelSkeleton::PanelSkeleton;

 protected:
  void connectOutlets(OutletVisitor& visit) override {
    for (std::size_t i = 0; i < kOptions; ++i) {
      const FeatureOption& option = Options[i];
      if (option.kind == kPanelKindPopUpButton) {
        visit(option.outlet, popUps_[i]);
      } else {
        visit(option.outlet, checkBoxes_[i]);
      }
      if (option.hasLabel()) visit(option.labelOutlet, labels_[i]);
    }
  }

 private:
  static constexpr std::size_t kOptions = std::size(Options);
  // By the option's place in the list; a slot the option's kind does not use stays null.
  std::array<toolkit::NSPopUpButton*, kOptions> popUps_{};
  std::array<toolkit::NSButton*, kOptions> checkBoxes_{};
  std::array<toolkit::NSTextField*, kOptions> labels_{};
};

}  // namespace vezel4::panelkit
