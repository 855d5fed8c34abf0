#pragma once

#include "ui/panels/FilterDragOverlay.h"
#include "ui/tiles/PanelWithProcessorConnection.h"

namespace kobu
{

/** The panel "DraggableFilterPanel": the editable curve of a module that offers filter
    statistics (a FilterDragOverlay); it shows nothing for any other module.

    Its settings live in the overlay: "AllowFilterResizing" (10, true), "AllowDynamicSpectrumAnalyser"
    (11, 0: switchable, 1: not switchable, 2: hidden), "UseUndoManager" (12, false: with it, band
    edits go through the main controller's control undo manager), "ResetOnDoubleClick" (13,
    false), "AllowContextMenu" (14, true), "ShowLines" (15, true), "GainRange" (16, 24: the
    handles' axis, limited to 1 ... 36 dB; the graph takes the unlimited value as the filter
    display does), "PathType" (17, "StrokeFullWidth") and "PathMargin" (18, 3). They are
    written only while an overlay is shown, and a new overlay after a change of module starts
    from the overlay's defaults.
*/
class FilterDragOverlay::Panel : public PanelWithProcessorConnection
{
public:
    enum DragPanelPropertyId
    {
        AllowFilterResizing = PanelWithProcessorConnection::numPanelPropertyIds,
        AllowDynamicSpectrumAnalyser,
        UseUndoManager,
        ResetOnDoubleClick,
        AllowContextMenu,
        ShowLines,
        GainRange,
        PathType,
        PathMargin,
        numDragPanelPropertyIds
    };

    Panel (MainController* mc, FloatingTile* parentTile);
    ~Panel() override;

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override             { return getPanelId(); }
    juce::Identifier getProcessorTypeId() const override    { return "CurveEq"; }

    juce::Component* createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& moduleList) override;

    int getNumDefaultableProperties() const override        { return numDragPanelPropertyIds; }
    juce::Identifier getDefaultablePropertyId (int index) const override;
    juce::var getDefaultProperty (int index) const override;

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var& object) override;

    FilterDragOverlay* getOverlay() const noexcept          { return dynamic_cast<FilterDragOverlay*> (getContentComponent()); }

    JUCE_DECLARE_NON_COPYABLE (Panel)
};

} // namespace kobu
