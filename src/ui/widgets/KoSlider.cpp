/*
 * Binds a slider to a module attribute and shows the modulation that acts on it. setup() connects
 * the attribute and the modulation query; updateValue() reads the attribute silently, while user
 * changes arrive through the slider's own listener callbacks and are written back, with the undo
 * step of a drag made at its end. The mode selects range, suffix and text conversion, and
 * modeValues remembers a value per mode so that switching back can restore it. A timer polls the
 * modulation and stores the result in the component's properties. Hovering or dropping a
 * modulation source opens a popup of connections, which the slider owns through currentPopup.
 */
#include "ui/widgets/KoSlider.h"

#include "ui/widgets/KoSliderHoverPopup.h"
#include "ui/laf/ExplicitColours.h"
#include "ui/laf/GlobalLookAndFeelProvider.h"

#include "core/modulation/GlobalModulationLinks.h"
#include "core/modulation/MatrixIds.h"
#include "core/modulation/Modulator.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kobu
{

//==============================================================================
KoSlider::ModUpdater::ModUpdater (KoSlider& owner, PooledUIUpdater* updater)
    : SimpleTimer (updater, false), slider (owner)
{
}

KoSlider::ModUpdater::~ModUpdater()
{
    stop();
}

// Installs or removes everything that depends on the query function in one go. With a function,
// the slider gets a callback for scaling intensities and the timer runs; with null, the callback
// is emptied and the timer stops.
void KoSlider::ModUpdater::setUpdateFunction (ModulationDisplayValue::QueryFunction::Ptr newFunction)
{
    queryFunction = newFunction;

    if (queryFunction != nullptr)
    {
        juce::Component::SafePointer<juce::Component> safe (&slider);
        // The callback holds its own reference to the query function and a safe pointer to the
        // slider, so a copy that outlives the slider passes a null processor instead of touching a
        // deleted component.
        auto q = queryFunction;

        slider.scaleModulationCallback = [safe, q] (bool isMouseDown, float delta)
        {
            auto* s = dynamic_cast<KoSlider*> (safe.getComponent());
            return q->dragModulationIntensities (s != nullptr ? s->getProcessor() : nullptr, isMouseDown, delta);
        };

        start();
    }
    else
    {
        slider.scaleModulationCallback = {};
        stop();
    }
}

// Each tick compares the fresh display value with the one drawn last and repaints only if
// something differs, so a slider with steady modulation costs no painting.
void KoSlider::ModUpdater::timerCallback()
{
    auto* p = slider.getProcessor();

    if (queryFunction == nullptr || p == nullptr)
        return;

    auto v = queryFunction->getModulationDisplayValue (p, slider.getRange(), slider.getValue());
    const auto target = v.getModPos();

    // The last condition keeps the ticks going while the smoothed position is still travelling,
    // even when the queried values themselves have stopped changing.
    const bool changed = v.valueNormalized != last.valueNormalized || v.scaledValue != last.scaledValue
                      || v.addValue != last.addValue || v.modulationActive != last.modulationActive
                      || v.modMinValue != last.modMinValue || v.modMaxValue != last.modMaxValue
                      || std::abs (last.lastModValue - target) > 0.01;

    if (! changed)
        return;

    // Moves a tenth of the way to the target per tick. From 0 towards 1 the position goes 0.1,
    // 0.19, 0.271 and so on, until it is within 0.01 and the check above ends the updates.
    v.lastModValue = target * 0.1 + last.lastModValue * 0.9;
    writeToDynamicObject (v, slider.getProperties());
    slider.repaint();
    last = v;
}

//==============================================================================
KoSlider::KoSlider (const juce::String& name, bool withDefaultTextBox)
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox),
      defaultPopupLookAndFeel (std::make_unique<HoverPopupLookandFeel>())
{
    juce::Component::setName (name);
    addChildComponent (getNumberTag());
    // The slider is its own listener: drags and value changes reach the attribute through the
    // slider callbacks below.
    addListener (this);
    setWantsKeyboardFocus (false);

    // One colour change for all of them: each one makes the slider build its text box again.
    // The slider starts without one, and gets JUCE's default box (left, editable, 80 x 20)
    // once the colours are there: one box instead of one before and one after them.
    ExplicitColours colours;
    addDefaultWidgetColours (colours, false);
    colours.set (juce::TextEditor::highlightColourId, juce::Colour (0x8090ffb1));
    colours.set (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1));
    colours.applyTo (*this);

    if (withDefaultTextBox)
        setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);

    getProperties().set ("modulationDragState", 0);
}

