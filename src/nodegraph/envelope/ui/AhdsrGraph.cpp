#include "nodegraph/envelope/ui/AhdsrGraph.h"

#include "ui/widgets/FilterGraph.h"
#include "nodegraph/data/AhdsrRingBufferProperties.h"

#include <cmath>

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
    setBufferedToImage (true);
    setColour (lineColourId, juce::Colour (0x4cd3d3d3));
}

AhdsrGraph::~AhdsrGraph()
{
    detachFromRingBuffer();
    setLookAndFeel (nullptr);
}

void AhdsrGraph::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value)
{
    if (type == ComplexDataUIUpdaterBase::EventType::DisplayIndex)
    {
        ballPos = (float) (double) value;

        if (juce::MessageManager::existsAndIsCurrentThread())
            repaint();

        return;
    }

    RingBufferComponentBase::onComplexDataEvent (type, value);
}

void AhdsrGraph::refresh()
{
    // Without the nine values of an envelope the graph stays as it is, unpainted.
    if (readRing())
        repaint();
}

bool AhdsrGraph::readRing()
{
    if (! copyRingBuffer() || shownValues.getNumChannels() < 1 || shownValues.getNumSamples() != numValues)
        return false;

    const float* v = shownValues.getReadPointer (0);

    // The first values always build the paths, even when they equal the initial state.
    bool changed = ! hasValues;

    for (int i = 0; i < numShapeValues; ++i)
        changed = changed || v[i] != lastState[i];

    for (int i = 0; i < numValues; ++i)
        values[i] = v[i];

    hasValues = true;

    if (changed)
    {
        for (int i = 0; i < numShapeValues; ++i)
            lastState[i] = v[i];

        rebuildPaths();
    }

    return true;
}

void AhdsrGraph::resized()
{
    if (hasValues)
        rebuildPaths();
}

void AhdsrGraph::rebuildPaths()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto shape = Properties::buildPath (values, numValues, getLocalBounds().toFloat(), sections);

    // The shape that the node draws starts with a lone point at the top-left corner of the
    // margin, which only widens its bounds. The graph's outline is the curve alone: its bounds
    // decide where the default drawing's frame and gradient lie, so they start at the peak.
    fullPath.clear();
    juce::Path::Iterator it (shape);
    bool skippedLonePoint = false;

    while (it.next())
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                if (skippedLonePoint)
                    fullPath.startNewSubPath (it.x1, it.y1);

                skippedLonePoint = true;
                break;
            case juce::Path::Iterator::lineTo:        fullPath.lineTo (it.x1, it.y1); break;
            case juce::Path::Iterator::quadraticTo:   fullPath.quadraticTo (it.x1, it.y1, it.x2, it.y2); break;
            case juce::Path::Iterator::cubicTo:       fullPath.cubicTo (it.x1, it.y1, it.x2, it.y2, it.x3, it.y3); break;
            case juce::Path::Iterator::closePath:     fullPath.closeSubPath(); break;
        }
    }

    ++numRebuilds;
}

int AhdsrGraph::getHighlightedSection() const noexcept
{
    if (! std::isfinite (ballPos))
        return -1;

    switch ((int) ballPos)
    {
        case 0: return 0;
        case 1: return 1;
        case 2: return 2;
        case 3:
        case 5: return 3;
        default: return -1;
    }
}

std::optional<juce::Point<float>> AhdsrGraph::getBallPosition() const
{
    const int section = getHighlightedSection();

    if (section < 0)
        return std::nullopt;

    // The position's fraction across the area's width; the ball sits where a vertical line
    // there first meets the outline (the open outline counts as closed).
    const auto area = sections[section].getBounds();
    const float x = area.getX() + area.getWidth() * std::fmod (ballPos, 1.0f);
    const auto clipped = fullPath.getClippedLine ({ x, 0.0f, x, (float) getHeight() - 4.0f }, false);

    if (clipped.getLength() == 0.0f)
        return std::nullopt;

    return clipped.getStart();
}

void AhdsrGraph::paint (juce::Graphics& g)
{
    auto& m = findMethods (defaultMethods);
    m.drawAhdsrBackground (g, *this);
    m.drawAhdsrPath (g, *this, fullPath, false);

    const int section = getHighlightedSection();

    if (section < 0)
        return;

    m.drawAhdsrPath (g, *this, sections[section], true);

    if (auto ball = getBallPosition())
        m.drawAhdsrBall (g, *this, *ball);
}

//==============================================================================
void AhdsrGraph::LookAndFeelMethods::drawAhdsrBackground (juce::Graphics& g, AhdsrGraph& graph)
{
    // The ring-buffer displays' background colour, which the graph leaves transparent.
    g.setColour (graph.getColourForAnalyserBase (bgColour));
    g.fillRect (graph.getLocalBounds());
}

void AhdsrGraph::LookAndFeelMethods::drawAhdsrPath (juce::Graphics& g, AhdsrGraph& graph, const juce::Path& p, bool isActive)
{
    if (isActive)
    {
        g.setColour (juce::Colour (0x1affffff));
        g.fillPath (p);
        return;
    }

    const auto frame = graph.getLocalBounds().toFloat();

    if (graph.isUsingFlatDesign())
    {
        g.setColour (graph.findColour (backgroundColourId));
        g.fillRect (g.getClipBounds());
        g.setColour (graph.findColour (fillColourId));
        g.fillPath (p);
        g.setColour (graph.findColour (lineColourId));
        g.strokePath (p, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        g.setColour (graph.findColour (frameColourId));
        g.drawRect (frame, 1.0f);
        return;
    }

    drawDefaultCurvePath (g, p);
    g.setColour (graph.findColour (lineColourId));
    g.strokePath (p, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colour (0x1ad3d3d3));
    g.drawRect (frame, 1.0f);
}

void AhdsrGraph::LookAndFeelMethods::drawAhdsrBall (juce::Graphics& g, AhdsrGraph& graph, juce::Point<float> p)
{
    g.setColour (graph.findColour (lineColourId).withAlpha ((juce::uint8) 0xff));
    g.fillRoundedRectangle (juce::Rectangle<float> (6.0f, 6.0f).withCentre (p), 2.0f);
}

} // namespace kobu
