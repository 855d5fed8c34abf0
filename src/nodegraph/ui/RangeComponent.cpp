/*
 * Draws and edits the value range of one knob in an overlay that cross-fades with it. Mouse
 * handlers pick a zone and turn drags into fractions of currentRange, held in workingRange;
 * applyRange() stores the result in the parameter tree, as it does for typed values, presets and
 * resets, and getSliderRange() reads the slider back. One timer runs the fades, the wait after the
 * mouse leaves and the growth of the bar, so other methods take a running timer as busy. Removing
 * the editor is posted to the message loop, guarded by weak references.
 */
#include "nodegraph/ui/RangeComponent.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "resources/handlers/FrontendHandler.h"
#include "ui/widgets/NameEntryWindow.h"
#include "update/PresetHandler.h"
#include "update/IntervalSteps.h"

#include <cmath>

namespace vantra
{

namespace rangeEditorHelpers
{
    void collectShowingEditors (juce::Component& c, juce::Array<ParameterSlider::RangeComponent*>& list)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* r = dynamic_cast<ParameterSlider::RangeComponent*> (child); r != nullptr && r->isShowing())
                list.add (r);

            collectShowingEditors (*child, list);
        }
    }

    // The order matters to the menu: createMenu() adds an entry's index to converterOffset and
    // handleMenuResult() subtracts it again to find the text, which goes into the tree exactly as
    // spelled here.
    const juce::StringArray& getConverterModes()
    {
        static const juce::StringArray modes { "Undefined", "Frequency", "Time", "TempoSync", "Pan", "NormalizedPercentage", "Decibel" };
        return modes;
    }

    const juce::StringArray& getExternalModulationModes()
    {
        static const juce::StringArray modes { "Disabled", "Combined", "Gain", "Offset", "Pan" };
        return modes;
    }
} // namespace rangeEditorHelpers

//==============================================================================
ParameterSlider::RangeComponent::RangeComponent (ParameterSlider& slider, bool isTemporary)
    : parent (&slider),
      temporary (isTemporary)
{
    // Opening a temporary editor sends away the other temporary ones in the same graph, while
    // sticky ones stay. The search runs before this editor joins the component tree, so it can't
    // find itself.
    if (temporary)
    {
        if (auto* graph = slider.findParentComponentOfClass<DspNetworkGraph>())
        {
            juce::Array<RangeComponent*> others;
            rangeEditorHelpers::collectShowingEditors (*graph, others);

            for (auto* other : others)
                if (other->isTemporary())
                    other->close (100);
        }
    }

    loadPresets();

    // A slider without a parameter leaves connectionSource invalid, which the other methods read
    // as not connected: the value can be dragged, and there is no source to copy the range to.
    if (auto* p = slider.getParameter())
        connectionSource = p->getConnectionSourceTree();

    // Reset Range goes back to originalRange, which is the range at the moment the editor opened.
    originalRange = getSliderRange();
    currentRange = originalRange;

    startTimer (30);
    timerCallback();

    // The editor becomes a sibling of the slider rather than its child, since a component's alpha
    // also applies to its children and setAlphas() fades the two in opposite directions.
    if (auto* p = slider.getParentComponent())
    {
        p->addAndMakeVisible (this);
        setBounds (slider.getBounds());
    }
}

// The label goes while the editor, its listener, is still whole. Clearing masterReference turns
// the weak references held by posted callbacks and an open menu into null, so they return without
// touching the editor.
ParameterSlider::RangeComponent::~RangeComponent()
{
    stopTimer();
    label = nullptr;
    masterReference.clear();
}

//==============================================================================
ParameterRange ParameterSlider::RangeComponent::getSliderRange() const
{
    ParameterRange r;
    r.range = juce::NormalisableRange<double> (parent->getMinimum(), juce::jmax (parent->getMaximum(), parent->getMinimum()),
                                               parent->getInterval());
    r.range.skew = parent->getSkewFactor();
    r.range.symmetricSkew = false;
    r.inverted = RangeHelpers::isInverted (parent->getParameterTree());
    r.checkIfIdentity();
    return r;
}

// Maps a position from 0 to 1 to a value. A skewed range uses v to the power 1 / skew: for 0 to
// 100 with skew 0.5, position 0.5 gives 0.25 and so 25. At position 0 the logarithm is minus
// infinity and its exponential 0, so a positive skew lands exactly on the start.
double ParameterSlider::RangeComponent::positionToValue (const ParameterRange& r, double v)
{
    // Inversion is applied to the position first: 0.25 on an inverted range is looked up as 0.75,
    // and the skew still counts from the start value.
    if (r.inverted)
        v = 1.0 - v;

    const auto& nr = r.range;

    if (nr.skew != 1.0)
        return nr.start + (nr.end - nr.start) * std::exp (std::log (v) / nr.skew);

    auto value = nr.start + (nr.end - nr.start) * v;

    if (nr.interval != 0.0)
        value = kobu::IntervalSteps::truncateToStep (value, nr.interval);

    return value;
}