KoSlider::~KoSlider()
{
    commitTextBox (false);
    setLookAndFeel (nullptr);
    // Ends the polling while the slider is still whole, since the timer callback uses its
    // processor, range and properties.
    modUpdater = nullptr;
    // The popup goes before the look-and-feel destroyed next, which may be the one that laid it
    // out.
    currentPopup = nullptr;
    defaultPopupLookAndFeel = nullptr;
    abortTouch();
    removeListener (this);
}

//==============================================================================
juce::NormalisableRange<double> KoSlider::getRangeForMode (int m)
{
    // The skew puts the centre value at half of the slider's travel: a frequency slider in the
    // middle shows 1500 Hz, where an even scale would show 10010 Hz.
    auto withCentre = [] (double start, double end, double interval, double centre)
    {
        juce::NormalisableRange<double> r (start, end, interval);
        r.setSkewForCentre (centre);
        return r;
    };

    switch (m)
    {
        case Frequency:             return withCentre (20.0, 20000.0, 1.0, 1500.0);
        case Decibel:               return withCentre (-100.0, 0.0, 0.1, -18.0);
        case Time:                  return withCentre (0.0, 20000.0, 1.0, 1000.0);
        case TempoSync:             return { 0.0, 18.0, 1.0 };
        case Linear:                return { 0.0, 1.0, 0.01 };
        case Discrete:              return { 0.0, 1.0, 1.0 };
        case Pan:                   return { -100.0, 100.0, 1.0 };
        case NormalizedPercentage:  return { 0.0, 1.0, 0.01 };
        default:                    return { 0.0, 1.0 };
    }
}

// Only Pan looks at the value; 0 counts as left here, since just values above 0 give "R".
juce::String KoSlider::getSuffixForMode (int m, float value)
{
    switch (m)
    {
        case Frequency:             return " Hz";
        case Decibel:               return " dB";
        case Time:                  return " ms";
        case Pan:                   return value > 0.0f ? "R" : "L";
        case NormalizedPercentage:  return "%";
        default:                    return {};
    }
}

void KoSlider::writeToDynamicObject (const ModulationDisplayValue& v, juce::NamedValueSet& target)
{
    v.writeToDynamicObject (target);
}

void KoSlider::setMode (int newMode)
{
    if (newMode == mode)
        return;

    // The mode is stored before the suffix, range and value change, because those refresh the text
    // and getTextFromValue() chooses its format by the mode.
    mode = newMode;
    const auto range = getRangeForMode (newMode);
    const auto suffix = getSuffixForMode (newMode, (float) modeValues[Pan]);

    if (suffix != getTextValueSuffix())
        setTextValueSuffix (suffix);

    setNormalisableRange (range);
    // Restores what this mode showed last, without a notification, so the attribute is not
    // written. A remembered value outside the range is limited by the slider: 0 in Frequency mode
    // becomes 20.
    setValue (juce::isPositiveAndBelow (mode, (int) numModes) ? modeValues[mode] : 0.0, juce::dontSendNotification);
    repaint();
}

// Unlike setMode(), this applies the range even if the mode stays the same, and it finishes by
// reading the bound attribute again.
void KoSlider::setModeAndRange (int newMode, juce::NormalisableRange<double> newRange)
{
    if (newMode == mode)
    {
        setNormalisableRange (newRange);
    }
    else
    {
        mode = newMode;
        setNormalisableRange (newRange);

        const auto suffix = getSuffixForMode (newMode, (float) modeValues[Pan]);

        if (suffix != getTextValueSuffix())
            setTextValueSuffix (suffix);

        setValue (juce::isPositiveAndBelow (mode, (int) numModes) ? modeValues[mode] : 0.0, juce::dontSendNotification);
        repaint();
    }

    // JUCE derives the number of decimals from the interval, and an interval of 0 says nothing
    // about it, so the count comes from the width of the range. This has to follow the range
    // change, which sets the decimals anew.
    if (newRange.interval == 0.0)
    {
        setNumDecimalPlacesToDisplay (ValueToTextHelpers::getSliderDecimalPlaces (0.0, newRange.end - newRange.start));
        updateText();
    }

    // For a bound slider this replaces the value restored from modeValues with the attribute's
    // current one. The notification argument has no effect, as this class's updateValue() ignores
    // it.
    updateValue (juce::sendNotificationSync);
}

