/*
 * Places a container's children in a row and draws the cables that run through them. resized()
 * sets the children's bounds; getCableSegments() derives the cables from those bounds and from the
 * end points of getChannelPoints(), so it describes the latest layout. paint() fixes the flow time
 * first, then draws each channel's cable together with the markers that createFlowMarkers() puts
 * on the same segments. The height of the parameter strip is worked out by the same rule in the
 * layout and in the end points, and both have to change together.
 */
#include "nodegraph/ui/ParallelNodeComponent.h"

#include "nodegraph/container/BranchNode.h"
#include "nodegraph/container/CloneNode.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/container/SerialNode.h"
#include "nodegraph/container/SplitNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/DuplicateComponent.h"
#include "nodegraph/ui/NodeBoxLayout.h"
#include "nodegraph/ui/SerialNodeComponent.h"
#include "nodegraph/ui/SignalArrows.h"
#include "ui/laf/PathFactory.h"

#include <cmath>

namespace vantra
{

ParallelNodeComponent::ParallelNodeComponent (NodeContainer* c, kobu::PooledUIUpdater* u)
    : ContainerComponent (c, u)
{
}

// Decided by the node's type alone; without a node the answer is false.
bool ParallelNodeComponent::isHorizontalChain() const
{
    return dynamic_cast<SerialNode*> (getNode()) != nullptr;
}

juce::Colour ParallelNodeComponent::getOutlineColour() const
{
    // A fully transparent chain colour means that there is none of its own, and the general node
    // outline is used.
    if (const auto own = getChainColour(); own.getAlpha() != 0)
        return own;

    return NodeComponent::getOutlineColour();
}

// Compares with the horizontal middle of each child and ignores the height. With children at 10 to
// 110 and 120 to 220 the middles are 60 and 170: x = 59 gives index 0, x = 60 gives 1, x = 200
// gives 2, which appends. Relies on the children standing in index order from left to right.
int ParallelNodeComponent::getDropIndexAt (juce::Point<int> p) const
{
    for (int i = 0; i < childComponents.size(); ++i)
    {
        const auto b = childComponents.getUnchecked (i)->getBounds();

        if (p.x < b.getX() + b.getWidth() / 2)
            return i;
    }

    return childComponents.size();
}

juce::Rectangle<float> ParallelNodeComponent::getInsertMarkerArea (int index) const
{
    // The bar is 5 wide and starts 7 left of the child, so it ends 2 pixels before it, inside the
    // gap of at least 10 between children. An index past the last child puts it at the right edge,
    // and an empty container in the middle.
    float x = 0.0f;

    if (childComponents.isEmpty())
        x = (float) (getWidth() / 2 - 2);
    else if (juce::isPositiveAndBelow (index, childComponents.size()))
        x = (float) (childComponents.getUnchecked (index)->getX() - 7);
    else
        x = (float) (getWidth() - 7);

    return { x, 24.0f, 5.0f, (float) (getHeight() - 24) };
}

void ParallelNodeComponent::resized()
{
    ContainerComponent::resized();

    auto* n = getNode();
    juce::Point<int> p (10, NodeBoxLayout::containerTop);

    // A strip that should show but doesn't exist yet counts with its default height.
    // getChannelPoints() does the same, which keeps cables and children aligned.
    if (n != nullptr && (bool) n->getValueTree().getProperty ("ShowParameters"))
        p.y = NodeBoxLayout::containerTop + (parameterStrip != nullptr ? parameterStrip->getHeight() : NodeBoxLayout::defaultStripHeight);

    const auto chain = isHorizontalChain();

    for (auto* c : childComponents)
    {
        auto* child = c->getNode();

        if (child == nullptr)
            continue;

        c->setBounds (getChildBoxAt (*c, p));
        // Continues from the child's real right edge, plus a gap of 10. Outside a chain the width
        // of the child's comment is kept free as well.
        p.x = c->getRight() + 10 + (chain ? 0 : getCommentArea (*child).x);
    }

    if (cloneDisplay != nullptr)
    {
        // p.y is still the top of the row, as the loop only moves p.x. With p.y = 50 in a box 200
        // high, the display starts at 40 and is 160 - 24 = 136 high, which leaves 24 free at the
        // bottom.
        const auto y = juce::jmin (getHeight(), p.y - 10);
        const auto d = getHeight() - y;
        const auto m = juce::jmin (getWidth(), NodeBoxLayout::cloneDisplaySize);
        cloneDisplay->setBounds (getWidth() - m, y, m, d - juce::jmin (d, 24));
    }
}

std::pair<juce::Point<float>, juce::Point<float>> ParallelNodeComponent::getChannelPoints (int i) const
{
    const auto w = getWidth(), h = getHeight();
    const auto numChannels = getNumCableChannels();
    // Spreads the channels evenly around the centre: two channels lie at -12 and +12, three at
    // -24, 0 and +24.
    const auto o = 24 * i - 12 * (numChannels - 1);
    const auto x = (float) w / 2.0f + (float) o;

    auto* n = getNode();
    auto b = 0;

    if (n != nullptr && (bool) n->getValueTree().getProperty ("ShowParameters"))
        b = parameterStrip != nullptr ? parameterStrip->getHeight() : NodeBoxLayout::defaultStripHeight;

    // Each band is cut to what is left before it is subtracted, so no height turns negative in a
    // very small box. For h = 200 without a strip: 24 on top and two margins of 5 leave H = 166
    // from y0 = 29, and the points lie at 29 + 12 = 41 and 29 + 142 + 12 = 183.
    const auto top = juce::jmin (h, 24);
    auto rest = h - top;
    const auto band = juce::jmin (rest, b);
    rest -= band;
    const auto gapTop = juce::jmin (rest, 5);
    rest -= gapTop;
    rest -= juce::jmin (rest, 5);

    const auto y0 = (float) (top + band + gapTop);
    const auto H = rest;
    // The upper point's band is served first: if H is 24 or less, the lower band has no height and
    // its point sits on the lower edge.
    const auto nBottom = juce::jmin (H - juce::jmin (H, 24), 24);

    return { { x, y0 + (float) juce::jmin (H, 24) / 2.0f },
             { x, y0 + (float) (H - nBottom) + (float) nBottom / 2.0f } };
}

// Levels and segments are matched by index, so a list passed in has to be empty. Without a node or
// children the result is empty.
juce::Array<juce::Line<float>> ParallelNodeComponent::getCableSegments (int i, juce::Array<float>* levels) const
{
    juce::Array<juce::Line<float>> segments;

    // Every segment added below gets its level; those without one get -1 at the end.
    const auto addLevel = [levels] (float level)
    {
        if (levels != nullptr)
            levels->add (level);
    };

    const auto fillLevels = [levels, &segments]
    {
        if (levels != nullptr)
            while (levels->size() < segments.size())
                levels->add (-1.0f);
    };

    auto* n = getNode();

    if (n == nullptr)
        return segments;

    const auto [T, B] = getChannelPoints (i);
    const auto numChannels = getNumCableChannels();
    const auto o = (float) (24 * i - 12 * (numChannels - 1));

    // The channel's offset is applied at the children too, so the cables of neighbouring channels
    // stay 24 apart at both ends.
    const auto topOf = [o] (juce::Component& c) { return juce::Point<float> ((float) c.getX() + (float) c.getWidth() / 2.0f + o, (float) c.getY()); };
    const auto bottomOf = [o] (juce::Component& c) { return juce::Point<float> ((float) c.getX() + (float) c.getWidth() / 2.0f + o, (float) c.getBottom()); };

    const auto connect = [&] (juce::Component& c)
    {
        // The segment into the child comes first, then the one out of it; the split below adds its
        // two levels in this order.
        segments.add ({ T, topOf (c) });
        segments.add ({ bottomOf (c), B });
    };

    if (childComponents.isEmpty())
        return segments;

    auto* clone = dynamic_cast<CloneNode*> (n);
    // A clone container counts as a split when its parameter 1 exists and isn't zero.
    const auto isSplit = dynamic_cast<SplitNode*> (n) != nullptr
                      || (clone != nullptr && clone->getParameter (1) != nullptr && clone->getParameterValue (1) != 0.0);

    if (isSplit)
    {
        // Keeps the drawing readable and cheap: 8 children give 5 segments instead of 16, all with
        // level -1.
        if (childComponents.size() > 7)
        {
            connect (*childComponents.getUnchecked (0));
            connect (*childComponents.getUnchecked (childComponents.size() - 1));
            segments.add ({ T, B });
        }
        else
        {
            for (auto* c : childComponents)
            {
                connect (*c);
                // The container's input level goes with the cable into the child, the child's own
                // output level with the one out of it. A child component without a node counts as
                // silent.
                addLevel (n->getSignalLevel (false, i));
                addLevel (c->getNode() != nullptr ? c->getNode()->getSignalLevel (true, i) : 0.0f);
            }
        }

        fillLevels();
        return segments;
    }

    if (auto* branch = dynamic_cast<BranchNode*> (n))
    {
        // The shown children are all children of a branch: the index names one of them. The
        // cables of a branch carry no markers.
        if (auto* c = childComponents[branch->getCurrentIndex()])
            connect (*c);

        fillLevels();
        return segments;
    }

    if (isHorizontalChain())
    {
        // Into the first child, out of the last, then from each child into the next; a serial
        // row's cables carry no markers.
        segments.add ({ T, topOf (*childComponents.getUnchecked (0)) });
        segments.add ({ bottomOf (*childComponents.getUnchecked (childComponents.size() - 1)), B });

        // A single child has no neighbour, so the loop doesn't run; three children give 2 + 2 = 4
        // segments.
        for (int k = 0; k + 1 < childComponents.size(); ++k)
        {
            auto* left = childComponents.getUnchecked (k);
            auto* right = childComponents.getUnchecked (k + 1);
            // Ends in the middle of the next child, which covers the inner part because children
            // are painted over their parent.
            segments.add ({ juce::Point<float> ((float) left->getRight(), (float) left->getY() + (float) left->getHeight() / 2.0f),
                            right->getBounds().toFloat().getCentre() });
        }

        fillLevels();
        return segments;
    }

    if (n->getValueTree()["FactoryPath"].toString() == "container.multi")
    {
        // The child that owns channel i: the children take the channels in order.
        int first = 0;

        for (auto* c : childComponents)
        {
            auto* child = c->getNode();
            // Every child takes at least one channel. With two children of 2 channels each,
            // channel 2 fails 2 < 0 + 2, first becomes 2, and 2 < 4 picks the second child.
            const auto count = child != nullptr ? juce::jmax (1, child->getCurrentSpecs().numChannels) : 1;

            if (i < first + count)
            {
                // A bypassed owner gets no cable for its channels, while the other children keep
                // theirs.
                if (child == nullptr || child->isBypassed())
                    return segments;

                const auto x = (float) c->getX() + (float) c->getWidth() / 2.0f + (float) (24 * (i - first)) - (float) (12 * (numChannels - 1));
                segments.add ({ T, { x, (float) c->getY() } });
                segments.add ({ { x, (float) c->getBottom() }, B });
                addLevel (n->getSignalLevel (false, i));
                addLevel (n->getSignalLevel (true, i));
                return segments;
            }

            first += count;
        }
    }

    // Reached by a channel that no child owns, and by any other kind of container: no cables.
    return segments;
}

juce::Path ParallelNodeComponent::createFlowMarkers (int channel) const
{
    juce::Path markers;
    auto* node = getNode();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (network == nullptr || ! network->isSignalDisplayEnabled())
        return markers;

    juce::Array<float> levels;
    const auto segments = getCableSegments (channel, &levels);

    for (int k = 0; k < segments.size(); ++k)
    {
        // An infinite or NaN level is treated as silence, so it can't give full-size arrows.
        const auto level = std::isfinite (levels[k]) ? levels[k] : 0.0f;

        // Also drops the -1 of segments that carry no markers. The size grows with the level: 0.5
        // gives 6 * (0.25 + 0.375) = 3.75, and anything from 1 upwards gives 6.
        if (level >= 0.001f)
            SignalArrows::addToPath (markers, segments[k].getStart(), segments[k].getEnd(), getFlowTime(),
                                     getFlowDotSize() * (0.25f + 0.75f * juce::jmin (1.0f, level)));
    }

    return markers;
}

void ParallelNodeComponent::paint (juce::Graphics& g)
{
    // Taken once per paint and before the markers are built, so all channels move in the same
    // phase.
    flowTime = SerialNodeComponent::getCurrentFlowTime();

    // The layer opened here is closed at the end under the same condition; an early return in
    // between would leave it open.
    if (getHeader().isDraggingNode())
        g.beginTransparencyLayer (0.3f);

    const auto w = getWidth(), h = getHeight();
    const auto outline = getOutlineColour();

    g.fillAll (juce::Colour (0xff232323));
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0x1a000000), 0.0f, juce::Colours::transparentBlack, (float) juce::jmin (h, 15)));
    g.fillRect (0, 0, w, juce::jmin (h, 15));
    g.setColour (outline);
    g.drawRect (getLocalBounds(), 1);

    if (w > 0)
        for (auto x = 2; x < w; x += 10)
        {
            const auto half = (float) w / 2.0f;
            // The stripes fade towards the middle. For w = 200 and an opaque outline, the one at x
            // = 2 gets 1.48 * 0.07 * 255, about 26, and the one at x = 102 gets 0.52 * 0.07 * 255,
            // about 9.
            const auto alpha = juce::jmin (255, juce::roundToInt ((std::abs ((float) x - half) / half + 0.5f) * 0.07f * (float) outline.getAlpha()));
            g.setColour (outline.withAlpha ((juce::uint8) alpha));
            g.fillRect (x, 2, 9, h - 2);
        }

    const auto arrow = SerialNodeComponent::createSignalArrow();
    auto* n = getNode();

    for (int i = 0; i < getNumCableChannels(); ++i)
    {
        const auto [T, B] = getChannelPoints (i);

        g.setColour (juce::Colour (0xff888888));

        for (auto p : { T, B })
        {
            // Each point scales its own copy, so the template keeps its shape for the next one.
            auto a = arrow;
            kobu::PathFactory::scalePath (a, juce::Rectangle<float> (10.0f, 10.0f).withCentre (p));
            g.fillPath (a);
        }

        if (isHorizontalChain())
        {
            auto icon = iconFactory.createPath ("swap-orientation");
            kobu::PathFactory::scalePath (icon, juce::Rectangle<int> (2, 2, w < 24 ? w - 4 : 20, h < 24 ? h - 4 : 20).toFloat());
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
            g.fillPath (icon);
        }

        // Comes after the arrows, so a bypassed container still shows its end points.
        if (n == nullptr || n->isBypassed())
            continue;

        juce::Path cable;

        for (auto& s : getCableSegments (i))
            cable.addLineSegment (s, 2.0f);

        // The markers are open chevrons: filled with the cable, as strokes of its width.
        if (const auto markers = createFlowMarkers (i); ! markers.isEmpty())
        {
            juce::Path stroked;
            juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded).createStrokedPath (stroked, markers);
            cable.addPath (stroked);
        }

        auto core = juce::Colour (getColour());
        core = core.withSaturation (core.getSaturation() * 0.7f);

        // A colour of 0 would be invisible, so grey takes its place; lowering the saturation
        // leaves such a colour at 0.
        g.setColour (core.getARGB() == 0 ? juce::Colour (0xffaaaaaa) : core);
        g.fillPath (cable);
    }

    // Drawn after the cables, so comments and markers lie on top of them.
    paintChildComments (g, isHorizontalChain());
    paintMarkers (g, 0xcc90ffb1);

    if (getHeader().isDraggingNode())
        g.endTransparencyLayer();
}

} // namespace vantra
