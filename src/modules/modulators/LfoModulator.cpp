/*
 * Renders a low-frequency wave into the modulation values at the control rate. calculateBlock()
 * advances a phase counted in table entries, takes a level from a table, the step pack or a random
 * source, applies fade-in, mode and smoothing, and then the intensity chain; the frequency chain
 * changes the phase increment for later blocks. Settings cross threads as atomics, while a restart
 * caused by a setting is left to the audio thread through a flag. Increment and fade coefficients
 * need a control rate, so prepareToPlay() computes them again.
 */
#include "modules/modulators/LfoModulator.h"

#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"
#include "complexdata/ValueToTextConverter.h"
#include "core/modulation/ModulationQuery.h"
#include "core/modulation/ModulatorFactories.h"
#include "frontend/controller/MainController.h"
#include "modules/modulators/ModulatorTableTexts.h"

#include <cmath>
#include <initializer_list>

namespace kobu
{

namespace lfoIds
{
    const juce::Identifier Frequency ("Frequency");
    const juce::Identifier FadeIn ("FadeIn");
    const juce::Identifier WaveFormType ("WaveFormType");
    const juce::Identifier WaveformType ("WaveformType");    // the stored name differs from the id
    const juce::Identifier Legato ("Legato");
    const juce::Identifier TempoSync ("TempoSync");
    const juce::Identifier SmoothingTime ("SmoothingTime");
    const juce::Identifier NumSteps ("NumSteps");
    const juce::Identifier LoopEnabled ("LoopEnabled");
    const juce::Identifier PhaseOffset ("PhaseOffset");
    const juce::Identifier SyncToMasterClock ("SyncToMasterClock");
    const juce::Identifier IgnoreNoteOn ("IgnoreNoteOn");
    const juce::Identifier CustomWaveform ("CustomWaveform");
    const juce::Identifier StepData ("StepData");
} // namespace lfoIds

namespace lfoHelpers
{
    // Valid tempo indexes run from 0 to 18.
    constexpr int numTempoIndexes = 19;
    constexpr int fallbackTempoIndex = 5;
    // Counted in control-rate values. With 8 audio samples per value, the frequency chain is read
    // about once in 4096 samples.
    constexpr int frequencyUpdateInterval = 512;
    // Counted in calls of calculateBlock(), not in values.
    constexpr int displayInterval = 10;
    // How far the fade-in aims beyond 1, so that its exponential curve arrives at 1 in a finite
    // time; see updateFadeCoefficients().
    constexpr float fadeCurve = 0.3f;

    /** The four fixed tables and the random display table. */
    struct SharedTables
    {
        float sine[LfoModulator::tableSize], triangle[LfoModulator::tableSize], ramp[LfoModulator::tableSize],
              square[LfoModulator::tableSize], randomDisplay[LfoModulator::tableSize];
    };

