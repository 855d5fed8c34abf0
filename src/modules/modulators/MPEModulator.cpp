/*
 * Turns MIDI expression events (aftertouch, controller 74, pitch bend, note-off or note-on
 * velocity) into smoothed control-rate values for each voice. An event is scaled to 0 ... 1,
 * shaped by the table and set as the target of the active voice states on its channel, and block
 * rendering then ticks the current voice's state. In monophonic mode one shared state, index -1,
 * follows a value merged from all 16 channels. A note-on event must be handled before its voice
 * starts, since the start reads the channel and velocity that it left behind. Setting changes that
 * affect voices only set bits in pendingResets; event handling, voice starts and rendering apply
 * these before anything else.
 */
#include "modules/modulators/MPEModulator.h"

#include "complexdata/Table.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "modules/modulators/ModulatorTableTexts.h"

#include <cmath>

namespace kobu
{

namespace mpeModulatorIds
{
    // These strings are attribute ids and also the property keys of the stored state, so values
    // stored under an old name are not found again once the string changes.
    const juce::Identifier GestureCC ("GestureCC");
    const juce::Identifier SmoothingTime ("SmoothingTime");
    const juce::Identifier DefaultValue ("DefaultValue");
    const juce::Identifier SmoothedIntensity ("SmoothedIntensity");
    const juce::Identifier Table ("Table");
} // namespace mpeModulatorIds

namespace mpeModulatorHelpers
{
    // Both ranges are full widths around a centre of 0.5: pitch runs from -12 to 12 semitones, pan
    // from -100 to 100 percent.
    constexpr float pitchRange = 24.0f;     // the default value in semitones: value / 24 + 0.5
    constexpr float panRange = 200.0f;      // in percent: value / 200 + 0.5