// The inverse of positionToValue(), apart from the stepping: for 0 to 100 with skew 0.5, a value
// of 25 gives 0.25 to the power 0.5, which is 0.5. The span must not be zero, as both branches
// divide by it.
double ParameterSlider::RangeComponent::valueToProportion (const ParameterRange& r, double value)
{
    const auto& nr = r.range;
    double p;

    if (nr.skew != 1.0)
    {
        p = std::pow ((value - nr.start) / (nr.end - nr.start), nr.skew);
    }
    else
    {
        if (nr.interval != 0.0)
            value = kobu::IntervalSteps::truncateToStep (value, nr.interval);

        p = (value - nr.start) / (nr.end - nr.start);
    }

    return r.inverted ? 1.0 - p : p;
}

// The constant is the logarithm of 0.5, so this is positionToValue() at position 0.5: 0 to 100
// gives 25 with skew 0.5 and 50 with skew 1. Inversion needs no case, since 1 - 0.5 is 0.5 again.
double ParameterSlider::RangeComponent::getMiddleValue (const ParameterRange& r)
{
    const auto& nr = r.range;

    if (nr.skew != 1.0)
        return nr.start + (nr.end - nr.start) * std::exp (-0.6931471805599453 / nr.skew);

    auto value = nr.start + (nr.end - nr.start) * 0.5;

    if (nr.interval != 0.0)
        value = kobu::IntervalSteps::truncateToStep (value, nr.interval);

    return value;
}