    SharedTables& getTables() noexcept
    {
        static SharedTables tables;
        return tables;
    }
} // namespace lfoHelpers

//==============================================================================
void LfoModulator::initSampleTables()
{
    // Filled once, before any LFO renders (the constructor calls this).
    static const bool filled = []
    {
        // Initialisation of a local static is thread-safe in C++: an LFO constructed at the same
        // time on another thread waits until the tables are complete.
        auto& t = lfoHelpers::getTables();
        constexpr float pi = 3.1415927f;

        for (int i = 0; i < tableSize; ++i)
        {
            // Starts at 1, falls to 0 at entry 256 and rises again. calculateBlock() puts out 1
            // minus the table, so the wave itself begins at 0.
            t.sine[i] = 0.5f * std::cos ((float) i * pi * (1.0f / 256.0f)) + 0.5f;

            // Two straight lines that meet at 0: entry 0 gives 1, entry 128 gives 0.5, entry 256
            // gives 256 * 2 / 512 - 1 = 0, and entry 384 is back at 0.5.
            const float k = i < 256 ? -2.0f : 2.0f;
            const float c = i < 256 ? 1.0f : -1.0f;
            t.triangle[i] = (float) ((float) i * k) * (1.0f / 512.0f) + c;

            t.ramp[i] = (float) i * (1.0f / 512.0f);
            t.square[i] = i < 256 ? 1.0f : 0.0f;
        }

        juce::Random r (1);
        r.setSeedRandomly();
        r.nextFloat();
        float held = 0.0f;

        for (int i = 0; i < tableSize; ++i)
        {
            // A level is held for 32 entries, which makes 16 steps over 512 entries. This table is
            // just a picture: rendering draws its values from the module's own random generator.
            if (i % 32 == 0)
                held = r.nextFloat();

            t.randomDisplay[i] = held;
        }

        return true;
    }();

    juce::ignoreUnused (filled);
}

const float* LfoModulator::getSharedTable (int w) noexcept
{
    // Filling the tables here as well makes the result independent of whether an LFO exists yet.
    // Numbers without a case of their own, Steps and Custom among them, get the sine.
    initSampleTables();
    auto& t = lfoHelpers::getTables();

    switch (w)
    {
        case Triangle:  return t.triangle;
        case Saw:       return t.ramp;
        case Square:    return t.square;
        case Random:    return t.randomDisplay;
        case Sine:
        default:        return t.sine;
    }
}

//==============================================================================
LfoModulator::LfoModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m),
      TimeVariantModulator (mc, id),
      ProcessorWithStaticExternalData (mc, 1, 1)
{
    random.setSeedRandomly();
    updateTablePointers();

    // The smoother holds the time from the start (it only smooths once prepared), so that a
    // module stored before any host prepares it keeps it.
    smoother.setSmoothingTime (smoothingTime.load());

    // Every change of the table, the steps or the display buffer marks the wave for the next
    // display tick, and the display buffer shows the LFO's wave.
    for (auto* data : std::initializer_list<ComplexDataUIBase*> { getTable (0), getSliderPack (0), getDisplayBuffer (0) })
        connectToComplexData (data, true);

    // The declaration order has to match the IntensityChain and FrequencyChain indexes, which are
    // used below and throughout the rendering.
    chains.addDeclaration (this, "LFO Intensity Mod", ModulatorChainList::Kind::Normal, Modulation::Gain);
    chains.addDeclaration (this, "LFO Frequency Mod", ModulatorChainList::Kind::Normal, Modulation::Gain);
    chains.createChains();
    intensityChain = chains.getChain (IntensityChain);
    frequencyChain = chains.getChain (FrequencyChain);

    addAttributeIds ({ lfoIds::Frequency, lfoIds::FadeIn, lfoIds::WaveFormType, lfoIds::Legato, lfoIds::TempoSync,
                       lfoIds::SmoothingTime, lfoIds::NumSteps, lfoIds::LoopEnabled, lfoIds::PhaseOffset,
                       lfoIds::SyncToMasterClock, lfoIds::IgnoreNoteOn });

    addEditorStateId ("IntensityChainShown");
    addEditorStateId ("FrequencyChainShown");

    if (mc != nullptr)
        mc->addTempoListener (this);

    for (auto* chain : { getIntensityChain(), getFrequencyChain() })
        chain->getFactoryType()->setConstrainer (new NoGlobalEnvelopeConstrainer(), true);

    // The converters can be called after the LFO is gone, so they hold a weak reference and then
    // return an empty text.
    const juce::WeakReference<Processor> weakLfo (this);

    getIntensityChain()->setTextConverter ([weakLfo] (float v)
    {
        if (auto* lfo = dynamic_cast<LfoModulator*> (weakLfo.get()))
            return juce::String (juce::roundToInt (v * lfo->getIntensity() * 100.0f)) + "%";

        return juce::String();
    });

    auto cyclePositionText = [weakLfo] (float x)
    {
        if (auto* lfo = dynamic_cast<LfoModulator*> (weakLfo.get()))
            return lfo->getCyclePositionText (x);

        return juce::String();
    };

    getFrequencyChain()->setTextConverter (cyclePositionText);

    if (customTable != nullptr)
        customTable->setXTextConverter (cyclePositionText);

    // The tables run from 0 to 1; the display draws them over its whole height.
    valueMapper = [] (float v) { return 2.0f * v - 1.0f; };

    initSampleTables();
    selectWaveform (Sine);
    triggerWaveformUpdate();
}

LfoModulator::~LfoModulator()
{
    if (auto* mc = getMainController())
        mc->removeTempoListener (this);
}

void LfoModulator::updateTablePointers()
{
    customTable = getTable (0);
    customLookup = dynamic_cast<SampleLookupTable*> (customTable);
    stepData = getSliderPack (0);

    if (customTable != nullptr)
        customTable->setXTextConverter (ModulatorTableTexts::midiValueText);
}

void LfoModulator::dataObjectLinked (DataType, int)
{
    updateTablePointers();

    // The rendering reads the custom wave through a plain pointer in currentTable. A newly linked
    // table has its own memory, so selecting the waveform again fetches the new pointer.
    if (waveform.load() == Custom)
        selectWaveform (Custom);
}

