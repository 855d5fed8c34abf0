/*
 * Collects modulation values in a ring and draws them as a filled curve. addValues() tries the
 * write lock once and parks the block in heldBack when that fails; the next push that succeeds
 * writes the parked values first. On the message thread, timerCallback() compares numPushed with
 * the count at the last build and calls refresh(), which copies the ring and builds the path that
 * paint() draws. After construction only the writer touches heldBack and numHeldBack; clear() and
 * setNumValuesKept() ask it to forget them through dropHeldBack.
 */
#include "ui/widgets/Plotter.h"

#include "complexdata/Table.h"
#include "identifiers/StaticTypefaces.h"
#include "ui/laf/PopupLookAndFeel.h"
#include "update/FloatSanitizers.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace kobu
{

Plotter::Plotter (int numValuesToKeep, PooledUIUpdater* updater)
    : SimpleTimer (updater, updater != nullptr),
      ringSize (juce::jmax (1, numValuesToKeep)),
      labelFont (StaticTypefaces::getDefaultFont (labelFontHeight))
{
    ring.calloc ((size_t) ringSize);
    refreshScratch.resize ((size_t) ringSize);
    heldBackCapacity = juce::jmax (ringSize, maxHeldBackValues);
    heldBack.calloc ((size_t) heldBackCapacity);
    valueToTextFunction = Table::defaultValueToText;

    setName ("Plotter");
    setOpaque (false);
    setColour (backgroundColour, juce::Colour (0x00000000));
    setColour (pathColour, juce::Colour (0x88ffffff));
    setColour (pathColour2, juce::Colour (0x44ffffff));
    setColour (textColour, juce::Colour (0xffffffff));
    // Runs resized() and so refresh(), which is why the ring and refreshScratch are set up before
    // it.
    setSize (defaultWidth, defaultHeight);
}

Plotter::~Plotter()
{
    // Before anything goes: the feeding modulation drops its link, waiting for a push that
    // is running, so that no push reaches the ring while it is freed.
    detachFromFeeder();
    stop();
    detachFromRingBuffer();
    setLookAndFeel (nullptr);
}

juce::Colour Plotter::getColourForAnalyserBase (int colourId) const
{
    switch (colourId)
    {
        case bgColour:      return findColour (backgroundColour);
        case itemColour1:   return findColour (pathColour);
        case itemColour2:   return findColour (pathColour2);
        default:            return juce::Colour (0x00000000);
    }
}

//==============================================================================
void Plotter::addValues (const float* values, int startIndex, int count) noexcept
{
    if (values == nullptr || count <= 0)
        return;

    // The writer's claim: readers and the writer never share the ring.
    ReadWriteSpinLock::ScopedTryWriteLock sl (lock);

    if (! sl.isLocked())
    {
        holdBack (values + startIndex, count);
        return;
    }

    // Values held back before a clear or a new length belong to the ring that is gone.
    if (dropHeldBack.exchange (false, std::memory_order_acquire))
        numHeldBack = 0;

    // The held-back values are older than this block, so they go in first to keep the ring in
    // order of time.
    if (numHeldBack > 0)
    {
        writeToRing (heldBack.get(), numHeldBack);
        numHeldBack = 0;
    }

    writeToRing (values + startIndex, count);
}

// Expects the caller to hold the write lock. numPushed grows without wrapping and a value's slot
// is its running position modulo ringSize: with ringSize 4 and 6 values pushed, three more land in
// slots 2, 3 and 0.
void Plotter::writeToRing (const float* values, int count) noexcept
{
    auto pos = numPushed.load();

    // More values than the ring holds: only the latest ringSize of them stay.
    // A modulator's NaN or infinity would poison the curve and the readout: drawn as 0.
    for (int i = juce::jmax (0, count - ringSize); i < count; ++i)
        ring[(int) ((pos + i) % ringSize)] = FloatSanitizers::sanitizeFloatNumber (values[i]);

    // Counts skipped values too, since the slots above were computed as if all had been written;
    // the latest value is then at (numPushed - 1) % ringSize.
    numPushed.store (pos + count);
}

void Plotter::holdBack (const float* values, int count) noexcept
{
    // Only the latest heldBackCapacity values can still show in the ring: older ones are
    // superseded by them.
    if (count >= heldBackCapacity)
    {
        // Everything waiting is replaced, along with the start of this block: with a capacity of
        // 22048, 100 values waiting and 22050 arriving, 100 + 2 are counted.
        numSuperseded.store (numSuperseded.load() + numHeldBack + (count - heldBackCapacity));
        std::memcpy (heldBack.get(), values + (count - heldBackCapacity), sizeof (float) * (size_t) heldBackCapacity);
        numHeldBack = heldBackCapacity;
        return;
    }

    if (const auto overflow = numHeldBack + count - heldBackCapacity; overflow > 0)
    {
        // Drops just enough of the oldest values to fit the block. With a capacity of 22048, 22000
        // waiting and 100 arriving, overflow is 52: 21948 move to the front and the 100 follow.
        // The ranges can overlap, hence memmove.
        std::memmove (heldBack.get(), heldBack.get() + overflow, sizeof (float) * (size_t) (numHeldBack - overflow));
        numHeldBack -= overflow;
        numSuperseded.store (numSuperseded.load() + overflow);
    }

    std::memcpy (heldBack.get() + numHeldBack, values, sizeof (float) * (size_t) count);
    numHeldBack += count;
}

void Plotter::modulationLinked (int modulationMode, const std::function<juce::String (float)>& valueToText)
{
    mode = modulationMode;

    // An empty function leaves the present one in place, be it the default or that of an earlier
    // link.
    if (valueToText)
        valueToTextFunction = valueToText;

    repaint();
}

float Plotter::getValueBefore (int n) const noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (lock);

    const auto pos = numPushed.load() - 1 - n;

    // Covers values not pushed yet and those already overwritten; both read as 0.
    if (pos < 0 || n >= ringSize)
        return 0.0f;

    return ring[(int) (pos % ringSize)];
}