// Multiplies the mean of the horizontal and vertical scale of each transform from here to the top.
// Dividing a size by the result keeps it constant on screen: in a graph drawn at 2, a margin of 3
// becomes 1.5 local units.
float ParameterSlider::RangeComponent::getScale() const
{
    float s = 1.0f;

    for (auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
    {
        const auto t = c->getTransform();
        s *= (std::abs (t.mat00) + std::abs (t.mat11)) * 0.5f;
    }

    return s > 0.0f ? s : 1.0f;
}

// Places the ends of workingRange as fractions of the width inside the margins, above the 18 units
// of the text row. At scale 1 an editor 100 wide leaves 88 units from x = 6, so a working start of
// 0.25 puts the left edge at 28. Unclamped, a start below 0 or an end above 1 reaches past the
// margins, which paint() needs for the curve; clamped, the edges stay where the mouse can grab
// them.
juce::Rectangle<float> ParameterSlider::RangeComponent::getBarArea (bool clampToUnit) const
{
    const auto p = 3.0f / getScale();
    auto b = getLocalBounds().toFloat();
    b.removeFromBottom (juce::jmin (18.0f, b.getHeight()));
    b = b.reduced (p).reduced (p, 0.0f);

    const auto w2 = b.getWidth();
    auto s = (float) workingRange.range.start;
    auto e = juce::jmax ((float) workingRange.range.end, s);

    if (clampToUnit)
    {
        s = juce::jlimit (0.0f, 1.0f, s);
        e = juce::jlimit (0.0f, 1.0f, e);
    }

    b.removeFromLeft (juce::jmin (w2, s * w2));
    b.removeFromRight (juce::jmin (b.getWidth(), (1.0f - e) * w2));
    return b;
}

ParameterSlider::RangeComponent::MousePosition ParameterSlider::RangeComponent::getZone (juce::Point<float> pos) const
{
    if (! getLocalBounds().toFloat().contains (pos))
        return MousePosition::Nothing;

    const auto bar = getBarArea (true);

    // The handles are tested before the bar and compare only x, so they win over it and reach down
    // through the text row. Within 8 units of both edges, Minimum is taken.
    if (std::abs (pos.x - bar.getX()) < 8.0f)
        return MousePosition::Minimum;

    if (std::abs (pos.x - bar.getRight()) < 8.0f)
        return MousePosition::Maximum;

    if (bar.contains (pos))
        return MousePosition::Middle;

    return MousePosition::Value;
}

// Changes to this parameter's range are stored here. With commit the range also becomes the new
// base in currentRange; a drag passes false until release, so its fractions keep counting from the
// range at mouse down and don't add up from step to step. A refused range leaves both the tree and
// currentRange untouched.
bool ParameterSlider::RangeComponent::applyRange (ParameterRange range, bool commit)
{
    // The audio side divides by the span and takes logarithms with the skew: refuse what it
    // cannot use, and leave the stored range as it is.
    if (! RangePresets::isUsable (range))
        return false;

    auto tree = parent->getParameterTree();
    auto* node = parent->getNode();
    range.checkIfIdentity();
    RangeHelpers::storeDoubleRange (tree, range, node != nullptr ? node->getUndoManager() : nullptr);

    if (commit)
        currentRange = range;

    repaint();
    return true;
}

// workingRange holds fractions of currentRange: with 0 to 100, a working start of 0.25 gives 25 to
// 100, and -0.25 widens it to -25 to 100. The skew is the field set by mouseDown() and the skew
// drag, so mouseDown() has to run first.
void ParameterSlider::RangeComponent::applyWorkingRange (bool commit)
{
    const auto& c = currentRange.range;
    const auto span = juce::jmax (c.end, c.start) - c.start;

    ParameterRange r;
    r.range = juce::NormalisableRange<double> (c.start + span * workingRange.range.start,
                                               c.start + span * workingRange.range.end,
                                               parent->getInterval());
    r.range.skew = skew;
    r.inverted = currentRange.inverted;
    applyRange (r, commit);
}

// Positions 0 and 1 lie one margin in from the sides: at scale 1 and 106 wide, x = 53 gives 50 /
// 100 = 0.5. Positions further out are limited to the ends.
void ParameterSlider::RangeComponent::setValueFromPosition (int x)
{
    const auto p = 3.0 / getScale();
    const auto v = juce::jlimit (0.0, 1.0, ((double) x - p) / juce::jmax (0.0, (double) getWidth() - 2.0 * p));
    parent->setValue (positionToValue (getSliderRange(), v), juce::sendNotification);
    repaint();
}

//==============================================================================
void ParameterSlider::RangeComponent::setAlphas()
{
    // The knob gets the opposite alpha, so 0.15 for the editor means 0.85 for the knob. The last
    // step of a fade-out can take alpha below 0, hence the limits.
    setAlpha (juce::jlimit (0.0f, 1.0f, alpha));
    parent->setAlpha (juce::jlimit (0.0f, 1.0f, 1.0f - alpha));
}

// Serves one phase per tick, in this order: fading in, fading out, waiting after the mouse left,
// growing the bar back. The first three return early, so the bar stands still while one of them is
// active.
void ParameterSlider::RangeComponent::timerCallback()
{
    if (fadingIn)
    {
        alpha += 0.15f;

        if (alpha >= 1.0f)
        {
            alpha = 1.0f;
            fadingIn = false;

            // A handle released during the fade still has its bar to grow back.
            if (workingRange.range.start == 0.0 && workingRange.range.end == 1.0)
                stopTimer();
        }

        setAlphas();
        return;
    }

    // From full alpha this takes six or seven ticks, about 200 ms. The timer stops before close
    // (0) posts the removal, so no later tick posts it again.
    if (closing)
    {
        alpha -= 0.15f;
        setAlphas();

        if (alpha < 0.1f)
        {
            stopTimer();
            close (0);
        }

        return;
    }

    if (exitTime != 0)
    {
        if (juce::Time::getMillisecondCounter() > exitTime + 500)
        {
            closing = true;
            exitTime = 0;
        }

        return;
    }

    // After a handle drag the bar grows back to the full width, now showing the new range.
    auto& w = workingRange.range;
    // Both ends cover 30 percent of their remaining way per tick: with the end at 1, a start of
    // 0.2 goes to 0.14, then 0.098, and falls below the limit of 0.01 at the ninth tick.
    w.start *= 0.7;
    w.end = w.end * 0.7 + 0.3;

    if (std::abs (w.start - w.end + 1.0) < 0.01)
    {
        workingRange = ParameterRange();
        stopTimer();

        // If the mouse left during the growth, mouseExit() started no wait because the timer was
        // running, so the editor has to close from here.
        if (temporary && ! isMouseOver (true))
            close (300);
    }

    repaint();
}

// A fadeTime other than 0 only starts the fade-out, whose pace timerCallback() sets and which ends
// in close (0). The removal is posted because callers run inside the editor's own functions, which
// must return before the slider lets go of it.
void ParameterSlider::RangeComponent::close (int fadeTime)
{
    if (fadeTime != 0)
    {
        closing = true;
        fadingIn = false;
        startTimer (30);
        return;
    }

    juce::Component::SafePointer<ParameterSlider> safeSlider (parent);
    juce::WeakReference<RangeComponent> safeThis (this);

    juce::MessageManager::callAsync ([safeSlider, safeThis]
    {
        auto* slider = safeSlider.getComponent();
        auto* editor = safeThis.get();

        if (slider == nullptr || editor == nullptr)
            return;

        // A picture of the editor fades out over the knob while the editor itself goes.
        if (editor->isShowing())
            juce::Desktop::getInstance().getAnimator().fadeOut (editor, 100);

        editor->setVisible (false);

        // The slider may hold a newer editor by now, which has to stay.
        if (slider->getRangeComponent() == editor)
            slider->clearRangeComponent();
    });
}

//==============================================================================
void ParameterSlider::RangeComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto zone = currentPosition != MousePosition::Nothing ? currentPosition : getZone (e.position);

    switch (zone)
    {
        case MousePosition::Middle:  setMouseCursor (juce::MouseCursor::UpDownResizeCursor); break;
        case MousePosition::Minimum: setMouseCursor (juce::MouseCursor::LeftEdgeResizeCursor); break;
        case MousePosition::Maximum: setMouseCursor (juce::MouseCursor::RightEdgeResizeCursor); break;
        case MousePosition::Value:   setMouseCursor (juce::MouseCursor::NormalCursor); break;
        case MousePosition::Nothing: break;
    }

    // A temporary editor stays only while Alt is held: a move without it starts the fade-out. A
    // running timer means that a fade, a wait or the growth of the bar is under way, which isn't
    // cut short here.
    if (! closing && temporary && ! e.mods.isAltDown() && ! isTimerRunning())
        close (300);

    repaint();
}

