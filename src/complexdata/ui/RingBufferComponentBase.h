#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "complexdata/ComplexDataUIBase.h"
#include "complexdata/SimpleRingBuffer.h"

#include <atomic>

namespace kobu
{

/** The ring-buffer part of every display of a SimpleRingBuffer: the modulation plotters, the
    envelope graphs, the waveform of a module and the spectrum, oscilloscope and goniometer of
    the analysers.

    It is not a component itself: a display derives juce::Component beside it, and the two
    find each other by dynamic cast. The base holds the ring it shows (counted), follows the
    ring's events and turns each into a call of refresh() on the message thread: at once when
    the event arrives there, otherwise posted with a weak reference to the display, so that a
    display deleted before the message arrives is not called. The ring is its own first
    listener, so its content is up to date when a display refreshes.

    Drawing goes through LookAndFeelMethods, which every look-and-feel that restyles the ring
    displays implements (the node graph's, a script's). A display draws with the methods of the
    look-and-feel given to its editor base (setSpecialLookAndFeel()) when that implements them,
    else with those of its component look-and-feel, else with the defaults. The constructor
    gives the editor base a DefaultLookAndFeel of its own.

    The drawing asks the display for its colours through getColourForAnalyserBase(): bgColour
    (12) for the background, itemColour1 (13) for paths and the goniometer's dots, itemColour2
    (14) for the grid lines.
*/
class RingBufferComponentBase : public ComplexDataUIBase::EditorBase,
                                public ComplexDataUIUpdaterBase::EventListener
{
public:
    /** The colour ids that the drawing asks for. */
    enum ColourId
    {
        bgColour = 12,
        itemColour1 = 13,
        itemColour2 = 14
    };

    /** The drawing of the ring displays, with the default look in its bodies. Each method gets
        the display it draws for and takes its colours from getColourForAnalyserBase().
    */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        /** Fills the area with the display's bgColour. */
        virtual void drawAnalyserBackground (juce::Graphics& g, RingBufferComponentBase& display, juce::Rectangle<float> area);

        /** Fills the path with itemColour1 (an open one as if closed); nothing for an empty
            path or clip region.
        */
        virtual void drawAnalyserPath (juce::Graphics& g, RingBufferComponentBase& display, const juce::Path& p);

        /** Fills the goniometer's dots with itemColour1, opaque for the newest generation
            (index 0) and at alpha 0.5, 0.3, 0.2, 0.1 and 0.05 for the indices 1 to 5.
        */
        virtual void drawGonioMeterDots (juce::Graphics& g, RingBufferComponentBase& display,
                                         const juce::RectangleList<float>& dots, int generationIndex);

        /** Strokes the grid 1 pixel wide in itemColour2. */
        virtual void drawAnalyserGrid (juce::Graphics& g, RingBufferComponentBase& display, const juce::Path& grid);

        /** The alpha byte of a goniometer generation (255 for index 0, then 255 x 0.5, 0.3,
            0.2, 0.1 and 0.05, rounded; indices outside 0 ... 5 are limited to them).
        */
        static juce::uint8 getGenerationAlpha (int generationIndex) noexcept;
    };

    /** The look-and-feel that a display owns until another one is given: plain JUCE drawing
        with the default ring-display methods.
    */
    class DefaultLookAndFeel : public juce::LookAndFeel_V3,
                               public LookAndFeelMethods
    {
    public:
        DefaultLookAndFeel() = default;
        ~DefaultLookAndFeel() override = default;

        JUCE_DECLARE_NON_COPYABLE (DefaultLookAndFeel)
    };

    RingBufferComponentBase();
    ~RingBufferComponentBase() override;

    /** Leaves the ring shown before, shows the object when it is a ring (null otherwise) and
        refreshes.
    */
    void setComplexDataUIBase (ComplexDataUIBase* newData) override;

    /** Runs refresh() on the message thread (see the class comment). */
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    /** Rebuilds or repaints what the display shows. Message thread. */
    virtual void refresh() = 0;

    /** The colour of a ring-display colour id: transparent for bgColour, white at 0x0d for
        itemColour1, white at 0xe6 for itemColour2, transparent for any other id. Displays map
        the ids to colours of their own.
    */
    virtual juce::Colour getColourForAnalyserBase (int colourId) const;

    /** The ring shown, or null. */
    SimpleRingBuffer* getRingBuffer() const noexcept       { return rb.get(); }

    /** The display's last copy of the ring (empty before the first, or without a ring). */
    const juce::AudioSampleBuffer& getShownValues() const noexcept { return shownValues; }

    /** The ring shown as complex data (as the other editors answer), or null. */
    ComplexDataUIBase* getComplexData() const noexcept     { return rb.get(); }

    /** The display's component (null while it is being built or destroyed). */
    juce::Component* getComponent() noexcept               { return dynamic_cast<juce::Component*> (this); }
    const juce::Component* getComponent() const noexcept   { return dynamic_cast<const juce::Component*> (this); }

    /** The methods a drawing uses: those of the editor base's look-and-feel, else those of the
        component's look-and-feel, else null.
    */
    LookAndFeelMethods* findLookAndFeelMethods() const;

    /** findLookAndFeelMethods(), or the default drawing when it finds none. */
    LookAndFeelMethods& getLookAndFeelMethods() const;

    /** The drawing methods of another kind (a graph's own): those of the editor base's
        look-and-feel when it implements them, else those of the component's look-and-feel,
        else the fallback.
    */
    template <class Methods>
    Methods& findMethods (Methods& fallback) const
    {
        if (auto* m = dynamic_cast<Methods*> (getEditorLookAndFeel()))
            return *m;

        if (auto* c = getComponent())
            if (auto* m = dynamic_cast<Methods*> (&c->getLookAndFeel()))
                return *m;

        return fallback;
    }

protected:
    /** The read side of the shown ring's data lock unless a resize holds it, held for a
        drawing while it lives: painting never waits for a resize on another thread (only, for
        a few instructions, for another reader counting itself in), and a resize never waits
        for painting.
    */
    class ScopedDrawingLock
    {
    public:
        explicit ScopedDrawingLock (const RingBufferComponentBase& displayToDraw) noexcept;
        ~ScopedDrawingLock() noexcept;

        /** True when the display can draw: it is a component and shows a ring that no other
            thread holds for a resize (a ring no writer has sized yet included: its drawing has
            no samples to show).
        */
        bool canDraw() const noexcept;

    private:
        const RingBufferComponentBase& display;
        const ReadWriteSpinLock::ReadState state;

        JUCE_DECLARE_NON_COPYABLE (ScopedDrawingLock)
    };

    /** Stops following the ring and lets it go, without a refresh. The concrete displays call
        it first in their destructors: after it no event reaches the display.
    */
    void detachFromRingBuffer();

    /** Copies the ring into the display's copy (in time order, see SimpleRingBuffer::read()).
        Without a ring the copy is emptied and false returned; while a resize runs on another
        thread the previous copy stays (the resize's own event brings the new ring) and false
        is returned.
    */
    bool copyRingBuffer();

    /** Repaints the display's component. */
    void repaintDisplay();

    /** The component's own colour of the id where one is set, else the base colour. */
    juce::Colour getComponentColourOrBase (int colourId) const;

    SimpleRingBuffer::Ptr rb;

    /** The display's copy of the ring, which it draws (the ring itself belongs to the audio
        thread's writes).
    */
    juce::AudioSampleBuffer shownValues;

private:
    std::atomic<bool> refreshPosted { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (RingBufferComponentBase)
    JUCE_DECLARE_NON_COPYABLE (RingBufferComponentBase)
};

} // namespace kobu