    bool usesPitchUnits (Modulation::Mode m) noexcept   { return m == Modulation::Pitch; }
    bool usesPanUnits (Modulation::Mode m) noexcept     { return m == Modulation::Pan; }
} // namespace mpeModulatorHelpers

//==============================================================================
void MPEModulator::MPEState::setSmoothing (double controlRate, float timeMs) noexcept
{
    // Written as a negation so that a NaN rate is refused along with zero and negative ones; the
    // earlier coefficients then stay in force.
    if (! (controlRate > 0.0))
        return;

    // The time is read as the period of a cutoff frequency: 200 ms gives 5 Hz, and at a control
    // rate of 1000 Hz the pole is exp (-0.0314), about 0.969, with 0.031 as its counterpart. The
    // two stored values sum to 1. A time of 0 or less gives 0 and 1, which means no smoothing.
    const float pole = timeMs > 0.0f ? std::exp (-juce::MathConstants<float>::twoPi * (1000.0f / timeMs) / (float) controlRate) : 0.0f;
    c.store (pole, std::memory_order_relaxed);
    a0.store (1.0f - pole, std::memory_order_relaxed);
}

//==============================================================================
float MPEModulator::getDefaultValueForGesture (int g, Modulation::Mode m)
{
    // Pitch mode counts its default in semitones, so 0 is the centre whatever the gesture; the
    // other modes take the value from the list by gesture.
    if (m == Modulation::Pitch)
        return 0.0f;

    // Gesture numbers start at 1, hence the index g - 1. A number outside 1 ... 5 gets 0 instead
    // of reading past the array.
    static const float defaults[] = { 0.0f, 0.5f, 0.5f, 0.0f, 0.0f };
    return juce::isPositiveAndBelow (g - 1, 5) ? defaults[g - 1] : 0.0f;
}

// Gives the event's value in 0 ... 1, or -1 when the event does not belong to gesture g. Real
// values are clamped at the end, so a negative result can't be mistaken for one.
float MPEModulator::getGestureValue (int g, const KobuEvent& e) noexcept
{
    float x;

    switch (g)
    {
        case Press:
            if (! e.isAftertouch())
                return -1.0f;

            x = (float) e.getNumber() / 127.0f;
            break;

        case Slide:
            if (! (e.isController() && e.getControllerNumber() == 74))
                return -1.0f;

            x = (float) e.getControllerValue() / 127.0f;
            break;

        case Glide:
            if (! e.isPitchBend())
                return -1.0f;

            // A bend of 2048 steps from the centre 8192 already covers half the range: 8192 gives
            // 0.5, 9216 gives 0.75, 10240 gives 1 and 6144 gives 0. Bends beyond that are clamped
            // below.
            x = (float) (e.getPitchBendValue() - 8192) * (1.0f / 2048.0f) * 0.5f + 0.5f;
            break;

        case Lift:
            if (! e.isNoteOff())
                return -1.0f;

            x = (float) e.getVelocity() / 127.0f;
            break;

        // Stroke has no event of its own here: handleKobuEvent takes its velocity at the note-on
        // and startVoice uses it as the target.
        case Stroke:
        default:
            return -1.0f;
    }

    return juce::jlimit (0.0f, 1.0f, x);
}

//==============================================================================
MPEModulator::MPEModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      EnvelopeModulator (mc, id, numVoices),
      LookupTableProcessor (mc, 1)
{
    // The MPE mode in force when the module is made; later switches arrive as listener calls.
    if (mc != nullptr)
        mpeEnabled.store (mc->getMidiControllerAutomationHandler().getMPEData().isMpeEnabled());

    // The gesture has to be stored before the table pointer is set up and the default value is
    // asked for, because both depend on it.
    gesture.store (m == Modulation::Gain ? Press : Glide);
    smoothedIntensity.store (getIntensity());
    updateTablePointer();

    addAttributeIds ({ mpeModulatorIds::GestureCC, mpeModulatorIds::SmoothingTime, mpeModulatorIds::DefaultValue,
                       mpeModulatorIds::SmoothedIntensity });

    // The states must exist before the smoothing time is set below, which hands its coefficients
    // to each of them.
    createVoiceStates();
    clearChannelValues();

    setInternalAttribute (MPEModulator::DefaultValue, getDefaultValue (MPEModulator::DefaultValue));
    setInternalAttribute (MPEModulator::SmoothingTime, 200.0f);

    if (mc != nullptr)
    {
        // Registered after the states and attributes are set up, because a listener call may
        // arrive from here on and sets pending resets and the bypass state.
        auto& mpeData = mc->getMidiControllerAutomationHandler().getMPEData();
        mpeData.sendGestureRefreshRequest();
        mpeData.addListener (this);
    }

    // No MPE settings hold a module that was just made: it stays bypassed until MPE is on and
    // the settings connect it (a new one that ran would play every note at its default).
    updateBypassFromMpeState();
}

// The module runs only while MPE is on and the MPE settings hold a connection to it; without a
// main controller it counts as not connected. The change is made without a notification.
void MPEModulator::updateBypassFromMpeState()
{
    auto* mc = getMainController();
    const bool connected = mc != nullptr && mc->getMidiControllerAutomationHandler().getMPEData().hasGesture (this);
    setBypassed (! mpeEnabled.load() || ! connected, dispatch::dontDispatch);
}

MPEModulator::~MPEModulator()
{
    if (auto* mc = getMainController())
    {
        auto& data = mc->getMidiControllerAutomationHandler().getMPEData();
        // The listener goes before the connection, so that removing the connection does not come
        // back as an assignment call to an object being destroyed.
        data.removeListener (this);

        if (data.hasGesture (this))
            data.removeConnection (this);
    }

    numActiveStates = 0;
}

// Index -1 stands for the monophonic state, which lets loops from -1 reach every state. Any other
// index outside the voice range gives null, so callers check the result.
MPEModulator::MPEState* MPEModulator::getState (int voiceIndex) const noexcept
{
    if (voiceIndex == -1)
        return static_cast<MPEState*> (getMonophonicState());

    if (! juce::isPositiveAndBelow (voiceIndex, getVoiceAmount()))
        return nullptr;

    return static_cast<MPEState*> (getVoiceState (voiceIndex));
}

void MPEModulator::updateTablePointer()
{
    table = getTable (0);
    // Null when the table is of another type; lookUp then falls back to the table's own
    // interpolation.
    lookup = dynamic_cast<SampleLookupTable*> (table);

    if (table != nullptr)
        table->setXTextConverter (gesture.load() == Glide ? ModulatorTableTexts::pitchWheelText : ModulatorTableTexts::midiValueText);
}

// Without fetching the pointers again, table and lookup would go on pointing at the object that
// was replaced.
void MPEModulator::dataObjectLinked (DataType t, int localIndex)
{
    if (t == DataType::Table && localIndex == 0)
        updateTablePointer();
}

// Shapes a value of 0 ... 1 with the table, or passes it on unchanged when there is none.
// lastLookedUpValue is one value for the whole module, not one per voice.
float MPEModulator::lookUp (float x) noexcept
{
    if (table == nullptr)
        return x;

    table->setDisplayIndex ((double) x);

    // The menu's reset and paste refill the table on the message thread while voices play:
    // the audio thread reads it only when no refill is under way, and keeps its last value for
    // the moment one is.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (table->getDataLock());

    if (sl.isLocked())
        lastLookedUpValue = lookup != nullptr ? lookup->interpolatedLookup ((double) x) : table->getInterpolatedValue (x);

    return lastLookedUpValue;
}

//==============================================================================
float MPEModulator::getAttribute (int index) const
{
    switch (index)
    {
        case GestureCC:         return (float) gesture.load();
        case SmoothingTime:     return smoothingTime.load();
        // Gives the value in the user's units (semitones or percent in the pitch and pan modes),
        // not the normalised one that voices start from.
        case DefaultValue:      return defaultValueAttribute.load();
        case SmoothedIntensity: return smoothedIntensity.load();
        default:                break;
    }

    return index < numEnvelopeAttributes ? EnvelopeModulator::getAttribute (index) : 0.0f;
}

float MPEModulator::getDefaultValue (int index) const
{
    switch (index)
    {
        case GestureCC:         return getMode() == Modulation::Gain ? (float) Press : (float) Glide;
        case SmoothingTime:     return 200.0f;
        // Depends on the gesture set at the moment, so the answer changes with GestureCC.
        case DefaultValue:      return getDefaultValueForGesture (gesture.load(), getMode());
        case SmoothedIntensity: return getMode() == Modulation::Gain ? 1.0f : 0.0f;
        default:                break;
    }

    return index < numEnvelopeAttributes ? EnvelopeModulator::getDefaultValue (index) : 0.0f;
}

// Stores settings and leaves the voice lists alone: what has to change there is noted in
// pendingResets and done by applyPendingResets.
void MPEModulator::setInternalAttribute (int index, float newValue)
{
    using namespace mpeModulatorHelpers;

    const auto mode = getMode();

    switch (index)
    {
        case Monophonic:
            EnvelopeModulator::setInternalAttribute (index, newValue);
            // Set after the base class has taken the new mode, because rebuilding the list asks
            // which mode is in force.
            pendingResets.fetch_or (resetVoices | rebuildMonophonicList | clearChannels);
            break;

        case Retrigger:
            EnvelopeModulator::setInternalAttribute (index, newValue);
            break;

        case GestureCC:
            // A damaged preset's NaN or huge value is no gesture, as an unknown number is not.
            gesture.store (ProcessorHelpers::attributeToInt (newValue));

            if (table != nullptr)
                table->setXTextConverter (gesture.load() == Glide ? ModulatorTableTexts::pitchWheelText : ModulatorTableTexts::midiValueText);

            pendingResets.fetch_or (resetVoices | clearChannels);
            // A new gesture overwrites the default value. Code that wants its own default has to
            // set it after the gesture, as resetToDefaults and restoreFromValueTree do.
            setInternalAttribute (DefaultValue, getDefaultValueForGesture (gesture.load(), mode));
            break;

        case SmoothingTime:
            if (newValue != smoothingTime.load())
            {
                smoothingTime.store (newValue);
                updateSmoothers();
            }
            break;

        // Keeps the value twice: normalised to 0 ... 1 for startVoice and in the user's units for
        // getAttribute. In pitch mode 6 becomes 6 / 24 + 0.5 = 0.75, and 20 is limited to 1 and 12
        // semitones. In pan mode -50 becomes 0.25.
        case DefaultValue:
        {
            if (mode > Modulation::Raw)
                break;

            float normalised = newValue;
            float attribute = newValue;

            if (usesPitchUnits (mode))
            {
                normalised = newValue / pitchRange + 0.5f;
                attribute = juce::jlimit (-0.5f * pitchRange, 0.5f * pitchRange, newValue);
            }
            else if (usesPanUnits (mode))
            {
                normalised = newValue / panRange + 0.5f;
                attribute = juce::jlimit (-0.5f * panRange, 0.5f * panRange, newValue);
            }
            else
            {
                attribute = juce::jlimit (0.0f, 1.0f, newValue);
            }

            defaultValue.store (juce::jlimit (0.0f, 1.0f, normalised));
            defaultValueAttribute.store (attribute);
            break;
        }

        case SmoothedIntensity:
        {
            smoothedIntensity.store (newValue);
            // The attribute is in semitones or percent, the base class gets a factor: 6 semitones
            // or 50 percent both become 0.5. The other modes pass the value on as it is.
            const float intensity = usesPitchUnits (mode) ? newValue / 12.0f : (usesPanUnits (mode) ? newValue / 100.0f : newValue);
            setIntensity (intensity);
            break;
        }

        default:
            break;
    }
}

void MPEModulator::updateSmoothers() noexcept
{
    // Every state, the monophonic one included, so that a later switch of "Monophonic" finds
    // the smoothing in force.
    const double controlRate = getControlRate();
    const float time = smoothingTime.load();

    for (int i = -1; i < getVoiceAmount(); ++i)
        if (auto* s = getState (i))
            s->setSmoothing (controlRate, time);
}

void MPEModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The base class comes first, so that the control rate is read after it has received the new
    // sample rate. The coefficients depend on that rate, so they are computed again even if the
    // smoothing time is the same.
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);

    const double controlRate = getControlRate();
    const float time = smoothingTime.load();

    for (int i = -1; i < getVoiceAmount(); ++i)
        if (auto* s = getState (i))
            s->setSmoothing (controlRate, time);
}