void ParameterSlider::RangeComponent::mouseEnter (const juce::MouseEvent&)
{
    if (exitTime != 0)
    {
        exitTime = 0;

        if (closing)
        {
            closing = false;
            fadingIn = true;
        }

        // The fade-in goes on at once rather than at the next tick of someone else's timer.
        if (fadingIn)
            startTimer (30);
        else
            stopTimer();
    }
}

void ParameterSlider::RangeComponent::mouseExit (const juce::MouseEvent&)
{
    currentPosition = MousePosition::Nothing;

    if (temporary && ! isTimerRunning())
    {
        // An exitTime of 0 stands for no wait, so a counter that happens to read 0 is stored as 1.
        exitTime = juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter());
        startTimer (30);
    }

    repaint();
}

void ParameterSlider::RangeComponent::mouseDown (const juce::MouseEvent& e)
{
    // Typing takes longer than a temporary editor would stay, so Shift also makes it sticky.
    if (e.mods.isShiftDown())
    {
        temporary = false;
        createLabel (currentPosition != MousePosition::Nothing ? currentPosition : getZone (e.position));
        return;
    }

    if (e.mods.isRightButtonDown())
    {
        showMenu();
        return;
    }

    if (currentPosition == MousePosition::Nothing)
        currentPosition = getZone (e.position);

    // The range may have changed since the last drag, for example by an undo, so the base of the
    // working fractions is read anew before the drag applies any.
    currentRange = getSliderRange();

    if (currentPosition == MousePosition::Value)
        setValueFromPosition (e.x);

    // Drag steps are computed from this snapshot and the whole way since mouse down, so moving the
    // mouse back restores the starting point.
    dragStartRange = workingRange;
    skew = parent->getSkewFactor();
    dragStartRange.range.skew = skew;
    repaint();
}

void ParameterSlider::RangeComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isShiftDown() || e.mods.isRightButtonDown() || ! e.mouseWasDraggedSinceMouseDown())
        return;

    const auto scale = getScale();

    switch (currentPosition)
    {
        case MousePosition::Value:
            if (! connectionSource.isValid())
                setValueFromPosition (e.x);
            break;

        case MousePosition::Minimum:
        case MousePosition::Maximum:
        {
            // The way dragged as a fraction of the width without margins: at scale 1 and 106 wide,
            // 25 units to the right are 0.25. Dragging Minimum to the left makes it negative and
            // widens the range.
            auto delta = (double) juce::roundToInt ((float) e.getDistanceFromDragStartX())
                       / juce::jmax (0.0, (double) getWidth() - 6.0 / scale);

            // With Command held the way is cut towards zero to a whole quarter: 0.6 becomes 0.5
            // and -0.6 becomes -0.5.
            if (e.mods.isCommandDown())
                delta -= std::fmod (delta, 0.25);

            const auto s0 = dragStartRange.range.start, e0 = dragStartRange.range.end;
            const auto span = juce::jmax (e0, s0) - s0;

            // Each handle stops 0.05 of the range before the other.
            if (currentPosition == MousePosition::Minimum)
                workingRange.range.start = juce::jmin (s0 + span * delta, e0 - 0.05);
            else
                workingRange.range.end = juce::jmax (e0 + span * delta, s0 + 0.05);

            applyWorkingRange (false);
            break;
        }

        case MousePosition::Middle:
        {
            // An editor without room above the text row has no skew drag.
            const auto dragHeight = getHeight() - juce::jmin (getHeight(), 18);

            if (dragHeight <= 0)
                break;

            const auto dy = (double) juce::roundToInt ((float) e.getDistanceFromDragStartY());
            // Up is negative in y, so dragging up by the full dragHeight doubles the skew and
            // dragging down by it halves the skew. With a height of 68, dragHeight is 50 and 25
            // units up multiply it by about 1.41. The lower limit keeps it above zero, as the
            // mapping divides by it.
            skew = juce::jmax (0.001, std::exp2 (-dy / (double) dragHeight) * dragStartRange.range.skew);
            workingRange.range.skew = skew;
            applyWorkingRange (false);
            break;
        }

        case MousePosition::Nothing:
            break;
    }

    repaint();
}

