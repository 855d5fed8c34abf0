/*
 * Turns held keys into a timed sequence of notes. onNoteOn() and onNoteOff() keep two lists of the
 * held keys, one in the order of pressing and one sorted by number; the first key starts
 * playNextStep(), which sets the timer for the next step, and onTimer() calls it again while keys
 * are held. Each step rebuilds the note sequence from the held keys, picks a note, reads offset,
 * velocity and length from the slider packs and plans the note-offs. The ids of played notes are
 * kept so that stopSequence() can end them.
 */
#include "scripting/hardcoded/Arpeggiator.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/MasterClock.h"
#include "scripting/components/ScriptButton.h"
#include "scripting/components/ScriptComboBox.h"
#include "scripting/components/ScriptLabel.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/components/ScriptSlider.h"
#include "scripting/components/ScriptSliderPack.h"

#include <algorithm>

namespace kobu
{

namespace
{
    /** The 8-bit sum of a note number and an offset, as the note records hold it. */
    int8_t addToNote (int8_t note, int offset) noexcept
    {
        // The sum wraps at 8 bits: 120 + 12 = 132 is stored as -124, which playNote() rejects as
        // below 0. A later offset can undo the wrap: -124 with -12 reads as 132 - 12 = 120.
        return (int8_t) (uint8_t) ((int) (uint8_t) note + offset);
    }