juce::String LfoModulator::getCyclePositionText (float x) const
{
    if (tempoSync.load())
    {
        const auto& names = ValueToTextHelpers::getTempoNames();
        const int index = tempoIndex;
        const auto name = juce::isPositiveAndBelow (index, lfoHelpers::numTempoIndexes) ? names[index] : juce::String ("Invalid");
        return Table::defaultValueToText (x) + " of " + name;
    }

    // A position x is shown as time within the cycle: at 2 Hz, 0.25 gives 0.25 * 0.5 * 1000 = 125
    // ms.
    const float f = frequency;
    return juce::String (juce::roundToInt (x * (1.0f / f) * 1000.0f)) + " ms";
}

//==============================================================================
float LfoModulator::getAttribute (int index) const
{
    switch (index)
    {
        // One attribute with two stores: a tempo index while sync is on, a rate in Hz otherwise.
        // Neither is converted into the other, so switching sync brings back the value last set
        // for that state.
        case Frequency:         return tempoSync.load() ? (float) tempoIndex.load() : frequency.load();
        case FadeIn:            return fadeTime.load();
        case WaveFormType:      return (float) waveform.load();
        case Legato:            return legato.load() ? 1.0f : 0.0f;
        case TempoSync:         return tempoSync.load() ? 1.0f : 0.0f;
        case SmoothingTime:     return smoother.getSmoothingTime();
        case NumSteps:
        {
            // A count that waits for the message thread is the one the knob shows already.
            const int requested = stepData != nullptr ? stepData->getRequestedNumSliders() : 0;
            return (float) (requested > 0 ? requested : getNumSteps());
        }
        case LoopEnabled:       return loopEnabled.load() ? 1.0f : 0.0f;
        case PhaseOffset:       return (float) phaseOffset.load();
        case SyncToMasterClock: return syncToMasterClock.load() ? 1.0f : 0.0f;
        case IgnoreNoteOn:      return ignoreNoteOn.load() ? 1.0f : 0.0f;
        default:                return 0.0f;
    }
}

float LfoModulator::getDefaultValue (int index) const
{
    switch (index)
    {
        case Frequency:         return tempoSync.load() ? (float) defaultTempoIndex : 3.0f;
        case FadeIn:            return 1000.0f;
        case WaveFormType:      return (float) Sine;
        case Legato:            return 1.0f;
        case TempoSync:         return 0.0f;
        case SmoothingTime:     return 5.0f;
        case NumSteps:          return (float) SliderPackData::defaultNumSliders;
        case LoopEnabled:       return 1.0f;
        case PhaseOffset:
        case SyncToMasterClock:
        case IgnoreNoteOn:      return 0.0f;
        default:                return -1.0f;
    }
}

void LfoModulator::setInternalAttribute (int index, float newValue)
{
    triggerWaveformUpdate();

    switch (index)
    {
        case Frequency:
            // The store depends on the sync state at this moment, so code that sets both
            // attributes must set TempoSync first. The index is truncated: 5.9 becomes 5.
            if (tempoSync.load())
                tempoIndex = (int) newValue;
            else
                frequency = newValue;

            updatePhaseIncrement();
            break;

        case FadeIn:
            if (newValue != fadeTime)
            {
                fadeTime = newValue;
                updateFadeCoefficients();
            }
            break;

        case WaveFormType:      selectWaveform ((int) newValue); break;
        case Legato:            legato.store (newValue >= 0.5f); break;
        // Only stored here. The phase increment follows at the next tempo change, retrigger with
        // chains, Frequency change or periodic update in calculateBlock().
        case TempoSync:         tempoSync.store (newValue >= 0.5f); break;

        case SmoothingTime:
            // The time is kept beside the smoother so that prepareToPlay() can set it again once
            // the sample rate is known.
            smoothingTime = newValue;
            smoother.setSmoothingTime (newValue);
            break;

        case NumSteps:
            // A controller or a macro sets it on the audio thread: the message thread resizes.
            if (stepData != nullptr)
                resizeSliderPack (*stepData, juce::jmax (1, (int) newValue));
            break;

        // Exactly 0.5 counts as off for this switch and the two below, but as on for Legato and
        // TempoSync.
        case LoopEnabled:       loopEnabled.store (newValue > 0.5f); break;
        case PhaseOffset:       phaseOffset = (double) newValue; break;
        case SyncToMasterClock: syncToMasterClock.store (newValue > 0.5f); break;

        case IgnoreNoteOn:
        {
            const bool on = newValue > 0.5f;
            const bool wasOn = ignoreNoteOn.exchange (on);

            // Switching it on restarts the cycle once, at the next block (on the audio thread,
            // which owns the phase). A value that leaves it on (a host or a preset sending it
            // again) is no switch and leaves the cycle running.
            if (on && ! wasOn)
                retriggerPending.store (true);

            break;
        }

        default:
            break;
    }
}