void ParameterSlider::RangeComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isShiftDown() || e.mods.isRightButtonDown())
        return;

    if (currentPosition != MousePosition::Value && currentPosition != MousePosition::Nothing)
        applyWorkingRange (true);

    if (currentPosition == MousePosition::Minimum || currentPosition == MousePosition::Maximum)
    {
        // A fade-out begun meanwhile is called off, since timerCallback() would serve it before
        // the growth. workingRange still holds the dragged fractions, although currentRange is
        // already the new range, and the timer takes them back to the full width.
        closing = false;
        startTimer (30);
    }

    currentPosition = MousePosition::Nothing;
    repaint();
}

void ParameterSlider::RangeComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto wasTemporary = std::exchange (temporary, ! temporary);

    if (wasTemporary && ! e.mods.isAltDown())
    {
        exitTime = juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter());
        startTimer (30);
    }
}

//==============================================================================
void ParameterSlider::RangeComponent::createLabel (MousePosition position)
{
    if (position == MousePosition::Nothing)
    {
        postLabelRemoval();
        return;
    }

    labelPosition = position;
    label = std::make_unique<juce::TextEditor>();
    addAndMakeVisible (*label);
    label->addListener (this);

    const auto range = getSliderRange();
    juce::String text;

    // The skew is offered as the value at the middle position, written as a plain number; the
    // other zones use the slider's own text form. On Return all of them are read with
    // getValueFromText().
    switch (position)
    {
        case MousePosition::Value:   text = parent->getTextFromValue (parent->getValue()); break;
        case MousePosition::Middle:  text = juce::String (getMiddleValue (range)); break;
        case MousePosition::Minimum: text = parent->getTextFromValue (range.range.start); break;
        case MousePosition::Maximum: text = parent->getTextFromValue (range.range.end); break;
        case MousePosition::Nothing: break;
    }

    label->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::TextEditor::highlightColourId, juce::Colour (0x8090ffb1));
    label->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1));
    label->setJustification (juce::Justification::centred);
    label->setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
    label->setText (text, juce::dontSendNotification);
    label->selectAll();

    if (isShowing())
        label->grabKeyboardFocus();

    resized();
}

// Posted because the label's own listener callbacks call it, and the label must not be deleted
// while its code is still running. Return and the loss of focus can both post a removal; the
// second then finds no label and does no harm.
void ParameterSlider::RangeComponent::postLabelRemoval()
{
    juce::WeakReference<RangeComponent> safeThis (this);

    juce::MessageManager::callAsync ([safeThis]
    {
        if (auto* editor = safeThis.get())
        {
            editor->label = nullptr;
            editor->resized();
        }
    });
}

void ParameterSlider::RangeComponent::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (label == nullptr)
        return;

    auto range = getSliderRange();
    const auto v = parent->getValueFromText (label->getText());
    auto& r = range.range;

    switch (labelPosition)
    {
        case MousePosition::Value:
            parent->setValue (v, juce::sendNotificationAsync);
            break;

        case MousePosition::Minimum:
            r.start = v;
            break;

        case MousePosition::Middle:
            // The inverse of getMiddleValue(): for 0 to 100, a typed 25 gives log (0.5) / log
            // (0.25) = 0.5. A value at or beyond the ends gives no finite positive skew, which is
            // left to applyRange() to judge.
            r.skew = std::log (0.5) / std::log ((v - r.start) / (r.end - r.start));
            r.symmetricSkew = false;
            break;

        case MousePosition::Maximum:
            r.end = v;
            break;

        case MousePosition::Nothing:
            break;
    }

    // A typed value that gives no usable range is refused (see applyRange()).
    applyRange (range, true);
    postLabelRemoval();
}

void ParameterSlider::RangeComponent::textEditorEscapeKeyPressed (juce::TextEditor&)   { postLabelRemoval(); }
void ParameterSlider::RangeComponent::textEditorFocusLost (juce::TextEditor&)          { postLabelRemoval(); }

void ParameterSlider::RangeComponent::resized()
{
    if (label != nullptr)
        label->setBounds (0, getHeight() - juce::jmin (getHeight(), 24), getWidth(), juce::jmin (getHeight(), 24));
}

