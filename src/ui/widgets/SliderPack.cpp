/*
 * Keeps a row of slider children in step with one SliderPackData and turns mouse gestures on the
 * row into writes to that data. Presses and drags go through setSlider() to a child, whose
 * listener callback writes the data. In mouse-up mode the children hold the gesture until
 * mouseUp() writes their values in one call. In the other direction, data events reach
 * refreshContent(), which copies values into the children or, when the slider count differs,
 * leaves a rebuild to the timer. The same timer fades the flashes. Drawing is split: the children
 * draw the bars, paint() what lies under them, and paintOverChildren() the flashes, the line and
 * the value text.
 */
#include "ui/widgets/SliderPack.h"

#include "identifiers/StaticTypefaces.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/StyleSheetLookAndFeel.h"

#include <cmath>

namespace kobu
{

// With no data given, the pack fills and edits ownData, which it holds through a counted pointer
// for its whole life.
SliderPack::SliderPack (SliderPackData* d)
    : ownData (new SliderPackData())
{
    if (d == nullptr)
    {
        ownData->setNumSliders (numOwnSliders);
        d = ownData.get();
    }

    setRepaintsOnMouseActivity (true);
    setColour (juce::Slider::backgroundColourId, juce::Colour (0x22000000));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x33ffffff));
    setColour (juce::Slider::thumbColourId, juce::Colour (0x99ffffff));

    // The base version is named on purpose: the pack's own override would leave the children to a
    // later timer tick, while here they are built at once by the next call.
    ComplexDataEditorComponent::setComplexDataUIBase (d);
    rebuildSliders();
    // The size is set last because rebuildSliders() lays nothing out while the width is 0; the
    // resize triggered here gives the new children their first bounds.
    setSize (defaultWidth, defaultHeight);
}

void SliderPack::setComplexDataUIBase (ComplexDataUIBase* newData)
{
    // Only slider-pack data is taken; an owner detaches the pack with setSliderPackData().
    if (auto* pack = dynamic_cast<SliderPackData*> (newData))
        setSliderPackData (pack);
}

void SliderPack::setSliderPackData (SliderPackData* newData)
{
    // Giving the same data again, or null to a detached pack, schedules no rebuild and leaves a
    // running gesture alone.
    if (newData == getComplexData())
        return;

    // This must stay the qualified base call. The pack's override hands slider-pack data back to
    // this method, so an unqualified call would recurse without end, and it would ignore null, so
    // the pack could not be detached.
    ComplexDataEditorComponent::setComplexDataUIBase (newData);

    if (newData == nullptr)
    {
        // Detached: the pack no longer listens to the old data and writes nothing; its
        // children stay as they were until data is attached again.
        isDragging = false;
        lineActive = false;
        lineStart = lineEnd = {};
        slidersNeedRebuild = true;
        stopTimer();
        return;
    }

    // The children follow the new data on the next tick, so that an owner that attaches
    // data and then sets its size, range and values pays for one rebuild only.
    slidersNeedRebuild = true;
    // Further calls before the tick just restart the 30 ms wait; slidersNeedRebuild stays set
    // until timerCallback() has done the work.
    startTimer (30);
}

SliderPack::~SliderPack()
{
    // The children go while the pack is still whole: they may be using ownLookAndFeel, and they
    // have the pack registered as their listener.
    stopTimer();
    sliders.clear();
}

void SliderPack::setEditorLookAndFeel (juce::LookAndFeel* newLookAndFeel, bool shouldOwn)
{
    ComplexDataEditorComponent::setEditorLookAndFeel (newLookAndFeel, shouldOwn);

    // New children pick up what the new look-and-feel needs of them (a style sheet's class).
    sliders.clear();
    // Without data this returns at once, so the row stays empty until data is attached and the
    // timer rebuilds it.
    rebuildSliders();
}

// Looked up again on each call rather than stored, so a changed look-and-feel takes effect at the
// next paint. The pack's own look is the fallback.
SliderPack::LookAndFeelMethods* SliderPack::getMethods()
{
    return &findMethods<LookAndFeelMethods> (ownLookAndFeel);
}

