#pragma once
// The classes of the Image quality panel: twelve pop-ups bound to the printer's image
// processing options, each with its label. Everything but the option rows is the feature
// panel's (panelkit/feature_panel.h).

#include <string_view>

#include "imagelayout/imagelayout_tables.h"
#include "panelkit/feature_panel.h"
#include "panelkit/panel.h"

namespace vezel4::imagelayout {

class ImageLayoutPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 final
    : public panelkit::FeaturePanel<kImageLayoutOptions> {
 public:
  // Repeats the class identifier as text, so renaming the class means changing this string too.
  static constexpr std::string_view kClassName =
      "ImageLayoutPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";

  ImageLayoutPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() noexcept;

  // The panel table (null until the tables are built).
  [[nodiscard]] panelkit::PanelTable* ImageLayoutTable() const noexcept { return panelTable.get(); }
};

// Adds nothing but its name to the base; the template argument selects the panel class.
class ImageLayoutPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 final
    : public panelkit::PanelPlugInOf<ImageLayoutPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650> {
 public:
  static constexpr std::string_view kClassName =
      "ImageLayoutPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";
};

}  // namespace vezel4::imagelayout