//==============================================================================
juce::PopupMenu ParameterSlider::RangeComponent::createMenu() const
{
    // Only describes the current state; handleMenuResult() acts on the ids. List entries are
    // encoded as an offset plus an id or index, so both functions and the offsets have to change
    // together.
    juce::PopupMenu m;
    m.setLookAndFeel (&parent->getLookAndFeel());   // the knob's dark popup look, whatever the window's default

    const auto range = getSliderRange();
    const auto tree = parent->getParameterTree();

    m.addItem (makeStickyId, "Make sticky", true, ! temporary);
    m.addSeparator();

    juce::PopupMenu presetMenu;

    for (const auto& p : presets.presets)
    {
        const auto& a = range.range;
        const auto& b = p.range.range;
        const auto ticked = a.start == b.start && a.end == b.end && a.skew == b.skew && a.interval == b.interval
                         && range.inverted == p.range.inverted;
        presetMenu.addItem (presetOffset + p.id, p.name, true, ticked);
    }

    // A damaged file of saved presets says so where they would be listed.
    if (userPresetsState.failed())
    {
        presetMenu.addSeparator();
        presetMenu.addItem (damagedPresetsId, "Saved presets not loaded: " + getUserPresetFile().getFileName() + " is damaged", false, false);
    }

    m.addSubMenu ("Load Range Preset", presetMenu);
    m.addItem (saveRangePresetId, "Save Range Preset");
    m.addSeparator();
    m.addItem (resetRangeId, "Reset Range");
    m.addItem (resetSkewId, "Reset skew", range.range.skew != 1.0);
    m.addSeparator();
    m.addItem (invertRangeId, "Invert range", true, RangeHelpers::isInverted (tree));
    m.addItem (copyRangeToSourceId, "Copy range to source", connectionSource.isValid());
    m.addItem (setAsDefaultId, "Set as default value");

    juce::PopupMenu converters;
    const auto& modes = rangeEditorHelpers::getConverterModes();

    for (int i = 0; i < modes.size(); ++i)
        converters.addItem (converterOffset + i, modes[i], true, tree["TextToValueConverter"].toString() == modes[i]);

    m.addSubMenu ("TextConverter", converters);

    auto* node = parent->getNode();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (network != nullptr && network->getRootNode() == node)
    {
        juce::PopupMenu external;
        const auto& ext = rangeEditorHelpers::getExternalModulationModes();
        auto current = tree["ExternalModulation"].toString();

        if (current.isEmpty())
            current = "Disabled";

        for (int i = 0; i < ext.size(); ++i)
            external.addItem (externalModulationOffset + i, ext[i], true, current == ext[i]);

        m.addSubMenu ("External Modulation Mode", external);
    }

    return m;
}

void ParameterSlider::RangeComponent::showMenu()
{
    juce::WeakReference<RangeComponent> safeThis (this);

    createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                [safeThis] (int result)
                                {
                                    if (auto* editor = safeThis.get())
                                        editor->handleMenuResult (result);
                                });
}

void ParameterSlider::RangeComponent::handleMenuResult (int result)
{
    auto tree = parent->getParameterTree();
    auto* node = parent->getNode();
    auto* um = node != nullptr ? node->getUndoManager() : nullptr;

    // The menu was dismissed without a choice. The mouse may have left while it was open, so a
    // temporary editor closes now.
    if (result == 0)
    {
        if (temporary && ! isMouseOver (true))
            close (300);

        return;
    }

    if (result == makeStickyId)
    {
        if (! std::exchange (temporary, ! temporary))
            close (300);
    }
    else if (result == saveRangePresetId)
    {
        // The file may have been mended or damaged since the editor opened: read it again. A
        // damaged one keeps the user's presets, so nothing is asked and nothing is written.
        loadPresets();

        if (userPresetsState.failed())
        {
            kobu::PresetHandler::showMessageWindow (presetNotSavedTitle, userPresetsState.getErrorMessage()
                                                        + "\n\nThe file is kept as it is. Repair or remove it to save range presets.",
                                                    kobu::PresetHandler::Warning);
        }
        else
        {
            juce::WeakReference<RangeComponent> safeThis (this);

            kobu::NameEntryWindow::askForName ("Range", {}, this, [safeThis] (juce::String name)
            {
                if (auto* editor = safeThis.get(); editor != nullptr && name.isNotEmpty())
                    if (const auto saved = editor->saveRangePreset (name); saved.failed())
                        kobu::PresetHandler::showMessageWindow (presetNotSavedTitle, saved.getErrorMessage(), kobu::PresetHandler::Warning);
            });
        }
    }
    else if (result == resetRangeId)
    {
        applyRange (originalRange, true);
    }
    else if (result == invertRangeId)
    {
        auto r = getSliderRange();
        r.inverted = ! RangeHelpers::isInverted (tree);
        applyRange (r, true);
    }
    else if (result == resetSkewId)
    {
        auto r = getSliderRange();
        r.range.skew = 1.0;
        applyRange (r, true);
    }
    else if (result == copyRangeToSourceId)
    {
        const auto r = getSliderRange();

        // These are other parameters' trees, which applyRange() doesn't reach, so its check for a
        // usable range is repeated before storing.
        for (auto target : getCopyTargets())
            if (target.isValid() && RangePresets::isUsable (r))
                RangeHelpers::storeDoubleRange (target, r, um);
    }
    else if (result == setAsDefaultId)
    {
        tree.setProperty ("DefaultValue", tree["Value"], um);
    }
    else if (result >= presetOffset)
    {
        // The blocks of ids are tested from the presets down, so presetOffset must be the highest
        // offset and converterOffset the lowest; otherwise a preset id would be taken for a mode.
        for (const auto& p : presets.presets)
            if (p.id == result - presetOffset)
                applyRange (p.range, true);
    }
    else if (result >= externalModulationOffset)
    {
        const auto& modes = rangeEditorHelpers::getExternalModulationModes();

        if (juce::isPositiveAndBelow (result - externalModulationOffset, modes.size()))
            tree.setProperty ("ExternalModulation", modes[result - externalModulationOffset], um);
    }
    else if (result >= converterOffset)
    {
        const auto& modes = rangeEditorHelpers::getConverterModes();

        if (juce::isPositiveAndBelow (result - converterOffset, modes.size()))
            tree.setProperty ("TextToValueConverter", modes[result - converterOffset], um);
    }

    repaint();
}

