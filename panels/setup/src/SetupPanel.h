#pragma once
// The classes of the Paper setup panel: seven pop-ups for the media type, the covers and their
// trays and the transparency interleaving, each with its label. Everything but the option rows
// is the feature panel's (panelkit/feature_panel.h).

#include <string_view>

#include "panelkit/feature_panel.h"
#include "panelkit/panel.h"
#include "setup/setup_tables.h"

namespace vezel4::setup {

class SetupPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 final
    : public panelkit::FeaturePanel<kSetupOptions> {
 public:
  static constexpr std::string_view kClassName = "SetupPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";

  SetupPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() noexcept;

  // The panel table (null until the tables are built).
  [[nodiscard]] panelkit::PanelTable* SetupTable() const noexcept { return panelTable.get(); }
};

class SetupPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 final
    : public panelkit::PanelPlugInOf<SetupPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650> {
 public:
  static constexpr std::string_view kClassName =
      "SetupPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";
};

}  // namespace vezel4::setup
