/*
 * Shows the sliders of a data object as a row of bars and turns mouse gestures into new slider
 * values. Drawing and hit-testing mostly work on shownValues, a local copy that refreshContent()
 * fills from the data and setSlider() changes during a gesture. A plain drag writes each slider at
 * once, or the whole set on release when mouseUpCallback is on; a right or command drag draws a
 * line that is applied on release. Display events refresh the copy and start a short flash that a
 * timer fades out. Painting goes through the look-and-feel methods, which borrow one hidden slider
 * to draw the bars one after another.
 */
#include "complexdata/ui/SliderPack.h"

#include "identifiers/StaticTypefaces.h"

#include <cmath>

namespace kobu
{

SliderPack::SliderPack (SliderPackData* d)
    : ownData (new SliderPackData())
{
    setColour (juce::Slider::backgroundColourId, juce::Colour (0x22000000));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x33ffffff));
    setColour (juce::Slider::thumbColourId, juce::Colour (0x99ffffff));
    setRepaintsOnMouseActivity (true);

    // Never shown: it stands for each bar while the look-and-feel draws it.
    barSlider.setSliderStyle (juce::Slider::LinearBarVertical);
    barSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    barSlider.setInterceptsMouseClicks (false, false);
    // As a hidden child it causes no repaints of its own when getBarSlider() changes its colours,
    // bounds and value in the middle of a paint.
    addChildComponent (barSlider);

    // Without data from the caller the pack edits ownData, so the editor always starts with
    // something attached. The slider count is set before attaching, so the first refresh already
    // finds it.
    if (d == nullptr)
    {
        ownData->setNumSliders (numOwnSliders);
        d = ownData.get();
    }

    ComplexDataEditorComponent::setComplexDataUIBase (d);
    setSize (defaultWidth, defaultHeight);
}

// Null, data of another type and the data that is already attached are all ignored, so this call
// can switch the pack to other slider data but can't detach it.
void SliderPack::setComplexDataUIBase (ComplexDataUIBase* newData)
{
    if (auto* d = dynamic_cast<SliderPackData*> (newData); d != nullptr && d != getComplexData())
        ComplexDataEditorComponent::setComplexDataUIBase (d);
}

SliderPack::~SliderPack()
{
    // The timer callback reads flashAlphas, so the timer has to stop before the members go away.
    stopTimer();
}

SliderPack::LookAndFeelMethods& SliderPack::getMethods()
{
    return findMethods<LookAndFeelMethods> (ownLookAndFeel);
}

//==============================================================================
void SliderPack::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value)
{
    // Only display events that arrive on the message thread are handled here, because this branch
    // touches shownValues, the timer and the component. Everything else, including a display event
    // from another thread, goes to the base class.
    if (type == ComplexDataUIUpdaterBase::EventType::DisplayIndex && juce::MessageManager::existsAndIsCurrentThread())
    {
        auto* pack = getDataAs<SliderPackData>();
        const int index = pack != nullptr ? pack->getDisplayedIndex() : -1;

        // Every display event brings the shown values in line with the data (a script that
        // replaced them announces it so).
        const auto shownBefore = shownValues;
        refreshContent();

        if (shownValues != shownBefore)
            repaint();

        // An event that repeats the same index does not flash again. The index is stored even when
        // flashing is off, so switching it on later does not flash a stale position.
        if (index != lastDisplayedIndex)
        {
            lastDisplayedIndex = index;

            // Without data the index is -1, so the range test fails first and pack is not
            // dereferenced.
            if (juce::isPositiveAndBelow (index, (int) flashAlphas.size()) && pack->isFlashActive())
            {
                // The timer takes 0.05 off per tick, so 0.4 fades in about 8 ticks of 30 ms,
                // roughly a quarter of a second. One timer serves all sliders; several can fade at
                // once, each from its own alpha.
                flashAlphas[(size_t) index] = 0.4f;
                startTimer (30);
                repaint();
            }
        }

        return;
    }

    ComplexDataEditorComponent::onComplexDataEvent (type, value);
}