void SliderPack::updateChildLookAndFeel (juce::Slider& s)
{
    // The children draw with the look-and-feel whose pack methods are used: the inherited
    // one when it has them, else the pack's own.
    const bool inherited = dynamic_cast<LookAndFeelMethods*> (getEditorLookAndFeel()) != nullptr
                        || dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()) != nullptr;
    // Null makes a child inherit through its parent, the pack. The test above has to accept the
    // same look-and-feels as getMethods(), or bars and background would be drawn by different
    // ones.
    auto* wanted = inherited ? nullptr : static_cast<juce::LookAndFeel*> (&ownLookAndFeel);

    s.setLookAndFeel (wanted);

    // A style sheet finds the children by their class.
    if (dynamic_cast<simple_css::StyleSheetLookAndFeel*> (&getLookAndFeel()) != nullptr)
    {
        const simple_css::Selector packSlider (simple_css::SelectorType::Class, "packslider");

        // lookAndFeelChanged() and parentHierarchyChanged() both lead here, possibly many times
        // for one child, so the class is set only when it is not there yet.
        if (! simple_css::getClassSelectorsFromComponent (&s).contains (packSlider))
            simple_css::setComponentClasses (&s, { packSlider }, true);
    }
}

//==============================================================================
void SliderPack::rebuildSliders()
{
    // Works on the difference: going from 128 to 130 values keeps the 128 children and adds two.
    // Range, step and values of the kept ones are brought up to date by setChildrenFromData() at
    // the end.
    auto* pack = getDataAs<SliderPackData>();

    if (pack == nullptr)
        return;

    const int numSliders = pack->getNumSliders();
    // One entry per value, all zero: a rebuild ends any running flash. paintOverChildren() relies
    // on this array being as long as the list of children.
    flashAlphas.assign ((size_t) juce::jmax (0, numSliders), 0.0f);

    while (sliders.size() > numSliders)
        sliders.removeLast();

    const auto range = pack->getRange();
    const auto step = pack->getStepSize();

    while (sliders.size() < numSliders)
    {
        auto* s = sliders.add (new juce::Slider());
        addAndMakeVisible (s);

        updateChildLookAndFeel (*s);
        // Neither the child nor anything inside it takes clicks, so mouse events land on the pack,
        // which needs them to follow a drag across several sliders.
        s->setInterceptsMouseClicks (false, false);
        s->addListener (this);
        s->setSliderStyle (juce::Slider::LinearBarVertical);
        s->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

        // An empty range, such as 0 to 0, is not passed on; the child then keeps the range it
        // already has. A step of 0 or less becomes 0, which for a slider means no snapping.
        if (range.getLength() > 0.0)
            s->setRange (range.getStart(), range.getEnd(), step > 0.0 ? step : 0.0);
    }

    updateSliderColours();
    setChildrenFromData();

    // New children have no bounds yet, and an unchanged pack size triggers no layout by itself.
    if (getWidth() > 0)
        resized();
}

void SliderPack::updateSliderColours()
{
    for (auto* s : sliders)
    {
        // The colours are copied because a component's findColour() does not look at its parent by
        // default, and the drawing code asks the child for them.
        for (auto id : { juce::Slider::backgroundColourId, juce::Slider::thumbColourId, juce::Slider::trackColourId })
            s->setColour (id, findColour (id));

        // The pack uses this colour id for the frame around the whole background; on the children
        // it is made transparent so that it does not outline each column.
        s->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    }
}

// Copies from data to children without notification; otherwise each update would come back through
// sliderValueChanged() and be written to the data again.
void SliderPack::setChildrenFromData()
{
    auto* pack = getDataAs<SliderPackData>();

    if (pack == nullptr)
        return;

    // Every child follows the data's range and step: a child left with the range it was
    // created with would clip what it shows, and what the mouse writes, to that range.
    const auto range = pack->getRange();
    // A negative step counts as 0, the same as in rebuildSliders(), so the comparison below does
    // not find a difference that is not there.
    const auto interval = juce::jmax (0.0, pack->getStepSize());

    for (int i = 0; i < sliders.size(); ++i)
    {
        // The range has to be set before the value: with the old range still in place, a new value
        // outside it would be clipped. For example, 5 would be shown as 1 while the child still
        // runs from 0 to 1.
        if (auto* s = sliders.getUnchecked (i); range.getLength() > 0.0
              && (s->getMinimum() != range.getStart() || s->getMaximum() != range.getEnd() || s->getInterval() != interval))
            s->setRange (range.getStart(), range.getEnd(), interval);

        const auto v = (double) pack->getValue (i);
        // NaN and infinity are shown as 0; the data itself is not changed here.
        const auto shown = std::isfinite (v) ? v : 0.0;

        if (auto* s = sliders.getUnchecked (i); s->getValue() != shown)
            s->setValue (shown, juce::dontSendNotification);
    }
}