// Climbs two levels from the connection source. A parameter found there is the target itself; for
// a node it is the node's parameter with the ID "Value". Anything else, including an invalid
// source, gives one invalid tree, which handleMenuResult() skips.
juce::Array<juce::ValueTree> ParameterSlider::RangeComponent::getCopyTargets() const
{
    const auto grandParent = connectionSource.getParent().getParent();

    if (grandParent.hasType ("Parameter"))
        return { grandParent };

    if (grandParent.hasType ("Node"))
        return { grandParent.getChildWithName ("Parameters").getChildWithProperty ("ID", "Value") };

    return { juce::ValueTree() };
}

juce::File ParameterSlider::RangeComponent::getUserPresetFile()
{
    return kobu::FrontendHandler::getAppDataDirectory().getChildFile ("RangePresets.xml");
}

juce::Result ParameterSlider::RangeComponent::saveRangePreset (const juce::String& name)
{
    const auto result = RangePresets::saveUserPreset (getUserPresetFile(), name, getSliderRange());

    if (result.wasOk())
        loadPresets();

    return result;
}

void ParameterSlider::RangeComponent::loadPresets()
{
    // Starting from a fresh object drops the user presets of the previous read, which would
    // otherwise be added a second time.
    presets = RangePresets();
    userPresetsState = presets.addUserPresets (getUserPresetFile());
}