void LfoModulator::selectWaveform (int newWaveform)
{
    // The waveform and its table are two separate atomics. A block can see one changed before the
    // other, for instance Custom with the null table left by Steps, so the rendering has to accept
    // a null table.
    waveform.store (newWaveform);

    switch (newWaveform)
    {
        case Triangle:
        case Saw:
        case Square:    currentTable.store (getSharedTable (newWaveform)); break;
        case Random:
        case Steps:     currentTable.store (nullptr); break;
        case Custom:    currentTable.store (customTable != nullptr ? customTable->getReadPointer() : getSharedTable (Sine)); break;
        case Sine:
        default:        currentTable.store (getSharedTable (Sine)); break;
    }
}

//==============================================================================
float LfoModulator::getTempoFactor() const noexcept
{
    int index = tempoIndex;

    // A tempo index of 19 or more plays as "1/4"; one below 0 has no length and plays as
    // the longest, "1/1".
    if (index >= lfoHelpers::numTempoIndexes)
        index = lfoHelpers::fallbackTempoIndex;

    return ValueToTextHelpers::getTempoLengthInQuarters (juce::jmax (0, index));
}

float LfoModulator::getCurrentRate() const noexcept
{
    if (! tempoSync.load())
        return frequency.load();

    double bpm = 0.0;

    if (auto* mc = getMainController())
        bpm = mc->getBpm();

    // Written as a negation so that a tempo that is not a number also ends up at 120.
    if (! (bpm > 0.0))
        bpm = 120.0;

    // Seconds per quarter times the length in quarters, inverted: at 120 bpm a length of 1 quarter
    // lasts 0.5 s and gives 2 Hz.
    return 1.0f / ((60.0f / (float) bpm) * getTempoFactor());
}

void LfoModulator::updatePhaseIncrement() noexcept
{
    const double controlRate = getControlRate();
    // Table entries per control-rate value: 3 Hz at a control rate of 6000 Hz over 512 entries
    // gives 0.256. Before a rate is known the increment is 0 and the wave stands still.
    const double d = controlRate > 0.0 ? (double) getCurrentRate() * (double) frequencyFactor.load() / controlRate * (double) tableSize : 0.0;

    // A rate that is not a number (a damaged attribute) stands still instead of filling the
    // output with NaN.
    phaseIncrement = std::isfinite (d) ? d : 0.0;
}

void LfoModulator::updateFadeCoefficients() noexcept
{
    const float controlRate = (float) getControlRate();

    // Without a rate the old coefficients stay; prepareToPlay() calls this again when there is
    // one.
    if (! (controlRate > 0.0f))
        return;

    const float time = fadeTime.load();
    // The fade's length in control-rate values: 1000 ms at 6000 Hz is 6000. The lower limit keeps
    // the division below away from 0.
    const float n = juce::jmax (time * (controlRate * 0.001f), 0.000001f);
    // Repeating value * a + b from 0 gives 1.3 * (1 - a^k) after k values. This a makes a^n equal
    // 0.3 / 1.3, so the curve reaches exactly 1 after n values and calculateBlock() clips it
    // there.
    const float newA = std::exp (-std::log ((lfoHelpers::fadeCurve + 1.0f) / lfoHelpers::fadeCurve) / n);

    if (time == 0.0f)
    {
        // With no fade time, a of 0 and b of 1 put the fade at full level with the next value.
        fadeA.store (0.0f);
        fadeB.store (1.0f);
        return;
    }

    fadeA.store (newA);
    fadeB.store ((1.0f - newA) * (lfoHelpers::fadeCurve + 1.0f));
}

void LfoModulator::tempoChanged (double)
{
    // The new tempo is not taken from the argument: getCurrentRate() asks the main controller for
    // it.
    updatePhaseIncrement();
}

void LfoModulator::onTransportChange (bool isPlaying, double ppqPosition)
{
    // A stop leaves the phase where it is and the LFO goes on running.
    if (isPlaying)
        onResync (ppqPosition);
}

void LfoModulator::onResync (double ppqPosition)
{
    if (! (syncToMasterClock.load() && tempoSync.load()))
        return;

    const double factor = (double) getTempoFactor();

    // The song position within one cycle, scaled to table entries: position 5.5 with a length of 4
    // quarters leaves 1.5, which gives 1.5 / 4 * 512 = 192.
    if (factor > 0.0 && std::isfinite (ppqPosition))
        phase = (double) juce::roundToInt (std::fmod (ppqPosition, factor) / factor * (double) tableSize);
}

