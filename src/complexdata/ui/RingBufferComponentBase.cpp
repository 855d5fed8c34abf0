#include "complexdata/ui/RingBufferComponentBase.h"

#include "update/SafeAsyncCall.h"

namespace kobu
{

RingBufferComponentBase::RingBufferComponentBase()
{
    // The shared record of the weak references is made here, on the message thread, so that
    // a sender on another thread only copies it when it posts a refresh.
    juce::WeakReference<RingBufferComponentBase> made (this);
    juce::ignoreUnused (made);

    setSpecialLookAndFeel (new DefaultLookAndFeel(), true);
}

RingBufferComponentBase::~RingBufferComponentBase()
{
    detachFromRingBuffer();
    masterReference.clear();
}

void RingBufferComponentBase::detachFromRingBuffer()
{
    if (rb != nullptr)
        rb->removeEventListener (this);

    rb = nullptr;
}

void RingBufferComponentBase::setComplexDataUIBase (ComplexDataUIBase* newData)
{
    detachFromRingBuffer();

    if (auto* ring = dynamic_cast<SimpleRingBuffer*> (newData))
    {
        rb = ring;
        rb->addEventListener (this);
    }

    refresh();
}

void RingBufferComponentBase::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var)
{
    // Events of another thread (the synchronous event of a resize) post one refresh at a time:
    // the refresh that is waiting shows whatever arrived before it runs.
    SafeAsyncCall::callOnMessageThread (*this, &RingBufferComponentBase::refreshPosted,
                                        [] (RingBufferComponentBase& c) { c.refresh(); });
}

bool RingBufferComponentBase::copyRingBuffer()
{
    if (rb == nullptr)
    {
        shownValues.setSize (0, 0);
        return false;
    }

    // A ring on the pooled timer reads itself at each tick, before its displays hear of it: a
    // display copies that read buffer, so that a transform that keeps state (a spectrum's
    // decay) runs once per tick, not once for the ring and again for each display.
    if (rb->getPooledUpdater() != nullptr)
    {
        rb->bringReadBufferUpToDate();
        const juce::ScopedLock sl (rb->getReadLock());
        const auto& source = rb->getReadBuffer();
        shownValues.makeCopyOf (source, true);
        return true;
    }

    // A read that meets a resize on another thread copies nothing: the display keeps showing
    // its previous copy until the resize's own event brings the new ring.
    return rb->read (shownValues) >= 0;
}

void RingBufferComponentBase::repaintDisplay()
{
    if (auto* c = getComponent())
        c->repaint();
}

RingBufferComponentBase::ScopedDrawingLock::ScopedDrawingLock (const RingBufferComponentBase& displayToDraw) noexcept
    : display (displayToDraw),
      state (displayToDraw.rb != nullptr ? displayToDraw.rb->getDataLock().enterReadUnlessWriting() : ReadWriteSpinLock::ReadState::failed)
{
}

RingBufferComponentBase::ScopedDrawingLock::~ScopedDrawingLock() noexcept
{
    if (state == ReadWriteSpinLock::ReadState::counted)
        display.rb->getDataLock().exitRead();
}

bool RingBufferComponentBase::ScopedDrawingLock::canDraw() const noexcept
{
    return state != ReadWriteSpinLock::ReadState::failed && display.getComponent() != nullptr;
}

juce::Colour RingBufferComponentBase::getColourForAnalyserBase (int colourId) const
{
    switch (colourId)
    {
        case bgColour:      return juce::Colour (0x00000000);
        case itemColour1:   return juce::Colour (0x0dffffff);
        case itemColour2:   return juce::Colour (0xe6ffffff);
        default:            return juce::Colour (0x00000000);
    }
}

juce::Colour RingBufferComponentBase::getComponentColourOrBase (int colourId) const
{
    if (auto* c = getComponent(); c != nullptr && c->isColourSpecified (colourId))
        return c->findColour (colourId);

    return RingBufferComponentBase::getColourForAnalyserBase (colourId);
}

RingBufferComponentBase::LookAndFeelMethods* RingBufferComponentBase::findLookAndFeelMethods() const
{
    static LookAndFeelMethods none;
    auto& m = findMethods (none);
    return &m != &none ? &m : nullptr;
}

RingBufferComponentBase::LookAndFeelMethods& RingBufferComponentBase::getLookAndFeelMethods() const
{
    // The drawing of the DefaultLookAndFeel, for a display whose look-and-feels have none (its
    // own was replaced by one without ring drawing).
    static LookAndFeelMethods defaults;
    return findMethods (defaults);
}

//==============================================================================
void RingBufferComponentBase::LookAndFeelMethods::drawAnalyserBackground (juce::Graphics& g, RingBufferComponentBase& display,
                                                                          juce::Rectangle<float> area)
{
    g.setColour (display.getColourForAnalyserBase (bgColour));
    g.fillRect (area);
}

void RingBufferComponentBase::LookAndFeelMethods::drawAnalyserPath (juce::Graphics& g, RingBufferComponentBase& display,
                                                                    const juce::Path& p)
{
    if (p.isEmpty() || g.getClipBounds().isEmpty())
        return;

    g.setColour (display.getColourForAnalyserBase (itemColour1));
    g.fillPath (p);
}

juce::uint8 RingBufferComponentBase::LookAndFeelMethods::getGenerationAlpha (int generationIndex) noexcept
{
    static constexpr float alphas[] = { 1.0f, 0.5f, 0.3f, 0.2f, 0.1f, 0.05f };
    return (juce::uint8) juce::roundToInt (255.0f * alphas[juce::jlimit (0, 5, generationIndex)]);
}

void RingBufferComponentBase::LookAndFeelMethods::drawGonioMeterDots (juce::Graphics& g, RingBufferComponentBase& display,
                                                                      const juce::RectangleList<float>& dots, int generationIndex)
{
    g.setColour (display.getColourForAnalyserBase (itemColour1).withAlpha (getGenerationAlpha (generationIndex)));
    g.fillRectList (dots);
}

void RingBufferComponentBase::LookAndFeelMethods::drawAnalyserGrid (juce::Graphics& g, RingBufferComponentBase& display,
                                                                    const juce::Path& grid)
{
    g.setColour (display.getColourForAnalyserBase (itemColour2));
    g.strokePath (grid, juce::PathStrokeType (1.0f));
}

} // namespace kobu