void MPEModulator::resetToDefaults()
{
    // The gesture first: setting it also sets the gesture's own default value.
    setInternalAttribute (GestureCC, (float) (int) getDefaultValue (GestureCC));
    setInternalAttribute (DefaultValue, getDefaultValue (DefaultValue));
    setInternalAttribute (SmoothingTime, getDefaultValue (SmoothingTime));
    setInternalAttribute (SmoothedIntensity, getDefaultValue (SmoothedIntensity));

    if (table != nullptr)
        table->reset();

    getDispatcher().getOtherSender().sendChangeMessage (Processor::CustomContentChanged, dispatch::dispatchAsync);
}

//==============================================================================
void MPEModulator::onMpeEnabledChanged (bool isEnabled)
{
    mpeEnabled.store (isEnabled);
    // Sounding voices are not touched here; they are reset at the next event, voice start or
    // block.
    pendingResets.fetch_or (resetVoices);

    auto* mc = getMainController();
    const bool connected = mc != nullptr && mc->getMidiControllerAutomationHandler().getMPEData().hasGesture (this);

    setBypassed (! isEnabled || ! connected, dispatch::dontDispatch);
    getDispatcher().getOtherSender().sendChangeMessage (Processor::CustomContentChanged, dispatch::dispatchAsync);
}