//==============================================================================
int LfoModulator::getNumSteps() const noexcept
{
    // Asked from any thread, the audio thread included (a script or a host reading the
    // attribute): while another thread changes the pack, the count read last, here or by the
    // audio thread (which reads it only while it plays the steps).
    int n = 0;

    if (stepData == nullptr)
        return 1;

    if (! stepData->tryGetNumSliders (n))
        return lastNumSteps.load (std::memory_order_relaxed);

    // Never below 1, because calculateBlock() takes the cycle number modulo this count.
    lastNumSteps.store (juce::jmax (1, n), std::memory_order_relaxed);
    return juce::jmax (1, n);
}

float LfoModulator::getStepValue (int index) const noexcept
{
    return stepData != nullptr ? stepData->getValue (index) : 0.0f;
}

// Returns 1 minus the step, matching the inverted tables: a step of 0.8 is read as 0.2 and Gain
// mode turns it back into 0.8. If another thread holds the pack, the given level is returned and
// stepLevelPending asks calculateBlock() to read again.
float LfoModulator::readStepLevel (int index, float levelWhileBusy) noexcept
{
    float v = 0.0f;
    stepLevelPending = false;

    // No pack counts as a step value of 0, hence the level 1.
    if (stepData == nullptr)
        return 1.0f;

    if (stepData->tryGetValue (index, v))
        return 1.0f - v;

    stepLevelPending = true;
    return levelWhileBusy;
}

void LfoModulator::retrigger (bool withChainsAndFrequency) noexcept
{
    // The offset is a fraction of a cycle: 0.25 starts at entry 128 of 512.
    phase = phaseOffset.load() * (double) tableSize;
    lastCycleIndex = 0;
    // The value -1 marks that no level is held yet; held levels are expected between 0 and 1, so
    // it cannot be mistaken for one.
    oneShotHoldValue = -1.0f;

    if (waveform.load() == Steps)
    {
        currentStep = 0;
        currentStepValue = readStepLevel (0, currentStepValue);

        if (stepData != nullptr)
        {
            stepData->setDisplayedIndex (0);
            stepData->setDisplayIndex (0.0);
        }
    }

    fadeValue = 0.0f;

    // A restart caused by the IgnoreNoteOn switch ends here: no note began, so the voices of the
    // chains are left as they are.
    if (! withChainsAndFrequency)
        return;

    // The LFO is monophonic, so its chains run on voice 0. They must be started before the start
    // value is read, and the factor has to be set before the increment is computed from it.
    chains[IntensityChain].startVoice (0);
    chains[FrequencyChain].startVoice (0);
    frequencyFactor = frequencyChain->getVoiceStartValue (0);
    updatePhaseIncrement();
}

void LfoModulator::handleKobuEvent (const KobuEvent& e)
{
    // The chains see the event before retrigger() starts their voice, so their start values can
    // depend on this very note.
    for (auto* record : chains)
    {
        auto* chain = record->getChain();

        if (! chain->isBypassed() && chain->hasActiveModulators().load())
            chain->handleKobuEvent (e);
    }

    if (e.isNoteOn())
    {
        // The count is tested before it is raised, so in legato mode the first key finds 0 and
        // restarts the wave, while further keys held with it do not.
        if (! ((legato.load() && numPressedKeys != 0) || ignoreNoteOn.load()))
            retrigger (true);

        ++numPressedKeys;
    }
    else if (e.isNoteOff())
    {
        // A note-off can arrive for a key that is not counted, for example one held while
        // setBypassed() reset the count, so it is kept from falling below 0.
        numPressedKeys = juce::jmax (0, numPressedKeys - 1);

        // In legato mode the envelopes of the chains go on until the last key is released;
        // otherwise each note-off stops them.
        if (legato.load() && numPressedKeys > 0)
            return;

        for (auto* record : chains)
        {
            auto* chain = record->getChain();
            auto& h = chain->getModulatorChainHandler();

            if (! chain->isBypassed() && (h.anyPolyEnvelopeInUse.load() || h.anyMonoEnvelopeInUse.load()))
                chain->stopVoice (0);
        }
    }
    else if (e.isAllNotesOff())
    {
        numPressedKeys = 0;
    }
}

void LfoModulator::setBypassed (bool shouldBeBypassed, dispatch::DispatchType type)
{
    // A count left over from before the switch would keep the next legato note from restarting the
    // wave.
    numPressedKeys = 0;
    TimeVariantModulator::setBypassed (shouldBeBypassed, type);
}