int Plotter::copyLatestValues (float* destination, int maxNumValues) const noexcept
{
    if (destination == nullptr || maxNumValues <= 0)
        return 0;

    ReadWriteSpinLock::ScopedReadLock sl (lock);

    const auto pushed = numPushed.load();
    // Compared in 64 bits because the push count can outgrow an int; the result is bounded by
    // ringSize and fits one.
    const int num = (int) juce::jmin ((int64_t) juce::jmin (maxNumValues, ringSize), pushed);

    for (int i = 0; i < num; ++i)
        destination[i] = ring[(int) ((pushed - num + i) % ringSize)];

    return num;
}

void Plotter::clear()
{
    ReadWriteSpinLock::ScopedWriteLock sl (lock);
    ring.clear ((size_t) ringSize);
    numPushed.store (0);
    // Set while the write lock is held. The writer looks at the flag only after its own claim, so
    // it cannot write old held-back values into the cleared ring.
    dropHeldBack.store (true, std::memory_order_release);
}

int Plotter::getNumValuesKept() const noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (lock);
    return ringSize;
}

void Plotter::setNumValuesKept (int numValues)
{
    numValues = juce::jmax (1, numValues);

    // Allocated before the claim, so the writer is kept out only for the exchange.
    juce::HeapBlock<float> newRing;
    newRing.calloc ((size_t) numValues);
    refreshScratch.resize ((size_t) numValues);

    {
        ReadWriteSpinLock::ScopedWriteLock sl (lock);
        // The old block is now in newRing and is freed when the method returns, after the lock has
        // been released.
        std::swap (ring, newRing);
        ringSize = numValues;
        numPushed.store (0);
        dropHeldBack.store (true, std::memory_order_release);
    }

    // No push count is ever -1, so the curve counts as out of date.
    numPushedAtRefresh = -1;
    refresh();
}

