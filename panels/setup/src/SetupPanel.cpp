/*
 * Fills the shared table definition with this panel's bundle name, panel kind, action and log
 * lines at compile time; the constructor then hands that one constant to the FeaturePanel base.
 */
#include "SetupPanel.h"

namespace vezel4::setup {
namespace {

constexpr panelkit::PanelDefinition SetupPanelDefinition = SetupTables::definition({
    .bundleName = "SetupPanel",
    .panelKind = "local.orvane.print.pde.vezel4.Setup",
    .actionSelector = "SetupAction:",
    .log = {.updateUI = "[Setup]updateUI",
            .restoreValues = "[Setup]restoreValuesAndReturnError",
            .summaryInfo = "[Setup]summaryInfo"},
});

}  // namespace

SetupPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::SetupPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() noexcept
    : FeaturePanel(SetupPanelDefinition) {}

}  // namespace vezel4::setup
