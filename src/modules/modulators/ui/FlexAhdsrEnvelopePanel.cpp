/*
 * Connects an editable envelope graph to one display buffer of the chosen module and saves the
 * graph's two drag settings with the layout. The settings live in the panel and are copied into
 * each graph that createContentComponent makes; while a graph shows, saving reads them back from
 * it. Loading therefore sets the panel's members first, then lets the base load, then updates a
 * graph that stayed.
 */
#include "modules/modulators/ui/FlexAhdsrEnvelopePanel.h"

#include "nodegraph/envelope/ui/flex_ahdsr_graph.h"

namespace kobu
{

namespace flexPanelIds
{
    // Shared by the property table and fromDynamicObject, so a layout is read under the same names
    // it is described with.
    const juce::Identifier UseOneDimensionDrag ("UseOneDimensionDrag");
    const juce::Identifier CurvePointTolerance ("CurvePointTolerance");
} // namespace flexPanelIds

FlexAhdsrEnvelope::Panel::Panel (MainController* mc, FloatingTile* parentTile)
    : PanelWithProcessorConnection (mc, parentTile)
{
    using Ids = FloatingTileContent::ColourHolder;

    // The colours the tile registry gives the panel: a black background, a faint fill under a
    // half-white line and a fainter third colour. The value text is white; the tile's default
    // text colour (transparent) would hide it.
    const juce::Colour defaults[] = { juce::Colour (0xff000000), juce::Colours::white, juce::Colour (0x1affffff),
                                      juce::Colour (0x80ffffff), juce::Colour (0x0dffffff) };

    // The array is indexed by colour id, so its order has to follow the ids and it needs an entry
    // for each id below numColours.
    for (int i = 0; i < Ids::numColours; ++i)
        setDefaultColour (i, defaults[i]);
}

FlexAhdsrEnvelope::Panel::~Panel() = default;

juce::Identifier FlexAhdsrEnvelope::Panel::getPanelId()
{
    static const juce::Identifier id ("FlexAHDSRGraph");
    return id;
}

vantra::envelope::ui::flex_ahdsr_graph* FlexAhdsrEnvelope::Panel::getGraph() const
{
    // Null both without content and when the content is of another type, so callers test the one
    // result.
    return dynamic_cast<vantra::envelope::ui::flex_ahdsr_graph*> (getContentComponent());
}

juce::Component* FlexAhdsrEnvelope::Panel::createContentComponent (int index)
{
    auto* holder = dynamic_cast<ProcessorWithExternalData*> (getConnectedProcessor());

    if (holder == nullptr)
        return nullptr;

    // An unset index of -1 becomes 0, the first buffer. With two buffers, index 2 fails the next
    // check and no content is made.
    const int i = juce::jmax (0, index);

    if (i >= holder->getNumDataObjects (DataType::DisplayBuffer))
        return nullptr;

    auto* ring = holder->getDisplayBuffer (i);
    auto* properties = ring != nullptr ? ring->getPropertyObject() : nullptr;

    // The graph fits only one kind of display buffer. The selector also lists modules whose
    // buffers are of other kinds, so the kind is tested here, before a graph is made.
    if (properties == nullptr || properties->getClassIndex() != flex_ahdsr_base::displayPropertyType)
        return nullptr;

    using Graph = vantra::envelope::ui::flex_ahdsr_graph;
    using Ids = FloatingTileContent::ColourHolder;
    const auto& colours = getColourHolder();

    auto graph = std::make_unique<Graph>();
    graph->setComplexDataUIBase (ring);
    // Taken from the panel's members, which hold the loaded or default settings even if no graph
    // existed when the layout was read.
    graph->setUseOneDimensionDrag (useOneDimensionDrag);
    graph->setCurvePointTolerance (curvePointTolerance);
    graph->setColour (Graph::backgroundColourId, colours.getColour (Ids::bgColour));
    graph->setColour (Graph::fillColourId, colours.getColour (Ids::itemColour1));
    graph->setColour (Graph::lineColourId, colours.getColour (Ids::itemColour2));
    graph->setColour (Graph::textColourId, colours.getColour (Ids::textColour));
    graph->setOpaque (colours.getColour (Ids::bgColour).getAlpha() == 0xff);
    return graph.release();
}

void FlexAhdsrEnvelope::Panel::fillModuleList (juce::StringArray& moduleList)
{
    fillModuleListWithType<ProcessorWithExternalData> (moduleList);
}

void FlexAhdsrEnvelope::Panel::fillIndexList (juce::StringArray& indexList)
{
    // Labels count from 1 and buffers from 0: "DisplayBuffer #1" stands for buffer 0.
    if (auto* holder = dynamic_cast<ProcessorWithExternalData*> (getConnectedProcessor()))
        for (int i = 0; i < holder->getNumDataObjects (DataType::DisplayBuffer); ++i)
            indexList.add ("DisplayBuffer #" + juce::String (i + 1));
}

// Answers for the two ids that follow the base's and passes the others on. A new property needs a
// case here and in getDefaultProperty, besides its enum entry.
juce::Identifier FlexAhdsrEnvelope::Panel::getDefaultablePropertyId (int index) const
{
    switch (index)
    {
        case UseOneDimensionDrag:   return flexPanelIds::UseOneDimensionDrag;
        case CurvePointTolerance:   return flexPanelIds::CurvePointTolerance;
        default:                    return PanelWithProcessorConnection::getDefaultablePropertyId (index);
    }
}

juce::var FlexAhdsrEnvelope::Panel::getDefaultProperty (int index) const
{
    switch (index)
    {
        case UseOneDimensionDrag:   return true;
        case CurvePointTolerance:   return 20.0;
        default:                    return PanelWithProcessorConnection::getDefaultProperty (index);
    }
}

juce::var FlexAhdsrEnvelope::Panel::toDynamicObject() const
{
    auto obj = PanelWithProcessorConnection::toDynamicObject();
    auto* graph = getGraph();

    // A graph that shows has the last word, as its settings may differ from the members by now.
    storePropertyInObject (obj, CurvePointTolerance, (double) (graph != nullptr ? graph->getCurvePointTolerance() : curvePointTolerance));
    storePropertyInObject (obj, UseOneDimensionDrag, graph != nullptr ? graph->isUsingOneDimensionDrag() : useOneDimensionDrag);
    return obj;
}

void FlexAhdsrEnvelope::Panel::fromDynamicObject (const juce::var& object)
{
    // Read before the base call: the base can make the graph during that call, and
    // createContentComponent copies these members into it.
    curvePointTolerance = (float) object.getProperty (flexPanelIds::CurvePointTolerance, getDefaultProperty (CurvePointTolerance));
    useOneDimensionDrag = (bool) object.getProperty (flexPanelIds::UseOneDimensionDrag, getDefaultProperty (UseOneDimensionDrag));

    PanelWithProcessorConnection::fromDynamicObject (object);

    // A graph kept from before the load (the same module) takes them too.
    if (auto* graph = getGraph())
    {
        graph->setCurvePointTolerance (curvePointTolerance);
        graph->setUseOneDimensionDrag (useOneDimensionDrag);
    }
}

} // namespace kobu
