#include "nodegraph/envelope/ui/flex_ahdsr_display.h"

namespace vantra::envelope::dynamic
{

void flex_ahdsr_display::internal_display::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int c = juce::jmin (w, sideMargin);
    const int r = juce::jmin (h, dragRowHeight);

    getSlotButton().setBounds (w - c + 3, h - r + 3, juce::jmax (c - 6, 0), juce::jmax (r - 6, 0));
    setDisplayArea ({ 0, 0, w - c, h });
}

flex_ahdsr_display::flex_ahdsr_display (EnvelopeType* envelope, data::dynamic::displaybuffer* holder, kobu::PooledUIUpdater* updater)
    : envelope_display_base (envelope, updater),
      internal (updater, holder)
{
    internal.setSize (internal_display::defaultWidth, internal_display::defaultHeight);
    addAndMakeVisible (internal);
    setSize (200, 180);
}

flex_ahdsr_display::~flex_ahdsr_display() = default;

juce::Component* flex_ahdsr_display::createFlexAhdsrDisplay (void* object, kobu::PooledUIUpdater* updater)
{
    return new flex_ahdsr_display (findEnvelope (object), static_cast<data::dynamic::displaybuffer*> (object), updater);
}

void flex_ahdsr_display::resized()
{
    layoutBesideHandles (internal);
}

} // namespace vantra::envelope::dynamic