//==============================================================================
juce::String KoSlider::getTextFromValue (double value)
{
    if (auto converter = valueTextSource != nullptr ? valueTextSource->getConverter() : nullptr)
        return converter->valueToText (value);

    switch (mode)
    {
        case Frequency:
            return ValueToTextHelpers::frequencyToText (value);

        case TempoSync:
            return ValueToTextHelpers::tempoSyncToText (value);

        case Pan:
            return ValueToTextHelpers::panToText (value);

        case NormalizedPercentage:
            return ValueToTextHelpers::normalizedPercentageToText (value);

        default:
            return juce::Slider::getTextFromValue (value);
    }
}

// The counterpart of getTextFromValue(): both ask the value text source first and the mode second,
// so typed text is read by the same rules that wrote it.
double KoSlider::getValueFromText (const juce::String& text)
{
    if (auto converter = valueTextSource != nullptr ? valueTextSource->getConverter() : nullptr)
    {
        const auto v = converter->textToValue (text);
        // Text that yields no finite number keeps the current value.
        return std::isfinite (v) ? v : getValue();
    }

    switch (mode)
    {
        case Frequency:
        {
            const auto v = ValueToTextConverter::parseNumber (text.trim());
            // The test is case-sensitive: a parsed 1.5 becomes 1500 when the text contains "kHz",
            // but stays 1.5 with "khz".
            return text.contains ("kHz") ? v * 1000.0 : v;
        }

        case TempoSync:
        {
            const auto index = ValueToTextHelpers::getTempoNames().indexOf (text.trim());
            // An unknown tempo name falls back to index 5.
            return index != -1 ? (double) index : 5.0;
        }

        case NormalizedPercentage:
            return ValueToTextConverter::parseNumber (text.trim()) / 100.0;

        case Pan:
            // The side that the text names ("40L" is left), as the converter reads it.
            return ValueToTextHelpers::panFromText (text);

        default:
            return juce::Slider::getValueFromText (text);
    }
}

// Rebuilds the normalisable range from the slider's limits, interval and skew, so positions
// computed from it, such as the macro value, agree with the slider's own travel.
juce::NormalisableRange<double> KoSlider::getRange() const
{
    const auto r = juce::Slider::getRange();
    return { r.getStart(), juce::jmax (r.getStart(), r.getEnd()), getInterval(), getSkewFactor(), false };
}

ValueToTextConverter KoSlider::getValueToTextConverter() const
{
    ValueToTextConverter c;
    c.active = true;
    c.stepSize = getInterval();
    c.suffix = getTextValueSuffix();

    // The mode is the index into this table, so its order must follow the mode constants. A null
    // entry leaves the converter with just the step size and the suffix.
    static const char* modeNames[] = { "Frequency", nullptr, "Time", "TempoSync", nullptr, nullptr, "Pan", "NormalizedPercentage" };

    if (juce::isPositiveAndBelow (mode, (int) numModes) && modeNames[mode] != nullptr)
    {
        const auto forMode = ValueToTextConverter::createForMode (modeNames[mode]);
        c.modeName = forMode.modeName;
        c.valueToTextFunction = forMode.valueToTextFunction;
        c.textToValueFunction = forMode.textToValueFunction;
    }

    return c;
}

//==============================================================================
void KoSlider::setup (Processor* p, int attributeIndex, const juce::String& parameterName)
{
    auto* mc = p != nullptr ? p->getMainController() : nullptr;
    // Replacing the old updater also stops its timer, so polling for the previous binding ends
    // before the new one is made.
    modUpdater = std::make_unique<ModUpdater> (*this, mc != nullptr ? mc->getGlobalUIUpdater() : nullptr);

    // The values remembered per mode belong to the attribute the slider showed before.
    std::fill (std::begin (modeValues), std::end (modeValues), 0.0);

    MacroControlledObject::setup (p, attributeIndex, parameterName);

    // A bound slider draws as the instance's other widgets do, until its owner gives it a look.
    if (mc != nullptr)
        setLookAndFeel (&GlobalLookAndFeelProvider::getFor (mc));

    setDefaultWidgetColours (*this, true);

    if (p != nullptr && attributeIndex != -1)
        setDoubleClickReturnValue (true, p->getDefaultValue (attributeIndex));

    setName (parameterName);

    // An attribute without a query function passes null here, and showsModulation() then stays
    // false, which switches off drops and the hover popup.
    if (p != nullptr)
        modUpdater->setUpdateFunction (p->getModulationQueryFunction (attributeIndex));
}