void SliderPack::sliderValueChanged (juce::Slider* s)
{
    auto* pack = getDataAs<SliderPackData>();
    const int index = sliders.indexOf (s);

    if (pack == nullptr)
        return;

    // In step-sequencer mode the value chosen at the press is written instead of the one read from
    // the child.
    const auto value = (float) (stepSequencerMode ? stepSequencerValue : s->getValue());

    if (mouseUpCallback)
        pack->setValue (index, value, juce::dontSendNotification, false);
    else
        pack->setValue (index, value, juce::sendNotificationSync, true);
}

//==============================================================================
void SliderPack::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value)
{
    // Display events arriving on another thread skip this branch, which touches components and the
    // timer, and go to the base class.
    if (type == ComplexDataUIUpdaterBase::EventType::DisplayIndex && juce::MessageManager::existsAndIsCurrentThread())
    {
        auto* pack = getDataAs<SliderPackData>();
        const int index = pack != nullptr ? pack->getDisplayedIndex() : -1;

        // Every display event brings the children in line with the data (a script that
        // replaced the values announces it so).
        refreshContent();

        // Only a change of index starts a flash; a repeated event for the same index refreshes the
        // children and nothing more.
        if (index != lastDisplayedIndex)
        {
            lastDisplayedIndex = index;

            // The flash is first shown by the first tick, at 0.35, and is gone after the
            // eighth. An index the pack shows no slider for starts none.
            if (juce::isPositiveAndBelow (index, (int) flashAlphas.size()) && pack->isFlashActive())
            {
                flashAlphas[(size_t) index] = 0.4f;
                startTimer (30);
            }
        }

        return;
    }

    ComplexDataEditorComponent::onComplexDataEvent (type, value);
}

void SliderPack::refreshContent()
{
    auto* pack = getDataAs<SliderPackData>();

    if (pack == nullptr)
        return;

    // The children are not created or deleted inside the event. The tick does it, so a series of
    // size changes costs one rebuild.
    if (pack->getNumSliders() != sliders.size())
    {
        slidersNeedRebuild = true;
        startTimer (30);
        return;
    }

    // A mouse-up-mode gesture shows its own values until the release.
    if (isDragging && mouseUpCallback)
        return;

    setChildrenFromData();
}

void SliderPack::timerCallback()
{
    auto* pack = getDataAs<SliderPackData>();

    if (pack == nullptr)
        return;

    // The rebuild comes before the fade because it replaces flashAlphas. It also stops the timer,
    // which the fade below starts again if a flash is still running.
    if (slidersNeedRebuild)
    {
        rebuildSliders();
        slidersNeedRebuild = false;
        stopTimer();
        repaint();
    }

    bool any = false;

    for (auto& a : flashAlphas)
    {
        if (a > 0.0f)
        {
            a = juce::jmax (0.0f, a - 0.05f);
            any = true;
        }
    }

    // A flash that has just reached 0 still counts here, so it gets one last repaint that removes
    // it from the screen; the tick after that stops the timer.
    if (any)
    {
        startTimer (30);
        repaint();
    }
    else
    {
        stopTimer();
    }
}

//==============================================================================
juce::Rectangle<float> SliderPack::getBarArea (juce::Rectangle<float> area, int sliderIndex) const
{
    // Reads the data rather than the children, so during a mouse-up gesture it still gives the old
    // values, unlike getDrawnBar(). Example: value 0.5 in a range of 0 to 2 is 0.25, which in an
    // area 100 high gives a bar 25 high, standing on the bottom edge.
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
    if (&newWidths != &sliderWidths)
        sliderWidths = newWidths;

    // The new boundaries may not fit the number of sliders yet; hasCustomWidths() decides that
    // anew at each layout.
    resized();
    repaint();
}