// Copies the slider count and the values from the data into shownValues. Without data the count is
// 0 and both arrays become empty, which the index checks elsewhere turn into "no slider".
void SliderPack::refreshContent()
{
    auto* pack = getDataAs<SliderPackData>();
    const int n = pack != nullptr ? pack->getNumSliders() : 0;

    // A mouse-up-mode gesture shows its own values until the release.
    if (isDragging && mouseUpCallback && (int) shownValues.size() == n)
        return;

    shownValues.resize ((size_t) n);
    // Sliders that remain keep their running flash; added ones start without one.
    flashAlphas.resize ((size_t) n, 0.0f);

    for (int i = 0; i < n; ++i)
    {
        const float v = pack->getValue (i);
        // A NaN would never compare equal to itself, so the before-and-after comparison in
        // onComplexDataEvent() would repaint on every event. Non-finite values are therefore shown
        // as 0.
        shownValues[(size_t) i] = std::isfinite (v) ? v : 0.0f;
    }
}

void SliderPack::timerCallback()
{
    // Set also by the tick that brings an alpha down to 0, so that last state is still painted.
    // The timer stops one tick later, when it finds nothing left to fade.
    bool any = false;

    for (auto& a : flashAlphas)
    {
        if (a > 0.0f)
        {
            a = juce::jmax (0.0f, a - 0.05f);
            any = true;
        }
    }

    if (any)
        repaint();
    else
        stopTimer();
}

//==============================================================================
juce::Rectangle<float> SliderPack::getBarArea (juce::Rectangle<float> area, int sliderIndex) const
{
    // Reads the data directly, not shownValues, and uses equal columns whatever the custom widths
    // are. For example, slider 2 of 4 with value 0.5 in a range of 0 to 1, in an area of 100 by 50
    // at the origin, gives x 50, y 25, width 25 and height 25.
    auto* pack = getDataAs<SliderPackData>();

    if (pack == nullptr)
        return {};

    const int numSliders = pack->getNumSliders();

    if (! juce::isPositiveAndBelow (sliderIndex, numSliders) || area.isEmpty())
        return {};

    const auto range = pack->getRange();
    const double length = range.getLength();
    const double value = (double) pack->getValue (sliderIndex);
    const float normalised = length > 0.0 ? (float) juce::jlimit (0.0, 1.0, (value - range.getStart()) / length) : 0.0f;

    const float width = area.getWidth() / (float) numSliders;
    const float height = normalised * area.getHeight();

    return { area.getX() + width * (float) sliderIndex, area.getBottom() - height, width, height };
}

void SliderPack::setSliderWidths (const juce::Array<juce::var>& newWidths)
{
    if (newWidths == sliderWidths)
        return;

    sliderWidths = newWidths;
    repaint();
}

// The widths are edges given as proportions of the whole, so n sliders need n + 1 entries: 0,
// 0.25, 1 makes two columns of 64 and 192 pixels in a width of 256. A list of another length is
// kept but has no effect until the slider count fits it.
bool SliderPack::hasCustomWidths() const
{
    return ! shownValues.empty() && sliderWidths.size() == (int) shownValues.size() + 1;
}

juce::Rectangle<int> SliderPack::getSliderBounds (int sliderIndex) const
{
    const int n = (int) shownValues.size();

    if (! juce::isPositiveAndBelow (sliderIndex, n))
        return {};

    if (hasCustomWidths())
    {
        // Side by side from the left, each at least 5 pixels wide.
        int x = 0;

        // Needs no end condition: sliderIndex was checked against n, so the loop returns at the
        // latest for the last slider, and i + 1 stays within the n + 1 edges.
        for (int i = 0;; ++i)
        {
            const auto share = (double) sliderWidths[i + 1] - (double) sliderWidths[i];
            const int w = juce::jmax (5, juce::roundToInt (share * (double) getWidth()));

            if (i == sliderIndex)
                return { x, 0, w, getHeight() };

            x += w;
        }
    }

    // Each column starts on a whole pixel and leaves one pixel free before the next. With 10
    // sliders in 256 pixels w is 25.6: slider 3 starts at 76.8, so x is 76 and the width is
    // floor(0.8 + 25.6) - 1 = 25, and slider 4 starts at 102. The minimum of 1 keeps crowded
    // columns from vanishing.
    const double w = (double) getWidth() / (double) n;
    const double start = (double) sliderIndex * w;
    const int x = (int) std::floor (start);
    const int width = juce::jmax (1, (int) std::floor (start - std::floor (start) + w) - 1);
    return { x, 0, width, getHeight() };
}

