/*
 * Builds the draggable filter curve for the connected module and moves its settings between a
 * layout object and the live overlay. Creation takes the filter statistics from the module and
 * hands the panel's colours on to the overlay, its graph and its spectrum. The panel keeps no copy
 * of the settings: loading writes them into the overlay and saving reads them back, so both need
 * an overlay to be present. Path type and gain range go through the helpers of FilterGraph::Panel,
 * so both panels read them alike.
 */
#include "modules/effects/ui/FilterDragOverlayPanel.h"

#include "frontend/controller/MainController.h"
#include "modules/effects/ui/FilterGraphPanel.h"

namespace kobu
{

namespace filterDragOverlayPanelIds
{
    // Must stay in the order of DragPanelPropertyId, because the lookup below goes by position.
    static const juce::Identifier ids[] = { "AllowFilterResizing", "AllowDynamicSpectrumAnalyser", "UseUndoManager",
                                            "ResetOnDoubleClick", "AllowContextMenu", "ShowLines", "GainRange",
                                            "PathType", "PathMargin" };
} // namespace filterDragOverlayPanelIds

FilterDragOverlay::Panel::Panel (MainController* mc, FloatingTile* parentTile)
    : PanelWithProcessorConnection (mc, parentTile)
{
    using Ids = FloatingTileContent::ColourHolder;

    setDefaultColour (Ids::bgColour, juce::Colour (0x00000000));
    setDefaultColour (Ids::textColour, juce::Colour (0xffffffff));
    setDefaultColour (Ids::itemColour1, juce::Colour (0x80ffffff));
    setDefaultColour (Ids::itemColour2, juce::Colour (0x33000000));
}

FilterDragOverlay::Panel::~Panel() = default;

juce::Identifier FilterDragOverlay::Panel::getPanelId()
{
    static const juce::Identifier id ("DraggableFilterPanel");
    return id;
}

juce::Identifier FilterDragOverlay::Panel::getDefaultablePropertyId (int index) const
{
    // The base class owns the lower indices. With AllowFilterResizing at 10, index 16 picks entry
    // 6, "GainRange".
    if (index >= AllowFilterResizing && index < numDragPanelPropertyIds)
        return filterDragOverlayPanelIds::ids[index - AllowFilterResizing];

    return PanelWithProcessorConnection::getDefaultablePropertyId (index);
}

juce::var FilterDragOverlay::Panel::getDefaultProperty (int index) const
{
    switch (index)
    {
        case AllowFilterResizing:           return true;
        case AllowDynamicSpectrumAnalyser:  return 0;
        case UseUndoManager:                return false;
        case ResetOnDoubleClick:            return false;
        case AllowContextMenu:              return true;
        case ShowLines:                     return true;
        case GainRange:                     return 24.0;
        case PathType:                      return "StrokeFullWidth";
        case PathMargin:                    return 3.0;
        default:                            return PanelWithProcessorConnection::getDefaultProperty (index);
    }
}

juce::Component* FilterDragOverlay::Panel::createContentComponent (int)
{
    auto* p = getConnectedProcessor();
    // The cast of a null module is null as well, so the check below covers a panel without a
    // module and a module without filter statistics.
    auto* holder = dynamic_cast<ProcessorFilterStatistics::Holder*> (p);

    if (p == nullptr || holder == nullptr)
        return nullptr;

    auto overlay = std::make_unique<FilterDragOverlay> (*p, holder->getFilterStatistics());

    using Ids = FloatingTileContent::ColourHolder;
    // Pairs of overlay id and panel id. The panel's background and text colours are each handed on
    // under two ids, so a change to one of them has to reach both entries.
    const std::pair<int, int> colours[] = { { backgroundColourId, Ids::bgColour }, { handleColourId, Ids::textColour },
                                            { 0x400, Ids::bgColour }, { 0x404, Ids::textColour }, { 0x402, Ids::itemColour2 },
                                            { 0x401, Ids::itemColour1 }, { 0x403, Ids::itemColour3 } };

    for (const auto& [overlayId, panelId] : colours)
        overlay->setColour (overlayId, getColour (panelId));

    // The graph fills its curve with the first item colour and strokes it with the second.
    auto& graph = overlay->getFilterGraph();
    graph.setColour (FilterGraph::itemColour2, getColour (Ids::itemColour1));
    graph.setColour (FilterGraph::itemColour1, getColour (Ids::itemColour2));

    // The spectrum is filled with the third item colour.
    overlay->getFFTDisplay().setColour (RingBufferComponentBase::itemColour1, getColour (Ids::itemColour3));

    // The default background is fully transparent, which leaves the overlay non-opaque so that
    // what lies behind it gets painted.
    overlay->setOpaque (getColour (Ids::bgColour).isOpaque());
    overlay->font = getFont();
    return overlay.release();
}

void FilterDragOverlay::Panel::fillModuleList (juce::StringArray& moduleList)
{
    // Asks for the same interface as createContentComponent(), so the list and the modules that
    // get an overlay agree.
    fillModuleListWithType<ProcessorFilterStatistics::Holder> (moduleList);
}

juce::var FilterDragOverlay::Panel::toDynamicObject() const
{
    auto obj = PanelWithProcessorConnection::toDynamicObject();

    // Without an overlay the object carries just the base class's properties.
    if (auto* overlay = getOverlay())
    {
        auto& graph = overlay->getFilterGraph();

        storePropertyInObject (obj, AllowFilterResizing, overlay->allowFilterResizing);
        storePropertyInObject (obj, AllowDynamicSpectrumAnalyser, overlay->spectrumAnalyserMode);
        // Stores whether an undo manager is in use; the manager itself is fetched from the main
        // controller on loading.
        storePropertyInObject (obj, UseUndoManager, overlay->undoManager != nullptr);
        storePropertyInObject (obj, ResetOnDoubleClick, overlay->resetOnDoubleClick);
        storePropertyInObject (obj, ShowLines, graph.showLines);
        storePropertyInObject (obj, PathMargin, (double) graph.pathMargin);
        storePropertyInObject (obj, PathType, FilterGraph::Panel::getPathType (graph));
        storePropertyInObject (obj, GainRange, overlay->gainRange);
        storePropertyInObject (obj, AllowContextMenu, overlay->allowContextMenu);
    }

    return obj;
}

void FilterDragOverlay::Panel::fromDynamicObject (const juce::var& object)
{
    // The base goes first because it restores the module connection, and the overlay fetched below
    // belongs to that connection.
    PanelWithProcessorConnection::fromDynamicObject (object);

    auto* overlay = getOverlay();

    if (overlay == nullptr)
        return;

    const bool allowResizing = (bool) getPropertyWithDefault (object, AllowFilterResizing);
    const int analyserMode = (int) getPropertyWithDefault (object, AllowDynamicSpectrumAnalyser);
    const bool useUndo = (bool) getPropertyWithDefault (object, UseUndoManager);
    const bool resetOnDoubleClick = (bool) getPropertyWithDefault (object, ResetOnDoubleClick);

    if (useUndo)
        if (auto* mc = getPanelMainController())
            overlay->undoManager = mc->getControlUndoManager();

    overlay->allowContextMenu = (bool) getPropertyWithDefault (object, AllowContextMenu);

    auto& graph = overlay->getFilterGraph();
    graph.pathMargin = (float) (double) getPropertyWithDefault (object, PathMargin);
    // The margin is a plain field, so the path has to be rebuilt after it is written.
    graph.refreshFilterPath();
    FilterGraph::Panel::applyPathType (graph, getPropertyWithDefault (object, PathType).toString());

    const double range = (double) getPropertyWithDefault (object, GainRange);
    graph.showLines = (bool) getPropertyWithDefault (object, ShowLines);

    // The handles' range is limited and the graph's is not: a loaded 48 becomes 36 here, which is
    // also what toDynamicObject() stores, while the graph is given 48.
    overlay->gainRange = juce::jlimit (1.0, 36.0, range);
    FilterGraph::Panel::applyGainRange (graph, range);

    overlay->resetOnDoubleClick = resetOnDoubleClick;
    overlay->allowFilterResizing = allowResizing;
    overlay->spectrumAnalyserMode = analyserMode;
    // Modes 0 and 1 both keep the spectrum visible; they differ in whether the user can switch it.
    overlay->getFFTDisplay().setVisible (analyserMode != 2);
    // Comes after the new gain range, since the handles are positioned on that axis.
    overlay->placeHandles();
    graph.repaint();
}

} // namespace kobu