//==============================================================================
void Plotter::timerCallback()
{
    // Skips the copy and the repaint when nothing has arrived since the last build.
    if (active && numPushed.load() != numPushedAtRefresh)
        refresh();
}

void Plotter::resized()
{
    numPushedAtRefresh = -1;
    refresh();
}

void Plotter::setActive (bool shouldBeActive)
{
    active = shouldBeActive;

    if (active)
        refresh();
}

void Plotter::refresh()
{
    if (! active)
        return;

    // Read before the copy: a block that arrives in between makes the next tick see a difference
    // and build again. Read afterwards, the count could include values that the curve lacks.
    numPushedAtRefresh = numPushed.load();

    // The whole ring, oldest first; values not yet pushed count as 0.
    const int size = (int) refreshScratch.size();
    const int num = copyLatestValues (refreshScratch.data(), size);

    if (num < size)
    {
        // Shifts the values to the end so that the newest sits at the right edge. With size 8 and
        // num 3, entries 0 to 2 move to 5 to 7 and entries 0 to 4 become 0.
        std::move_backward (refreshScratch.begin(), refreshScratch.begin() + num, refreshScratch.end());
        std::fill (refreshScratch.begin(), refreshScratch.end() - num, 0.0f);
    }

    const int w = getWidth();
    const float h = (float) getHeight();

    curve.clear();

    if (w <= 0 || h <= 0.0f || size <= 0)
    {
        repaint();
        return;
    }

    curve.startNewSubPath (0.0f, h);

    // One point per pixel column: the largest value of the column's share of the ring.
    for (int x = 0; x < w; ++x)
    {
        // The product is taken in 64 bits so that it cannot overflow. With 5512 values on 380
        // pixels, column 0 covers values 0 to 13 and column 1 covers 14 to 28.
        const int start = (int) ((int64_t) x * size / w);
        // Gives each column at least one value when the panel is wider than the ring is long;
        // neighbouring columns then repeat a value.
        const int end = juce::jmax (start + 1, (int) ((int64_t) (x + 1) * size / w));
        // Starting from 0 means that a column of negative values is drawn on the bottom edge.
        float peak = 0.0f;

        for (int i = start; i < juce::jmin (end, size); ++i)
            peak = juce::jmax (peak, std::isfinite (refreshScratch[(size_t) i]) ? refreshScratch[(size_t) i] : 0.0f);

        curve.lineTo ((float) x, h - juce::jlimit (0.0f, 1.0f, peak) * h);
    }

    // The last column's point is at w - 1, so its height is carried on to the right edge before
    // the path goes down and closes.
    curve.lineTo ((float) w, curve.getCurrentPosition().y);
    curve.lineTo ((float) w, h);
    curve.closeSubPath();
    repaint();
}

//==============================================================================
juce::String Plotter::getValueText (float value) const
{
    return valueToTextFunction ? valueToTextFunction (value) : Table::defaultValueToText (value);
}

float Plotter::getValueAtY (int y) const noexcept
{
    const float m = mode != 0 ? 2.0f : 1.0f;
    // At a height of 200, y = 50 reads 0.75 in mode 0 and 0.5 in the other modes, whose range is
    // twice as large.
    return getHeight() > 0 ? 1.0f - m * (float) y / (float) getHeight() : 0.0f;
}

juce::String Plotter::getReadoutText() const
{
    // The origin stands for "no pointer", so the pixel (0, 0) itself gives no read-out.
    return mousePos.isOrigin() ? juce::String() : getValueText (getValueAtY (mousePos.y));
}

juce::Rectangle<int> Plotter::getReadoutBounds() const
{
    if (mousePos.isOrigin())
        return {};

    const int bw = (int) std::ceil (labelFont.getStringWidthFloat (getReadoutText())) + 20;
    const int bh = (int) labelFont.getHeight() + 4;

    // Centred on the pointer, then pushed inside: in a panel 380 wide, a box of 60 starts at 0 for
    // a pointer at 20 and at 320 for one at 370.
    const int x = mousePos.x - bw / 2 < 0 ? 0 : juce::jmin (mousePos.x - bw / 2, getWidth() - bw);
    // Leaves a gap of 10 above the pointer where there is room: with bh 18, a pointer at y 100
    // puts the box at 72, one at 25 puts it at 0.
    const int y = mousePos.y - bh < 10 ? 0 : juce::jmin (mousePos.y - bh - 10, getHeight() - bh);

    return { x, y, bw, bh };
}