// The part of the column that the bar fills, used for the flash and handed to the drawing methods.
// It follows the shown value, so it also moves during a gesture that has not been written yet.
juce::Rectangle<float> SliderPack::getDrawnBar (int sliderIndex) const
{
    auto* pack = getDataAs<SliderPackData>();
    const auto column = getSliderBounds (sliderIndex).toFloat();

    if (pack == nullptr || column.isEmpty())
        return {};

    const auto range = pack->getRange();
    const double length = range.getLength();

    if (! (length > 0.0))
        return {};

    const float h = column.getHeight();
    const float v = getShownValue (sliderIndex);
    const float min = (float) range.getStart();

    if (range.getStart() < 0.0 && range.getEnd() > 0.0)
    {
        // From the middle: up for positive values, down for negative ones.
        const float q = juce::jlimit (0.0f, 1.0f, (-v - min) / (float) length);
        return column.withY (juce::jmin (q, 0.5f) * h).withHeight (std::abs (0.5f - q) * h);
    }

    const float b = h * juce::jlimit (0.0f, 1.0f, (v - min) / (float) length);
    return column.withY (h - b).withHeight (b);
}

int SliderPack::getSliderIndexAt (float x) const
{
    const int n = (int) shownValues.size();

    if (n == 0 || getWidth() <= 0)
        return -1;

    // The upper limit stays below 1 so that the right edge still belongs to the last slider: with
    // 16 sliders, 0.999 * 16 = 15.98 becomes 15, where 1.0 would give 16.
    const float p = juce::jlimit (0.0f, 0.999f, x / (float) getWidth());

    if (hasCustomWidths())
    {
        // Finds the first column whose right edge is at or beyond p. With the edges 0, 0.25, 1, p
        // = 0.25 is still column 0 and p = 0.3 is column 1.
        for (int k = 0; k < sliderWidths.size() - 1; ++k)
            if (p <= (float) (double) sliderWidths[k + 1])
                return k;

        return 0;
    }

    return (int) (p * (float) n);
}

float SliderPack::getShownValue (int sliderIndex) const
{
    return juce::isPositiveAndBelow (sliderIndex, (int) shownValues.size()) ? shownValues[(size_t) sliderIndex] : 0.0f;
}

float SliderPack::getShownProportion (int sliderIndex) const
{
    auto* pack = getDataAs<SliderPackData>();

    if (pack == nullptr)
        return 0.0f;

    const auto range = pack->getRange();
    const auto length = range.getLength();
    return length > 0.0 ? (float) juce::jlimit (0.0, 1.0, ((double) getShownValue (sliderIndex) - range.getStart()) / length) : 0.0f;
}

// Brings a value into the range and onto the step grid, which is counted from the range's start
// and not from 0. With a range of 0 to 1 and a step of 0.25, 0.6 is 2.4 steps, rounds to 2 and
// becomes 0.5. A step of 0 or less leaves the value continuous.
float SliderPack::snap (float v) const
{
    auto* pack = getDataAs<SliderPackData>();

    if (pack == nullptr || ! std::isfinite (v))
        return 0.0f;

    const auto range = pack->getRange();
    const double step = pack->getStepSize();
    double d = juce::jlimit (range.getStart(), range.getEnd(), (double) v);

    if (step > 0.0)
        d = juce::jlimit (range.getStart(), range.getEnd(), range.getStart() + step * std::round ((d - range.getStart()) / step));

    return (float) d;
}

