#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "update/ReadWriteSpinLock.h"
#include "update/RealtimeContext.h"
#include "complexdata/PlotterSink.h"
#include "complexdata/ui/RingBufferComponentBase.h"
#include "update/PooledUIUpdater.h"

#include <atomic>
#include <functional>
#include <vector>

namespace kobu
{

/** A panel that plots the values a modulator computes, as a filled curve with value labels.

    The audio thread appends the control-rate values of each block with addValues(); the
    plotter keeps the latest ones in a ring allocated on the message thread, so pushing never
    allocates. The writer claims the ring alone (one attempt at the write side of the lock),
    so a reader never sees a half-written block. A push that finds the ring being read
    (refreshed, looked at) keeps its values in a buffer of the writer's own, made with the
    plotter, and writes them ahead of the next block that gets the ring: no value is lost, the
    latest ones only arrive one block later. Values that met a clear or a new length of the
    ring are dropped with the old ring.

    At every tick of the interface updater that brought new values, the plotter copies the
    whole ring under one read and builds its curve from the copy (values 0 ... 1 from the
    bottom to the top, one point per pixel column). A frozen plotter keeps its curve while the
    values keep flowing into the ring; they show when it is unfrozen.

    The labels at the right edge name the values of the top and the bottom edge through
    valueToTextFunction. A mode other than 0 (the modulation's mode: pitch, pan, ...) reads the
    height from 1 at the top to -1 at the bottom and draws a centre line; modes 1 and 2 name
    the bottom -1. Moving the mouse shows the value under it in a box above the pointer; a left
    click pins the box (a second one releases it), a right click opens the menu: "Freeze" and
    the length of the ring in seconds of values (5512 values a second).

    Colours: 0x100 the background (0x00000000), 1 the top of the curve's gradient and the box
    behind the read-out (0x88ffffff), 2 the bottom of the gradient (0x44ffffff), 3 the labels,
    the centre line and the read-out's text (0xffffffff). A colour with alpha 0 is not drawn.
    A component look-and-feel that draws ring-buffer displays (RingBufferComponentBase's
    LookAndFeelMethods, as a script's look-and-feel does) draws the background and the curve
    instead, given the colours 0x100, 1 and 2 as bgColour, itemColour1 and itemColour2.
*/
class Plotter : public juce::Component,
                public RingBufferComponentBase,
                public PlotterSink,
                public juce::SettableTooltipClient,
                private PooledUIUpdater::SimpleTimer
{
public:
    /** The number of values a modulation computes in a second (its control rate at 44.1 kHz). */
    static constexpr int valuesPerSecond = 5512;
    static constexpr int defaultNumValues = valuesPerSecond;
    static constexpr int defaultWidth = 380;
    static constexpr int defaultHeight = 200;
    static constexpr float labelFontHeight = 14.0f;

    enum ColourIds
    {
        backgroundColour = 0x100,
        pathColour = 1,
        pathColour2 = 2,
        textColour = 3
    };

    /** Menu item ids: the freeze switch; 1, 2 and 4 are the ring's length in seconds. */
    enum MenuIds { freezeId = 1024 };

    /** A plotter of numValuesToKeep values; with an updater it refreshes at its ticks. */
    explicit Plotter (int numValuesToKeep = defaultNumValues, PooledUIUpdater* updater = nullptr);
    ~Plotter() override;

    /** The font of the value readout (the default one at labelFontHeight until set). */
    void setLabelFont (const juce::Font& f)                 { labelFont = f; repaint(); }
    const juce::Font& getLabelFont() const noexcept         { return labelFont; }

    //==============================================================================
    /** Appends count values, starting at the start index of the values, when the ring can be
        claimed at the first attempt; otherwise the values are held back and written with the
        next block that claims it (see the class comment). No wait, no allocation.
    */
    void addValues (const float* values, int startIndex, int count) noexcept KOBU_NONBLOCKING override;

    /** Takes the linking modulation's mode and, when it has them, its texts. */
    void modulationLinked (int modulationMode, const std::function<juce::String (float)>& valueToText) override;

    /** The number of values written into the ring since the plotter was made (or cleared);
        held-back values count once they are written.
    */
    int64_t getNumPushedValues() const noexcept         { return numPushed.load(); }

    /** The number of held-back values that newer ones replaced before the ring was free
        again (more values waited than the held-back buffer keeps); they would have been
        overwritten in the ring as well.
    */
    int64_t getNumSupersededValues() const noexcept     { return numSuperseded.load(); }

    /** The value pushed n values ago (0 = the latest). */
    float getValueBefore (int n) const noexcept;

    /** The latest values, oldest first, into the array (at most its size and the ring's);
        returns how many were written. One read of the ring.
    */
    int copyLatestValues (float* destination, int maxNumValues) const noexcept;

    void clear();

    /** Holds the readers' side of the ring while it lives, so that several reads see one
        state: the writer's pushes meanwhile are held back. Message thread, briefly.
    */
    class ScopedReader
    {
    public:
        explicit ScopedReader (const Plotter& p) noexcept : sl (p.lock) {}

    private:
        ReadWriteSpinLock::ScopedReadLock sl;
        JUCE_DECLARE_NON_COPYABLE (ScopedReader)
    };

    /** The number of values the ring keeps. */
    int getNumValuesKept() const noexcept;

    /** Gives the ring another length (at least 1) and clears it. Message thread. */
    void setNumValuesKept (int numValues);

    //==============================================================================
    /** Builds the curve from the ring unless frozen, and repaints. Message thread. */
    void refresh() override;

    /** Colours 0x100, 1 and 2 for bgColour, itemColour1 and itemColour2; transparent
        otherwise.
    */
    juce::Colour getColourForAnalyserBase (int colourId) const override;

    /** The curve last built, closed along the bottom edge. */
    const juce::Path& getCurve() const noexcept         { return curve; }

    /** False while frozen. */
    bool isActive() const noexcept                      { return active; }
    void setActive (bool shouldBeActive);

    /** True while a left click holds the read-out in place. */
    bool isPinned() const noexcept                      { return pinned; }

    /** Where the read-out is shown; (0, 0) = none. */
    juce::Point<int> getMousePosition() const noexcept  { return mousePos; }

    /** The value that the read-out names at the height y. */
    float getValueAtY (int y) const noexcept;

    /** The texts of the top and the bottom label. */
    juce::String getTopLabel() const                    { return getValueText (1.0f); }
    juce::String getBottomLabel() const                 { return getValueText (mode == 1 || mode == 2 ? -1.0f : 0.0f); }

    /** The text of a value, through valueToTextFunction. */
    juce::String getValueText (float value) const;

    /** The text of the read-out at the mouse position (empty without one). */
    juce::String getReadoutText() const;

    /** The box of the read-out at the mouse position (empty without one): above the pointer,
        kept inside the right and the top edge.
    */
    juce::Rectangle<int> getReadoutBounds() const;

    /** The right-click menu: "Freeze" and the ring's length, the current choices ticked. */
    juce::PopupMenu createMenu() const;

    /** Acts on a menu choice (0 does nothing). */
    void performMenuAction (int itemId);

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** The modulation's mode (set by the feeding modulation): 0 draws 0 ... 1, others -1 ... 1
        (the labels, the centre line and the read-out only: the curve always shows 0 ... 1).
    */
    int mode = 0;

    /** The text of a value: the feeding modulation's, by default the value in percent. */
    std::function<juce::String (float)> valueToTextFunction;

private:
    void timerCallback() override;
    bool isVisibleColour (int colourId) const           { return ! findColour (colourId).isTransparent(); }

    void writeToRing (const float* values, int count) noexcept;
    void holdBack (const float* values, int count) noexcept;

    mutable ReadWriteSpinLock lock;
    juce::HeapBlock<float> ring;
    int ringSize;
    std::atomic<int64_t> numPushed { 0 };

    /** The writer's own: values whose push found the ring claimed by a reader, oldest first
        (at least as many as the longest length of the menu). dropHeldBack, set with a clear
        or a new length, tells the writer to forget them.
    */
    static constexpr int maxHeldBackValues = 4 * valuesPerSecond;
    juce::HeapBlock<float> heldBack;
    int heldBackCapacity = 0, numHeldBack = 0;
    std::atomic<bool> dropHeldBack { false };
    std::atomic<int64_t> numSuperseded { 0 };
    int64_t numPushedAtRefresh = -1;

    std::vector<float> refreshScratch;
    juce::Path curve;
    juce::Font labelFont;
    juce::Point<int> mousePos;
    bool pinned = false;
    bool active = true;

    JUCE_DECLARE_NON_COPYABLE (Plotter)
};

} // namespace kobu