bool SliderPack::hasCustomWidths() const
{
    // Boundaries include both ends, so three sliders need four of them, such as 0, 0.2, 0.5 and 1.
    return ! sliders.isEmpty() && sliderWidths.size() == sliders.size() + 1;
}

juce::Rectangle<int> SliderPack::getSliderBounds (int sliderIndex) const
{
    // The array gives null for an index out of range, -1 included. The methods here that take an
    // index depend on this and pass indices on unchecked.
    if (auto* s = sliders[sliderIndex])
        return s->getBounds();

    return {};
}

juce::Rectangle<float> SliderPack::getDrawnBar (int sliderIndex) const
{
    auto* s = sliders[sliderIndex];

    if (s == nullptr || s->getBounds().isEmpty())
        return {};

    const auto column = s->getBounds().toFloat();
    const double min = s->getMinimum(), max = s->getMaximum();
    const double length = max - min;

    // Written as a negation so that a NaN length is refused as well.
    if (! (length > 0.0))
        return {};

    const float h = column.getHeight();
    const double v = s->getValue();

    if (min < 0.0 && max > 0.0)
    {
        // From the middle: up for positive values, down for negative ones.
        const float q = (float) juce::jlimit (0.0, 1.0, (-v - min) / length);
        return column.withY (juce::jmin (q, 0.5f) * h).withHeight (std::abs (0.5f - q) * h);
    }

    const float b = h * (float) juce::jlimit (0.0, 1.0, (v - min) / length);
    return column.withY (h - b).withHeight (b);
}

int SliderPack::getSliderIndexAt (float x) const
{
    const int n = sliders.size();

    if (n == 0 || getWidth() <= 0)
        return -1;

    // The limit below 1 keeps the right edge inside the last slider: with 128 sliders, 0.999 x 128
    // is 127.87, so index 127 and not 128.
    const float p = juce::jlimit (0.0f, 0.999f, x / (float) getWidth());

    if (hasCustomWidths())
    {
        // The first right-hand boundary at or beyond the position wins. With boundaries 0, 0.25
        // and 1, position 0.25 is slider 0 and 0.3 is slider 1.
        for (int k = 0; k < sliderWidths.size() - 1; ++k)
            if (p <= (float) (double) sliderWidths[k + 1])
                return k;

        return 0;
    }

    return (int) (p * (float) n);
}

float SliderPack::getShownValue (int sliderIndex) const
{
    if (auto* s = sliders[sliderIndex])
        return (float) s->getValue();

    return 0.0f;
}

float SliderPack::getShownProportion (int sliderIndex) const
{
    auto* s = sliders[sliderIndex];

    if (s == nullptr)
        return 0.0f;

    const auto length = s->getMaximum() - s->getMinimum();
    return length > 0.0 ? (float) juce::jlimit (0.0, 1.0, (s->getValue() - s->getMinimum()) / length) : 0.0f;
}

double SliderPack::valueAtHeight (int index, float y) const
{
    auto* s = sliders[index];
    // At least 1, so that a pack without height does not divide by zero. Example: y = 32 in a
    // height of 128 gives 0.75 of the slider's length. Snapping to the step is left to
    // setSlider().
    const float h = (float) juce::jmax (1, getHeight());
    return s != nullptr ? s->proportionOfLengthToValue (juce::jlimit (0.0, 1.0, (double) ((h - y) / h))) : 0.0;
}

// The route by which presses and drags change a value. In mouse-up mode just the child changes,
// and mouseUp() collects it later. An unchanged value sends no notification, so holding the mouse
// still does not write the data again.
void SliderPack::setSlider (int index, double value)
{
    auto* s = sliders[index];

    if (s == nullptr)
        return;

    // The slider limits the value to its range and snaps it to its interval; with
    // notification it writes the data (sliderValueChanged()).
    s->setValue (std::isfinite (value) ? value : 0.0, mouseUpCallback ? juce::dontSendNotification : juce::sendNotificationSync);
}