// The top of the component is the range's end and the bottom its start: at a height of 128, y = 32
// gives (128 - 32) / 128 = 0.75 of the range, before snapping. The height counts as at least 1 so
// that the division is defined.
float SliderPack::valueAtHeight (float y) const
{
    auto* pack = getDataAs<SliderPackData>();
    const float h = (float) juce::jmax (1, getHeight());

    if (pack == nullptr)
        return 0.0f;

    const auto range = pack->getRange();
    return snap ((float) (range.getStart() + range.getLength() * (double) ((h - y) / h)));
}

// The one place where a drag changes a value. The shown copy is always updated; the data is
// written here only outside mouse-up mode, where mouseUp() hands over all values together.
void SliderPack::setSlider (int index, float value)
{
    auto* pack = getDataAs<SliderPackData>();

    if (pack == nullptr || ! juce::isPositiveAndBelow (index, (int) shownValues.size()))
        return;

    value = snap (value);
    shownValues[(size_t) index] = value;

    if (! mouseUpCallback)
        pack->setValue (index, value, juce::sendNotificationSync, true);
}

juce::String SliderPack::getValueText() const
{
    auto* pack = getDataAs<SliderPackData>();

    if (pack == nullptr || ! (isDragging || shiftHover) || ! pack->isValueOverlayShown() || currentIndex < 0)
        return {};

    const double step = pack->getStepSize();
    // The decimals follow from the step's power of ten: 0.01 has the logarithm -2 and gives 2
    // decimals, while 1 gives 0 and falls back to the plain conversion. No logarithm is taken of a
    // step of 0.
    const int decimals = step > 0.0 ? -juce::roundToInt (std::log10 (step)) : 0;
    const auto number = decimals > 0 ? juce::String ((double) currentValue, decimals) : juce::String ((double) currentValue);
    return " #" + juce::String (currentIndex) + ": " + number + suffix + " ";
}

//==============================================================================
void SliderPack::mouseMove (const juce::MouseEvent& e)
{
    // Hovering with shift shows the value popup without editing; the next move without shift turns
    // it off.
    shiftHover = e.mods.isShiftDown();

    if (shiftHover)
    {
        currentIndex = getSliderIndexAt (e.position.x);
        currentValue = getShownValue (currentIndex);
        repaint();
    }
}

void SliderPack::mouseExit (const juce::MouseEvent&)
{
    isDragging = false;
    shiftHover = false;
    repaint();
}

void SliderPack::mouseDown (const juce::MouseEvent& e)
{
    auto* pack = getDataAs<SliderPackData>();

    if (! isEnabled() || pack == nullptr)
        return;

    const auto pos = e.position.roundToInt().toFloat();

    if (stepSequencerMode)
    {
        const int i = getSliderIndexAt (pos.x);

        if (juce::isPositiveAndBelow (i, pack->getNumSliders()))
        {
            const auto range = pack->getRange();
            const float min = (float) range.getStart();
            const float max = (float) range.getEnd();
            const float mid = min + (max - min) * 0.5f;
            const float v = getShownValue (i);
            const bool modifier = e.mods.isAnyModifierKeyDown();

            // A plain click switches between the ends: the minimum and the middle go to the
            // maximum, any other value goes to the minimum. With a modifier key the middle comes
            // in: in 0 to 1, both 0 and 1 become 0.5, and 0.5 becomes 0. The value is chosen once
            // per press, and the drag then paints it over every slider it reaches.
            if (v == min)
                stepSequencerValue = modifier ? mid : max;
            else if (v == mid)
                stepSequencerValue = modifier ? min : max;
            else
                stepSequencerValue = modifier ? mid : min;
        }
    }

    if (e.mods.isRightButtonDown() || e.mods.isCommandDown())
    {
        // A line gesture changes nothing until the release; only its two ends are remembered for
        // drawing and for mouseUp().
        lineStart = lineEnd = pos;
        lineActive = true;
        repaint();
        return;
    }

    lineActive = false;
    const int i = getSliderIndexAt (pos.x);

    // In mouse-up mode the data is left alone until the release, and that includes its displayed
    // index.
    if (! mouseUpCallback)
        pack->setDisplayedIndex (i);

    if (i < 0)
        return;

    isDragging = true;
    currentIndex = i;
    setSlider (i, stepSequencerMode ? stepSequencerValue : valueAtHeight (pos.y));
    // Read back because setSlider() snaps: the popup and the interpolation of the next drag step
    // must start from the value that was really set.
    currentValue = getShownValue (i);
    lastDragIndex = i;
    lastDragValue = currentValue;
    repaint();
}