void KoSlider::updateValue (juce::NotificationType)
{
    auto* p = getProcessor();

    if (p == nullptr || getParameter() < 0)
        return;

    setEnabled (canBeEditedNow());

    const auto value = (double) p->getAttribute (getParameter());

    // Storing the attribute under the current mode lets setMode() bring it back after the mode was
    // changed and changed again.
    if (juce::isPositiveAndBelow (mode, (int) numModes))
        modeValues[mode] = value;

    // A two-value slider works with a minimum and a maximum rather than a single value, so it is
    // left alone.
    if (getSliderStyle() != TwoValueHorizontal)
        setValue (value, juce::dontSendNotification);
}

// Runs for each step of a drag. A macro that drives the attribute is moved first, then the
// attribute is written, unless learn mode takes the change or the slider has two values.
void KoSlider::sliderValueChanged (juce::Slider*)
{
    if (! valueChangeEnabled)
        return;

    auto* p = getProcessor();

    if (auto* m = getMacroManager(); m != nullptr && p != nullptr)
    {
        const auto slot = findMacroIndex();

        if (slot != -1 && ! isReadOnly())
        {
            const auto position = getRange().convertTo0to1 (getValue());
            // Macros run from 0 to 127: a Frequency slider at 1500 Hz is at position 0.5 and sends
            // 63.5.
            m->getMacroControlData (slot)->setValue ((float) (position * 127.0));
            m->sendMacroChangeMessage();
        }
    }

    if (checkLearnMode() || getSliderStyle() == TwoValueHorizontal)
        return;

    if (juce::isPositiveAndBelow (mode, (int) numModes))
        modeValues[mode] = getValue();

    if (p != nullptr && getParameter() >= 0)
        MacroControlledObject::UndoableControlEvent::apply (p, getParameter(), (float) getValue());
}

void KoSlider::sliderDragStarted (juce::Slider*)
{
    // A wheel move or a double click is no gesture of the host's.
    if (! inDoubleClickOrWheel)
        beginHostGesture();

    // Kept for wheel moves and double clicks too, because sliderDragEnded() passes it on as the
    // old value of the undo step.
    dragStartValue = getValue();
}

void KoSlider::sliderDragEnded (juce::Slider*)
{
    if (! inDoubleClickOrWheel)
        endHostGesture();

    abortTouch();

    // The steps of the drag have already reached the attribute; this call spans the whole gesture,
    // from the value at its start to the value at its end.
    if (valueChangeEnabled)
        setAttributeWithUndo ((float) getValue(), true, (float) dragStartValue);
}

void KoSlider::onTextValueChange (double newValue)
{
    // Silent, so that sliderValueChanged() does not write the value as well; the single write is
    // the one at the end of this method.
    setValue (newValue, juce::dontSendNotification);

    if (juce::isPositiveAndBelow (mode, (int) numModes))
        modeValues[mode] = newValue;

    setAttributeWithUndo ((float) newValue, false, -1.0f);
}

//==============================================================================
bool KoSlider::showsModulation() const
{
    return modUpdater != nullptr && modUpdater->getUpdateFunction() != nullptr;
}

// Answers noDrop unless the slider shows modulation, the payload is a modulation drag and a global
// modulator container exists. The source's existing connection to this target then separates
// connectedAlready from canDrop.
KoSlider::DropState KoSlider::getDropState (const juce::var& dragDescription) const
{
    if (! showsModulation() || dragDescription.getProperty ("Type", {}).toString() != "ModulationDrag")
        return noDrop;

    auto* container = getGlobalModulationSource();

    if (container == nullptr)
        return noDrop;

    const auto sourceIndex = (int) dragDescription.getProperty ("SourceIndex", -1);

    return MatrixIds::Helpers::getConnection (container->getMatrixConnectionData(), sourceIndex, getMatrixTargetId()).isValid()
             ? connectedAlready : canDrop;
}

GlobalModulationLinks* KoSlider::getGlobalModulationSource() const
{
    auto* p = getProcessor();
    return p != nullptr ? findFirstGlobalModulatorContainer (ProcessorHelpers::getMainSynthChain (p->getMainController())) : nullptr;
}