void MPEModulator::onGestureAssignmentChanged (Processor* mpeModulator, bool isAssigned)
{
    // The call may concern another modulator, and only this module's own assignment may change its
    // bypass state. The new state comes from the argument, not from asking the settings again.
    if (mpeModulator != this)
        return;

    setBypassed (! mpeEnabled.load() || ! isAssigned, dispatch::dispatchAsync);
    getDispatcher().getOtherSender().sendChangeMessage (Processor::CustomContentChanged, dispatch::dispatchAsync);
}

//==============================================================================
void MPEModulator::clearChannelValues() noexcept
{
    // The resting values: 0 for press and slide, and the centre 0.5 for glide, where 0 would be a
    // full bend down.
    for (int i = 0; i < 16; ++i)
    {
        pressValues[i] = 0.0f;
        slideValues[i] = 0.0f;
        glideValues[i] = 0.5f;
    }
}

// Each state is listed once. removeActiveState takes out only the first match, so a duplicate
// would leave a pointer to a finished voice in the list.
void MPEModulator::addActiveState (MPEState* s) noexcept
{
    for (int i = 0; i < numActiveStates; ++i)
        if (activeStates[i] == s)
            return;

    // A full list takes the new state in place of its last entry.
    if (numActiveStates < maxActiveVoices)
        activeStates[numActiveStates++] = s;
    else
        activeStates[maxActiveVoices - 1] = s;
}

