/*
 * Shows a polled count of active voices in a rounded bar and lets a button reset them all. Each
 * timer tick reads the resetter through the handler and caches its count and presence; the text
 * and its colour come from that cache, while a reset looks the resetter up afresh. The handler is
 * fixed at construction, but its resetter may come and go between ticks.
 */
#include "nodegraph/envelope/ui/voice_manager_editor.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/envelope/voice_manager_base.h"

namespace vantra::envelope::ui
{

voice_manager_editor::voice_manager_editor (kobu::PooledUIUpdater* updater, brel::Types::PolyHandler* voiceHandler)
    : SimpleTimer (updater, true),
      handler (voiceHandler),
      resetButton ("panic", nullptr, *this)
{
    resetButton.setTooltip ("Send a reset message for all active voices");
    resetButton.onClick = [this] { resetAllVoices(); };
    addAndMakeVisible (resetButton);

    // Comes last because setSize() calls resized() at once, which places the button.
    setSize (defaultWidth, defaultHeight);
}

voice_manager_editor::~voice_manager_editor() = default;

juce::Component* voice_manager_editor::createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
{
    // A void pointer carries no type, so object must be the address of the voice_manager_base
    // itself. A null object or a node not yet prepared yields a null handler, which getResetter()
    // accepts.
    auto* node = static_cast<voice_manager_base*> (object);
    return new voice_manager_editor (updater, node != nullptr ? node->getVoiceHandler() : nullptr);
}

juce::Path voice_manager_editor::createIcon()
{
    constexpr float cx = 828.33f, cy = 1141.87f;
    constexpr float k = 0.5522847f;

    juce::Path p;
    // Inside the inner circle the two opposite windings add up to 0, which leaves the hole; the
    // mark drawn there brings its own winding and is filled.
    p.setUsingNonZeroWinding (true);

    // The outer circle: top, left, bottom, right.
    {
        const float r = 66.1f, c = r * k;
        p.startNewSubPath (cx, cy - r);
        p.cubicTo (cx - c, cy - r, cx - r, cy - c, cx - r, cy);
        p.cubicTo (cx - r, cy + c, cx - c, cy + r, cx, cy + r);
        p.cubicTo (cx + c, cy + r, cx + r, cy + c, cx + r, cy);
        p.cubicTo (cx + r, cy - c, cx + c, cy - r, cx, cy - r);
        p.closeSubPath();
    }

    // The inner circle the other way round, so that the two leave a ring.
    {
        const float r = 55.7f, c = r * k;
        p.startNewSubPath (cx, cy - r);
        p.cubicTo (cx + c, cy - r, cx + r, cy - c, cx + r, cy);
        p.cubicTo (cx + r, cy + c, cx + c, cy + r, cx, cy + r);
        p.cubicTo (cx - c, cy + r, cx - r, cy + c, cx - r, cy);
        p.cubicTo (cx - r, cy - c, cx - c, cy - r, cx, cy - r);
        p.closeSubPath();
    }

    // The dot and the bar of the exclamation mark.
    p.addRectangle (juce::Rectangle<float>::leftTopRightBottom (820.52f, 1165.20f, 835.49f, 1180.18f));

    p.startNewSubPath (823.77f, 1160.03f);
    p.lineTo (819.88f, 1120.37f);
    p.lineTo (819.88f, 1102.04f);
    p.lineTo (836.08f, 1102.04f);
    p.lineTo (836.08f, 1120.37f);
    p.lineTo (832.24f, 1160.03f);
    p.closeSubPath();

    return p;
}

brel::Types::VoiceResetter* voice_manager_editor::getResetter() const noexcept
{
    return handler != nullptr ? handler->getVoiceResetter() : nullptr;
}

void voice_manager_editor::resetAllVoices()
{
    if (auto* r = getResetter())
        r->onVoiceReset (true, -1);
}

void voice_manager_editor::timerCallback()
{
    auto* r = getResetter();
    const int count = r != nullptr ? r->getNumActiveVoices() : 0;
    const bool present = r != nullptr;

    // Presence is compared as well: a resetter with 0 voices and no resetter give the same count
    // but different texts.
    if (count != activeVoices || present != resetterPresent)
    {
        activeVoices = count;
        resetterPresent = present;
        repaint();
    }
}

juce::String voice_manager_editor::getText() const
{
    if (! resetterPresent)
        return "    Add a VantraVoiceKillerEnvelope.";

    return juce::String (activeVoices) + " active voice" + (activeVoices == 1 ? "" : "s");
}

juce::Colour voice_manager_editor::getTextColour() const
{
    float opacity = isMouseOver (false) ? 0.5f : 0.4f;

    if (isMouseButtonDown (false))
        opacity += 0.1f;

    if (activeVoices != 0)
        opacity += 0.2f;

    // The sums run from 0.4 to 0.8: hovered, pressed and with voices active, 0.5 + 0.1 + 0.2 gives
    // an alpha of 204.
    const auto alpha = opacity <= 0.0f ? 0 : (opacity >= 1.0f ? 255 : (int) std::nearbyint (opacity * 255.0f));
    return juce::Colours::white.withAlpha ((juce::uint8) alpha);
}

void voice_manager_editor::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // The lowest 10 pixels stay empty: at the default 256 x 42 the bar is 32 high and its corner
    // 16, so the ends are semicircles.
    const auto area = juce::Rectangle<float> (0.0f, 0.0f, w, h - juce::jmin (h, 10.0f));
    const float corner = 0.5f * juce::jmin (area.getHeight(), w);

    g.setColour (juce::Colour (0xff262626));
    g.fillRoundedRectangle (area, corner);

    g.setColour (juce::Colour (0xff060609));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (area.getHeight() - 1.0f, 0.0f), corner, 1.0f);

    g.setColour (getTextColour());
    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (getText(), area, juce::Justification::centred, true);
}

void voice_manager_editor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At the default size a 24 x 24 square inside the bar's left end; a smaller editor clamps to 0
    // instead of a negative size.
    resetButton.setBounds (4, 4, juce::jmax (0, juce::jmin (w, 32) - 8), juce::jmax (0, h - juce::jmin (h, 10) - 8));
}

} // namespace vantra::envelope::ui
