#pragma once
// The classes of the Paper setup panel: seven pop-ups for the media type, the covers and their
// trays and the transparency interleaving, each with its label. Everything but the tables and
// the outlets is the panel skeleton's.

#include <string_view>

#include "panelkit/control_table.h"
#include "panelkit/panel.h"
#include "toolkit/controls.h"
#include "toolkit/text.h"

namespace vezel4::setup {

class SetupPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 final : public panelkit::PanelSkeleton {
 public:
  static constexpr std::string_view kClassName = "SetupPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";

  SetupPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() noexcept;

  // The panel table (null until the tables are built).
  [[nodiscard]] panelkit::PanelTable* SetupTable() const noexcept { return panelTable.get(); }

 private:
  void connectOutlets(panelkit::OutletVisitor& visit) override;

  toolkit::NSPopUpButton* mediaTypePopUp = nullptr;
  toolkit::NSPopUpButton* frontCoverPagePopUp = nullptr;
  toolkit::NSPopUpButton* frontCoverTrayPopUp = nullptr;
  toolkit::NSPopUpButton* backCoverPagePopUp = nullptr;
  toolkit::NSPopUpButton* backCoverTrayPopUp = nullptr;
  toolkit::NSPopUpButton* ohpInterleavePopUp = nullptr;
  toolkit::NSPopUpButton* ohpOpTrayPopUp = nullptr;
  toolkit::NSTextField* mediaTypeStaticText = nullptr;
  toolkit::NSTextField* frontCoverPageStaticText = nullptr;
  toolkit::NSTextField* frontCoverTrayStaticText = nullptr;
  toolkit::NSTextField* backCoverPageStaticText = nullptr;
  toolkit::NSTextField* backCoverTrayStaticText = nullptr;
  toolkit::NSTextField* ohpInterleaveStaticText = nullptr;
  toolkit::NSTextField* ohpOpTrayStaticText = nullptr;
};

class SetupPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 final
    : public panelkit::PanelPlugInOf<SetupPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650> {
 public:
  static constexpr std::string_view kClassName =
      "SetupPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";
};

}  // namespace vezel4::setup
