#include "ImageLayoutPanel.h"

namespace vezel4::imagelayout {
namespace {

constexpr panelkit::PanelDefinition ImageLayoutPanelDefinition = ImageLayoutTables::definition({
    .bundleName = "ImageLayoutPanel",
    .panelKind = "local.orvane.print.pde.vezel4.ImageLayout",
    .actionSelector = "ImageLayoutAction:",
    .log = {.updateUI = "[ImageLayout]updateUI",
            .restoreValues = "[ImageLayoutTable]restoreValuesAndReturnError",
            .summaryInfo = "[ImageLayoutTable]summaryInfo"},
});

}  // namespace

ImageLayoutPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::
    ImageLayoutPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() noexcept
    : FeaturePanel(ImageLayoutPanelDefinition) {}

}  // namespace vezel4::imagelayout