void MPEModulator::removeActiveState (MPEState* s) noexcept
{
    for (int i = 0; i < numActiveStates; ++i)
    {
        if (activeStates[i] == s)
        {
            // The last entry fills the gap, so the order is not kept: removing A from A, B, C
            // leaves C, B. Removing the last entry copies it onto itself and then clears it.
            activeStates[i] = activeStates[--numActiveStates];
            activeStates[numActiveStates] = nullptr;
            return;
        }
    }
}

// In monophonic mode each call lowers the shared voice count instead, which stops at 0 however
// many voices there are.
void MPEModulator::resetAllStates() noexcept
{
    for (int i = 0; i < getVoiceAmount(); ++i)
        reset (i);
}

void MPEModulator::applyPendingResets() noexcept
{
    // Reads and clears the bits in one step, so a request made while these are being handled stays
    // set for the next call.
    const int pending = pendingResets.exchange (noReset);

    if (pending == noReset)
        return;

    // The list is emptied here because in monophonic mode reset() takes no state out of it, and
    // entries of the earlier mode would remain. In polyphonic mode it starts empty and fills as
    // voices start.
    if ((pending & rebuildMonophonicList) != 0)
    {
        numMonoActive = 0;
        numActiveStates = 0;

        if (isInMonophonicMode())
            if (auto* s = getState (-1))
                addActiveState (s);
    }

    if ((pending & clearChannels) != 0)
        clearChannelValues();

    if ((pending & resetVoices) != 0)
        resetAllStates();
}

//==============================================================================
void MPEModulator::handleKobuEvent (const KobuEvent& e)
{
    applyPendingResets();

    const bool monophonic = isInMonophonicMode();

    if (monophonic)
    {
        // The mask keeps the index within 128 notes. The bit set makes the count one of distinct
        // notes: a repeated note-on does not raise it and a note-off without its note-on does not
        // lower it.
        const auto note = (size_t) (e.getNoteNumber() & 127);

        if (e.isAllNotesOff())
        {
            monoHeldNotes.reset();
            numMonoHeldNotes = 0;
        }
        else if (e.isNoteOff() && monoHeldNotes.test (note))
        {
            monoHeldNotes.reset (note);
            numMonoHeldNotes = juce::jmax (0, numMonoHeldNotes - 1);
        }
        else if (e.isNoteOn() && ! monoHeldNotes.test (note))
        {
            monoHeldNotes.set (note);
            ++numMonoHeldNotes;
        }
    }

    if (e.isAllNotesOff())
    {
        EnvelopeModulator::handleKobuEvent (e);
        return;
    }

    const int g = gesture.load();

    if (e.isNoteOn())
    {
        // startVoice reads the channel and the velocity kept here. Only the stroke gesture sends
        // the velocity through the table; for press it just scales the starting value.
        lastNoteChannel = e.getChannel();
        float v = juce::jmin (1.0f, (float) e.getVelocity() / 127.0f);

        if (g == Stroke)
            v = lookUp (v);

        strokeValue = v;
        return;
    }

    const float x = getGestureValue (g, e);

    if (x < 0.0f)
        return;

    float value = x;

    if (monophonic)
    {
        // The 16 arrays are indexed from 0, and an event channel outside 1 ... 16 is pulled to the
        // nearest valid one.
        const int channel = juce::jlimit (1, 16, e.getChannel()) - 1;

        switch (g)
        {
            case Press:
            case Slide:
            {
                // The highest channel wins: with 0.3 on one and 0.8 on another the value is 0.8,
                // and it falls back to 0.3 when the second drops to 0.1.
                auto* values = g == Press ? pressValues : slideValues;
                values[channel] = x;
                value = 0.0f;

                for (int i = 0; i < 16; ++i)
                    value = juce::jmax (value, values[i]);

                break;
            }

            case Glide:
            {
                glideValues[channel] = x;
                // The channel bent farthest from the centre wins, in either direction: of 0.4 and
                // 0.8 it is 0.8, of 0.1 and 0.8 it is 0.1. Starting at -1 lets the first channel
                // in even at rest, and of two equal distances the later channel is taken.
                float farthest = -1.0f;

                for (auto v : glideValues)
                {
                    if (std::abs (v - 0.5f) >= farthest)
                    {
                        farthest = std::abs (v - 0.5f);
                        value = v;
                    }
                }

                break;
            }

            case Lift:
            default:
                // A lift in monophonic mode counts as the full value whatever its velocity; the
                // table then maps that 1.
                value = 1.0f;
                break;
        }
    }

    // The channel arrays hold values from before the table, which is applied once, to the merged
    // result.
    const float target = lookUp (value);

    for (int i = 0; i < numActiveStates; ++i)
    {
        auto* s = activeStates[i];

        // A voice follows only the channel its note started on. A stopped voice is no longer
        // active and keeps its last target.
        if (s != nullptr && s->active && (monophonic || s->channel == e.getChannel()))
            s->setTarget (target);
    }
}