//==============================================================================
void LfoModulator::calculateBlock (int startIndex, int numValues)
{
    auto* values = getComputedValues();

    if (values == nullptr || numValues <= 0)
        return;

    // The exchange takes the request exactly once. It comes before the settings are read, so the
    // whole block starts from the new phase.
    if (retriggerPending.exchange (false))
        retrigger (false);

    float* out = values + startIndex;
    // The settings are read once for the block; a change on another thread is heard from the next
    // block on.
    const int w = waveform.load();
    const float* table = currentTable.load();
    const bool loop = loopEnabled.load();
    const auto mode = getMode();
    const bool bipolar = isBipolar();
    const double d = phaseIncrement.load();
    const int numSteps = w == Steps ? getNumSteps() : lastNumSteps.load (std::memory_order_relaxed);
    const float a = fadeA.load(), b = fadeB.load();
    const bool fading = fadeTime.load() != 0.0f;

    // The smoother's coefficients change on other threads under its lock; while a change is
    // being made this block passes the values through.
    const juce::SpinLock::ScopedTryLockType smootherLock (smoother.getLock());
    const bool smoothing = smootherLock.isLocked() && smoother.isActive();

    for (int i = 0; i < numValues; ++i)
    {
        const int previousCycle = lastCycleIndex;
        // The phase is not wrapped, so the cycle number is how often it has passed the table's
        // length. It is taken one increment ahead: at phase 511.8 with an increment of 0.256 the
        // cycle is already 1. Rounding down keeps this right for a negative phase too.
        const int cycle = (int) std::floor ((phase + d) / (double) tableSize);
        lastCycleIndex = cycle;

        float f;

        if (w == Random)
        {
            // A new random level is drawn when a cycle begins and held until the next one.
            if (cycle != previousCycle)
                randomValue = random.nextFloat();

            f = randomValue;
        }
        else if (w == Steps)
        {
            if (cycle == previousCycle)
            {
                // A step that began while the pack was busy plays the level before it only
                // until the pack is free again, not for the whole step.
                if (stepLevelPending)
                {
                    currentStepValue = readStepLevel (currentStep, currentStepValue);

                    if (oneShotHoldValue != -1.0f)
                        oneShotHoldValue = currentStepValue;
                }

                f = currentStepValue;
            }
            else if (! loop && currentStep + 1 == numSteps)
            {
                // Without looping, the last of the steps is held: with 16 steps, each cycle after
                // step 15 plays the level of step 15 until a retrigger. In this waveform one cycle
                // is one step, so the frequency is the step rate.
                if (oneShotHoldValue == -1.0f)
                    oneShotHoldValue = readStepLevel (numSteps - 1, currentStepValue);

                f = oneShotHoldValue;
                currentStepValue = f;
            }
            else
            {
                // The second modulo brings negative cycles into range: with 16 steps, cycle 17 is
                // step 1 and cycle -1 is step 15.
                currentStep = ((cycle % numSteps) + numSteps) % numSteps;
                const float newStepValue = readStepLevel (currentStep, currentStepValue);

                if (stepData != nullptr)
                {
                    stepData->setDisplayedIndex (currentStep);
                    stepData->setDisplayIndex ((double) currentStep);
                }

                // The first value of a step is the mean of the old and the new level, so a jump
                // from 0.2 to 0.8 passes through 0.5.
                f = 0.5f * currentStepValue + 0.5f * newStepValue;
                currentStepValue = newStepValue;
            }
        }
        else if (w == Custom && ! loop && phase > (double) (tableSize - 1))
        {
            // A custom wave without looping stops on its last entry, read once and held until the
            // next retrigger. The shared waves below do not look at the loop setting.
            if (oneShotHoldValue == -1.0f)
                oneShotHoldValue = table != nullptr ? table[tableSize - 1] : 0.0f;

            f = 1.0f - oneShotHoldValue;
        }
        else if (table != nullptr)
        {
            // Linear interpolation between neighbouring entries, wrapped by the mask, which needs
            // a table size that is a power of two. Phase 511.25 mixes 0.75 of entry 511 with 0.25
            // of entry 0.
            const int index = (int) phase;
            const float r = (float) phase - (float) index;
            f = 1.0f - ((1.0f - r) * table[index & (tableSize - 1)] + r * table[(index + 1) & (tableSize - 1)]);
        }
        else
        {
            f = 0.0f;
        }

        // The second condition lets a fade that is under way finish when the fade time is set to
        // 0.
        if (fading || fadeValue < 1.0f)
            fadeValue = juce::jlimit (0.0f, 1.0f, fadeValue * a + b);
        else
            fadeValue = 1.0f;

        const float m = fadeValue;
        float x;

        // The fade blends from a resting value to the wave. In Gain mode that is 1: a level of 0.4
        // at half fade gives 0.8. In the bipolar modes it is 0.5: a level of 1 at half fade gives
        // 0.75. Combined and unknown modes ignore the fade.
        switch (mode)
        {
            case Gain:      x = 1.0f - f * m; break;
            case Pitch:
            case Pan:
            case Offset:    x = bipolar ? f * m + 0.5f * (1.0f - m) : f * m; break;
            case Raw:       x = bipolar ? f * m + 0.5f * (1.0f - m) : 1.0f - f * m; break;
            case Combined:
            case numModes:
            default:        x = f; break;
        }

        out[i] = smoothing ? smoother.smooth (x) : x;
        phase += d;
    }

    if (++displayCounter >= lfoHelpers::displayInterval)
    {
        {
            const juce::SpinLock::ScopedTryLockType sl (displayLock);
            displayCounter = 0;
        }

        if (w == Custom && customTable != nullptr)
        {
            // A finished one-shot shows the end of the table. Otherwise the running phase is
            // wrapped into the table, also from below 0: phase 700 gives 188 / 512, about 0.37.
            const double position = (! loop && phase >= (double) tableSize) ? 1.0
                                                                            : (double) (((int) phase % tableSize + tableSize) % tableSize) / (double) tableSize;
            customTable->setDisplayIndex (position);
        }
    }

    // The chains run the same span at audio rate: the monophonic part and voice 0.
    chains.calculateMonophonicModulation (startIndex * 8, numValues * 8);

    const auto& intensity = chains[IntensityChain];
    // The chain gives no values when its output is constant over the block; the single constant is
    // used instead.
    const float* g = intensity.getValues() != nullptr ? intensity.getValues() + startIndex : nullptr;
    const float gc = intensity.constantValue;

    for (int i = 0; i < numValues; ++i)
    {
        const float gi = g != nullptr ? g[i] : gc;

        // The intensity pulls each value towards the same resting values as the fade: in Gain mode
        // 0.2 at intensity 0.5 becomes 0.6, and an intensity of 0 gives 1, which changes nothing.
        switch (mode)
        {
            case Pitch:
            case Pan:
            case Offset:    out[i] = bipolar ? out[i] * gi + 0.5f * (1.0f - gi) : out[i] * gi; break;
            case Raw:       out[i] = bipolar ? out[i] * gi + 0.5f * (1.0f - gi) : out[i] * gi + (1.0f - gi); break;
            case Gain:
            case Combined:
            case numModes:
            default:        out[i] = out[i] * gi + (1.0f - gi); break;
        }
    }

    frequencyUpdateCounter += numValues;

    if (frequencyUpdateCounter >= lfoHelpers::frequencyUpdateInterval)
    {
        // The remainder is kept so that the interval holds on average for any block size: 500 + 64
        // leaves 52.
        frequencyUpdateCounter %= lfoHelpers::frequencyUpdateInterval;

        const auto& f = chains[FrequencyChain];
        // The first value of the span stands for the whole interval. The increment used above was
        // read at the start, so the new rate is heard from the next block on.
        frequencyFactor = f.getValues() != nullptr ? f.getValues()[startIndex] : f.constantValue;
        updatePhaseIncrement();
    }
}

