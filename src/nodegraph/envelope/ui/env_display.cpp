/*
 * Draws the attack/release curve with a marker at the envelope's current output. Each rebuild
 * takes the CV from the envelope and has the ring compute a fresh curve, then turns both into a
 * path together with the gate, which the ring carries as its display index.
 */
#include "nodegraph/envelope/ui/env_display.h"

#include "nodegraph/envelope/simple_ar_base.h"

#include <cmath>

namespace vantra::envelope::dynamic
{

env_display::env_display (EnvelopeType* envelope, kobu::PooledUIUpdater* updater)
    : envelope_display_base (envelope, updater),
      display (updater)
{
    // Without an owner, rebuildPath() leaves its path untouched.
    display.owner = this;
    addAndMakeVisible (display);
    setSize (defaultWidth, defaultHeight);
}

env_display::~env_display() = default;

juce::Component* env_display::createExtraComponent (void* holder, kobu::PooledUIUpdater* updater)
{
    return new env_display (findEnvelope (holder), updater);
}

void env_display::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int column = juce::jmin (w, 100);
    // At 300 x 84 the column is 100 and v is 74: the curve gets 200 x 74, and the handles, 90 wide
    // at x = 210, get y 0 to 32 and 42 to 74.
    const int v = h - juce::jmin (h, 10);

    display.setBounds (0, 0, w - column, v);

    const int x = w - column + juce::jmin (w, 10);
    const int handleWidth = column - juce::jmin (w, 10);
    const int cvHeight = juce::jmin (v, 32);
    const int gap = juce::jmin (v - cvHeight, 10);
    const int remaining = v - cvHeight - gap;

    getCvHandle().setBounds (x, 0, handleWidth, cvHeight);
    getGateHandle().setBounds (x, cvHeight + gap, handleWidth, juce::jmin (remaining, 32));
}

void env_display::visualiser::rebuildPath (juce::Path& valuePath)
{
    auto* envelope = owner != nullptr ? owner->getObject() : nullptr;

    if (envelope == nullptr)
        return;

    const double cv = envelope->getLastOutputValue (EnvelopeType::cvOutput);
    auto* node = dynamic_cast<pimpl::simple_ar_base*> (envelope);
    auto* ring = node != nullptr ? node->getRingBuffer() : nullptr;

    // A missing ring or a failed read adds nothing to the path.
    if (ring == nullptr || ring->read (curve) < 0 || curve.getNumChannels() < 1)
        return;

    buildCurvePath (valuePath, curve.getReadPointer (0), curve.getNumSamples(), cv, ring->getLastDisplayIndex());
}

void env_display::buildCurvePath (juce::Path& p, const float* values, int n, double cv, double gate)
{
    p.startNewSubPath (0.0f, 1.0f);

    if (n < 1)
        return;

    // The high start lets the first match win the minimum; last == 0 counts as no match, so a
    // match at index 0 alone draws no marker.
    int first = 2147483647;
    int last = 0;
    float previous = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const float v = values[i];
        p.lineTo ((float) i, 1.0f - v);

        if (std::abs ((double) v - cv) < 0.01)
        {
            first = juce::jmin (first, i);
            last = juce::jmax (last, i);
        }

        // Near full level every rising sample moves both ends, which leaves first at the top of
        // the attack; later samples within 0.01 extend only last.
        if (cv > 0.999 && v > previous)
            first = last = i;

        previous = v;
    }

    if (cv > 0.0 && last != 0)
    {
        // For values 0, 0.5, 1, 0.5, 0 and a CV of 0.5, first is 1 and last is 3: the marker
        // stands at 1 with the gate on and at 3 with it off.
        const int index = gate > 0.5 ? first : last;
        p.startNewSubPath ((float) index, (float) (1.0 - cv));
        p.lineTo ((float) index, 1.0f);
    }
}

} // namespace vantra::envelope::dynamic