void SliderPack::repaintSliderArea (int index)
{
    // The value text is repainted too, since it changes along with the slider; for index -1 it is
    // the only part repainted.
    if (auto* s = sliders[index])
        repaint (s->getBounds().getIntersection (getLocalBounds()));

    repaint (textArea);
}

juce::String SliderPack::getValueText() const
{
    auto* pack = getDataAs<SliderPackData>();

    if (pack == nullptr || ! (isDragging || shiftHover) || ! pack->isValueOverlayShown() || currentIndex < 0)
        return {};

    const double step = pack->getStepSize();
    // The number of decimals follows the step: 0.01 has a logarithm of -2 and gives two, while a
    // step of 1 gives 0 and leaves the formatting to the string class.
    const int decimals = step > 0.0 ? -juce::roundToInt (std::log10 (step)) : 0;
    const auto number = decimals > 0 ? juce::String (currentValue, decimals) : juce::String (currentValue);
    return " #" + juce::String (currentIndex) + ": " + number + suffix + " ";
}

//==============================================================================
void SliderPack::mouseMove (const juce::MouseEvent& e)
{
    // Positions are taken in whole pixels, as every handler takes them.
    const int i = getSliderIndexAt ((float) juce::roundToInt (e.position.x));
    shiftHover = e.mods.isShiftDown();

    // With shift held, hovering shows the value text without editing; getValueText() accepts
    // either this flag or a drag.
    if (shiftHover)
    {
        currentIndex = i;

        if (auto* s = sliders[i])
            currentValue = s->getValue();

        repaint();
    }

    if (i != hoveredIndex)
    {
        // Both the slider left and the one entered are repainted, so a look-and-feel that marks
        // the hovered one leaves no trace behind.
        repaintSliderArea (hoveredIndex);
        hoveredIndex = i;
        repaintSliderArea (hoveredIndex);
    }
}

void SliderPack::mouseExit (const juce::MouseEvent&)
{
    isDragging = false;
    shiftHover = false;
    // currentIndex keeps its last value; the text disappears because both flags that allow it are
    // now off.
    hoveredIndex = -1;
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

        if (auto* s = sliders[i]; s != nullptr && i < pack->getNumSliders())
        {
            const double min = s->getMinimum(), max = s->getMaximum();
            // Example for a range of 0 to 1: a slider at 0 becomes 1, or 0.5 with a modifier; one
            // at 0.5 becomes 1, or 0 with a modifier; one at 0.8 becomes 0, or 0.5 with a
            // modifier. The result is kept so that the following drag paints the same value.
            const double mid = min + (max - min) / 2.0;
            const double v = s->getValue();
            const bool modifier = e.mods.isAnyModifierKeyDown();

            if (v == min)
                stepSequencerValue = modifier ? mid : max;
            else if (v == mid)
                stepSequencerValue = modifier ? min : max;
            else
                stepSequencerValue = modifier ? mid : min;
        }
    }

    // A line gesture changes no slider until the release, so it returns before isDragging is set
    // and no value text is shown.
    if (e.mods.isRightButtonDown() || e.mods.isCommandDown())
    {
        lineStart = lineEnd = pos;
        lineActive = true;
        repaint();
        return;
    }

    lineActive = false;
    lineStart = lineEnd = {};
    const int i = getSliderIndexAt (pos.x);

    if (! mouseUpCallback)
        pack->setDisplayedIndex (i);

    auto* s = sliders[i];

    if (s == nullptr)
        return;

    isDragging = true;
    currentIndex = i;
    setSlider (i, stepSequencerMode ? stepSequencerValue : valueAtHeight (i, pos.y));
    // Read back from the child because setSlider() may have limited or snapped the value. The text
    // and the next drag step must start from what was really set.
    currentValue = s->getValue();
    lastDragIndex = i;
    lastDragValue = (float) currentValue;
    repaint();
}