//==============================================================================
void LfoModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    TimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);

    // At this rate only the base class is prepared; chains, coefficients and smoother keep their
    // state.
    if (sampleRate == -1.0)
        return;

    chains.prepareToPlay (sampleRate, samplesPerBlock);
    // Both calculations read the control rate, so they have to follow the base class's
    // preparation.
    updateFadeCoefficients();
    updatePhaseIncrement();

    smoother.setSampleRate (getControlRate());
    smoother.setSmoothingTime (smoothingTime.load());

    {
        const juce::SpinLock::ScopedLockType sl (displayLock);
        displayCounter = 0;
    }

    random.setSeedRandomly();
}

//==============================================================================
void LfoModulator::getWaveformTableValues (int, const float** tableValues, int& numValues, float& normalizeValue)
{
    numValues = tableSize;
    normalizeValue = 1.0f;
    const int w = waveform.load();

    // The random values and the steps are held levels: the display draws them without
    // interpolating between neighbouring values (its own thread asks here before it draws).
    interpolationMode = (w == Random || w == Steps) ? 0 : 1;

    if (w == Random)
    {
        *tableValues = getSharedTable (Random);
        return;
    }

    if (w == Steps)
    {
        // The display buffers belong to the module and are written again by later calls, so the
        // returned pointer is only good until then.
        stepDisplayValues.resize ((size_t) tableSize);
        const int n = getNumSteps();

        // Maps 512 columns to n steps: with 16 steps, column 100 gives 3.125 and shows step 3. The
        // limit keeps the index inside the pack. These are the plain step values, not the inverted
        // levels of the rendering.
        for (int i = 0; i < tableSize; ++i)
            stepDisplayValues[(size_t) i] = getStepValue (juce::jlimit (0, n - 1, (int) std::floor ((float) i / (float) tableSize * (float) n)));

        *tableValues = stepDisplayValues.data();
        return;
    }

    const float* table = currentTable.load();
    // The offset rotates the picture so that it begins where a retrigger begins: 0.25 shows entry
    // 128 first. An offset of 1 would be 512 and is limited to 511.
    const int k = juce::jlimit (0, tableSize - 1, juce::roundToInt (phaseOffset.load() * (double) tableSize));

    if (table == nullptr || k == 0)
    {
        *tableValues = table != nullptr ? table : getSharedTable (Sine);
        return;
    }

    rotatedDisplayValues.resize ((size_t) tableSize);

    for (int i = 0; i < tableSize; ++i)
        rotatedDisplayValues[(size_t) i] = table[(i + k) % tableSize];

    *tableValues = rotatedDisplayValues.data();
}

