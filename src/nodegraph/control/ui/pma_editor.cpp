/*
 * Shows how an input is scaled and shifted, as arcs on a dial. getSource() picks the object that
 * answers for the node, getDialValues() reads the three parameters from it and computes the
 * intermediate results, and paint() turns these into angles with getAngle(). Nothing is cached
 * between paints: the timer only checks whether a watched parameter changed and asks for a
 * repaint.
 */
#include "nodegraph/control/ui/pma_editor.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/ranges/RangeHelpers.h"

namespace vantra::control
{

pma_editor::pma_editor (mothernode* object, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<mothernode> (object, updater)
{
    const int watched[] = { 0, 1, 2 };
    setWatchedParameters (watched, 3);
    setSize (120, 120);
    setRepaintsOnMouseActivity (true);
}

pma_editor::~pma_editor() = default;

void pma_editor::initialise (ObjectWithValueTree* node)
{
    // The cast gives null for a node that is no ParameterSourceObject, and getSource() then falls
    // back to searching from this component.
    source = dynamic_cast<ParameterSourceObject*> (node);
}

void pma_editor::timerCallback()
{
    if (checkWatchedParameters())
        repaint();
}

const ParameterSourceObject* pma_editor::getSource() const
{
    return source != nullptr ? source : findParameterSource (*this);
}

float pma_editor::getAngle (float x) noexcept
{
    // Position 0 gives -2.5, 0.5 gives 0 and 1 gives 2.5. Results beyond the dial are pinned to
    // its ends: 1.4 would give 4.5 and stays at 2.5.
    return juce::jlimit (-2.5f, 2.5f, 5.0f * x - 2.5f);
}

juce::StringArray pma_editor::getRangeLabels (const ParameterRange& r)
{
    const auto& nr = r.range;
    // The decimals follow the step size: 0.01 gives 2, while 0.25 gives 1 since its logarithm,
    // about -0.6, rounds to -1. There is at least one decimal, and a step of 0 never reaches the
    // logarithm.
    const auto decimals = nr.interval > 0.0 ? juce::jmax (1, -juce::roundToInt (std::log10 (nr.interval))) : 1;

    // A symmetric skew keeps the centre in the middle of the span.
    const auto middle = nr.symmetricSkew ? nr.start + (nr.end - nr.start) * 0.5 : RangeHelpers::getMiddlePosition (r);

    return { juce::String (nr.start, decimals), juce::String (middle, decimals), juce::String (nr.end, decimals) };
}

pma_editor::DialValues pma_editor::getDialValues() const
{
    DialValues d;
    auto* s = getSource();

    if (s == nullptr)
        return d;

    const auto nr = s->getParameterRange (0).range;
    const auto v = s->getParameterValue (0);
    // The value is limited to the range before the conversion, and an empty range counts as
    // position 0. With a linear range of 0 to 10, Value 5, Multiply 0.5 and Add 0.25, the position
    // is 0.5, the product 0.25 and the output 0.5.
    const auto n = nr.end > nr.start ? nr.convertTo0to1 (juce::jlimit (nr.start, nr.end, v)) : 0.0;

    d.multiply = s->getParameterValue (1);
    d.add = s->getParameterValue (2);
    d.normalised = (float) n;
    d.product = (float) (n * d.multiply);
    d.output = (float) (n * d.multiply + d.add);
    return d;
}

void pma_editor::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    auto* s = getSource();
    const auto range = s != nullptr ? s->getParameterRange (0) : ParameterRange();
    const auto d = getDialValues();

    const auto cx = w * 0.5f, cy = h * 0.5f + 5.0f;
    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::mitered;

    const auto strokeArc = [&] (float radius, float from, float to, float thickness)
    {
        juce::Path p;
        p.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
        g.strokePath (p, juce::PathStrokeType (thickness, joint, juce::PathStrokeType::butt));
    };

    auto track = juce::Colour (0xff4f4f4f);

    if (isMouseOver (true))
        track = track.withMultipliedBrightness (1.1f);

    // Applies on top of the mouse-over step, so pressing on the dial brightens the track twice, by
    // 1.21 in all.
    if (isMouseButtonDown (true))
        track = track.withMultipliedBrightness (1.1f);

    g.setColour (track);
    strokeArc (42.5f, -2.5f, 2.5f, 3.0f);
    strokeArc (37.5f, -2.5f, 2.5f, 5.0f);
    strokeArc (32.5f, -2.5f, 2.5f, 3.0f);

    // The dots: the bottom 5 pixels, without the left third, split in two.
    const auto dotY = h >= 5.0f ? h - 5.0f : 0.0f;
    // At a width of 120 the left third is 40 and each half is 40, so the dots are centred at 60
    // and 100.
    const auto restX = w / 3.0f;
    const auto half = (w - restX) * 0.5f;
    const juce::Rectangle<float> factorDot (restX + half * 0.5f - 2.5f, dotY, 5.0f, 5.0f);
    const juce::Rectangle<float> offsetDot (restX + half * 1.5f - 2.5f, dotY, 5.0f, 5.0f);

    const auto a = [] (float x) { return getAngle (x); };

    g.setColour (juce::Colour (0xccf0ffb2));
    // Sorting the ends keeps the arc running clockwise when a negative Add puts the output below
    // the product.
    strokeArc (42.5f, a (juce::jmin (d.product, d.output)), a (juce::jmax (d.product, d.output)), 2.0f);

    // The colour literal has no alpha byte and would be fully transparent without withAlpha().
    g.setColour (juce::Colour (0xf0ffb2).withAlpha ((juce::uint8) (d.add != 0.0 ? 0xcc : 0x29)));
    g.fillEllipse (offsetDot);

    g.setColour (juce::Colour (0xffd7d7d7));
    // Starts at the left end of the dial. A negative output is pinned to that same end, so its arc
    // has no length.
    strokeArc (37.5f, a (juce::jmin (0.0f, d.output)), a (juce::jmax (0.0f, d.output)), 4.0f);

    g.setColour (juce::Colour (0x52b2ffff));
    strokeArc (32.5f, a (juce::jmin (0.0f, d.normalised)), a (juce::jmax (0.0f, d.normalised)), 2.0f);

    g.setColour (juce::Colour (0xb2ffff).withAlpha ((juce::uint8) (d.multiply != 1.0 ? 0xcc : 0x29)));
    g.fillEllipse (factorDot);

    g.setColour (juce::Colour (0xccb2ffff));
    // Shares its radius with the input arc, so it has to be drawn later to lie over that thinner,
    // fainter one.
    strokeArc (32.5f, a (juce::jmin (0.0f, d.product)), a (juce::jmax (0.0f, d.product)), 3.0f);

    const auto labels = getRangeLabels (range);
    const auto x1 = w * 0.5f - 35.0f;

    g.setColour (juce::Colour (0x4cffffff));
    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (labels[0], juce::Rectangle<float> (x1 - 70.0f, 80.0f, 70.0f, 15.0f), juce::Justification::centred, true);
    g.drawText (labels[1], juce::Rectangle<float> (x1, 0.0f, 70.0f, 15.0f), juce::Justification::centred, true);
    g.drawText (labels[2], juce::Rectangle<float> (x1 + 70.0f, 80.0f, 70.0f, 15.0f), juce::Justification::centred, true);
}

} // namespace vantra::control
