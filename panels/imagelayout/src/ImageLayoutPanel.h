/*
 * Declares a panel class that adds named outlets and a table accessor to the panel skeleton, and a
 * plug-in class tied to that panel through a template argument. The constructor supplies the
 * tables, and connectOutlets exposes the private pointers to a visitor.
 */
#pragma once
// The classes of the Image quality panel: twelve pop-ups bound to the printer's image
// processing options, each with its label. Everything but the tables and the outlets is the
// panel skeleton's.

#include <string_view>

#include "panelkit/control_table.h"
#include "panelkit/panel.h"
#include "toolkit/controls.h"
#include "toolkit/text.h"

namespace vezel4::imagelayout {

// Being final, the class cannot serve as a base for a variant of the page; a variant would derive
// from PanelSkeleton itself.
class ImageLayoutPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 final : public panelkit::PanelSkeleton {
 public:
  // Repeats the class identifier as text, so renaming the class means changing this string too.
  static constexpr std::string_view kClassName =
      "ImageLayoutPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";

  ImageLayoutPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() noexcept;

  // The panel table (null until the tables are built).
  [[nodiscard]] panelkit::PanelTable* ImageLayoutTable() const noexcept { return panelTable.get(); }

 private:
  // Private here, yet still callable through the base class because it overrides a virtual
  // function.
  void connectOutlets(panelkit::OutletVisitor& visit) override;

  // The outlets are plain pointers that this class never deletes, and they are null until
  // something assigns them.
  toolkit::NSPopUpButton* resolutionPopUp = nullptr;
  toolkit::NSPopUpButton* selectColorPopUp = nullptr;
  toolkit::NSPopUpButton* originalImageTypePopUp = nullptr;
  toolkit::NSPopUpButton* textColorMatchingPopUp = nullptr;
  toolkit::NSPopUpButton* textPureBlackPopUp = nullptr;
  toolkit::NSPopUpButton* textScreenPopUp = nullptr;
  toolkit::NSPopUpButton* photoColorMatchingPopUp = nullptr;
  toolkit::NSPopUpButton* photoPureBlackPopUp = nullptr;
  toolkit::NSPopUpButton* photoScreenPopUp = nullptr;
  toolkit::NSPopUpButton* photoSmoothingPopUp = nullptr;
  toolkit::NSPopUpButton* graphicColorSettingPopUp = nullptr;
  toolkit::NSPopUpButton* graphicSmoothingPopUp = nullptr;
  toolkit::NSTextField* resolutionStaticText = nullptr;
  toolkit::NSTextField* selectColorStaticText = nullptr;
  toolkit::NSTextField* originalImageTypeStaticText = nullptr;
  toolkit::NSTextField* textColorMatchingStaticText = nullptr;
  toolkit::NSTextField* textPureBlackStaticText = nullptr;
  toolkit::NSTextField* textScreenStaticText = nullptr;
  toolkit::NSTextField* photoColorMatchingStaticText = nullptr;
  toolkit::NSTextField* photoPureBlackStaticText = nullptr;
  toolkit::NSTextField* photoScreenStaticText = nullptr;
  toolkit::NSTextField* photoSmoothingStaticText = nullptr;
  toolkit::NSTextField* graphicColorSettingStaticText = nullptr;
  toolkit::NSTextField* graphicSmoothingStaticText = nullptr;
};

// Adds nothing but its name to the base; the template argument selects the panel class.
class ImageLayoutPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 final
    : public panelkit::PanelPlugInOf<ImageLayoutPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650> {
 public:
  static constexpr std::string_view kClassName =
      "ImageLayoutPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";
};

}  // namespace vezel4::imagelayout