// More than a query: it also reports the hover to the container. An already connected source is
// reported as DisabledHover and still gets false, while noDrop reports nothing.
bool KoSlider::isModulationDropTarget (const juce::var& dragDescription)
{
    const auto state = getDropState (dragDescription);

    if (state == noDrop)
        return false;

    using DragAction = GlobalModulationLinks::MatrixDragAction;

    if (auto* container = getGlobalModulationSource())
        container->setDragState ((int) dragDescription.getProperty ("SourceIndex", -1), getMatrixTargetId(),
                                 (int) (state == canDrop ? DragAction::Hover : DragAction::DisabledHover));
    return state == canDrop;
}

void KoSlider::itemDragEnter (const SourceDetails& details)
{
    if (getDropState (details.description) != canDrop)
        return;

    // The property starts at 0 in the constructor, becomes 2 while a source that can be dropped is
    // over the slider, and 1 once it leaves.
    getProperties().set ("modulationDragState", 2);
    repaint();
}

void KoSlider::itemDragExit (const SourceDetails& details)
{
    if (getDropState (details.description) != canDrop)
        return;

    getProperties().set ("modulationDragState", 1);
    repaint();
}

void KoSlider::itemDropped (const SourceDetails& details)
{
    if (! showsModulation())
        return;

    auto* p = getProcessor();

    if (p == nullptr || getParameter() < 0)
        return;

    const auto sourceIndex = (int) details.description.getProperty ("SourceIndex", -1);

    if (auto* container = getGlobalModulationSource())
        container->setDragState (sourceIndex, getMatrixTargetId(), (int) GlobalModulationLinks::MatrixDragAction::Drop);

    p->addMatrixConnection (getParameter(), sourceIndex);
    // Comes after the connection is added, because a newly opened popup collects its rows from the
    // connection data at that moment.
    showModHoverPopup (true);
}

//==============================================================================
juce::String KoSlider::getMatrixTargetId() const
{
    auto* p = getProcessor();
    return p != nullptr && getParameter() >= 0 ? p->getMatrixTargetId (getParameter()) : juce::String();
}

KoSlider::HoverPopup* KoSlider::getHoverPopup() const noexcept
{
    // currentPopup can hold another kind of popup, or none; both give null here.
    return dynamic_cast<HoverPopup*> (currentPopup.get());
}

void KoSlider::closeCurrentPopup()
{
    if (currentPopup == nullptr)
        return;

    // The animator fades a snapshot of the component, so the popup itself can be deleted right
    // after this call.
    if (currentPopup->isShowing())
        juce::Desktop::getInstance().getAnimator().fadeOut (currentPopup.get(), 150);

    currentPopup = nullptr;
}

KoSlider::HoverPopup* KoSlider::openHoverPopup (const juce::ValueTree& matrixData, const juce::String& targetId,
                                                const juce::Array<int>& sourceIndexes, const juce::StringArray& sourceNames)
{
    currentPopup = nullptr;

    // Without a parent there is no window around the slider in which to look for other popups.
    if (sourceIndexes.isEmpty() || getParentComponent() == nullptr)
        return nullptr;

    // A look-and-feel that implements the popup interface lays the popup out itself; otherwise the
    // slider's own default does.
    auto* laf = dynamic_cast<HoverPopupLookandFeel*> (&getLookAndFeel());

    if (laf == nullptr)
        laf = defaultPopupLookAndFeel.get();

    // A layout without a ring (a scripted one that could not be asked, or gave no areas) shows
    // nothing, and leaves the popups of the other sliders open.
    const auto positionData = laf->getPositionData (*this, sourceNames);

    if (positionData.rowBounds.isEmpty())
        return nullptr;

    // At most one stays open: the popups of the other sliders under the same window close.
    std::function<void (juce::Component&)> closeOthers = [&closeOthers] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            // A popup that is found is not searched further; any other component is descended
            // into, so popups at any depth of the window are reached.
            if (auto* other = dynamic_cast<HoverPopup*> (child))
                other->clear();
            else
                closeOthers (*child);
        }
    };

    closeOthers (*getTopLevelComponent());

    auto popup = std::make_unique<HoverPopup> (*this, matrixData, targetId, sourceIndexes, sourceNames,
                                               positionData);
    auto* p = popup.get();
    // Ownership moves to currentPopup. The returned pointer is valid only until that member is
    // replaced or reset.
    currentPopup = std::move (popup);
    return p;
}

