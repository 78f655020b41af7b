#pragma once
// The classes of the Finishing panel: four check boxes and six pop-ups bound to the printer's
// finisher options, each pop-up with its label. Everything but the option rows is the feature
// panel's (panelkit/feature_panel.h).

#include <string_view>

#include "finishing/finishing_tables.h"
#include "panelkit/feature_panel.h"
#include "panelkit/panel.h"

namespace vezel4::finishing {

class FinishingPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 final
    : public panelkit::FeaturePanel<kFinishingOptions> {
 public:
  static constexpr std::string_view kClassName =
      "FinishingPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";

  FinishingPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() noexcept;

  // The panel table (null until the tables are built).
  [[nodiscard]] panelkit::PanelTable* FinishingTable() const noexcept { return panelTable.get(); }
};

class FinishingPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 final
    : public panelkit::PanelPlugInOf<FinishingPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650> {
 public:
  static constexpr std::string_view kClassName =
      "FinishingPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";
};

}  // namespace vezel4::finishing
