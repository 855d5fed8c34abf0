/*
 * Turns the node's duration into text and a blinking dot, driven by the pooled updater's ticks.
 * timerCallback() hands the current time to tick(), which copies the duration into shownDuration,
 * flips blinkOn when due and asks for a repaint. paint() then draws from those two fields alone,
 * placing each part with getAreas().
 */
#include "nodegraph/control/ui/TempoDisplay.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/ui/VantraExtraComponentBase.h"

#include <cmath>

namespace vantra::control
{

TempoDisplay::TempoDisplay (mothernode* object, kobu::PooledUIUpdater* updater)
    : ModulationSourceBaseComponent (updater),
      node (dynamic_cast<tempo_sync_base*> (object))
{
    setSize (200, 40);
}

TempoDisplay::~TempoDisplay()
{
    stop();
    node = nullptr;
}

juce::Component* TempoDisplay::createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
{
    return new TempoDisplay (static_cast<mothernode*> (object), updater);
}

juce::String TempoDisplay::getDurationText (double durationMs)
{
    // Casting infinity or NaN to an integer is undefined, so both become 0 first.
    const auto whole = std::isfinite (durationMs) ? (juce::int64) durationMs : (juce::int64) 0;
    return juce::String (whole) + " ms";
}

void TempoDisplay::timerCallback()
{
    tick (juce::Time::getMillisecondCounter());
}

void TempoDisplay::tick (juce::uint32 nowMs)
{
    auto* n = node.get();

    if (n == nullptr)
        return;

    const auto durationMs = n->getDisplayedDuration();

    if (durationMs != shownDuration)
    {
        shownDuration = durationMs;
        repaint();
    }

    // The unsigned subtraction survives the counter's wrap: a last toggle at 4294967200 and a tick
    // at 104 give 200 ms. The comparison is strict, so at 500 ms the dot flips from 501 ms on.
    if ((double) (juce::uint32) (nowMs - lastToggleTime) > durationMs)
    {
        blinkOn = ! blinkOn;
        lastToggleTime = nowMs;
        repaint();
    }
}

TempoDisplay::Areas TempoDisplay::getAreas() const
{
    // At 200 x 40, iw is 188 and ih, s and m are 28, which leaves 132 for the text. The ring is 16
    // wide at x = 172 and the dot 8 wide at x = 176. The limits at 0 keep sizes from going
    // negative in a tiny component.
    const float iw = (float) juce::jmax (getWidth() - 12, 0);
    const float ih = (float) juce::jmax (getHeight() - 12, 0);
    const float s = juce::jmin (iw, ih);
    const float r = iw - s;
    const float m = juce::jmin (r, ih);

    Areas a;
    a.pill = { 6.0f, 6.0f, iw, ih };
    a.icon = { 9.0f, 9.0f, juce::jmax (s - 6.0f, 0.0f), juce::jmax (ih - 6.0f, 0.0f) };
    a.text = { s + 6.0f, 6.0f, r - m, ih };
    a.ring = { iw + 12.0f - m, 12.0f, juce::jmax (m - 12.0f, 0.0f), juce::jmax (ih - 12.0f, 0.0f) };
    a.dot = { a.ring.getX() + 4.0f, a.ring.getY() + 4.0f,
              juce::jmax (a.ring.getWidth() - 8.0f, 0.0f), juce::jmax (a.ring.getHeight() - 8.0f, 0.0f) };
    return a;
}

void TempoDisplay::paint (juce::Graphics& g)
{
    const auto a = getAreas();

    g.setColour (juce::Colour (0x1a000000u));
    g.fillRoundedRectangle (a.pill, a.pill.getHeight() * 0.5f);

    g.setColour (VantraExtraComponentBase::getNodeColour (*this));
    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));

    g.fillPath (createDragIcon (a.icon));
    g.drawText (getDurationText (shownDuration), a.text, juce::Justification::centred, true);
    g.drawEllipse (a.ring, 2.0f);

    if (blinkOn)
        g.fillEllipse (a.dot);
}

} // namespace vantra::control