void SliderPack::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || getDataAs<SliderPackData>() == nullptr)
        return;

    // Kept inside the component, so a drag beyond the top or bottom holds the range's end or
    // start, and one beyond the sides stays on the outer sliders.
    const auto pos = getLocalBounds().toFloat().getConstrainedPoint (e.position.roundToInt().toFloat());

    if (lineActive)
    {
        // Shift keeps the line horizontal, which gives the sliders it crosses the same value.
        lineEnd = e.mods.isShiftDown() ? juce::Point<float> (pos.x, lineStart.y) : pos;
        repaint();
        return;
    }

    const int n = (int) shownValues.size();

    if (n == 0)
        return;

    const int i = juce::jlimit (0, n - 1, getSliderIndexAt (pos.x));
    isDragging = true;
    currentIndex = i;
    setSlider (i, stepSequencerMode ? stepSequencerValue : valueAtHeight (pos.y));
    currentValue = getShownValue (i);

    // The sliders skipped between the last step and this one, on the straight line.
    const int last = lastDragIndex;
    const int d = i - last;

    // A fast drag can jump over sliders. From slider 2 at 0.2 to slider 5 at 0.8, d is 3 and the
    // loop sets slider 2 to 0.2, slider 3 to 0.4 and slider 4 to 0.6, each snapped again by
    // setSlider(). Neighbouring sliders need no filling.
    if (last >= 0 && std::abs (d) >= 2)
    {
        if (d > 0)
        {
            for (int k = 0; k < d; ++k)
                setSlider (last + k, lastDragValue + ((float) k / (float) d) * (currentValue - lastDragValue));
        }
        else
        {
            // The same line walked from the new slider up towards the old one, so k counts from
            // the left end in both directions.
            for (int k = 0; k < -d; ++k)
                setSlider (i + k, currentValue + ((float) k / (float) -d) * (lastDragValue - currentValue));
        }
    }

    lastDragIndex = i;
    lastDragValue = currentValue;
    repaint();
}

void SliderPack::mouseUp (const juce::MouseEvent&)
{
    auto* pack = getDataAs<SliderPackData>();
    // Cleared before anything is written, so that refreshContent() takes values from the data
    // again, and also when the pack was disabled during the gesture.
    isDragging = false;

    if (! isEnabled() || pack == nullptr)
        return;

    if (! lineActive)
    {
        if (mouseUpCallback)
        {
            juce::Array<float> values (shownValues.data(), (int) shownValues.size());
            pack->setAllValues (values, juce::sendNotificationAsync, true);
        }

        repaint();
        return;
    }

    // The line sets every slider whose column it crosses, at the line's height there: not
    // rounded to the step, but kept in the range (a column whose centre lies beyond the end
    // of the line would be set from the line's extension).
    const float h = (float) getHeight();
    const auto range = pack->getRange();
    const juce::Line<float> line (lineStart, lineEnd);
    // Starts from the shown values, so sliders that the line does not cross are written back as
    // they are.
    juce::Array<float> values (shownValues.data(), (int) shownValues.size());

    for (int i = 0; i < (int) shownValues.size(); ++i)
    {
        const auto column = getSliderBounds (i).toFloat().withY (0.0f).withHeight (h);

        if (! column.intersects (line))
            continue;

        const float cx = column.getCentreX();
        float y = (h + lineStart.y) * 0.5f;

        // A vertical line has no single height per x and would divide by zero, so it keeps the y
        // from above.
        if (std::abs (lineEnd.x - lineStart.x) > 0.0f)
            y = lineStart.y + (lineEnd.y - lineStart.y) * (cx - lineStart.x) / (lineEnd.x - lineStart.x);

        // For a line from the bottom left to the top right of a pack of 256 by 128 with 4 sliders,
        // slider 1 has its centre at 95.5, so y is 80.25 and the proportion is 47.75 / 128, about
        // 0.37 of the range.
        const double proportion = h > 0.0f ? (double) ((h - y) / h) : 0.0;
        values.set (i, (float) range.clipValue (range.getStart() + range.getLength() * proportion));
    }

    pack->setAllValues (values, juce::sendNotificationAsync, true);
    lineActive = false;
    lineStart = lineEnd = {};
    refreshContent();
    repaint();
}