void SliderPack::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || getDataAs<SliderPackData>() == nullptr)
        return;

    // A drag that leaves the pack goes on along its edge, so pulling below the bottom holds the
    // minimum.
    const auto pos = getLocalBounds().toFloat().getConstrainedPoint (e.position.roundToInt().toFloat());

    if (lineActive)
    {
        const auto lineBox = [this] { return juce::Rectangle<float> (lineStart, lineEnd).expanded (5.0f).getSmallestIntegerContainer().getIntersection (getLocalBounds()); };
        repaint (lineBox());
        repaint (textArea);
        // The old box is repainted before lineEnd moves and the new one after it; otherwise parts
        // of the old line would stay visible. Shift keeps the line level, which gives the sliders
        // it crosses equal heights.
        lineEnd = e.mods.isShiftDown() ? juce::Point<float> (pos.x, lineStart.y) : pos;
        repaint (lineBox());
        repaint (textArea);
        return;
    }

    const int n = sliders.size();

    if (n == 0)
        return;

    // The index is -1 while the pack has no width; the limit turns that into 0, so the unchecked
    // access below stays valid.
    const int i = juce::jlimit (0, n - 1, getSliderIndexAt (pos.x));
    repaintSliderArea (currentIndex);
    isDragging = true;
    currentIndex = i;
    setSlider (i, stepSequencerMode ? stepSequencerValue : valueAtHeight (i, pos.y));
    currentValue = sliders.getUnchecked (i)->getValue();
    repaintSliderArea (i);

    // The sliders skipped between the last step and this one, on the straight line.
    const int last = lastDragIndex;
    const int d = i - last;

    // A fast drag can jump over columns; neighbouring ones need no filling, and -1 means there is
    // no earlier point to start from.
    if (last >= 0 && std::abs (d) >= 2)
    {
        const auto current = (float) currentValue;

        if (d > 0)
        {
            // Example: from slider 2 at 0.2 to slider 5 at 0.8, d is 3 and sliders 2, 3 and 4 get
            // 0.2, 0.4 and 0.6. The other branch runs the same line from the current slider
            // upwards when the drag goes left.
            for (int k = 0; k < d; ++k)
                setSlider (last + k, lastDragValue + ((float) k / (float) d) * (current - lastDragValue));
        }
        else
        {
            for (int k = 0; k < -d; ++k)
                setSlider (i + k, current + ((float) k / (float) -d) * (lastDragValue - current));
        }

        repaint();
    }

    lastDragIndex = i;
    lastDragValue = (float) currentValue;
}

void SliderPack::mouseUp (const juce::MouseEvent&)
{
    auto* pack = getDataAs<SliderPackData>();
    // Cleared before the checks, so the gesture ends even if the pack was disabled or detached
    // while the button was down.
    isDragging = false;

    if (! isEnabled() || pack == nullptr)
        return;

    juce::Array<float> values;

    // Taken from the children, which in mouse-up mode hold values the data has not seen. The list
    // covers the whole row, so sliders a line does not cross are written back with the value they
    // show.
    for (auto* s : sliders)
        values.add ((float) s->getValue());

    if (! lineActive)
    {
        if (mouseUpCallback)
            pack->setAllValues (values, juce::sendNotificationAsync, true);

        repaint();
        return;
    }

    // The line sets every slider whose column it crosses, at the line's height at the
    // column's centre: not rounded to the step, but kept in the range (a column whose centre
    // lies beyond the end of the line would be set from the line's extension).
    const float h = (float) getHeight();
    const juce::Line<float> line (lineStart, lineEnd);

    for (int i = 0; i < sliders.size(); ++i)
    {
        auto* s = sliders.getUnchecked (i);
        const auto column = s->getBounds().toFloat().withY (0.0f).withHeight (h);

        if (! column.intersects (line))
            continue;

        const float cx = column.getCentreX();
        float y = (h + lineStart.y) * 0.5f;

        // A vertical line has no slope to divide by and keeps the height set above, midway between
        // its start and the bottom. Otherwise, a line from (0, 100) to (100, 0) in a height of 100
        // passes a column centred at 25 at y = 75, a proportion of 0.25.
        if (std::abs (lineEnd.x - lineStart.x) > 0.0f)
            y = lineStart.y + (lineEnd.y - lineStart.y) * (cx - lineStart.x) / (lineEnd.x - lineStart.x);

        const double proportion = h > 0.0f ? (double) ((h - y) / h) : 0.0;
        values.set (i, (float) s->proportionOfLengthToValue (juce::jlimit (0.0, 1.0, proportion)));
    }

    pack->setAllValues (values, juce::sendNotificationAsync, true);
    lineActive = false;
    lineStart = lineEnd = {};
    // The notification comes later, so the children are brought up to date here, before the
    // repaint.
    setChildrenFromData();
    repaint();
}

