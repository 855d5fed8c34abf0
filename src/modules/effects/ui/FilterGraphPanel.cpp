/*
 * Shows the filter curves of the connected module and keeps them current in a way that depends on
 * the kind of module. A FilterEffect is polled by a 30 ms timer, which compares its record with
 * the last one seen. A CurveEq announces changes through the Updater, and its bands are then
 * copied or rebuilt. For another holder of filter data the graph is attached to the data object
 * itself. createContentComponent() chooses among these and has to stop a timer left from an
 * earlier module; loaded settings are applied to the live graph afterwards.
 */
#include "modules/effects/ui/FilterGraphPanel.h"

#include "complexdata/ExternalDataHolder.h"
#include "core/effects/ProcessorFilterStatistics.h"
#include "modules/effects/CurveEq.h"
#include "modules/effects/FilterEffect.h"

namespace kobu
{

namespace filterGraphPanelIds
{
    static const juce::Identifier ShowLines ("ShowLines");
    static const juce::Identifier GainRange ("GainRange");
    static const juce::Identifier PathMargin ("PathMargin");
    static const juce::Identifier PathType ("PathType");
} // namespace filterGraphPanelIds

namespace filterGraphPanelHelpers
{
    /** The five filter coefficients and the stage count: what decides whether a curve changed. */
    bool sameCurve (const FilterDataObject::CoefficientData& a, const FilterDataObject::CoefficientData& b)
    {
        // The comparison is exact, so the slightest change of a coefficient counts. A NaN never
        // equals itself and therefore counts as a change too.
        for (int i = 0; i < 5; ++i)
            if (a.coefficients.coefficients[i] != b.coefficients.coefficients[i])
                return false;

        return a.numStages == b.numStages;
    }

    // Leaves the stage count out, unlike sameCurve(): two records with equal coefficients but one
    // and two stages are the same here.
    bool sameCoefficients (const FilterDataObject::CoefficientData& a, const FilterDataObject::CoefficientData& b)
    {
        for (int i = 0; i < 5; ++i)
            if (a.coefficients.coefficients[i] != b.coefficients.coefficients[i])
                return false;

        return true;
    }

    bool isEqBandEnabled (CurveEq& eq, ProcessorFilterStatistics& stats, int band)
    {
        const int index = stats.getAttributeIndex (band, ProcessorFilterStatistics::EnabledParameter);
        // A band without an enabled attribute (negative index) counts as enabled. Otherwise 1.0 is
        // on, while 0.0 and exactly 0.5 are off.
        return index < 0 || eq.getAttribute (index) > 0.5f;
    }

    /** Copies the enabled states and changed records of the equaliser's bands into the graph. */
    void copyEqBands (CurveEq& eq, FilterGraph& graph)
    {
        auto stats = eq.getFilterStatistics();

        if (stats == nullptr)
            return;

        // The smaller count bounds the loop: with 3 bands in the graph and 4 in the module, bands
        // 0 to 2 are touched.
        for (int i = 0; i < juce::jmin (graph.getNumBands(), stats->getNumFilterBands()); ++i)
        {
            // Copied even when the coefficients are unchanged, because a band can be switched
            // without its curve moving.
            graph.setBandEnabled (i, isEqBandEnabled (eq, *stats, i));

            const auto record = stats->getCoefficients (i);

            if (! sameCoefficients (graph.getBandCoefficients (i), record))
                graph.setCoefficients (i, eq.getSampleRate(), record);
        }

        graph.repaint();
    }
} // namespace filterGraphPanelHelpers

//==============================================================================
/** Follows the connected module's own change messages (kind 4). */
class FilterGraph::Panel::Updater : public Processor::OtherListener
{
public:
    Updater (Processor& p, FilterGraph::Panel& owner)
        : OtherListener (p, Processor::CustomContentChanged), panel (owner)
    {
    }

    ~Updater() override
    {
        // Removed in this destructor, while onOtherChange() can still be reached as an override of
        // a whole object.
        removeOtherListener();
    }