void SliderPack::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* pack = getDataAs<SliderPackData>();

    // In step mode the two presses have already switched the step twice, so no reset follows them.
    if (! isEnabled() || pack == nullptr || stepSequencerMode)
        return;

    // Shift resets all sliders to the default value, otherwise only the one under the mouse.
    if (e.mods.isShiftDown())
    {
        for (int i = 0; i < pack->getNumSliders(); ++i)
            pack->setValue (i, pack->getDefaultValue(), juce::sendNotification);
    }
    else if (getWidth() > 0)
    {
        const int index = (int) ((float) shownValues.size() * e.position.x / (float) getWidth());
        pack->setValue (index, pack->getDefaultValue(), juce::sendNotification);
    }

    // The reset writes to the data and bypasses shownValues, so the copy is renewed before
    // painting.
    refreshContent();
    repaint();
}

//==============================================================================
void SliderPack::paint (juce::Graphics& g)
{
    if (getDataAs<SliderPackData>() == nullptr)
        return;

    auto& m = getMethods();
    m.drawSliderPackBackground (g, *this);

    // The methods get both the full column and the filled part, so a look-and-feel can use either.
    for (int i = 0; i < (int) shownValues.size(); ++i)
        m.drawSliderPackSlider (g, *this, i, getSliderBounds (i).toFloat(), getDrawnBar (i));
}

void SliderPack::resized()
{
    valueTextArea = getLocalBounds().withHeight (valueTextHeight);
}

void SliderPack::paintOverChildren (juce::Graphics& g)
{
    auto* pack = getDataAs<SliderPackData>();

    if (pack == nullptr)
        return;

    auto& m = getMethods();

    if (pack->isFlashActive())
        for (int i = 0; i < (int) flashAlphas.size(); ++i)
            if (flashAlphas[(size_t) i] > 0.0f)
                m.drawSliderPackFlashOverlay (g, *this, i, getDrawnBar (i).toNearestInt(), flashAlphas[(size_t) i]);

    // A press that has not moved yet has no length and draws no line. While a line is drawn, the
    // value popup is left out.
    if (lineActive && lineStart.getDistanceFrom (lineEnd) > 0.0f)
    {
        m.drawSliderPackRightClickLine (g, *this, { lineStart, lineEnd });
        return;
    }

    const auto text = getValueText();

    if (text.isNotEmpty())
        m.drawSliderPackTextPopup (g, *this, text);
}

//==============================================================================
void SliderPack::LookAndFeelMethods::drawSliderPackBackground (juce::Graphics& g, SliderPack& pack)
{
    const auto c = pack.findColour (juce::Slider::backgroundColourId);
    g.setGradientFill (juce::ColourGradient (c, 0.0f, 0.0f, c.withMultipliedBrightness (0.8f), 0.0f, (float) pack.getHeight(), false));
    g.fillAll();
    g.setColour (pack.findColour (juce::Slider::textBoxOutlineColourId));
    g.drawRect (pack.getLocalBounds(), 1);
}

