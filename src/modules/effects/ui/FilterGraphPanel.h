#pragma once

#include "complexdata/FilterDataObject.h"
#include "ui/widgets/FilterGraph.h"
#include "ui/tiles/PanelWithProcessorConnection.h"

#include <memory>
#include <utility>

namespace kobu
{

class CurveEq;

/** The panel "FilterDisplay": the read-only response curve of a filter module, of the
    equaliser, or of one filter data object of a module that holds complex data.

    A filter module's curve is copied into the graph's band by a 30 ms timer, which also
    copies the module's bypass state; the equaliser's bands follow its change messages (kind
    4, sent when bands are added, removed or restored and on every attribute change); a data
    object is shown by the graph itself.

    Its properties after the connection's are "ShowLines" (10, false), "GainRange" (11, 24),
    "PathMargin" (12, 3) and "PathType" (13, "StrokeFullWidth": "Stroke" or "Fill", then
    "FullWidth" or "Minimal"). A gain range v gives the graph v - 6 dB at its top grid line and
    roundToInt ((v - 6) / 3) + 1 grid lines. A new graph after a change of module starts from
    the graph's own look until the panel is restored again.
*/
class FilterGraph::Panel : public PanelWithProcessorConnection,
                           private juce::Timer
{
public:
    enum FilterPanelPropertyId
    {
        ShowLines = PanelWithProcessorConnection::numPanelPropertyIds,
        GainRange,
        PathMargin,
        PathTypeId,
        numFilterPanelPropertyIds
    };

    Panel (MainController* mc, FloatingTile* parentTile);
    ~Panel() override;

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override             { return getPanelId(); }
    juce::Identifier getProcessorTypeId() const override    { return "PolyphonicFilter"; }

    juce::Component* createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& moduleList) override;

    int getNumDefaultableProperties() const override        { return numFilterPanelPropertyIds; }
    juce::Identifier getDefaultablePropertyId (int index) const override;
    juce::var getDefaultProperty (int index) const override;

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var& object) override;

    /** Applies a gain range to a graph: v - 6 dB and a grid line per 3 dB (plus one). */
    static void applyGainRange (FilterGraph& graph, double gainRange);

    /** The stroke and minimal flags from a "PathType" text, and back. */
    static void applyPathType (FilterGraph& graph, const juce::String& pathType);
    static juce::String getPathType (const FilterGraph& graph);

    /** Rebuilds the graph's bands from the equaliser's. */
    static void refreshFromCurveEq (CurveEq& eq, FilterGraph& graph);

    FilterGraph* getGraph() const noexcept                  { return dynamic_cast<FilterGraph*> (getContentComponent()); }

private:
    class Updater;

    void timerCallback() override;
    void equaliserChanged();

    std::unique_ptr<Updater> updater;
    double gainRange = 24.0;
    bool showLines = true;
    FilterDataObject::CoefficientData lastCoefficients;

    JUCE_DECLARE_NON_COPYABLE (Panel)
};

} // namespace kobu