    dispatch::RootObject& rootOf (MainController* mc)
    {
        return mc->getRootDispatcher();
    }
}

Arpeggiator::Arpeggiator (MainController* mc, const juce::String& id, Processor* ownerSynth)
    : HardcodedScriptProcessor (mc, id, ownerSynth),
      Processor::BypassListener (rootOf (mc))
{
    // Neutral expression: 64 is the middle of a 7-bit controller and 8192 that of the 14-bit pitch
    // bend.
    slideValues.fill (64);
    pitchbendValues.fill (8192);
    addBypassListenerTo (*this, dispatch::dispatchAsync);
}

Arpeggiator::~Arpeggiator()
{
    removeBypassListenerFrom (*this);

    if (auto* mc = getMainController())
        mc->getMidiControllerAutomationHandler().getMPEData().removeListener (this);

    // Weak references to this object read null from here on.
    masterReference.clear();
}

//==============================================================================
void Arpeggiator::addParameterId (const char* id)
{
    // An id that is known already is skipped, so running onInit() again adds none twice.
    if (Processor::getAttributeIndex (id) < 0)
        addAttributeIds ({ juce::Identifier (id) });
}

void Arpeggiator::addCaptionLabel (const juce::String& labelName, const juce::String& text, ScriptComponent* target)
{
    if (target == nullptr)
        return;

    // Reads the target's bounds, so the target must have its position and width by now. A slider
    // pack at 160, 30 with width 512 gets a label at 160, 10 of the same width and 20 high.
    const auto b = target->getBoundsFromProperties();
    auto* label = getContent().addComponentOfType<Content::ScriptLabel> (labelName, b.getX(), b.getY() - 20);

    setProperty (label, "text", text);
    setProperty (label, "alignment", "left");
    setProperty (label, "saveInPreset", false);
    setProperty (label, "width", b.getWidth());
    setProperty (label, "height", 20);
    setProperty (label, "fontName", "Oxygen");
    setProperty (label, "fontStyle", "Bold");
    setProperty (label, "editable", false);
    setProperty (label, "multiline", false);
}

void Arpeggiator::onInit()
{
    auto& content = getContent();
    content.setWidth (800);
    content.setHeight (550);

    for (auto* list : { &sustainedNotes, &heldNotes, &sortedNotes, &sequence, &sortedSequence })
        list->clear();

    // The shortest note is 1/80 of a second: 600 samples at 48000 Hz, 551 at 44100 Hz.
    minNoteLength = (int) (getMainSampleRate() / 80.0);

    using Button = Content::ScriptButton;
    using Slider = Content::ScriptSlider;
    using ComboBox = Content::ScriptComboBox;

    bypassButton = content.addComponentOfType<Button> ("BypassButton", 0, 10);
    setProperty (bypassButton, "width", 74);
    setProperty (bypassButton, "text", "Bypass");
    addParameterId ("Bypass");

    resetButton = content.addComponentOfType<Button> ("ResetButton", 74, 10);
    setProperty (resetButton, "isMomentary", true);
    setProperty (resetButton, "width", 64);
    setProperty (resetButton, "text", "Reset");
    addParameterId ("Reset");

    numStepSlider = content.addComponentOfType<Slider> ("NumStepSlider", 10, 110);
    setProperty (numStepSlider, "text", "Num Steps");
    setProperty (numStepSlider, "min", 1);
    setProperty (numStepSlider, "max", 128);
    setProperty (numStepSlider, "stepSize", "1");
    setProperty (numStepSlider, "defaultValue", "4");
    addParameterId ("NumSteps");

    stepReset = content.addComponentOfType<Slider> ("StepReset", 10, 170);
    setProperty (stepReset, "text", "Step Reset");
    setProperty (stepReset, "max", 128);
    // At 0 playNextStep() does not reset by count; at n the pattern starts over after n steps.
    setProperty (stepReset, "stepSize", "1");
    addParameterId ("StepReset");

    stepSkipSlider = content.addComponentOfType<Slider> ("StepSkipSlider", 10, 230);
    setProperty (stepSkipSlider, "text", "Stride");
    setProperty (stepSkipSlider, "min", -12);
    setProperty (stepSkipSlider, "max", 12);
    setProperty (stepSkipSlider, "stepSize", "1");
    setProperty (stepSkipSlider, "middlePosition", 0);
    addParameterId ("Stride");

    sortKeysButton = content.addComponentOfType<Button> ("SortKeysButton", 10, 300);
    setProperty (sortKeysButton, "text", "Sort Keys");
    addParameterId ("SortKeys");

    speedKnob = content.addComponentOfType<Slider> ("SpeedKnob", 10, 340);
    setProperty (speedKnob, "mode", "TempoSync");
    setProperty (speedKnob, "text", "Speed");
    addParameterId ("Tempo");

    sequenceComboBox = content.addComponentOfType<ComboBox> ("SequenceComboBox", 10, 410);
    setProperty (sequenceComboBox, "text", "Direction");
    // The order of the items must stay: the value counts from 1, and sequenceMode is compared with
    // these numbers, 1 for Up to 6 for Chords.
    setProperty (sequenceComboBox, "items", "Up\nDown\nUp-Down\nDown-Up\nRandom\nChords");
    addParameterId ("Direction");

    octaveRange = content.addComponentOfType<Slider> ("OctaveRange", 10, 445);
    setProperty (octaveRange, "min", -2);
    setProperty (octaveRange, "max", 4);
    setProperty (octaveRange, "stepSize", "1");
    addParameterId ("OctaveRange");

    shuffle = content.addComponentOfType<Slider> ("Shuffle", 150, 445);
    setProperty (shuffle, "mode", "NormalizedPercentage");
    addParameterId ("Shuffle");

    currentValue = content.addComponentOfType<Slider> ("CurrentValue", 160, 400);
    setProperty (currentValue, "width", 512);
    setProperty (currentValue, "height", 16);
    setProperty (currentValue, "max", 4);
    setProperty (currentValue, "bgColour", (juce::int64) 0x13ffffff);
    setProperty (currentValue, "itemColour", (juce::int64) 0x28ffffff);
    setProperty (currentValue, "itemColour2", 0);
    setProperty (currentValue, "saveInPreset", false);
    setProperty (currentValue, "style", "Horizontal");
    setProperty (currentValue, "enabled", false);
    setProperty (currentValue, "stepSize", "1");
    addParameterId ("CurrentStep");

    enableTie = content.addComponentOfType<Button> ("EnableTie", 0, 70);
    setProperty (enableTie, "text", "Tie 100%");
    addParameterId ("EnableTieNotes");

    auto* packBg = content.addComponentOfType<Content::ScriptPanel> ("packBg", 150, 5);
    setProperty (packBg, "width", 532);
    setProperty (packBg, "height", 422);

    const auto makePack = [&] (const char* packName, int y, int dataIndex, float defaultValue, double minimum, double maximum)
    {
        auto* pack = content.addComponentOfType<Content::ScriptSliderPack> (packName, 160, y);

        if (pack == nullptr)
            return pack;

        if (auto* data = pack->getSliderPackData())
            data->setDefaultValue (defaultValue);

        if (pack->registerAtParent (dataIndex))
            if (auto* data = pack->getSliderPackData())
                data->setUsePreallocatedLength (128);

        setProperty (pack, "width", 512);
        setProperty (pack, "min", minimum);
        setProperty (pack, "max", maximum);
        setProperty (pack, "sliderAmount", 4);
        setProperty (pack, "stepSize", 1);
        return pack;
    };

    semiToneSliderPack = makePack ("SemiToneSliderPack", 30, 0, 0.0f, -24.0, 24.0);
    velocitySliderPack = makePack ("VelocitySliderPack", 160, 1, 127.0f, 1.0, 127.0);
    lengthSliderPack = makePack ("LengthSliderPack", 290, 2, 75.0f, 0.0, 100.0);

    // The first item has the value 1. With firstChannel 1, Channel 5 has the value 6, so
    // onControl() subtracts 1; with firstChannel 2, Channel 5 has the value 5 and needs no change.
    const auto makeChannelBox = [&] (const char* boxName, int x, int y, const char* firstItem, int firstChannel)
    {
        auto* box = content.addComponentOfType<ComboBox> (boxName, x, y);

        if (box != nullptr)
        {
            setProperty (box, "items", "");
            box->addItem (firstItem);

            for (int c = firstChannel; c <= 16; ++c)
                box->addItem ("Channel " + juce::String (c));
        }

        return box;
    };

    channelSelector = makeChannelBox ("ChannelSelector", 300, 460, "All Channels", 1);
    addParameterId ("InputChannel");
    outputChannelSelector = makeChannelBox ("OutputChannelSelector", 300, 515, "Use input channel", 1);
    addParameterId ("OutputChannel");
    mpeStartChannelSelector = makeChannelBox ("MPEStartChannel", 450, 460, "Inactive", 2);
    addParameterId ("MPEStartChannel");
    mpeEndChannelSelector = makeChannelBox ("MPEEndChannel", 450, 515, "Inactive", 2);
    setProperty (mpeEndChannelSelector, "text", "MPE End Channel");

    hold = content.addComponentOfType<Button> ("Hold", 85, 70);
    setProperty (hold, "width", 60);
    addParameterId ("Hold");
    // Ends the tie button at x = 85, where the Hold button begins.
    setProperty (enableTie, "width", 85);

    addCaptionLabel ("NoteLabel", "Note Numbers", semiToneSliderPack);
    addCaptionLabel ("VeloLabel", "Velocity", velocitySliderPack);
    addCaptionLabel ("LengthLabel", "Note Length", lengthSliderPack);
    addCaptionLabel ("MIDILabel1", "Input Channel", channelSelector);
    addCaptionLabel ("MIDILabel2", "Output Channel", outputChannelSelector);
    addCaptionLabel ("MIDILabel3", "MPE Start Channel", mpeStartChannelSelector);
    addCaptionLabel ("MIDILabel4", "MPE End Channel", mpeEndChannelSelector);

    const auto setValue = [] (ScriptComponent* c, const juce::var& v) { if (c != nullptr) c->setValue (v); };

    setValue (stepSkipSlider, 1);
    setValue (sequenceComboBox, 1);
    setValue (speedKnob, 11);
    setValue (resetButton, 0);
    setValue (numStepSlider, 4);
    setValue (currentValue, 0);
    setValue (octaveRange, 0);
    setValue (channelSelector, 1);
    setValue (outputChannelSelector, 1);
    setValue (mpeStartChannelSelector, 2);
    setValue (mpeEndChannelSelector, 16);
    setValue (enableTie, 1);

    for (auto [pack, v] : { std::pair (velocitySliderPack, 127), std::pair (lengthSliderPack, 75), std::pair (semiToneSliderPack, 0) })
        if (pack != nullptr)
            pack->setAllValues (v);

    setProperty (resetButton, "tooltip", "Stops the current sequence if pressed");
    setProperty (enableTie, "tooltip", "Ties steps with 100% length to the next note");
    setProperty (hold, "tooltip", "Holds the sequence if the sustain pedal is pressed");
    setProperty (channelSelector, "tooltip", "The MIDI channel that is fed into the arpeggiator.");
    setProperty (outputChannelSelector, "tooltip", "The MIDI channel that is used for the arpeggiated notes");

    // Comes last, when all ids have been added, as the dispatcher takes their number.
    getDispatcher().setNumAttributes ((uint16_t) getNumAttributeIds());
}

//==============================================================================
void Arpeggiator::onMpeEnabledChanged (bool isEnabled)
{
    mpeEnabled = isEnabled;

    // The audio lock keeps the note lists and the playing state still, because the audio callbacks
    // use them too.
    const LockHelpers::ScopedLock audioLock (getMainController()->getEngineLocks(), LockHelpers::Type::AudioLock, isAttachedToTree());
    reset (true);
}

void Arpeggiator::bypassStateChanged (Processor*, bool isBypassed)
{
    // Nothing to do when bypass begins. When it ends, the held keys are forgotten, since a key may
    // have been released in the meantime.
    if (isBypassed)
        return;

    const LockHelpers::ScopedLock audioLock (getMainController()->getEngineLocks(), LockHelpers::Type::AudioLock, isAttachedToTree());
    heldNotes.clear();
    sortedNotes.clear();
    reset (true);
}

void Arpeggiator::rewind() noexcept
{
    switch (sequenceMode)
    {
        case 1: case 3: case 5: case 6:     direction = 1; currentIndex = 0; break;
        // Down and Down-Up start at the last note. With an empty sequence this gives -1, which
        // playNextStep() wraps to the last note of the sequence it builds: for 4 notes ((-1 % 4) +
        // 4) % 4 = 3.
        case 2: case 4:                     direction = -1; currentIndex = sequence.size - 1; break;
        default:                            break;
    }
}

void Arpeggiator::resetPosition (bool requestAllNotesOff) noexcept
{
    // Moves the pattern to its start but leaves the timer and isPlaying alone, so playNextStep()
    // can call it in the middle of a run.
    currentStep = 0;
    stepResetCounter = 0;

    if (currentValue != nullptr)
        currentValue->setValue (0);

    rewind();

    if (requestAllNotesOff)
        if (auto* mc = getMainController())
            mc->requestAllNotesOff();

    isTied = false;
}

void Arpeggiator::reset (bool requestAllNotesOff)
{
    // Held keys stay in their lists; callers that want them gone clear them first.
    stopSequence();
    resetPosition (requestAllNotesOff);
}

void Arpeggiator::onControl (ScriptComponent* c, const juce::var& value)
{
    if (c == numStepSlider)
    {
        const auto n = juce::jlimit (1, 128, (int) value);

        for (auto* pack : { lengthSliderPack, velocitySliderPack, semiToneSliderPack })
        {
            if (pack == nullptr)
                continue;

            auto* data = pack->getSliderPackData();

            if (data == nullptr)
                continue;

            const int before = data->getNumSliders();
            setProperty (pack, "sliderAmount", n);

            // New steps start at the pack's default; the packs keep a block of 128 steps whose
            // slots would otherwise show what an earlier, longer sequence left there.
            for (int i = before; i < data->getNumSliders(); ++i)
                data->setValue (i, data->getDefaultValue(), juce::dontSendNotification);

            // The editors read the values again at the next display event.
            if (data->getNumSliders() > before)
                data->setDisplayedIndex (data->getDisplayedIndex());
        }

        setProperty (currentValue, "max", n);
    }
    else if (c == bypassButton || c == resetButton)
    {
        // The value is not read: a change of either button in either direction stops the sequence
        // and forgets the held keys.
        heldNotes.clear();
        sortedNotes.clear();
        reset (true);
    }
    else if (c == sequenceComboBox)
    {
        sequenceMode = (int) value;

        switch (sequenceMode)
        {
            case 1: case 6: direction = 1; randomMode = false; break;
            case 2:         direction = -1; randomMode = false; break;
            // The direction stays as it is, because playNextStep() turns it around at the ends in
            // these modes.
            case 3: case 4: randomMode = false; break;
            case 5:         randomMode = true; break;
            default:        break;
        }
    }
    else if (c == channelSelector || c == outputChannelSelector)
    {
        resetPosition (true);

        if (c == channelSelector)
        {
            inputChannel = (int) value - 1;
            // The incoming note is swallowed when input and output share a channel, or else key
            // and arpeggio would sound together there. Box value 3 is input channel 2: with output
            // channel 2 the test 3 == 2 + 1 holds and the key is taken out, with output channel 5
            // it passes on.
            consumeInput = (int) value == outputChannel + 1 || outputChannel == 0;
        }
        else
        {
            outputChannel = (int) value - 1;
            consumeInput = (int) value == 1 || (int) value == inputChannel + 1;
        }
    }
    else if (c == hold)
    {
        const auto on = (bool) value;

        if (on != holdEnabled)
        {
            if (! on)
            {
                // These are the keys released while hold was on; they stayed in the held lists
                // until now.
                for (int i = 0; i < sustainedNotes.size; ++i)
                {
                    heldNotes.removeFirst (sustainedNotes.items[(size_t) i]);
                    sortedNotes.removeFirst (sustainedNotes.items[(size_t) i]);
                }

                sustainedNotes.clear();

                if (heldNotes.isEmpty())
                    reset (false);
            }

            holdEnabled = on;
        }
    }
    else if (c == mpeStartChannelSelector || c == mpeEndChannelSelector)
    {
        mpeStartChannel = readInt (mpeStartChannelSelector);
        mpeEndChannel = readInt (mpeEndChannelSelector);

        // 1 is Inactive in both boxes; one of them is enough to open the whole range of 2 to 16.
        if (mpeStartChannel == 1 || mpeEndChannel == 1)
        {
            mpeStartChannel = 2;
            mpeEndChannel = 16;
        }
    }
    else if (c == currentValue)
    {
        auto* velocities = velocitySliderPack != nullptr ? velocitySliderPack->getSliderPackData() : nullptr;
        const auto numSliders = velocities != nullptr ? velocities->getNumSliders() : 1;
        currentStep = juce::jlimit (0, juce::jmax (0, numSliders - 1), (int) value);
        stepResetCounter = currentStep;
    }
}

//==============================================================================
double Arpeggiator::getStepSeconds (double bpm, int speedIndex) noexcept
{
    const auto factor = TempoSyncer::getTempoFactor (juce::isPositiveAndBelow (speedIndex, TempoSyncer::numTempos)
                                                         ? speedIndex : TempoSyncer::quarterIndex);
    // Milliseconds in float, then seconds: 120 bpm at factor 1 gives 0.5 * 1 * 1000 = 500 and 0.5
    // s. At factor 0.0625 it is 31.25 ms, which the floor raises to 0.04 s.
    const float product = (float) (60.0 / bpm) * factor * 1000.0f;
    return juce::jmax (0.04, (double) product * 0.001);
}

float Arpeggiator::getSliderPackValue (Content::ScriptSliderPack* pack, int index) noexcept
{
    return pack != nullptr ? pack->getSliderValue (index) : 0.0f;
}

bool Arpeggiator::takesChannel (int c) const noexcept
{
    // In MPE mode channel 1, the master channel of the lower zone, passes together with the chosen
    // range, and the Input Channel box has no say.
    if (mpeEnabled.load())
        return c == 1 || (c >= mpeStartChannel && c <= mpeEndChannel);

    return inputChannel <= 0 || c == inputChannel;
}

void Arpeggiator::noteOffAfter (uint16_t eventId, int samples) noexcept
{
    getSynthObject().noteOffDelayedByEventId ((int) eventId, juce::jmax (0, samples));
}

void Arpeggiator::onNoteOn() noexcept
{
    if (readBool (bypassButton))
        return;

    auto* e = getCurrentEvent();
    const auto c = e->getChannel();
    const auto n = (int8_t) e->getNoteNumber();

    if (! takesChannel (c))
        return;

    if (mpeEnabled.load())
    {
        const auto slot = (size_t) juce::jlimit (0, 16, c);
        // The channel's new note starts neutral rather than with the expression of the note
        // before.
        pitchbendValues[slot] = 8192;
        pressureValues[slot] = 0;
        slideValues[slot] = 64;
        getMessageObject().ignoreEvent (true);
    }
    else if (consumeInput)
    {
        getMessageObject().ignoreEvent (true);
    }

    minNoteLength = (int) (getMainSampleRate() / 80.0);

    const NoteWithChannel note { n, (int8_t) c };

    if (! heldNotes.contains (note))
    {
        if (holdEnabled)
            sustainedNotes.removeFirst (note);

        heldNotes.add (note);
        sortedNotes.add (note);
        // Sorts just the first size items, the used ones. Only the number counts, so equal notes
        // on different channels may come in either order.
        std::sort (sortedNotes.items.begin(), sortedNotes.items.begin() + sortedNotes.size,
                   [] (const NoteWithChannel& a, const NoteWithChannel& b) { return a.noteNumber < b.noteNumber; });
    }

    if (isPlaying)
    {
        // In chord mode, keys that follow the first within 20 ms join the sounding chord at once.
        // Otherwise a new key waits for the next step.
        if (sequenceMode == 6 && getUptimeOfCurrentEvent() - chordStartTime < 0.02)
        {
            if (auto* semiTones = semiToneSliderPack != nullptr ? semiToneSliderPack->getSliderPackData() : nullptr)
                semiTones->setDisplayedIndex (currentStep);

            const auto offset = (int) getSliderPackValue (semiToneSliderPack, currentStep);
            const auto id = playNote ({ addToNote (n, offset), (int8_t) c });

            if (id >= 0)
            {
                noteOffAfter ((uint16_t) id, juce::jmax (minNoteLength, noteLengthSamples));
                // Kept apart from lastEventIds, which covers one run of ids, so that
                // stopSequence() can end these notes as well.
                chordNoteIds.add ((uint16_t) id);
            }
        }

        return;
    }

    if (sequenceMode == 6)
        chordStartTime = getUptimeOfCurrentEvent();

    // The first key plays at once; from here the timer carries on.
    playNextStep();
}

void Arpeggiator::onNoteOff() noexcept
{
    auto* e = getCurrentEvent();
    const auto c = e->getChannel();

    if (! takesChannel (c) || readBool (bypassButton))
        return;

    if (consumeInput || mpeEnabled.load())
        getMessageObject().ignoreEvent (true);

    const NoteWithChannel note { (int8_t) e->getNoteNumber(), (int8_t) c };

    if (holdEnabled)
    {
        // The key stays in heldNotes, so the sequence goes on; it is noted once for the moment
        // when hold is switched off.
        if (! sustainedNotes.contains (note))
            sustainedNotes.add (note);
    }
    else
    {
        heldNotes.removeFirst (note);
        sortedNotes.removeFirst (note);
    }

    if (heldNotes.isEmpty())
    {
        stopSequence();
        resetPosition (false);
    }
}

void Arpeggiator::onController() noexcept
{
    if (readBool (bypassButton) || ! mpeEnabled.load())
        return;

    auto* e = getCurrentEvent();
    const auto slot = (size_t) juce::jlimit (0, 16, e->getChannel());

    if (e->isController())
    {
        if (e->getControllerNumber() == 74)
            slideValues[slot] = (uint8_t) e->getControllerValue();
    }
    else if (e->isPitchBend())
    {
        // The number is the low and the value the high 7 bits: 64 * 128 + 0 = 8192 is the centre.
        pitchbendValues[slot] = (uint16_t) (e->getControllerValue() * 128 + e->getControllerNumber());
    }
    else if (e->isAftertouch())
    {
        pressureValues[slot] = (uint8_t) e->getNumber();
    }
}

void Arpeggiator::onTimer (int) noexcept
{
    if (! readBool (bypassButton) && ! heldNotes.isEmpty())
        playNextStep();
}

void Arpeggiator::onAllNotesOff() noexcept
{
    if (readBool (bypassButton))
        return;

    heldNotes.clear();
    sortedNotes.clear();
    stopSequence();
    resetPosition (false);
}

//==============================================================================
void Arpeggiator::playNextStep() noexcept
{
    auto* mc = getMainController();
    const auto hostBpm = mc != nullptr ? mc->getCurrentBpm() : 0.0;
    const auto bpm = hostBpm > 0.0 ? hostBpm : 120.0;

    stepSeconds = getStepSeconds (bpm, readInt (speedKnob));

    // Half the knob's value lengthens one step and shortens the next, so a pair keeps its length:
    // 0.4 gives x = 0.2, and steps of 0.5 s become 0.6 s and 0.4 s.
    auto x = (shuffle != nullptr ? (double) shuffle->getValue() : 0.0) * 0.5;

    if (shufflePhase)
        x = -x;

    shufflePhase = ! shufflePhase;
    getSynthObject().startTimer ((1.0 + x) * stepSeconds);

    isPlaying = true;
    chordNoteIds.clear();
    // Built anew at each step, so keys pressed or released since the last one count at once.
    sequence.clear();
    sortedSequence.clear();

    const auto o = readInt (octaveRange);

    // Range 2 gives offsets 0, 12 and 24, range -1 gives 0 and -12; range 0 runs once with the
    // plain keys.
    for (int i = 0; i <= std::abs (o); ++i)
    {
        const auto offset = o >= 0 ? 12 * i : -12 * i;

        for (int j = 0; j < heldNotes.size; ++j)
        {
            auto held = heldNotes.items[(size_t) j];
            held.noteNumber = addToNote (held.noteNumber, offset);

            // Keys an octave apart would repeat notes: 60 and 72 with range 1 give 60, 72 and 84.
            if (! sequence.contains (held))
                sequence.add (held);

            auto sorted = sortedNotes[j];

            if (j >= sortedNotes.size)
                sorted = { 0, 0 };

            sorted.noteNumber = addToNote (sorted.noteNumber, offset);

            // Sorted within each octave pass only: keys 60 and 75 with range 1 give 60, 75, 72,
            // 87.
            if (! sortedSequence.contains (sorted))
                sortedSequence.add (sorted);
        }
    }

    const auto sortKeys = readBool (sortKeysButton);

    if (randomMode)
    {
        const auto n = sortedSequence.size;

        if (n == 0)
        {
            currentIndex = 0;
        }
        else
        {
            auto r = random.nextInt (n);

            // With three or more notes the last index is not drawn again; with one or two, repeats
            // are allowed.
            while (r == currentIndex && n >= 3)
                r = random.nextInt (n);

            currentIndex = r;
        }
    }
    else
    {
        if (sortKeys && currentIndex >= 2)
            currentIndex = sortedSequence.indexOf (currentNote) + direction;

        const auto n = sequence.size;
        // A plain % keeps the sign, so n is added: with 3 notes, 3 becomes 0 and -1 becomes 2.
        currentIndex = n == 0 ? 0 : ((currentIndex % n) + n) % n;

        if (readInt (sequenceComboBox) >= 3 && n >= 2)
        {
            // The turn comes before the note is taken, so the ends play once: three notes run 0,
            // 1, 2, 1, 0, 1.
            if (direction > 0 && currentIndex == n - 1)
                direction = -1;
            else if (direction < 0 && currentIndex == 0)
                direction = 1;
        }
    }

    const auto s = readInt (stepReset);

    // Comes after the sequence is built, as rewinding a falling mode needs its size. With s = 3
    // and stride 1, steps 0, 1 and 2 raise the counter to 3; the next call goes back to step 0 and
    // counts it as 1.
    if (s > 0 && stepResetCounter >= s)
        resetPosition (false);
    else if (s <= 0)
        stepResetCounter = 0;

    currentNote = sortKeys ? sortedSequence[currentIndex] : sequence[currentIndex];

    if (! juce::isPositiveAndBelow (currentIndex, sortKeys ? sortedSequence.size : sequence.size))
        currentNote = { 0, 0 };

    const auto packValue = [this] (Content::ScriptSliderPack* pack) -> float
    {
        if (pack == nullptr)
            return 0.0f;

        auto* data = pack->getSliderPackData();

        if (data == nullptr)
            return 0.0f;

        // Reading also moves the marker that the pack shows. Steps past the end read the pack's
        // default.
        data->setDisplayedIndex (currentStep);
        return juce::isPositiveAndBelow (currentStep, data->getNumSliders()) ? data->getValue (currentStep) : data->getDefaultValue();
    };

    currentNote.noteNumber = addToNote (currentNote.noteNumber, (int) packValue (semiToneSliderPack));
    currentVelocity = (int) packValue (velocitySliderPack);

    const auto stepSamples = stepSeconds * getMainSampleRate();
    // Length in percent of the step without shuffle: 0.5 s at 48000 Hz and 75 give 24000 * 75 /
    // 100 = 18000 samples.
    noteLengthSamples = (int) (stepSamples * (double) packValue (lengthSliderPack) / 100.0);

    const auto n = sequence.size;
    const auto length = getSliderPackValue (lengthSliderPack, currentStep);
    const auto tie = readBool (enableTie);

    if (n >= 2 && length != 0.0f)
    {
        // Notes held over from a time when a single note was tied; they end shortly after the new
        // note begins.
        for (int i = 0; i < pendingNoteOffs.size; ++i)
            noteOffAfter (pendingNoteOffs.items[(size_t) i], minNoteLength);

        pendingNoteOffs.clear();
        isTied = false;
        lastEventIds = playCurrentStep();

        // A tied note reaches a little into the next step, 24000 + 600 samples for 0.5 s at 48000
        // Hz, so the two overlap. Before a rest there is nothing to join.
        if (tie && length == 100.0f && ! nextStepIsRest())
            noteLengthSamples += minNoteLength;

        for (auto id = lastEventIds.first; id != lastEventIds.end; ++id)
            noteOffAfter (id, juce::jmax (minNoteLength, noteLengthSamples));
    }
    else if (n == 1)
    {
        // With a single note a tie holds the sounding note instead of striking it again, so the
        // step after a tie plays nothing new.
        if (! isTied && length != 0.0f)
        {
            lastEventIds = playCurrentStep();

            for (auto id = lastEventIds.first; id != lastEventIds.end; ++id)
                pendingNoteOffs.add (id);
        }

        isTied = false;

        if (tie && length == 100.0f)
        {
            // The note-offs stay pending, and the next step decides when the note ends, unless a
            // rest follows.
            isTied = true;
        }
        else
        {
            for (int i = 0; i < pendingNoteOffs.size; ++i)
                noteOffAfter (pendingNoteOffs.items[(size_t) i], juce::jmax (minNoteLength, noteLengthSamples));

            pendingNoteOffs.clear();
        }

        // A tie cannot run into a rest. If the branch above has sent the note-offs, the list is
        // empty and the loop does nothing.
        if (nextStepIsRest())
        {
            isTied = false;

            for (int i = 0; i < pendingNoteOffs.size; ++i)
                noteOffAfter (pendingNoteOffs.items[(size_t) i], noteLengthSamples);

            pendingNoteOffs.clear();
        }
    }

    // In random mode the index stays, because the next draw compares with it.
    if (! randomMode)
        currentIndex += direction;

    if (currentValue != nullptr)
        currentValue->setValue (currentStep + 1);

    const auto m = readInt (numStepSlider);
    const auto stride = readInt (stepSkipSlider);
    // With 4 steps, step 3 and stride 1 give 0; step 1 and stride -3 give (-2 + 4) % 4 = 2. The
    // test for 0 avoids a division by zero.
    currentStep = m == 0 ? 0 : (((currentStep + stride) % m) + m) % m;

    if (s > 0)
        ++stepResetCounter;
}

Arpeggiator::EventIdRange Arpeggiator::playCurrentStep() noexcept
{
    EventIdRange range;

    const auto addId = [&range] (int id)
    {
        if (id < 0)
            return;

        // The range is half-open and equal ends mean empty. It covers every id from the first to
        // the last note, so the notes must be made in one go with rising ids. After id 65535 the
        // end wraps to 0, which is why callers loop with != and not <.
        if (range.first == range.end)
            range.first = (uint16_t) id;

        range.end = (uint16_t) (id + 1);
    };

    if (sequenceMode != 6)
    {
        addId (playNote (currentNote));
        return range;
    }

    if (auto* semiTones = semiToneSliderPack != nullptr ? semiToneSliderPack->getSliderPackData() : nullptr)
        semiTones->setDisplayedIndex (currentStep);

    const auto offset = (int) getSliderPackValue (semiToneSliderPack, currentStep);

    for (int i = 0; i < sortedSequence.size; ++i)
    {
        auto note = sortedSequence.items[(size_t) i];
        note.noteNumber = addToNote (note.noteNumber, offset);
        addId (playNote (note));
    }

    return range;
}

int Arpeggiator::playNote (NoteWithChannel note) noexcept
{
    // In MPE mode the note keeps its own channel, because its expression is tied to it.
    const int channel = (mpeEnabled.load() || outputChannel == 0) ? note.channel : outputChannel;
    const int number = note.noteNumber;

    // Numbers that wrapped in addToNote() are negative and end here; -1 tells the callers to keep
    // no id.
    if (channel < 1 || channel > 16 || number < 0 || number > 127 || currentVelocity < 0 || currentVelocity > 127)
        return -1;

    const auto id = getSynthObject().internalAddNoteOn (channel, number, currentVelocity, 0, 0);

    if (id < 0)
        return -1;

    if (mpeEnabled.load())
    {
        // The note's expression goes with it, at the event being processed.
        auto* synth = dynamic_cast<ModulatorSynth*> (getOwnerSynth());
        auto* chain = synth != nullptr ? synth->getMidiProcessorChain() : nullptr;

        if (chain != nullptr)
        {
            const auto slot = (size_t) channel;
            const auto at = getCurrentEvent() != nullptr ? getCurrentEvent()->getTimestamp() : 0;
            const auto bend = pitchbendValues[slot];

            // Splits the bend as onController() joined it: 8192 gives 0 and 64.
            KobuEvent events[] = { { KobuEvent::Type::Controller, (uint8_t) channel, 74, slideValues[slot] },
                                   { KobuEvent::Type::PitchBend, (uint8_t) channel, (uint8_t) (bend & 127), (uint8_t) ((bend >> 7) & 127) },
                                   { KobuEvent::Type::Aftertouch, (uint8_t) channel, pressureValues[slot], 0 } };

            for (auto& e : events)
            {
                e.setTimestamp (at);
                e.setArtificial();
                chain->addEventToBuffer (e);
            }
        }
    }

    return id & 0xffff;
}

void Arpeggiator::stopSequence() noexcept
{
    for (auto id = lastEventIds.first; id != lastEventIds.end; ++id)
        noteOffAfter (id, 0);

    for (int i = 0; i < chordNoteIds.size; ++i)
        noteOffAfter (chordNoteIds.items[(size_t) i], 0);

    for (int i = 0; i < pendingNoteOffs.size; ++i)
        noteOffAfter (pendingNoteOffs.items[(size_t) i], juce::jmax (noteLengthSamples, minNoteLength));

    pendingNoteOffs.clear();
    // Emptied so that a second call does not send these note-offs again.
    lastEventIds = {};
    chordNoteIds.clear();
    getSynthObject().stopTimer();
    isPlaying = false;
    // The next run begins with the long step of a shuffle pair.
    shufflePhase = false;
}

bool Arpeggiator::nextStepIsRest() const noexcept
{
    auto* lengths = lengthSliderPack != nullptr ? lengthSliderPack->getSliderPackData() : nullptr;
    const auto k = lengths != nullptr ? lengths->getNumSliders() : 0;
    const auto stride = readInt (stepSkipSlider);
    // Looks ahead from currentStep, so it must run before playNextStep() moves that on. Without
    // length data the value is 0 and counts as a rest.
    const auto next = k == 0 ? 0 : (((currentStep + stride) % k) + k) % k;
    return getSliderPackValue (lengthSliderPack, next) == 0.0f;
}

} // namespace kobu