void SliderPack::LookAndFeelMethods::drawSliderPackSlider (juce::Graphics& g, SliderPack& pack, int index, juce::Rectangle<float> column, juce::Rectangle<float>)
{
    // Each bar is a vertical bar slider of the pack, drawn by the look-and-feel's linear
    // slider (a script's "drawLinearSlider" draws the bars of a pack that it styles).
    auto* laf = dynamic_cast<juce::LookAndFeel*> (this);

    if (laf == nullptr)
        laf = &pack.getLookAndFeel();

    const auto area = column.toNearestInt();

    if (area.isEmpty())
        return;

    auto& s = pack.getBarSlider (index);
    const auto pos = (float) s.getPositionOfValue (s.getValue());

    // The origin and the clip below apply to this bar only. Without the clip, a look-and-feel that
    // fills its whole background would paint over the neighbouring bars.
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (area.getPosition());
    g.reduceClipRegion (0, 0, area.getWidth(), area.getHeight());
    laf->drawLinearSlider (g, 0, 0, area.getWidth(), area.getHeight(), pos, 0.0f, (float) area.getHeight(),
                           juce::Slider::LinearBarVertical, s);
}

// Sets the one shared slider up as the given bar and returns it. The next call overwrites it, so
// the reference is good only for drawing the current bar.
juce::Slider& SliderPack::getBarSlider (int sliderIndex)
{
    auto* pack = getDataAs<SliderPackData>();
    const auto range = pack != nullptr ? pack->getRange() : juce::Range<double> (0.0, 1.0);
    const auto step = pack != nullptr ? pack->getStepSize() : 0.0;

    // An empty range is not passed on; the slider then keeps the range it had.
    if (range.getLength() > 0.0)
        barSlider.setRange (range.getStart(), range.getEnd(), step > 0.0 ? step : 0.0);

    for (auto id : { juce::Slider::backgroundColourId, juce::Slider::thumbColourId, juce::Slider::trackColourId })
        barSlider.setColour (id, findColour (id));

    // The outline colour frames the pack as a whole in drawSliderPackBackground(), so the single
    // bar gets a transparent one.
    barSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    barSlider.setEnabled (isEnabled());
    barSlider.setName (getName());
    barSlider.setBounds (getSliderBounds (sliderIndex));
    // Set after the range, because the slider limits a value to the range it has at that moment.
    // No notification is sent, since this happens while painting.
    barSlider.setValue ((double) getShownValue (sliderIndex), juce::dontSendNotification);
    return barSlider;
}

//==============================================================================
juce::Font SliderPack::SliderLookAndFeel::getLabelFont (juce::Label&)
{
    return StaticTypefaces::getRegularFont (13.0f);
}

