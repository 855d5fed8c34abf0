/*
 * Lays out and decorates the slot editor around the AHDSR graph, and builds the node's display
 * from its buffer holder. Resizing the display places the slot editor beside the handles; the slot
 * editor's own layout then fixes the graph bounds and the dashed outline that painting reuses.
 */
#include "nodegraph/envelope/ui/ahdsr_display.h"

namespace vantra::envelope::dynamic
{

void ahdsr_display::DisplayType::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int s = juce::jmin (w, 28);
    const int t = juce::jmin (h, 28);

    // At 128 x 100 the graph takes x 0 to 100 and the button is 22 x 22 at (103, 75). At a width
    // of 28 or less the graph gets no width.
    getSlotButton().setBounds (w - s + 3, h - t + 3, juce::jmax (0, s - 6), juce::jmax (0, t - 6));
    graphBounds = { 0, 0, w - s, h };

    if (auto* graph = getDisplay())
        graph->setBounds (graphBounds);

    juce::Path r;
    r.addRectangle (graphBounds.toFloat());
    dashedOutline.clear();
    const float dashes[] = { 3.0f, 2.0f };
    // The result is the outline of the dashes themselves, so painting fills it instead of stroking
    // it.
    juce::PathStrokeType (1.0f).createDashedStroke (dashedOutline, r, dashes, 2);
}

void ahdsr_display::DisplayType::paintOverChildren (juce::Graphics& g)
{
    const int index = getSlotIndex();

    if (index == -1)
        return;

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xe6));
    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));

    if (! g.getClipBounds().isEmpty() && ! dashedOutline.isEmpty())
        g.fillPath (dashedOutline);

    g.drawText ("#" + juce::String (index + 1), graphBounds.reduced (5), juce::Justification::topRight, true);
}

//==============================================================================
ahdsr_display::ahdsr_display (EnvelopeType* envelope, data::dynamic::displaybuffer* holder, kobu::PooledUIUpdater* updater)
    : envelope_display_base (envelope, updater),
      graphEditor (updater, holder)
{
    // The layout above gives this handle no bounds, so it is hidden.
    if (auto* handle = graphEditor.getDragHandle())
        handle->setVisible (false);

    graphEditor.resized();
    addAndMakeVisible (graphEditor);
    setSize (defaultWidth, defaultHeight);
}

ahdsr_display::~ahdsr_display() = default;

juce::Component* ahdsr_display::createAhdsrDisplay (void* holder, kobu::PooledUIUpdater* updater)
{
    // The cast from void* is unchecked: the holder must point to a displaybuffer.
    return new ahdsr_display (findEnvelope (holder), static_cast<data::dynamic::displaybuffer*> (holder), updater);
}

void ahdsr_display::resized()
{
    layoutBesideHandles (graphEditor);
}

} // namespace vantra::envelope::dynamic
