#include "FinishingPanel.h"

namespace vezel4::finishing {
namespace {

constexpr panelkit::PanelDefinition FinishingPanelDefinition = FinishingTables::definition({
    .bundleName = "FinishingPanel",
    .panelKind = "local.orvane.print.pde.vezel4.Finishing",
    .actionSelector = "FinishingAction:",
    .log = {.updateUI = "[Finishing]updateUI",
            .restoreValues = "[Finishing]restoreValuesAndReturnError",
            .summaryInfo = "[Finishing]summaryInfo"},
});

}  // namespace

FinishingPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::
    FinishingPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() noexcept
    : FeaturePanel(FinishingPanelDefinition) {}

}  // namespace vezel4::finishing