// Seeds the voice's state and returns its first value. Press scales the default by the note's
// velocity: a default of 0.5 at velocity 100 starts at about 0.39. Stroke starts at the default
// and heads for its velocity value; the other gestures stay at the start until an event arrives.
float MPEModulator::startVoice (int voiceIndex)
{
    applyPendingResets();

    // A chain computes a module that was bypassed before it joined the chain until its bypass
    // state next changes: the module then changes nothing, as a bypassed one must.
    if (isBypassed())
        return getNeutralRawValue();

    const int g = gesture.load();
    const float d = getNormalisedDefault();
    const float start = g == Press ? d * strokeValue : d;
    const float target = g == Stroke ? strokeValue : start;
    const bool smoothing = smoothingTime.load() > 0.0f;

    if (! isInMonophonicMode())
    {
        auto* s = getState (voiceIndex);

        if (s == nullptr)
            return start;

        s->released = false;
        s->channel = lastNoteChannel;
        s->active = true;
        s->y = start;
        // Without smoothing there is no way from start to target, so the state is placed at the
        // target at once.
        s->lastValue = smoothing ? start : target;
        s->setTarget (target);
        addActiveState (s);
        return start;
    }

    auto* s = getState (-1);

    if (s == nullptr)
        return start;

    s->released = false;
    s->channel = lastNoteChannel;

    // Other notes already hold the shared state. It goes back to the start only with retrigger on;
    // otherwise it carries on from where it is.
    if (numMonoActive > 0)
    {
        if (shouldRetrigger())
        {
            s->y = start;
            s->lastValue = start;
            s->setTarget (start);
        }
    }
    else
    {
        s->active = true;
        s->y = start;
        s->lastValue = smoothing ? start : target;
        s->setTarget (target);
        addActiveState (s);
    }

    // Counts legato notes too, since reset() takes one off for each voice. With two overlapping
    // notes the count goes 1, 2, 1, 0 and the state ends only with the second.
    ++numMonoActive;
    return start;
}

void MPEModulator::stopVoice (int voiceIndex)
{
    EnvelopeModulator::stopVoice (voiceIndex);

    // The shared state may still serve other notes, so a single voice's stop leaves it alone;
    // reset() ends it.
    if (isInMonophonicMode())
        return;

    if (auto* s = getState (voiceIndex))
    {
        // From here on no event moves this state, so a lift has to be handled before its voice is
        // stopped. It counts as released only if inputTerm is 0 by now, which isPlaying needs to
        // report an end.
        s->active = false;
        s->released = s->inputTerm == 0.0f;
    }
}

