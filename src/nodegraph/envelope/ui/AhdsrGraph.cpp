#include "nodegraph/envelope/ui/AhdsrGraph.h"

#include "nodegraph/data/AhdsrRingBufferProperties.h"

namespace kobu
{

namespace
{
    using Properties = vantra::envelope::pimpl::ahdsr_base::AhdsrRingBufferProperties;
    constexpr int numValues = vantra::envelope::pimpl::ahdsr_base::numDisplayValues;
    constexpr int numShapeValues = 7;
} // namespace

AhdsrGraph::AhdsrGraph()
{
    setColour (backgroundColourId, juce::Colour (0xff262626));
    setColour (lineColourId, juce::Colours::white.withAlpha (0.8f));
    setColour (fillColourId, juce::Colours::white.withAlpha (0.08f));
    setColour (highlightColourId, juce::Colour (0xff90ffb1));
}

AhdsrGraph::~AhdsrGraph() = default;

void AhdsrGraph::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value)
{
    if (type == ComplexDataUIUpdaterBase::EventType::DisplayIndex)
    {
        position = (float) (double) value;

        if (juce::MessageManager::existsAndIsCurrentThread())
            repaint();

        return;
    }

    ComplexDataEditorComponent::onComplexDataEvent (type, value);
}

void AhdsrGraph::refreshContent()
{
    auto* rb = getDataAs<SimpleRingBuffer>();

    if (rb == nullptr || rb->read (shown) < 0 || shown.getNumChannels() != 1 || shown.getNumSamples() != numValues)
        return;

    const float* v = shown.getReadPointer (0);
    bool changed = ! hasValues;

    for (int i = 0; i < numShapeValues; ++i)
        changed = changed || v[i] != values[i];

    for (int i = 0; i < numValues; ++i)
        values[i] = v[i];

    hasValues = true;

    if (changed)
        rebuildPaths();

    repaint();
}

void AhdsrGraph::resized()
{
    if (hasValues)
        rebuildPaths();
}

void AhdsrGraph::rebuildPaths()
{
    envelopePath = Properties::buildPath (values, numValues, getLocalBounds().toFloat(), sections);
    ++numRebuilds;
}

int AhdsrGraph::getHighlightedSection() const noexcept
{
    switch ((int) std::floor (position))
    {
        case 0: return 0;
        case 1: return 1;
        case 2: return 2;
        case 3:
        case 5: return 3;
        default: return -1;
    }
}

AhdsrGraph::LookAndFeelMethods& AhdsrGraph::getMethods()
{
    if (auto* m = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        return *m;

    return defaultMethods;
}

void AhdsrGraph::paint (juce::Graphics& g)
{
    auto& m = getMethods();
    m.drawAhdsrBackground (g, *this);

    if (getComplexData() == nullptr || envelopePath.isEmpty())
        return;

    m.drawAhdsrPathSection (g, *this, envelopePath, false);

    const int section = getHighlightedSection();

    if (section < 0)
        return;

    const auto& p = sections[section];
    m.drawAhdsrPathSection (g, *this, p, true);

    if (p.isEmpty())
        return;

    const float fraction = juce::jlimit (0.0f, 1.0f, position - std::floor (position));
    m.drawAhdsrBallPosition (g, *this, p.getPointAlongPath (p.getLength() * fraction));
}

//==============================================================================
void AhdsrGraph::LookAndFeelMethods::drawAhdsrBackground (juce::Graphics& g, AhdsrGraph& graph)
{
    g.fillAll (graph.findColour (backgroundColourId));

    if (graph.isUsingPanelStyle())
    {
        g.setColour (graph.findColour (lineColourId).withMultipliedAlpha (0.3f));
        g.drawRect (graph.getLocalBounds(), 1);
    }
}

void AhdsrGraph::LookAndFeelMethods::drawAhdsrPathSection (juce::Graphics& g, AhdsrGraph& graph, const juce::Path& p, bool isActive)
{
    if (isActive)
    {
        g.setColour (graph.findColour (highlightColourId));
        g.strokePath (p, juce::PathStrokeType (2.0f));
        return;
    }

    auto filled = p;
    filled.lineTo (filled.getCurrentPosition().withY ((float) graph.getHeight() - 3.0f));
    filled.closeSubPath();
    g.setColour (graph.findColour (fillColourId));
    g.fillPath (filled);

    g.setColour (graph.findColour (lineColourId));
    g.strokePath (p, juce::PathStrokeType (1.0f));
}

void AhdsrGraph::LookAndFeelMethods::drawAhdsrBallPosition (juce::Graphics& g, AhdsrGraph& graph, juce::Point<float> p)
{
    g.setColour (graph.findColour (highlightColourId));
    g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (p));
}

} // namespace kobu