void SliderPack::SliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                                      juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The geometry is worked out from the slider's value and range; the position arguments are
    // ignored.
    const auto v = slider.getValue();
    const auto min = slider.getMinimum(), max = slider.getMaximum();
    const auto length = max - min;
    const bool bipolar = min < 0.0 && max > 0.0;
    const bool enabled = slider.isEnabled();
    const auto w = (float) width, h = (float) height;
    const float proportion = length > 0.0 ? (float) ((v - min) / length) : 0.0f;

    if (style == juce::Slider::LinearBarVertical)
    {
        const auto bg = slider.findColour (juce::Slider::backgroundColourId);

        if (! bg.isTransparent())
        {
            g.setColour (bg);
            g.fillAll();
        }

        float top, b;

        if (bipolar)
        {
            const float q = length > 0.0 ? (float) ((-v - min) / length) : 0.0f;
            top = juce::jmin (q, 0.5f) * h;
            b = std::abs (0.5f - q) * h;
        }
        else
        {
            // The skew bends the proportion in the same way as the slider's own mapping: with a
            // skew of 0.5, a proportion of 0.25 fills half the height. The proportion is kept from
            // going negative, for which the power may be undefined.
            b = h * std::pow (juce::jmax (0.0f, proportion), (float) slider.getSkewFactor());
            top = h - b;
        }

        const auto t = slider.findColour (juce::Slider::thumbColourId);
        g.setGradientFill (juce::ColourGradient (t.withMultipliedAlpha (enabled ? 1.0f : 0.4f), 0.0f, 0.0f,
                                                 t.withMultipliedAlpha (enabled ? 1.0f : 0.3f).withMultipliedBrightness (0.9f),
                                                 0.0f, h, false));
        // One pixel larger to the right and downwards, so the right edge of the outline falls
        // outside the clip of drawSliderPackSlider(), as does the bottom edge of a bar that stands
        // on the ground. A bipolar bar at 0 stays visible as a thin line in the middle.
        const juce::Rectangle<float> bar (0.0f, top, w + 1.0f, b + 1.0f);
        g.fillRect (bar);

        // On columns of 4 pixels or less the outline would cover most of the bar.
        if (width > 4)
        {
            g.setColour (slider.findColour (juce::Slider::trackColourId));
            g.drawRect (bar, 1.0f);
        }

        return;
    }

    g.fillAll (juce::Colour (0xfb333333));

    float x, barWidth;

    if (bipolar)
    {
        const float m = proportion;
        // Horizontal bars keep 2 pixels free at the left. With w = 102 and a range of -1 to 1, the
        // value 0.5 gives m = 0.75, so the bar starts at 52 and is 25 wide; -0.5 starts at 27 and
        // ends at 52.
        x = juce::jmin (m, 0.5f) * (w - 2.0f) + 2.0f;
        barWidth = std::abs (0.5f - m) * (w - 2.0f);
    }
    else
    {
        x = 2.0f;
        barWidth = (w - 2.0f) * std::pow (juce::jmax (0.0f, proportion), (float) slider.getSkewFactor());
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (enabled ? 0xcc888888 : 0x66888888), 0.0f, 2.0f,
                                             juce::Colour (enabled ? 0xcc666666 : 0x66666666), 0.0f, h, false));
    g.fillRect (juce::Rectangle<float> (x, 2.0f, barWidth, h - 2.0f));
}

void SliderPack::LookAndFeelMethods::drawSliderPackFlashOverlay (juce::Graphics& g, SliderPack&, int, juce::Rectangle<int> area, float intensity)
{
    g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, intensity)));
    g.fillRect (area);
}

void SliderPack::LookAndFeelMethods::drawSliderPackRightClickLine (juce::Graphics& g, SliderPack&, juce::Line<float> line)
{
    g.setColour (juce::Colour (0x99ffffff));
    g.drawLine (line, 1.0f);

    // Each end of the line gets a small ring of 4 pixels, centred on the point and filled more
    // faintly below.
    for (auto p : { line.getStart(), line.getEnd() })
        g.drawRoundedRectangle ({ p.x - 2.0f, p.y - 2.0f, 4.0f, 4.0f }, 2.0f, 1.0f);

    g.setColour (juce::Colour (0x33ffffff));

    for (auto p : { line.getStart(), line.getEnd() })
        g.fillRoundedRectangle ({ p.x - 2.0f, p.y - 2.0f, 4.0f, 4.0f }, 2.0f);
}

void SliderPack::LookAndFeelMethods::drawSliderPackTextPopup (juce::Graphics& g, SliderPack& pack, const juce::String& text)
{
    // "Menlo": the embedded monospaced face.
    const auto font = juce::Font (StaticTypefaces::get (StaticTypefaces::Face::code)).withHeight (14.0f);
    // At the right end of the value-text area, as wide as the text.
    const auto area = pack.getValueTextArea();
    // A text wider than the area is cut to the area's width and drawn with an ellipsis.
    const int w = juce::jmin (area.getWidth(), (int) std::ceil (font.getStringWidthFloat (text)));
    const juce::Rectangle<int> box (area.getRight() - w, area.getY(), w, area.getHeight());

    g.setColour (juce::Colour (0x4cffffff));
    g.fillRect (box);
    g.setColour (juce::Colour (0x66ffffff));
    g.drawRect (box, 1);
    g.setColour (juce::Colours::black);
    g.setFont (font);
    g.drawText (text, box, juce::Justification::centredRight, true);
}

} // namespace kobu