void Plotter::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    // A look-and-feel that draws ring-buffer displays (a script's, handed down by its tile)
    // draws the background and the curve, with the plotter's colours.
    auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());

    if (methods != nullptr)
        methods->drawAnalyserBackground (g, *this, getLocalBounds().toFloat());
    else if (isVisibleColour (backgroundColour))
        g.fillAll (findColour (backgroundColour));

    // A transparent text colour hides the labels, the centre line and, further down, the whole
    // read-out with its box.
    if (isVisibleColour (textColour))
    {
        g.setColour (findColour (textColour));
        g.setFont (labelFont);
        g.drawText (getTopLabel(), 0, 0, w, h, juce::Justification::topRight, true);
        g.drawText (getBottomLabel(), 0, 0, w, h, juce::Justification::bottomRight, true);

        if (mode != 0 && w > 0)
            g.fillRect (0, h / 2, w, 1);
    }

    if (methods != nullptr)
    {
        methods->drawAnalyserPath (g, *this, curve);
    }
    else if (! curve.isEmpty())
    {
        g.setGradientFill (juce::ColourGradient (findColour (pathColour), 0.0f, 0.0f,
                                                 findColour (pathColour2), 0.0f, (float) h, false));
        g.fillPath (curve);
    }

    if (! mousePos.isOrigin() && isVisibleColour (textColour))
    {
        const auto box = getReadoutBounds();
        g.setColour (findColour (pathColour));
        g.fillRect (box);
        g.setColour (findColour (textColour));
        g.setFont (labelFont);
        g.drawText (getReadoutText(), box, juce::Justification::centred, true);
    }
}

//==============================================================================
void Plotter::mouseMove (const juce::MouseEvent& e)
{
    if (! pinned)
    {
        mousePos = e.getPosition();
        repaint();
    }
}

void Plotter::mouseExit (const juce::MouseEvent&)
{
    // Back to the origin, which hides the read-out; a pinned one stays.
    if (! pinned)
        mousePos = {};

    repaint();
}

void Plotter::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
    {
        // Changes the flag alone: a released box stays where it is until the next move or exit.
        pinned = ! pinned;
        return;
    }

    // The menu is still open when this method returns, so the callback's copy of the pointer keeps
    // the look-and-feel alive until a choice is made. The plotter may be deleted meanwhile, which
    // safeThis detects.
    auto laf = std::make_shared<PopupLookAndFeel>();
    auto menu = createMenu();
    menu.setLookAndFeel (laf.get());

    juce::Component::SafePointer<Plotter> safeThis (this);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                        [safeThis, laf] (int result)
                        {
                            if (auto* p = safeThis.getComponent())
                                p->performMenuAction (result);
                        });
}

juce::PopupMenu Plotter::createMenu() const
{
    juce::PopupMenu m;
    // A length that matches none of the three entries leaves them all unticked.
    const int size = getNumValuesKept();

    m.addItem (freezeId, "Freeze", true, ! active);
    m.addItem (1, "1 Second", true, size == valuesPerSecond);
    m.addItem (2, "2 Second", true, size == 2 * valuesPerSecond);
    m.addItem (4, "4 Second", true, size == 4 * valuesPerSecond);
    return m;
}

void Plotter::performMenuAction (int itemId)
{
    // The remaining ids are the seconds themselves: 2 gives 2 * 5512 = 11024 values. A dismissed
    // menu returns 0 and matches no branch.
    if (itemId == freezeId)
        setActive (! active);
    else if (itemId == 1 || itemId == 2 || itemId == 4)
        setNumValuesKept (itemId * valuesPerSecond);
}

} // namespace kobu