//==============================================================================
ModulationDisplayValue::QueryFunction::Ptr LfoModulator::getModulationQueryFunction (int attributeIndex) const
{
    // Of the attributes, just Frequency has a chain whose output can be shown beside its value.
    if (attributeIndex == Frequency)
        return new ModulatorChain::GetModulationOutput<FrequencyChain>();

    return nullptr;
}

juce::ValueTree LfoModulator::storeAsValueTree() const
{
    auto v = TimeVariantModulator::storeAsValueTree();

    // Holds Hz or a tempo index, depending on the TempoSync value stored with it. NumSteps gets no
    // property of its own; the steps are stored as StepData.
    v.setProperty (lfoIds::Frequency, getAttribute (Frequency), nullptr);
    v.setProperty (lfoIds::FadeIn, getAttribute (FadeIn), nullptr);
    v.setProperty (lfoIds::WaveformType, getAttribute (WaveFormType), nullptr);
    v.setProperty (lfoIds::Legato, getAttribute (Legato), nullptr);
    v.setProperty (lfoIds::TempoSync, getAttribute (TempoSync), nullptr);
    v.setProperty (lfoIds::SmoothingTime, getAttribute (SmoothingTime), nullptr);
    v.setProperty (lfoIds::LoopEnabled, getAttribute (LoopEnabled), nullptr);
    v.setProperty (lfoIds::PhaseOffset, getAttribute (PhaseOffset), nullptr);
    v.setProperty (lfoIds::SyncToMasterClock, getAttribute (SyncToMasterClock), nullptr);
    v.setProperty (lfoIds::IgnoreNoteOn, getAttribute (IgnoreNoteOn), nullptr);

    if (customTable != nullptr)
        v.setProperty (lfoIds::CustomWaveform, customTable->exportData(), nullptr);

    if (stepData != nullptr)
        v.setProperty (lfoIds::StepData, stepData->toBase64(), nullptr);

    return v;
}

void LfoModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    TimeVariantModulator::restoreFromValueTree (v);

    // A missing property takes the fallback given at the call. For FadeIn and SmoothingTime this
    // is 0 and not the 1000 and 5 of getDefaultValue().
    auto read = [&v] (const juce::Identifier& id, float fallback) { return (float) v.getProperty (id, fallback); };

    // "Frequency" holds a tempo index while tempo sync is on: the switch comes first.
    setInternalAttribute (TempoSync, read (lfoIds::TempoSync, 0.0f));
    setInternalAttribute (Frequency, read (lfoIds::Frequency, 0.0f));
    setInternalAttribute (FadeIn, read (lfoIds::FadeIn, 0.0f));
    setInternalAttribute (WaveFormType, read (lfoIds::WaveformType, 0.0f));
    setInternalAttribute (Legato, read (lfoIds::Legato, 0.0f));
    setInternalAttribute (PhaseOffset, read (lfoIds::PhaseOffset, getDefaultValue (PhaseOffset)));
    setInternalAttribute (SyncToMasterClock, read (lfoIds::SyncToMasterClock, getDefaultValue (SyncToMasterClock)));
    setInternalAttribute (IgnoreNoteOn, read (lfoIds::IgnoreNoteOn, getDefaultValue (IgnoreNoteOn)));
    setInternalAttribute (SmoothingTime, read (lfoIds::SmoothingTime, 0.0f));

    // Without this property the loop setting keeps its present state, unlike the attributes above,
    // which are set in any case.
    if (v.hasProperty (lfoIds::LoopEnabled))
        setInternalAttribute (LoopEnabled, read (lfoIds::LoopEnabled, 1.0f));

    if (customTable != nullptr)
        customTable->restoreData (v.getProperty (lfoIds::CustomWaveform, juce::String()).toString());

    if (stepData != nullptr)
        stepData->fromBase64 (v.getProperty (lfoIds::StepData, juce::String()).toString());
}

} // namespace kobu
