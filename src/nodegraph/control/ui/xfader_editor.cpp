/*
 * Plots the gain curve of each output of a crossfader and marks the current input on them.
 * initialise() binds the two boxes and the fader to the node and listens for changes in its tree;
 * rebuildCurves() samples the fade law into unscaled paths and calls resized(), which stretches
 * them into the space below the boxes. The timer follows the input value, and paint() draws the
 * curves, a line at the input and a dot where it meets each curve.
 */
#include "nodegraph/control/ui/xfader_editor.h"

#include "nodegraph/ParameterSourceObject.h"
#include "nodegraph/control/faders/FadeLaws.h"

#include <cmath>

namespace vantra::control
{

xfader_editor::xfader_editor (mothernode* object, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<mothernode> (object, updater)
{
    addAndMakeVisible (modeBox);
    addAndMakeVisible (outputsBox);
    setSize (200, 120);
}

xfader_editor::~xfader_editor()
{
    // The callback holds this and is delivered asynchronously, so it is cancelled before the
    // members it uses are gone.
    treeListener.cancel();
}

juce::Component* xfader_editor::createExtraComponent (void*, kobu::PooledUIUpdater* updater)
{
    // The object is not needed: what the editor shows comes from the node given to initialise().
    return new xfader_editor (nullptr, updater);
}

void xfader_editor::initialise (ObjectWithValueTree* node)
{
    nodeTree = node->getValueTree();

    modeBox.initialiseFromNode (faders::FadeLaws::getModeNames(), node);
    outputsBox.initialiseFromNode ({ "2", "3", "4", "5", "6", "7", "8" }, node);
    fader.initialise (node);

    treeListener.setCallback (nodeTree, { "NumParameters", "Value" }, kobu::valuetree::Asynchronously,
                              [this] (juce::ValueTree&, const juce::Identifier&) { rebuildCurves(); });

    rebuildCurves();
}

juce::Colour xfader_editor::getCurveColour (int index, int numCurves)
{
    // Hues start at 0.2 and stay below 0.8, so the last curve does not come round to the colour of
    // the first. Four curves get 0.2, 0.35, 0.5 and 0.65.
    return juce::Colour ((float) index / (float) numCurves * 0.6f + 0.2f, 0.3f, 1.0f, (juce::uint8) 0x66);
}

void xfader_editor::rebuildCurves()
{
    const auto targets = nodeTree.getChildWithName ("SwitchTargets");
    const int n = targets.isValid() ? targets.getNumChildren() : 0;

    curves.clear();

    // Only the number of drawn curves is limited. The fade law still gets the full count n, since
    // the gains depend on it.
    for (int i = 0; i < juce::jmin (n, maxCurves); ++i)
    {
        juce::Path p;
        p.startNewSubPath (0.0f, 0.0f);

        // The factor is 1 / 256, so the input runs from 0 to 255 / 256. The path starts and ends
        // at gain 0, which puts the zero line into its bounds and lets it be filled.
        for (int s = 0; s < 256; ++s)
            p.lineTo ((float) s, -(float) faders::FadeLaws::getGain (fader.getModeIndex(), i, n, 0.00390625 * s));

        p.lineTo (255.0f, 0.0f);
        p.closeSubPath();
        curves.add (std::move (p));
    }

    resized();
}

void xfader_editor::resized()
{
    const int W = juce::jmax (0, getWidth() - 4);
    const int H = juce::jmax (0, getHeight() - 4);
    const int T = juce::jmin (H, 24);
    const int R = H - T;
    const int G = juce::jmin (R, 10);
    const int B = R - G;
    const int c = juce::jmin (W, 80);

    outputsBox.setBounds (2 + W - c, 2, c, T);
    modeBox.setBounds (2, 2, W - c, T);

    float hmax = 0.0f;

    // One common maximum keeps the heights comparable: at 200 x 120 the curves have 82 pixels, so
    // one that peaks at half the tallest gets 41. Only ratios count, so paths that were already
    // stretched can be scaled again.
    for (const auto& p : curves)
        hmax = juce::jmax (hmax, p.getBounds().getHeight());

    if (W <= 0 || B <= 0)
        return;

    const float bottom = (float) (2 + T + G + B);

    for (auto& p : curves)
    {
        const auto b = p.getBounds();

        // A curve with no gain anywhere has no height to scale from and stays as it is.
        if (b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
            continue;

        const float h = (float) B * b.getHeight() / hmax;
        p.applyTransform (p.getTransformToScaleToFit ({ 2.0f, bottom - h, (float) W, h }, false));
    }

    repaint();
}

void xfader_editor::timerCallback()
{
    auto* source = findParameterSource (*this);

    if (source == nullptr)
        return;

    const double v = source->getParameterValue (0);

    if (v != value || std::isnan (v) || std::isnan (value))
    {
        value = v;
        repaint();
    }
}

juce::Point<float> xfader_editor::getDotPosition (const juce::Path& curve, float x, float y0, float y1)
{
    // The curve is a closed shape, so the part of the vertical line inside it runs from near the
    // zero line up to the gain. Its upper end, the one with the smaller y, is the dot.
    const auto inside = curve.getClippedLine ({ x, y0, x, y1 }, false);
    const auto start = inside.getStart(), end = inside.getEnd();

    return end.y < start.y ? end : start;
}

void xfader_editor::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float T = juce::jmin (h, 34.0f);
    const juce::Rectangle<float> body (0.0f, T, w, h - T);

    g.setColour (juce::Colour (0xff262626u));
    g.fillRect (body);
    g.setColour (juce::Colour (0xff060609u));
    g.drawRect (body, 1.0f);

    const float x = (float) ((double) w * value);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    g.drawLine (x, T + 2.0f, x, h - 2.0f);

    const int n = curves.size();

    for (int i = 0; i < n; ++i)
    {
        const auto c = getCurveColour (i, n);
        const auto& p = curves.getReference (i);

        if (! g.getClipBounds().isEmpty() && ! p.isEmpty())
        {
            g.setColour (c.withMultipliedAlpha (0.7f));
            g.fillPath (p);
        }

        g.setColour (c);
        g.strokePath (p, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // A second pass, so that no later curve covers a dot.
    for (int i = 0; i < n; ++i)
    {
        const auto dot = getDotPosition (curves.getReference (i), x, T + 5.0f, h - 5.0f);

        // A line with no part inside the curve comes back as an empty line at the origin, so an
        // output with almost no gain here gets no dot.
        if (dot.isOrigin())
            continue;

        g.setColour (getCurveColour (i, n).withAlpha ((juce::uint8) 0xff));
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (dot));
    }
}

} // namespace vantra::control