// Shows or withdraws the hover popup. With one already open, true marks the mouse as being over
// the slider, and false closes it only if that mark is off.
void KoSlider::showModHoverPopup (bool shouldShow)
{
    if (! showsModulation())
        return;

    // An open hover popup stays while the mouse is over the slider; another popup gives way
    // to a new hover popup.
    if (auto* open = getHoverPopup())
    {
        if (shouldShow)
            open->setMouseOverSlider (true);
        else if (! open->isMouseOverSlider())
            closeCurrentPopup();

        return;
    }

    if (! shouldShow)
        return;

    auto* container = getGlobalModulationSource();

    if (container == nullptr)
        return;

    const auto targetId = getMatrixTargetId();
    const auto matrixData = container->getMatrixConnectionData();

    // Without a target id every connection is shown.
    juce::Array<int> indexes;

    for (const auto& c : matrixData)
        if (targetId.isEmpty() || c[MatrixIds::TargetId].toString() == targetId)
            indexes.add ((int) c[MatrixIds::SourceIndex]);

    juce::StringArray sourceList, names;

    // The source names are collected only if there is a connection to show.
    if (! indexes.isEmpty())
        MatrixIds::Helpers::fillModSourceList (getProcessor()->getMainController(), sourceList);

    // Names run parallel to indexes, one per row. With sources 2 and 5 connected but four names
    // known, the second row gets an empty name instead of being dropped, which would shift the
    // rows.
    for (auto index : indexes)
        names.add (juce::isPositiveAndBelow (index, sourceList.size()) ? sourceList[index] : juce::String());

    if (auto* popup = openHoverPopup (matrixData, targetId, indexes, names))
    {
        // A drag of a source starting, or a script selecting one, closes it.
        if (auto* selection = container->getMatrixSelectionBroadcaster())
        {
            // Popups opened earlier registered here as well and may be deleted by now, so their
            // entries are removed before a new one is added.
            selection->pruneInvalidListeners();
            selection->addListener (*popup, [] (HoverPopup& hp, int) { hp.closeOnSourceChange(); }, false);
        }
    }
}

void KoSlider::mouseEnter (const juce::MouseEvent& e)
{
    showModHoverPopup (true);
    juce::Slider::mouseEnter (e);
}

void KoSlider::mouseExit (const juce::MouseEvent&)
{
    // Only the mark is cleared; the popup is not closed from here.
    if (auto* open = getHoverPopup())
        open->setMouseOverSlider (false);
}

void KoSlider::focusLost (FocusChangeType)
{
    closeCurrentPopup();
}

void KoSlider::mouseDown (const juce::MouseEvent& e)
{
    // A press closes a popup, unless it is the hover popup of the slider under the mouse.
    if (showsModulation() && currentPopup != nullptr)
    {
        auto* open = getHoverPopup();

        if (open == nullptr || ! open->isMouseOverSlider())
            closeCurrentPopup();
    }

    // A press used up by a modifier action starts no long press, no learning and no drag.
    if (performModifierAction (e, false, true))
        return;

    // A press on a slider of a live module is the user's own change of what the state shows
    // (a loaded preset clears the mark again).
    if (auto* p = getProcessor(); p != nullptr && getParameter() >= 0)
        if (auto* mc = p->getMainController())
            mc->setChanged (true);

    startTouch (e.getPosition());
    checkLearnMode();
    juce::Slider::mouseDown (e);
}

void KoSlider::mouseDrag (const juce::MouseEvent& e)
{
    setDragDistance ((float) e.getDistanceFromDragStart());

    // Asked again here and in mouseUp(), so that the base slider gets no drag or release for a
    // press that was kept from it.
    if (performModifierAction (e, false, false))
        return;

    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void KoSlider::mouseUp (const juce::MouseEvent& e)
{
    // Done before the modifier check, so the long press ends at each release.
    abortTouch();
    showModHoverPopup (true);

    if (performModifierAction (e, false, false))
        return;

    juce::Slider::mouseUp (e);
}

void KoSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // JUCE reports a double-click reset or a wheel step as a short drag. The flag, restored when
    // the method returns, keeps sliderDragStarted() and sliderDragEnded() from opening a host
    // gesture for it.
    const juce::ScopedValueSetter<bool> guard (inDoubleClickOrWheel, true);
    performModifierAction (e, true, true);
}

void KoSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const juce::ScopedValueSetter<bool> guard (inDoubleClickOrWheel, true);
    juce::Slider::mouseWheelMove (e, wheel);
}

void KoSlider::resized()
{
    juce::Slider::resized();
    // The number tag covers the whole slider and has to follow its size.
    getNumberTag().setBounds (getLocalBounds());
}

} // namespace kobu