//==============================================================================
void ParameterSlider::RangeComponent::paint (juce::Graphics& g)
{
    const auto scale = getScale();
    const auto p = 3.0f / scale;
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto textHeight = juce::jmin (h, 18.0f);

    const juce::Rectangle<float> box (p, 0.0f, juce::jmax (0.0f, w - 2.0f * p), juce::jmax (0.0f, h - textHeight));
    g.setColour (juce::Colour (0xff262626));
    g.fillRect (box);
    g.setColour (juce::Colour (0xff060609));
    g.drawRect (box, 1.0f);

    // raw follows workingRange even past the margins and places the curve; bar is the limited form
    // for the handles. With Minimum dragged to 0.25, the new range is drawn in the right three
    // quarters of the old one.
    const auto raw = getBarArea (false);
    const auto bar = getBarArea (true);
    const auto lineWidth = 1.0f / juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());

    for (auto f : { 0.25f, 0.5f, 0.75f })
        g.fillRect (juce::Rectangle<float> (raw.getX() + raw.getWidth() * f, bar.getY(), lineWidth, bar.getHeight()));

    const auto zone = currentPosition != MousePosition::Nothing ? currentPosition : getZone (getMouseXYRelative().toFloat());
    const auto range = getSliderRange();

    // The curve of the range and, over it, the part up to the current value.
    {
        juce::Graphics::ScopedSaveState ss (g);
        const auto margin = juce::jmin ((int) w, (int) (3.0f / scale + 2.0f));
        g.reduceClipRegion (margin, 0, juce::jmax (0, getWidth() - 2 * margin), getHeight());

        // The curve is computed without inversion and turned over in yOf instead: y grows
        // downwards, so a normal range draws 1 - u and an inverted one u.
        auto plain = range;
        plain.inverted = false;
        const auto yOf = [&range] (double u) { return (float) (range.inverted ? u : 1.0 - u); };
        const auto normalise = [&range] (double v) { return (v - range.range.start) / (range.range.end - range.range.start); };

        auto* param = parent->getParameter();
        const auto current = param != nullptr ? param->getValue() : (double) parent->getParameterTree()["Value"];
        const auto valueProportion = valueToProportion (plain, current);

        juce::Path full, value;
        full.startNewSubPath (0.0f, yOf (normalise (positionToValue (plain, 0.0))));
        value.startNewSubPath (0.0f, yOf (normalise (positionToValue (plain, 0.0))));

        // Two samples per unit of width, so a bar 88 wide gets 176. Each is snapped to a legal
        // value, which makes an interval visible as steps.
        const auto step = 0.5 / juce::jmax (1.0, (double) bar.getWidth());

        for (double x = 0.0; x < 1.0; x += step)
        {
            const auto u = range.range.snapToLegalValue (positionToValue (plain, x));
            full.lineTo ((float) x, yOf (normalise (u)));

            if (x < valueProportion)
                value.lineTo ((float) x, yOf (normalise (u)));
        }

        full.lineTo (1.0f, yOf (normalise (positionToValue (plain, 1.0))));

        const auto target = raw.reduced (2.0f / scale);

        for (auto* path : { &full, &value })
            if (! path->getBounds().isEmpty() && ! target.isEmpty())
                path->applyTransform (path->getTransformToScaleToFit (target, false));

        const auto lw = juce::jmin (1.5f / scale, 2.0f);
        juce::Path dashed;
        const float dashes[] = { 2.0f * lw, 2.0f * lw };
        juce::PathStrokeType (lw).createDashedStroke (dashed, full, dashes, 2);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
        g.fillPath (dashed);

        const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
        g.setColour (juce::Colour (0xff262626));
        g.strokePath (value, juce::PathStrokeType (4.5f * lw, joint, juce::PathStrokeType::rounded));
        g.setColour (juce::Colour (0xff9099aa).withMultipliedSaturation (1.25f));
        g.strokePath (value, juce::PathStrokeType (3.0f * lw, joint, juce::PathStrokeType::rounded));
    }

    auto a = isMouseButtonDown() ? 0.7f : 0.5f;

    if (isMouseOverOrDragging())
        a += 0.1f;

    g.setColour (juce::Colour (0x90ffb1).withAlpha (juce::jlimit (0.0f, 1.0f, a)));

    if (! isTimerRunning())
    {
        const auto handle = juce::jmin (bar.getWidth(), 4.0f / scale);

        if (zone == MousePosition::Minimum)
            g.fillRect (bar.withWidth (handle));
        else if (zone == MousePosition::Maximum)
            g.fillRect (bar.withLeft (bar.getRight() - handle));
    }

    if (label != nullptr)
        return;

    const juce::Rectangle<float> textArea (0.0f, h - juce::jmin (h, 24.0f), w, juce::jmin (h, 24.0f));
    juce::String text;

    // The ends are fractions of currentRange: 0 to 100 with Minimum at 0.25 reads 25 and 100.
    // After mouseUp() currentRange is already the new range while the fractions are still growing
    // back, so the text would be wrong until the timer stops.
    if (! isTimerRunning())
    {
        const auto& c = currentRange.range;
        const auto span = juce::jmax (c.end, c.start) - c.start;

        if (zone == MousePosition::Minimum || zone == MousePosition::Maximum)
            text << parent->getTextFromValue (c.start + span * workingRange.range.start) << " - "
                 << parent->getTextFromValue (c.start + span * workingRange.range.end);
        else if (zone == MousePosition::Middle)
            text << "Mid: " << juce::String (getMiddleValue (range));
    }

    g.setColour (juce::Colours::white);
    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (text, textArea, juce::Justification::centred, true);

    if (zone == MousePosition::Value && ! connectionSource.isValid())
    {
        const auto q = 3.0f / juce::jmax (1.0f, scale);
        const juce::Rectangle<float> track (q, textArea.getY() + 12.0f - q, juce::jmax (0.0f, w - 2.0f * q),
                                            juce::jmax (0.0f, textArea.getHeight() - 24.0f + 2.0f * q));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
        g.fillRoundedRectangle (track, track.getHeight() * 0.5f);

        const auto proportion = (float) valueToProportion (range, parent->getValue());
        // Kept at least as wide as it is high, so that a value near the start still shows as a
        // round dot.
        const auto filled = juce::jmin (track.getWidth(), juce::jmax (track.getHeight(), proportion * track.getWidth()));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (isMouseButtonDown (true) ? 0xcc : 0x99)));
        g.fillRoundedRectangle (track.withWidth (filled), track.getHeight() * 0.5f);
    }
}

} // namespace vantra