void MPEModulator::reset (int voiceIndex)
{
    if (voiceIndex == getLastStartedVoice())
        setDisplayValue (1, 0.0f);

    if (isInMonophonicMode())
    {
        // Limited to 0 because resetAllStates also resets voices that never started.
        numMonoActive = juce::jmax (0, numMonoActive - 1);

        if (numMonoActive == 0)
        {
            if (auto* s = getState (-1))
            {
                s->inputTerm = 0.0f;
                s->active = false;
            }

            // The last note has ended: the next one must not inherit the channel values of the
            // notes before it.
            clearChannelValues();
        }

        return;
    }

    if (auto* s = getState (voiceIndex))
    {
        removeActiveState (s);
        // No event carries channel -1, so the freed state matches none until startVoice gives it a
        // channel.
        s->channel = -1;
        s->active = false;
    }
}

// Reports an end only for a released polyphonic voice whose last value is exactly 0, and only at
// an intensity of 1 or more. In all other cases the module keeps the voice.
bool MPEModulator::isPlaying (int voiceIndex) const
{
    if (isBypassed() || isInMonophonicMode() || getIntensity() < 1.0f)
        return true;

    auto* s = getState (voiceIndex);
    return s == nullptr || ! (s->released && s->lastValue == 0.0f);
}

void MPEModulator::calculateBlock (int startIndex, int numValues)
{
    applyPendingResets();

    auto* values = getComputedValues();
    const bool monophonic = isInMonophonicMode();
    auto* s = getState (monophonic ? -1 : getCurrentVoice());

    if (values == nullptr || s == nullptr || numValues <= 0)
        return;

    float* out = values + startIndex;

    // The state is not ticked while bypassed, so it stays where it was.
    if (isBypassed())
    {
        juce::FloatVectorOperations::fill (out, getNeutralRawValue(), numValues);
        return;
    }

    for (int i = 0; i < numValues; ++i)
        out[i] = s->tick();

    // The display follows one voice, the one started last, and takes the first value of each
    // block.
    if (monophonic || getCurrentVoice() == getLastStartedVoice())
        setDisplayValue (1, out[0]);
}

//==============================================================================
juce::ValueTree MPEModulator::storeAsValueTree() const
{
    namespace ids = mpeModulatorIds;

    // DefaultValue and SmoothedIntensity are stored in the user's units, as setInternalAttribute
    // expects them on restoring.
    auto v = EnvelopeModulator::storeAsValueTree();
    v.setProperty (ids::GestureCC, getAttribute (GestureCC), nullptr);
    v.setProperty (ids::SmoothingTime, getAttribute (SmoothingTime), nullptr);
    v.setProperty (ids::DefaultValue, getAttribute (DefaultValue), nullptr);
    v.setProperty (ids::SmoothedIntensity, getAttribute (SmoothedIntensity), nullptr);
    v.setProperty (ids::Table, table != nullptr ? table->exportData() : juce::String(), nullptr);
    return v;
}

void MPEModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    namespace ids = mpeModulatorIds;

    EnvelopeModulator::restoreFromValueTree (v);

    // The gesture comes before the default value, which it would otherwise overwrite. A property
    // that is missing reads as false, that is 0, and not as the attribute's default.
    setInternalAttribute (GestureCC, (float) v.getProperty (ids::GestureCC, false));
    setInternalAttribute (SmoothingTime, (float) v.getProperty (ids::SmoothingTime, false));
    setInternalAttribute (DefaultValue, (float) v.getProperty (ids::DefaultValue, false));
    setInternalAttribute (SmoothedIntensity, (float) v.getProperty (ids::SmoothedIntensity, false));

    if (table != nullptr)
        table->restoreData (v.getProperty (ids::Table, juce::String()).toString());

    // The stored bypass state belongs to the MPE settings of the time it was stored: the
    // settings in force decide (they connect the module again when they are restored).
    updateBypassFromMpeState();
}

} // namespace kobu