void SliderPack::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* pack = getDataAs<SliderPackData>();

    // A double click also arrives as ordinary presses; in step-sequencer mode those already switch
    // the slider, and a reset would undo their result.
    if (! isEnabled() || pack == nullptr || stepSequencerMode)
        return;

    if (e.mods.isShiftDown())
    {
        for (int i = 0; i < pack->getNumSliders(); ++i)
            pack->setValue (i, pack->getDefaultValue(), juce::sendNotification);
    }
    else if (const int index = getSliderIndexAt ((float) juce::roundToInt (e.position.x)); index >= 0)
    {
        // The slider under the mouse, found as a press finds it (custom widths, the last pixel).
        pack->setValue (index, pack->getDefaultValue(), juce::sendNotification);
    }

    setChildrenFromData();
    repaint();
}

//==============================================================================
void SliderPack::paint (juce::Graphics& g)
{
    // Also without data: the slider children draw the bars themselves, over this.
    if (auto* m = getMethods())
        m->drawSliderPackBackground (g, *this);
}

void SliderPack::resized()
{
    valueTextArea = getLocalBounds().withHeight (valueTextHeight);

    // Besides the strip for the text, a corner of at most 100 by 40 pixels is kept as the area to
    // repaint when the value text changes.
    const int tw = juce::jmin (getWidth(), 100);
    textArea = { getWidth() - tw, 0, tw, juce::jmin (getHeight(), 40) };

    auto* pack = getDataAs<SliderPackData>();

    if (pack == nullptr || hasCustomWidths())
    {
        // Side by side from the left, each at least 5 pixels wide (missing boundaries are 0).
        int x = 0;

        for (int i = 0; i < sliders.size(); ++i)
        {
            const auto share = (double) sliderWidths[i + 1] - (double) sliderWidths[i];
            const int w = juce::jmax (5, juce::roundToInt (share * (double) getWidth()));
            sliders.getUnchecked (i)->setBounds (x, 0, w, getHeight());
            x += w;
        }

        return;
    }

    // Equal shares, each one pixel narrower than its share.
    const double w = (double) getWidth() / (double) juce::jmax (1, pack->getNumSliders());

    for (int i = 0; i < sliders.size(); ++i)
    {
        const double start = (double) i * w;
        const int x = (int) std::floor (start);
        // The fraction lost by rounding the start down is added to the width, so rounding does not
        // add up along the row. With 256 pixels for 100 sliders a share is 2.56: slider 0 covers
        // pixel 0, slider 1 starts at 2 and is 2 wide, slider 2 starts at 5, with one free pixel
        // after each.
        const int width = (int) std::floor (start - std::floor (start) + w) - 1;
        sliders.getUnchecked (i)->setBounds (x, 0, juce::jmax (0, width), getHeight());
    }
}

void SliderPack::lookAndFeelChanged()
{
    for (auto* s : sliders)
        updateChildLookAndFeel (*s);
}

void SliderPack::parentHierarchyChanged()
{
    // An inherited look-and-feel changes with the parents.
    lookAndFeelChanged();
}

void SliderPack::colourChanged()
{
    // The children hold copies of the colours, so a change on the pack has to be handed on.
    updateSliderColours();
}

