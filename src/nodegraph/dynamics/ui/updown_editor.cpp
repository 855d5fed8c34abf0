/*
 * Draws the compressor's transfer curve beside a gain meter, with a strip for dragging the
 * modulation output below. The curve is computed from the parameters through a temporary
 * updown_comp, while the meter is fed from the node's ring buffer: timerCallback() stores the
 * level in shownGain and paint() draws it.
 */
#include "nodegraph/dynamics/ui/updown_editor.h"

#include "nodegraph/dynamics/updown_comp.h"
#include "complexdata/SimpleRingBuffer.h"

#include <cmath>

namespace vantra::dynamics
{

updown_editor::viz::~viz() = default;

std::array<float, 100> updown_editor::viz::computeCurve() const
{
    // A local node does the curve maths, so drawing never touches the state of the node that
    // processes audio.
    updown_comp node;
    node.setLowThreshold (getParameter (0));
    node.setLowRatio (getParameter (1));
    node.setHighThreshold (getParameter (2));
    node.setHighRatio (getParameter (3));
    node.setKnee (getParameter (4));
    node.setRMS (getParameter (7));

    auto c = node.getCurve();
    std::array<float, 100> y {};

    for (int i = 0; i < 100; ++i)
    {
        const auto v = c.getTargetLevel ((float) i / 100.0f);
        // NaN, infinite and denormal results become 0, so the path only receives usable
        // coordinates.
        y[(size_t) i] = (v == 0.0f || std::isnormal (v)) ? v : 0.0f;
    }

    return y;
}

void updown_editor::viz::rebuildPath (juce::Path& p)
{
    valueThickness = 2.0f;

    const auto y = computeCurve();
    const auto c = [] (float v) { return juce::jlimit (0.0f, 1.0f, v); };

    // These two points draw nothing but stretch the path's bounds over the full 0..1 height, so a
    // flat curve keeps its vertical position when the path is scaled to its bounds.
    p.startNewSubPath (0.0f, 0.0f);
    p.startNewSubPath (1.0f, 1.0f);
    p.startNewSubPath (0.0f, 1.0f - c (y[0]));

    for (int i = 1; i < 100; ++i)
        p.lineTo ((float) i, 1.0f - c (y[(size_t) i]));

    shadowPath.clear();

    for (const float f : { 0.25f, 0.5f, 0.75f })
    {
        shadowPath.startNewSubPath (f, 0.0f);
        shadowPath.lineTo (f, 1.0f);
        shadowPath.startNewSubPath (0.0f, f);
        shadowPath.lineTo (1.0f, f);
    }

    dashedPath.clear();
    dashedPath.startNewSubPath (0.0f, 1.0f);
    dashedPath.lineTo (1.0f, 0.0f);
}

//==============================================================================
updown_editor::updown_editor (data::pimpl::dynamic_base* holder, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<data::pimpl::dynamic_base> (holder, updater),
      curve (updater),
      dragStrip (updater)
{
    addAndMakeVisible (curve);
    addAndMakeVisible (dragStrip);
    setSize (358, 330);
}

updown_editor::~updown_editor() = default;

juce::Component* updown_editor::createExtraComponent (void* holder, kobu::PooledUIUpdater* updater)
{
    // The holder must have been a dynamic_base pointer when it became void*, since this cast
    // cannot adjust a pointer of another type.
    return new updown_editor (static_cast<data::pimpl::dynamic_base*> (holder), updater);
}

void updown_editor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int s = juce::jmin (h, 28);
    dragStrip.setBounds (0, h - s, w, s);

    const int a = h - s;
    // At the default 358 x 330 the strip takes 28, leaving a = 302 and a square curve of 282 at x
    // = 38.
    const int side = juce::jmax (0, a - 20);
    curve.setBounds ((w - a) / 2 + 10, 10, side, side);
}

juce::Rectangle<int> updown_editor::getMeterArea() const
{
    const auto b = getLocalArea (&curve, curve.getLocalBounds());
    const int barWidth = juce::jmin (b.getWidth(), 18);
    // With the full 18 pixel bar this leaves a gap of 2 pixels to the right of the curve.
    return { b.getRight() - barWidth + 20, b.getY(), barWidth, b.getHeight() };
}

void updown_editor::paint (juce::Graphics& g)
{
    const auto bar = getMeterArea().toFloat();
    g.setColour (juce::Colours::black);
    g.fillRect (bar);

    // The white part's height is not rounded to whole pixels: the meter moves smoothly.
    g.setColour (juce::Colours::white);
    // The white part hangs from the top edge: a shownGain of 0.5 fills the upper half.
    g.fillRect (bar.withHeight (juce::jmin (bar.getHeight(), shownGain * bar.getHeight())));
}

void updown_editor::timerCallback()
{
    auto* holder = getObject();
    auto* ring = holder != nullptr ? dynamic_cast<kobu::SimpleRingBuffer*> (holder->getCurrentData()) : nullptr;

    if (ring == nullptr)
        return;

    float m = 0.0f;

    {
        // The read side keeps a resize on another thread from swapping the samples away
        // while they are measured; while a resize runs, the meter waits for the next tick.
        kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (ring->getDataLock());

        if (! sl.isLocked())
            return;

        const auto& b = ring->getInternalBuffer();

        // An empty or cleared buffer leaves m at 0, so the meter falls back instead of freezing.
        if (b.getNumChannels() > 0 && ! ring->isCleared())
            m = b.getMagnitude (0, 0, juce::jmin (1323, b.getNumSamples()));
    }

    const float v = juce::jlimit (0.0f, 1.0f, m);
    // Rises at once and falls by 3 % per tick: from 1.0 to 0.97, then 0.9409.
    shownGain = std::abs (v) > std::abs (shownGain) ? v : shownGain * 0.97f;
    repaint();
}

} // namespace vantra::dynamics
