/*
 * Describes the Image quality page as constant tables and passes them to the panel skeleton
 * through one definition object. An option can be followed by its keyword from the PPD key table
 * to its pop-up's ID, from there to the source row with that ID, and by that row's outlet name to
 * the panel row and the member pointer. The related-control lists add the way from a pop-up to its
 * label. The tables do not share one row order, so a row's index in one table says nothing about
 * its place in another.
 */
#include "ImageLayoutPanel.h"

#include "imagelayout/imagelayout_tables.h"

namespace vezel4::imagelayout {
namespace {

using panelkit::kControlKindPopupButton;
using panelkit::kControlKindStaticText;
using panelkit::labelRow;
using panelkit::popUpRow;
using panelkit::RelatedControls;

// Each pop-up's related control: its label, which turns gray when the pop-up is disabled.
constexpr std::int32_t si32RelatedResolution[] = {250, -1};
// The label's ID is the pop-up's ID plus 50, so OriginalImageType with pop-up 202 has 252 here.
// The numbering skips 251 just as the pop-ups skip 201, which keeps the offset the same for all
// twelve options.
constexpr std::int32_t si32RelatedOriginalImageType[] = {252, -1};
constexpr std::int32_t si32RelatedTextColorMatching[] = {253, -1};
constexpr std::int32_t si32RelatedTextPureBlack[] = {254, -1};
constexpr std::int32_t si32RelatedTextScreen[] = {255, -1};
constexpr std::int32_t si32RelatedPhotoColorMatching[] = {256, -1};
constexpr std::int32_t si32RelatedPhotoPureBlack[] = {257, -1};
constexpr std::int32_t si32RelatedPhotoScreen[] = {258, -1};
constexpr std::int32_t si32RelatedPhotoSmoothing[] = {259, -1};
constexpr std::int32_t si32RelatedGraphicColorSetting[] = {260, -1};
constexpr std::int32_t si32RelatedGraphicSmoothing[] = {261, -1};
// SelectColor comes last here because these lists go by ID: 212 + 50 = 262. In the panel table it
// is the second option.
constexpr std::int32_t si32RelatedSelectColor[] = {262, -1};

// Each structure joins a list to its length without the -1, so the two must be changed together.
// The lists are constants at namespace scope, so they remain valid for the whole run of the
// program.
constexpr RelatedControls stRelatedResolution{1, si32RelatedResolution};
constexpr RelatedControls stRelatedOriginalImageType{1, si32RelatedOriginalImageType};
constexpr RelatedControls stRelatedTextColorMatching{1, si32RelatedTextColorMatching};
constexpr RelatedControls stRelatedTextPureBlack{1, si32RelatedTextPureBlack};
constexpr RelatedControls stRelatedTextScreen{1, si32RelatedTextScreen};
constexpr RelatedControls stRelatedPhotoColorMatching{1, si32RelatedPhotoColorMatching};
constexpr RelatedControls stRelatedPhotoPureBlack{1, si32RelatedPhotoPureBlack};
constexpr RelatedControls stRelatedPhotoScreen{1, si32RelatedPhotoScreen};
constexpr RelatedControls stRelatedPhotoSmoothing{1, si32RelatedPhotoSmoothing};
constexpr RelatedControls stRelatedGraphicColorSetting{1, si32RelatedGraphicColorSetting};
constexpr RelatedControls stRelatedGraphicSmoothing{1, si32RelatedGraphicSmoothing};
// The key table takes the address of this object, as it does of the eleven above, so they must be
// objects with static storage and not temporaries.
constexpr RelatedControls stRelatedSelectColor{1, si32RelatedSelectColor};

// The panel table: the pop-ups, then their labels, in the order the page lists them.
constexpr panelkit::PanelRowSpec ImageLayoutPanelRows[] = {
    popUpRow("resolutionPopUp", "Resolution"),
    popUpRow("selectColorPopUp", "SelectColor"),
    popUpRow("originalImageTypePopUp", "OriginalImageType"),
    popUpRow("textColorMatchingPopUp", "TextColorMatching"),
    popUpRow("textPureBlackPopUp", "TextPureBlack"),
    popUpRow("textScreenPopUp", "TextScreen"),
    popUpRow("photoColorMatchingPopUp", "PhotoColorMatching"),
    popUpRow("photoPureBlackPopUp", "PhotoPureBlack"),
    popUpRow("photoScreenPopUp", "PhotoScreen"),
    popUpRow("photoSmoothingPopUp", "PhotoSmoothing"),
    popUpRow("graphicColorSettingPopUp", "GraphicColorSetting"),
    popUpRow("graphicSmoothingPopUp", "GraphicSmoothing"),
    labelRow("resolutionStaticText", "Resolution"),
    labelRow("selectColorStaticText", "SelectColor"),
    labelRow("originalImageTypeStaticText", "OriginalImageType"),
    labelRow("textColorMatchingStaticText", "TextColorMatching"),
    labelRow("textPureBlackStaticText", "TextPureBlack"),
    labelRow("textScreenStaticText", "TextScreen"),
    labelRow("photoColorMatchingStaticText", "PhotoColorMatching"),
    labelRow("photoPureBlackStaticText", "PhotoPureBlack"),
    labelRow("photoScreenStaticText", "PhotoScreen"),
    labelRow("photoSmoothingStaticText", "PhotoSmoothing"),
    labelRow("graphicColorSettingStaticText", "GraphicColorSetting"),
    labelRow("graphicSmoothingStaticText", "GraphicSmoothing"),
};

}  // namespace

// The declaration in the header gives this const array external linkage; without it, a const at
// namespace scope would be private to this translation unit. The size comes from the row count
// plus one, so a new option needs both a row before the end row and a higher count. Raising the
// count alone still compiles and leaves an extra empty row inside the counted range: with 13, the
// row at index 12 would be counted although it has an empty key.
const panelkit::PPDKeyTableRow SetupPPDKeyTableImageLayout[kSetupPPDKeyTableImageLayoutRows + 1] = {
    {"Resolution", 200, &stRelatedResolution},
    {"OriginalImageType", 202, &stRelatedOriginalImageType},
    {"TextColorMatching", 203, &stRelatedTextColorMatching},
    {"TextPureBlack", 204, &stRelatedTextPureBlack},
    {"TextScreen", 205, &stRelatedTextScreen},
    {"PhotoColorMatching", 206, &stRelatedPhotoColorMatching},
    {"PhotoPureBlack", 207, &stRelatedPhotoPureBlack},
    {"PhotoScreen", 208, &stRelatedPhotoScreen},
    {"PhotoSmoothing", 209, &stRelatedPhotoSmoothing},
    {"GraphicColorSetting", 210, &stRelatedGraphicColorSetting},
    {"GraphicSmoothing", 211, &stRelatedGraphicSmoothing},
    {"SelectColor", 212, &stRelatedSelectColor},
    {},
};

// The first twelve rows are pop-ups and the next twelve their labels, so a label sits twelve rows
// after its pop-up: TextScreen has its pop-up at index 4 (ID 205) and its label at index 16 (ID
// 255). A new option therefore adds two rows in two places and raises
// kImageLayoutControlSourceCount by 2, while the PPD key table's count goes up by 1. The IDs here
// must equal those in the key table and in the related-control lists.
const panelkit::ControlSourceSpec ImageLayoutControlSources[kImageLayoutControlSourceCount + 1] = {
    {200, "resolutionPopUp", kControlKindPopupButton, "Resolution"},
    {202, "originalImageTypePopUp", kControlKindPopupButton, "OriginalImageType"},
    {203, "textColorMatchingPopUp", kControlKindPopupButton, "TextColorMatching"},
    {204, "textPureBlackPopUp", kControlKindPopupButton, "TextPureBlack"},
    {205, "textScreenPopUp", kControlKindPopupButton, "TextScreen"},
    {206, "photoColorMatchingPopUp", kControlKindPopupButton, "PhotoColorMatching"},
    {207, "photoPureBlackPopUp", kControlKindPopupButton, "PhotoPureBlack"},
    {208, "photoScreenPopUp", kControlKindPopupButton, "PhotoScreen"},
    {209, "photoSmoothingPopUp", kControlKindPopupButton, "PhotoSmoothing"},
    {210, "graphicColorSettingPopUp", kControlKindPopupButton, "GraphicColorSetting"},
    {211, "graphicSmoothingPopUp", kControlKindPopupButton, "GraphicSmoothing"},
    {212, "selectColorPopUp", kControlKindPopupButton, "SelectColor"},
    {250, "resolutionStaticText", kControlKindStaticText, "Resolution"},
    {252, "originalImageTypeStaticText", kControlKindStaticText, "OriginalImageType"},
    {253, "textColorMatchingStaticText", kControlKindStaticText, "TextColorMatching"},
    {254, "textPureBlackStaticText", kControlKindStaticText, "TextPureBlack"},
    {255, "textScreenStaticText", kControlKindStaticText, "TextScreen"},
    {256, "photoColorMatchingStaticText", kControlKindStaticText, "PhotoColorMatching"},
    {257, "photoPureBlackStaticText", kControlKindStaticText, "PhotoPureBlack"},
    {258, "photoScreenStaticText", kControlKindStaticText, "PhotoScreen"},
    {259, "photoSmoothingStaticText", kControlKindStaticText, "PhotoSmoothing"},
    {260, "graphicColorSettingStaticText", kControlKindStaticText, "GraphicColorSetting"},
    {261, "graphicSmoothingStaticText", kControlKindStaticText, "GraphicSmoothing"},
    {262, "selectColorStaticText", kControlKindStaticText, "SelectColor"},
    {},
};

namespace {

// The members must be named in the order in which PanelDefinition declares them, or the
// initialiser does not compile. The log texts use two prefixes, so a search of the log for
// [ImageLayout] finds the updateUI text but not the other two. The counts exclude the end rows: 24
// of 25 source rows and 12 of 13 key rows. ImageLayoutPanelRows is given without a count and has
// no end row, so an empty row added there would be one more element of the array.
constexpr panelkit::PanelDefinition ImageLayoutPanelDefinition{
    .bundleName = "ImageLayoutPanel",
    .panelKind = "local.orvane.print.pde.vezel4.ImageLayout",
    .actionSelector = "ImageLayoutAction:",
    .log = {.updateUI = "[ImageLayout]updateUI",
            .restoreValues = "[ImageLayoutTable]restoreValuesAndReturnError",
            .summaryInfo = "[ImageLayoutTable]summaryInfo"},
    .panelRows = ImageLayoutPanelRows,
    .controlSources = ImageLayoutControlSources,
    .controlSourceCount = kImageLayoutControlSourceCount,
    .ppdKeyTable = SetupPPDKeyTableImageLayout,
    .ppdKeyTableRows = kSetupPPDKeyTableImageLayoutRows,
};

}  // namespace

// All that sets this panel apart at construction is the definition it passes. The outlets are
// still null at this point, through their default member initialisers.
ImageLayoutPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::
    ImageLayoutPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() noexcept
    : PanelSkeleton(ImageLayoutPanelDefinition) {}

// Offers the visitor all 24 outlets, the twelve pop-ups and then the twelve labels, each under its
// member's name. The names must be spelled as in ImageLayoutPanelRows and
// ImageLayoutControlSources. A mismatch still compiles, because a name is only a string here.
void ImageLayoutPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::connectOutlets(
    panelkit::OutletVisitor& visit) {
  visit("resolutionPopUp", resolutionPopUp);
  // The calls follow the panel table, with SelectColor second, and not the ID order of the other
  // two tables.
  visit("selectColorPopUp", selectColorPopUp);
  visit("originalImageTypePopUp", originalImageTypePopUp);
  visit("textColorMatchingPopUp", textColorMatchingPopUp);
  visit("textPureBlackPopUp", textPureBlackPopUp);
  visit("textScreenPopUp", textScreenPopUp);
  visit("photoColorMatchingPopUp", photoColorMatchingPopUp);
  visit("photoPureBlackPopUp", photoPureBlackPopUp);
  visit("photoScreenPopUp", photoScreenPopUp);
  visit("photoSmoothingPopUp", photoSmoothingPopUp);
  visit("graphicColorSettingPopUp", graphicColorSettingPopUp);
  visit("graphicSmoothingPopUp", graphicSmoothingPopUp);
  // The labels are outlets in their own right, with source rows 250 and 252 to 262, so a new
  // pop-up needs a second visit for its label.
  visit("resolutionStaticText", resolutionStaticText);
  visit("selectColorStaticText", selectColorStaticText);
  visit("originalImageTypeStaticText", originalImageTypeStaticText);
  visit("textColorMatchingStaticText", textColorMatchingStaticText);
  visit("textPureBlackStaticText", textPureBlackStaticText);
  visit("textScreenStaticText", textScreenStaticText);
  visit("photoColorMatchingStaticText", photoColorMatchingStaticText);
  visit("photoPureBlackStaticText", photoPureBlackStaticText);
  visit("photoScreenStaticText", photoScreenStaticText);
  visit("photoSmoothingStaticText", photoSmoothingStaticText);
  visit("graphicColorSettingStaticText", graphicColorSettingStaticText);
  visit("graphicSmoothingStaticText", graphicSmoothingStaticText);
}

}  // namespace vezel4::imagelayout