void SliderPack::paintOverChildren (juce::Graphics& g)
{
    auto* pack = getDataAs<SliderPackData>();
    auto* m = getMethods();

    if (pack == nullptr || m == nullptr)
        return;

    if ((int) flashAlphas.size() == sliders.size() && pack->isFlashActive())
    {
        for (int i = 0; i < sliders.size(); ++i)
        {
            if (flashAlphas[(size_t) i] <= 0.0f)
                continue;

            // From the value to the bottom, or to the centre line of a bipolar range.
            auto* s = sliders.getUnchecked (i);
            const int h = s->getHeight();
            const int p = juce::roundToInt (s->getPositionOfValue (s->getValue()));
            auto area = s->getBounds();

            // Example for a range of -1 to 1 in a height of 100: a value at position 25 covers 25
            // to 50, one at 75 covers 50 to 75. The smaller of centre and position is the top in
            // both cases.
            if (s->getMinimum() < 0.0)
                area = area.withY (juce::jmin (h / 2, p)).withHeight (std::abs (p - h / 2));
            else
                area = area.withY (p).withHeight (h - p);

            m->drawSliderPackFlashOverlay (g, *this, i, area, flashAlphas[(size_t) i]);
        }
    }

    // A line that has not moved from its start is not drawn, and while one is drawn the value text
    // is left out.
    if (lineActive && lineStart.getDistanceFrom (lineEnd) > 0.0f)
    {
        m->drawSliderPackRightClickLine (g, *this, { lineStart, lineEnd });
        return;
    }

    const auto text = getValueText();

    if (text.isNotEmpty())
        m->drawSliderPackTextPopup (g, *this, text);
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

//==============================================================================
juce::Font SliderPack::SliderLookAndFeel::getLabelFont (juce::Label&)
{
    return StaticTypefaces::getRegularFont (13.0f);
}

// Works from the slider's value, not from the positions passed in, and draws from the component's
// origin. The first part draws the pack's vertical bars; the rest serves sliders of other styles
// that use this look-and-feel. The bipolar formula matches getDrawnBar(), so the two have to
// change together.
void SliderPack::SliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                                      juce::Slider::SliderStyle style, juce::Slider& slider)
{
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
            b = h * std::pow (juce::jmax (0.0f, proportion), (float) slider.getSkewFactor());
            top = h - b;
        }

        const auto t = slider.findColour (juce::Slider::thumbColourId);
        g.setGradientFill (juce::ColourGradient (t.withMultipliedAlpha (enabled ? 1.0f : 0.4f), 0.0f, 0.0f,
                                                 t.withMultipliedAlpha (enabled ? 1.0f : 0.3f).withMultipliedBrightness (0.9f),
                                                 0.0f, h, false));
        // One pixel is added to the right and the bottom, which puts those outline edges outside
        // the slider for a bar that stands on the bottom. In a range of -1 to 1 the extra pixel
        // also keeps a value of 0 visible, as a thin line in the middle.
        const juce::Rectangle<float> bar (0.0f, top, w + 1.0f, b + 1.0f);
        g.fillRect (bar);

        // On narrower bars the outline would cover most of the fill.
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
        // Example for a width of 102: proportion 0.75 gives a bar from 52 to 77, and 0.25 one from
        // 27 to 52, so both meet at the centre. The 2 pixels are the left margin.
        const float m = proportion;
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
    // The limit keeps the alpha valid for callers that pass an intensity outside 0 to 1.
    g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, intensity)));
    g.fillRect (area);
}

void SliderPack::LookAndFeelMethods::drawSliderPackRightClickLine (juce::Graphics& g, SliderPack&, juce::Line<float> line)
{
    g.setColour (juce::Colour (0x99ffffff));
    g.drawLine (line, 1.0f);

    // Each end gets a round handle 4 pixels across, outlined here and filled more faintly below.
    for (auto p : { line.getStart(), line.getEnd() })
        g.drawRoundedRectangle ({ p.x - 2.0f, p.y - 2.0f, 4.0f, 4.0f }, 2.0f, 1.0f);

    g.setColour (juce::Colour (0x33ffffff));

    for (auto p : { line.getStart(), line.getEnd() })
        g.fillRoundedRectangle ({ p.x - 2.0f, p.y - 2.0f, 4.0f, 4.0f }, 2.0f);
}

void SliderPack::LookAndFeelMethods::drawSliderPackTextPopup (juce::Graphics& g, SliderPack& pack, const juce::String& text)
{
    // "Menlo": the embedded monospaced face.
    const auto font = StaticTypefaces::getMonospaceFont (14.0f);
    // At the right end of the value-text area, as wide as the text.
    const auto area = pack.getValueTextArea();
    // Rounded up so that the box is not a fraction narrower than its text, and never wider than
    // the area; longer text is then cut with an ellipsis.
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
