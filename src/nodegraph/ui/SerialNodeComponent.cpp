/*
 * Stacks a container's child boxes in a centred column and draws the signal cables that join them.
 * resized() places the boxes and getCablePoints() reads their positions back, so the cables follow
 * the last layout. paint() stores the flow time first, then for each channel draws the arrows and
 * strokes the cable together with the markers from createFlowMarkers(), which uses that stored
 * time. The fixed flow time is one value shared by all boxes of this class.
 */
#include "nodegraph/ui/SerialNodeComponent.h"

#include "nodegraph/container/ModulationChainNode.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/container/SerialNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/DuplicateComponent.h"
#include "nodegraph/ui/NodeBoxLayout.h"
#include "nodegraph/ui/SignalArrows.h"
#include "ui/laf/PathFactory.h"

#include <cmath>

namespace vantra
{

SerialNodeComponent::SerialNodeComponent (NodeContainer* c, kobu::PooledUIUpdater* u)
    : ContainerComponent (c, u)
{
}

juce::Colour SerialNodeComponent::getOutlineColour() const
{
    // A chain colour with zero alpha counts as not set.
    if (const auto own = getChainColour(); own.getAlpha() != 0)
        return own;

    return NodeComponent::getOutlineColour();
}

// Returns the first child whose vertical middle lies below the point, so the children must be in
// top-to-bottom order, as resized() stacks them. A child at y 50 with height 40 has its middle at
// 70: y 69 drops before it, y 70 after it. Past the last middle the result is the child count,
// meaning append.
int SerialNodeComponent::getDropIndexAt (juce::Point<int> p) const
{
    for (int i = 0; i < childComponents.size(); ++i)
    {
        const auto b = childComponents.getUnchecked (i)->getBounds();

        if (p.y < b.getY() + b.getHeight() / 2)
            return i;
    }

    return childComponents.size();
}

juce::Rectangle<float> SerialNodeComponent::getInsertMarkerArea (int index) const
{
    // The append index has no child to sit above, so its bar goes near the bottom edge. For a
    // child at y 100 the bar covers 93 to 98.
    const auto y = juce::isPositiveAndBelow (index, childComponents.size()) ? childComponents.getUnchecked (index)->getY() : getHeight() - 24;
    return { 10.0f, (float) (y - 7), (float) (getWidth() - 20), 5.0f };
}

void SerialNodeComponent::resized()
{
    ContainerComponent::resized();

    auto* n = getNode();
    auto y = NodeBoxLayout::containerTop;

    if (n != nullptr && (bool) n->getValueTree().getProperty ("ShowParameters"))
        y += parameterStrip->getHeight();

    for (auto* c : childComponents)
    {
        auto* child = c->getNode();

        if (child == nullptr)
            continue;

        c->setBounds (getChildBoxAt (*c, { 10, y }));

        const auto comment = getCommentArea (*child);
        int totalWidth = 0, totalHeight = 0;

        // In a serial parent that is not vertical the comment adds to the height of the block,
        // otherwise to its width.
        if (auto* serial = dynamic_cast<SerialNode*> (child->getParentNode()); serial != nullptr && ! serial->getIsVerticalProperty().getValue())
        {
            totalWidth = juce::jmax (comment.x, c->getWidth());
            totalHeight = comment.y + c->getHeight();
        }
        else
        {
            totalWidth = comment.x + c->getWidth();
            totalHeight = juce::jmax (comment.y, c->getHeight());
        }

        // Centres the box and its comment as one block: in a container 400 wide, a box of 200 with
        // 100 for the comment starts at x 50.
        c->setTopLeftPosition ((getWidth() - totalWidth) / 2, c->getY());
        y = c->getY() + totalHeight + 10;
    }

    if (cloneDisplay != nullptr)
    {
        // Ends 24 pixels above the bottom edge; a container lower than that gives a height of 0,
        // not a negative one.
        const auto d = juce::jmax (0, getHeight() - 24);
        const auto h = juce::jmin (d, NodeBoxLayout::cloneDisplaySize);
        cloneDisplay->setBounds (0, d - h, getWidth(), h);
    }
}

// Two channels lie at -12 and 12, three at -24, 0 and 24. getCablePoints() adds this to the width
// halved as an integer, so one channel in a width of 101 lies at 50 - 0.5 = 49.5.
float SerialNodeComponent::getChannelOffset (int c, int n, int width) noexcept
{
    auto o = (float) (c * 24 - ((n * 24 - 24) >> 1));

    if (width % 2 == 1)
        o -= 0.5f;

    return o;
}

juce::Path SerialNodeComponent::createSignalArrow()
{
    juce::Path p;
    p.addTriangle (0.0f, 0.0f, 10.0f, 0.0f, 5.0f, 8.0f);
    p.addRectangle (0.0f, 9.0f, 10.0f, 1.0f);
    return p;
}

SerialNodeComponent::CablePoints SerialNodeComponent::getCablePoints (int channel) const
{
    CablePoints points;

    const auto w = getWidth(), height = getHeight();
    const auto n = getNumCableChannels();
    auto* node = getNode();

    // Header, strip, gap and tail each take at most the height that is left, so none goes negative
    // in a low box. Height 200 without parameters gives gap 24 and tail 10, with the input at y 36
    // and the output at y 190; height 30 gives gap 6 and tail 0.
    const auto h0 = juce::jmin (height, 24);
    auto s = 0;

    if (node != nullptr && (bool) node->getValueTree().getProperty ("ShowParameters"))
        s = juce::jmin (parameterStrip != nullptr ? parameterStrip->getHeight() : NodeBoxLayout::defaultStripHeight, height - h0);

    const auto rest = height - h0 - s;
    const auto gap = juce::jmin (rest, 24);
    const auto tail = juce::jmin (rest - gap, 10);

    const auto o = getChannelOffset (channel, n, w);
    const auto x = (float) (w / 2) + o;

    const juce::Point<float> input (x, (float) (h0 + s) + (float) gap / 2.0f);
    points.arrows.add (input);

    // Cables meet the middle of the child box, not of the container, so they slant where a comment
    // shifts the child sideways.
    const auto top = [o] (juce::Component& c) { return juce::Point<float> ((float) c.getX() + (float) c.getWidth() / 2.0f + o, (float) c.getY()); };
    const auto bottom = [o] (juce::Component& c) { return juce::Point<float> ((float) c.getX() + (float) c.getWidth() / 2.0f + o, (float) c.getBottom()); };

    const auto level = [channel] (NodeBase* n, bool output) { return n != nullptr ? n->getSignalLevel (output, channel) : 0.0f; };
    const auto childLevel = [this, &level] (int index)
    {
        auto* child = childComponents[index];
        return level (child != nullptr ? child->getNode() : nullptr, true);
    };

    if (childComponents.isEmpty())
        points.segments.add ({ input, { x, input.y + 22.0f } });
    else
        points.segments.add ({ input, top (*childComponents.getUnchecked (0)) });

    // Every flow needs its level added with it, because createFlowMarkers() reads both arrays with
    // one index.
    points.flows.add (points.segments.getLast());
    points.flowLevels.add (level (node, false));

    if (dynamic_cast<ModulationChainNode*> (node) == nullptr)
    {
        const juce::Point<float> output (x, (float) (height - tail));
        points.arrows.add (output);

        if (childComponents.isEmpty())
            points.segments.add ({ output, { x, (float) (height - 34) } });
        else
            points.segments.add ({ output, bottom (*childComponents.getUnchecked (childComponents.size() - 1)) });

        // The segment starts at the output arrow and goes up, so it is reversed to make the
        // markers run down.
        points.flows.add (points.segments.getLast().reversed());
        points.flowLevels.add (childComponents.isEmpty() ? level (node, true) : childLevel (childComponents.size() - 1));
    }

    for (int i = 0; i + 1 < childComponents.size(); ++i)
    {
        points.segments.add ({ bottom (*childComponents.getUnchecked (i)), top (*childComponents.getUnchecked (i + 1)) });
        points.flows.add (points.segments.getLast());
        points.flowLevels.add (childLevel (i));
    }

    return points;
}

float SerialNodeComponent::getFlowMarkerSize (float dotSize, float level) noexcept
{
    // A level that is not finite counts as 0, which gives size 0 and so no markers. Level 0.5 at
    // dot size 4 gives 4 * (0.25 + 0.375) = 2.5.
    level = juce::jlimit (0.0f, 1.0f, std::isfinite (level) ? level : 0.0f);
    return dotSize * (level < 0.001f ? level : 0.25f + 0.75f * level);
}

namespace serialNodeComponentHelpers
{
    // Negative means that the clock runs; 0 is already a fixed time.
    float fixedFlowTime = -1.0f;
} // namespace serialNodeComponentHelpers

float SerialNodeComponent::getCurrentFlowTime()
{
    if (serialNodeComponentHelpers::fixedFlowTime >= 0.0f)
        return serialNodeComponentHelpers::fixedFlowTime;

    return (float) juce::Time::getMillisecondCounter() / 1000.0f;
}

void SerialNodeComponent::setFixedFlowTime (float seconds)
{
    serialNodeComponentHelpers::fixedFlowTime = seconds;
}

juce::Path SerialNodeComponent::createFlowMarkers (int channel) const
{
    juce::Path markers;
    auto* node = getNode();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (network == nullptr || ! network->isSignalDisplayEnabled())
        return markers;

    const auto points = getCablePoints (channel);

    for (int i = 0; i < points.flows.size(); ++i)
        SignalArrows::addToPath (markers, points.flows[i].getStart(), points.flows[i].getEnd(), getFlowTime(),
                                 getFlowMarkerSize (getFlowDotSize(), points.flowLevels[i]));

    return markers;
}

void SerialNodeComponent::paint (juce::Graphics& g)
{
    // Must be set before the markers are built, so that all channels of one paint share the same
    // phase.
    flowTime = getCurrentFlowTime();

    const auto w = getWidth(), h = getHeight();
    const auto outline = getOutlineColour();

    g.fillAll (juce::Colour (0xff232323));
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0x22000000), 24.0f, juce::Colours::transparentBlack, 50.0f));
    g.fillRect (0, 0, w, juce::jmin (h, 50));

    g.setColour (outline);
    g.drawRect (getLocalBounds(), 1);

    // The stripes keep their place in the graph when the box moves.
    auto y0 = 0;

    if (auto* graph = findParentComponentOfClass<DspNetworkGraph>())
        y0 = (graph->getLocalPoint (this, juce::Point<int>()).y + 39) % 10;

    // The stripes grow stronger downwards: with an opaque outline the alpha is about 10 at the top
    // (0.5 * 0.08 * 255) and 31 at the bottom. A height of 0 would divide by zero.
    if (h > 0)
        for (auto y = y0; y < h + 10; y += 10)
        {
            const auto alpha = juce::jmin (255, juce::roundToInt (((float) y / (float) h + 0.5f) * 0.08f * (float) outline.getAlpha()));
            g.setColour (outline.withAlpha ((juce::uint8) alpha));
            g.fillRect (2, y, w - 2, 9);
        }

    const auto arrow = createSignalArrow();

    for (int c = 0; c < getNumCableChannels(); ++c)
    {
        const auto points = getCablePoints (c);

        g.setColour (juce::Colour (0xff888888));

        for (auto p : points.arrows)
        {
            auto a = arrow;
            kobu::PathFactory::scalePath (a, juce::Rectangle<float> (10.0f, 10.0f).withCentre (p));
            g.fillPath (a);
        }

        juce::Path cable;

        for (auto& s : points.segments)
        {
            cable.startNewSubPath (s.getStart());
            cable.lineTo (s.getEnd());
        }

        cable.addPath (createFlowMarkers (c));

        // The wide dark stroke goes first, so the narrower coloured one leaves a rim of 1 pixel on
        // each side.
        g.setColour (juce::Colour (0xff262626));
        g.strokePath (cable, juce::PathStrokeType (4.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
        g.setColour (getCableColour());
        g.strokePath (cable, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }

    paintChildComments (g, false);
    paintMarkers (g, 0xff90ffb1);
}

} // namespace vantra