    void onOtherChange (Processor*) override
    {
        // The listener is made for whichever module is connected; equaliserChanged() returns at
        // once when that is not a CurveEq.
        panel.equaliserChanged();
    }

private:
    // The panel owns this object through its updater and resets it in its destructor, so the
    // reference stays valid for the listener's life.
    FilterGraph::Panel& panel;
};

//==============================================================================
FilterGraph::Panel::Panel (MainController* mc, FloatingTile* parentTile)
    : PanelWithProcessorConnection (mc, parentTile)
{
    using Ids = FloatingTileContent::ColourHolder;

    const std::pair<int, juce::uint32> defaults[] = { { Ids::bgColour, 0xff333333 }, { Ids::textColour, 0xffffffff },
                                                      { Ids::itemColour1, 0xffffffff }, { Ids::itemColour2, 0x80ffffff },
                                                      { Ids::itemColour3, 0x33ffffff } };

    for (const auto& [id, colour] : defaults)
        setDefaultColour (id, juce::Colour (colour));
}

FilterGraph::Panel::~Panel()
{
    // The listener and the timer both call back into the panel, so they end before its members are
    // destroyed.
    updater.reset();
    stopTimer();
}

juce::Identifier FilterGraph::Panel::getPanelId()
{
    static const juce::Identifier id ("FilterDisplay");
    return id;
}

juce::Identifier FilterGraph::Panel::getDefaultablePropertyId (int index) const
{
    switch (index)
    {
        case ShowLines:     return filterGraphPanelIds::ShowLines;
        case GainRange:     return filterGraphPanelIds::GainRange;
        case PathMargin:    return filterGraphPanelIds::PathMargin;
        case PathTypeId:    return filterGraphPanelIds::PathType;
        default:            return PanelWithProcessorConnection::getDefaultablePropertyId (index);
    }
}

juce::var FilterGraph::Panel::getDefaultProperty (int index) const
{
    switch (index)
    {
        case ShowLines:     return false;
        case GainRange:     return 24.0;
        case PathMargin:    return 3.0;
        case PathTypeId:    return "StrokeFullWidth";
        default:            return PanelWithProcessorConnection::getDefaultProperty (index);
    }
}

// The graph works with 6 dB less than the setting and has a grid line every 3 dB, plus one. A
// setting of 24 gives a range of 18 and 18 / 3 + 1 = 7 lines.
void FilterGraph::Panel::applyGainRange (FilterGraph& graph, double range)
{
    graph.gainRange = (float) (range - 6.0);
    graph.numGridLines = juce::roundToInt ((range - 6.0) / 3.0) + 1;
    graph.refreshFilterPath();
    graph.repaint();
}

void FilterGraph::Panel::applyPathType (FilterGraph& graph, const juce::String& pathType)
{
    // The two words are searched for separately and with matching case: "FillMinimal" gives a
    // filled, minimal path, and text with neither word gives a filled one over the full width.
    graph.pathType = pathType.contains ("Stroke") ? FilterGraph::StrokedPath : FilterGraph::FilledPath;
    graph.minimalPath = pathType.contains ("Minimal");
    graph.refreshFilterPath();
}

juce::String FilterGraph::Panel::getPathType (const FilterGraph& graph)
{
    // The reverse of applyPathType(). It rebuilds one of four names from the two flags, so an
    // unknown text that was loaded comes back as "FillFullWidth".
    return juce::String (graph.pathType == FilterGraph::StrokedPath ? "Stroke" : "Fill")
         + (graph.minimalPath ? "Minimal" : "FullWidth");
}

juce::Component* FilterGraph::Panel::createContentComponent (int index)
{
    auto* p = getConnectedProcessor();

    if (p == nullptr)
        return nullptr;

    // The old listener is tied to the module shown before and goes before a new graph is built.
    updater.reset();

    auto graph = std::make_unique<FilterGraph> (1);
    graph->showLines = false;
    graph->useFlatDesign = true;

    using Ids = FloatingTileContent::ColourHolder;
    const std::pair<int, int> colours[] = { { FilterGraph::bgColour, Ids::bgColour }, { FilterGraph::itemColour1, Ids::itemColour1 },
                                            { FilterGraph::itemColour2, Ids::itemColour2 }, { FilterGraph::itemColour3, Ids::itemColour3 },
                                            { FilterGraph::textColour, Ids::textColour } };

    for (const auto& [graphId, panelId] : colours)
        graph->setColour (graphId, getColour (panelId));

    graph->setOpaque (graph->findColour (FilterGraph::bgColour).isOpaque());

    if (dynamic_cast<FilterEffect*> (p) != nullptr)
    {
        // The module's curve replaces the new (flat) band at the first tick.
        graph->addFilter();
        // Forgets the previous module's record. Otherwise a new filter with the same curve would
        // look unchanged at the first tick and the graph would keep its flat band.
        lastCoefficients = {};
        startTimer (30);
    }
    else if (auto* eq = dynamic_cast<CurveEq*> (p))
    {
        // The timer may still be running for a FilterEffect shown before; an equaliser is followed
        // by its change messages instead.
        stopTimer();
        // The graph is passed along because it is still a local object here and not yet the
        // panel's content.
        refreshFromCurveEq (*eq, *graph);
    }
    else if (auto* holder = dynamic_cast<brel::ExternalDataHolder*> (p))
    {
        stopTimer();

        // This is the one branch that uses the index. A slot without data leaves the graph
        // unattached and without bands.
        if (auto* data = holder->getFilterData (index))
            graph->setComplexDataUIBase (data);
    }

    // Made last, when the graph is complete. A module that matched none of the branches still gets
    // a listener and an empty graph.
    updater = std::make_unique<Updater> (*p, *this);
    return graph.release();
}

void FilterGraph::Panel::fillModuleList (juce::StringArray& moduleList)
{
    for (auto& weak : collectModuleTree())
    {
        // A module deleted since the tree was collected gives null; the casts below then fail and
        // it is skipped.
        auto* p = weak.get();

        if (dynamic_cast<FilterEffect*> (p) != nullptr || dynamic_cast<CurveEq*> (p) != nullptr)
            moduleList.add (p->getId());
        else if (auto* holder = dynamic_cast<brel::ExternalDataHolder*> (p); holder != nullptr && holder->getNumDataObjects (brel::ExternalData::DataType::FilterCoefficients) > 0)
            moduleList.add (p->getId());
    }
}

void FilterGraph::Panel::timerCallback()
{
    auto* filter = dynamic_cast<FilterEffect*> (getConnectedProcessor());
    auto* graph = getGraph();

    // A tick can arrive after the module or the graph has gone, in which case there is nothing to
    // update.
    if (filter == nullptr || graph == nullptr)
        return;

    // Checked ahead of the coefficients, because the early returns below would hide a bypass
    // change on an unchanged curve.
    if (getConnectedProcessor()->isBypassed() != graph->isBypassed())
    {
        graph->setBypassed (getConnectedProcessor()->isBypassed());
        graph->repaint();
    }

    auto* data = filter->getFilterData (0);

    if (data == nullptr || data->getNumFilters() == 0)
        return;

    const auto record = data->getCoefficients (0);

    if (filterGraphPanelHelpers::sameCurve (record, lastCoefficients))
        return;

    // Remembered before the graph is compared, so a record the graph already holds is not examined
    // again at the next tick.
    lastCoefficients = record;

    if (graph->getNumBands() > 0 && ! filterGraphPanelHelpers::sameCoefficients (graph->getBandCoefficients (0), record))
        graph->setCoefficients (0, getConnectedProcessor()->getSampleRate(), record);
}

void FilterGraph::Panel::refreshFromCurveEq (CurveEq& eq, FilterGraph& graph)
{
    // Starting from no bands keeps the indices in step: the pass with j = 2 adds the third band,
    // which is then band 2 of the graph.
    graph.removeAllBands();

    auto stats = eq.getFilterStatistics();

    if (stats == nullptr)
        return;

    // The count is read again after each band.
    for (int j = 0; j < stats->getNumFilterBands(); ++j)
    {
        graph.addFilter();

        const auto record = stats->getCoefficients (j);

        // A new band that already has the module's coefficients needs no update.
        if (! filterGraphPanelHelpers::sameCoefficients (graph.getBandCoefficients (j), record))
            graph.setCoefficients (j, eq.getSampleRate(), record);

        graph.setBandEnabled (j, filterGraphPanelHelpers::isEqBandEnabled (eq, *stats, j));
    }

    graph.repaint();
}

void FilterGraph::Panel::equaliserChanged()
{
    auto* eq = dynamic_cast<CurveEq*> (getConnectedProcessor());
    auto* graph = getGraph();

    if (eq == nullptr || graph == nullptr)
        return;

    auto stats = eq->getFilterStatistics();

    // A changed count, such as 3 bands becoming 4, calls for a rebuild; with equal counts the
    // bands are updated in place. Missing statistics also lead to copyEqBands(), which returns
    // without touching the graph.
    if (stats != nullptr && stats->getNumFilterBands() != graph->getNumBands())
        refreshFromCurveEq (*eq, *graph);
    else
        filterGraphPanelHelpers::copyEqBands (*eq, *graph);
}

juce::var FilterGraph::Panel::toDynamicObject() const
{
    auto obj = PanelWithProcessorConnection::toDynamicObject();

    if (auto* graph = getGraph())
    {
        // Taken from the panel's own field, since the graph holds the reduced value: 18 for a
        // setting of 24.
        storePropertyInObject (obj, GainRange, gainRange);
        storePropertyInObject (obj, ShowLines, showLines);
        storePropertyInObject (obj, PathMargin, (double) graph->pathMargin);
        storePropertyInObject (obj, PathTypeId, getPathType (*graph));
    }

    return obj;
}

void FilterGraph::Panel::fromDynamicObject (const juce::var& object)
{
    // The base restores the module connection first, and the graph fetched below is the one shown
    // for it.
    PanelWithProcessorConnection::fromDynamicObject (object);

    auto* graph = getGraph();

    if (graph == nullptr)
        return;

    // Kept in the panel as well as applied to the graph, because toDynamicObject() reads these two
    // back from the fields.
    showLines = (bool) getPropertyWithDefault (object, ShowLines);
    gainRange = (double) getPropertyWithDefault (object, GainRange);
    const auto margin = (double) getPropertyWithDefault (object, PathMargin);
    const auto pathType = getPropertyWithDefault (object, PathTypeId).toString();

    applyGainRange (*graph, gainRange);
    graph->showLines = showLines;
    graph->pathMargin = (float) margin;
    // The margin is written straight into the graph, so its path must be rebuilt; showLines needs
    // no more than the repaint at the end.
    graph->refreshFilterPath();
    applyPathType (*graph, pathType);
    graph->repaint();
}

} // namespace kobu
