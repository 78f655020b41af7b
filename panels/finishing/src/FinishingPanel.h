#pragma once
// The classes of the Finishing panel: four check boxes and six pop-ups bound to the printer's
// finisher options, each pop-up with its label. Everything but the tables and the outlets is the
// panel skeleton's.

#include <string_view>

#include "panelkit/control_table.h"
#include "panelkit/panel.h"
#include "toolkit/controls.h"
#include "toolkit/text.h"

namespace vezel4::finishing {

class FinishingPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 final : public panelkit::PanelSkeleton {
 public:
  static constexpr std::string_view kClassName =
      "FinishingPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";

  FinishingPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() noexcept;

  // The panel table (null until the tables are built).
  [[nodiscard]] panelkit::PanelTable* FinishingTable() const noexcept { return panelTable.get(); }

 private:
  void connectOutlets(panelkit::OutletVisitor& visit) override;

  toolkit::NSButton* ovcollateCheckBox = nullptr;
  toolkit::NSButton* offsetCheckBox = nullptr;
  toolkit::NSButton* ovduplexCheckBox = nullptr;
  toolkit::NSButton* centerEraseCheckBox = nullptr;
  toolkit::NSPopUpButton* outputBinPopUp = nullptr;
  toolkit::NSPopUpButton* bindingPopUp = nullptr;
  toolkit::NSPopUpButton* combinationPopUp = nullptr;
  toolkit::NSPopUpButton* staplePopUp = nullptr;
  toolkit::NSPopUpButton* punchPopUp = nullptr;
  toolkit::NSPopUpButton* foldPopUp = nullptr;
  toolkit::NSTextField* outputBinStaticText = nullptr;
  toolkit::NSTextField* bindingStaticText = nullptr;
  toolkit::NSTextField* combinationStaticText = nullptr;
  toolkit::NSTextField* stapleStaticText = nullptr;
  toolkit::NSTextField* punchStaticText = nullptr;
  toolkit::NSTextField* foldStaticText = nullptr;
};

class FinishingPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 final
    : public panelkit::PanelPlugInOf<FinishingPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650> {
 public:
  static constexpr std::string_view kClassName =
      "FinishingPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";
};

}  // namespace vezel4::finishing
