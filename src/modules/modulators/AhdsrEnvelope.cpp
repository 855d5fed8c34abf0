/*
 * Steps a staged level curve for each voice, or one shared curve in monophonic mode. Setters write
 * settings under settingsLock and raise settingsVersion; the audio thread copies them into
 * renderSettings at a voice start or block, and the voice states read that copy. startVoice()
 * fixes a voice's targets and times from the copy and the chains' start values, calculateBlock()
 * advances the state, and stopVoice() or, in monophonic mode, the key count begins the release.
 * prepareToPlay() has to come first, as it supplies the control rate behind the stage lengths.
 */
#include "modules/modulators/AhdsrEnvelope.h"

#include "core/modulation/ModulationQuery.h"
#include "frontend/controller/MainController.h"
#include "nodegraph/data/AhdsrRingBufferProperties.h"

#include <cmath>

namespace kobu
{

namespace ahdsrIds
{
    const juce::Identifier Attack ("Attack");
    const juce::Identifier AttackLevel ("AttackLevel");
    const juce::Identifier Hold ("Hold");
    const juce::Identifier Decay ("Decay");
    const juce::Identifier Sustain ("Sustain");
    const juce::Identifier Release ("Release");
    const juce::Identifier AttackCurve ("AttackCurve");
    const juce::Identifier DecayCurve ("DecayCurve");
    const juce::Identifier EcoMode ("EcoMode");
} // namespace ahdsrIds

namespace ahdsrHelpers
{
    using Engine = vantra::envelope::pimpl::ahdsr_base;

    constexpr float maxTime = 30000.0f;
    // In gain: a sustain level that moved by less than this counts as steady in calculateBlock().
    constexpr float nearZero = 0.001f;

    float sanitise (float x) noexcept                   { return Engine::sanitise (x); }

    /** A level in decibels as a gain: 0 at -100 dB and below (and for NaN), sanitised. */
    float decibelsToGain (float decibels) noexcept
    {
        // -20 dB gives 10^(-20 * 0.05) = 0.1. A NaN fails the comparison and so takes the 0
        // branch.
        return decibels > -100.0f ? sanitise (std::pow (10.0f, decibels * 0.05f)) : 0.0f;
    }

    float gainToDecibels (float gain) noexcept
    {
        // The test keeps log10 away from zero, and the floor makes a gain of 0.000001 (-120 dB)
        // read as -100.
        return gain > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (gain)) : -100.0f;
    }
} // namespace ahdsrHelpers

//==============================================================================
AhdsrEnvelope::AhdsrEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      EnvelopeModulator (mc, id, numVoices)
{
    namespace ids = ahdsrIds;

    // Same order as Parameters from Attack on, because storeAsValueTree() looks the ids up by
    // attribute index.
    addAttributeIds ({ ids::Attack, ids::AttackLevel, ids::Hold, ids::Decay, ids::Sustain, ids::Release,
                       ids::AttackCurve, ids::DecayCurve, ids::EcoMode });

    // Same order as InternalChains: startChains() and the query functions address the chains by
    // these positions. Hold and the curves have no chain.
    for (auto* name : { "Attack Time", "Attack Level", "Decay Time", "Sustain Level", "Release Time" })
        chains.addDeclaration (this, name, ModulatorChainList::Kind::VoiceStartOnly, Modulation::Gain);

    chains.createChains();

    addEditorStateId ("AttackTimeChainShown");
    addEditorStateId ("AttackLevelChainShown");
    addEditorStateId ("DecayTimeChainShown");
    addEditorStateId ("SustainLevelChainShown");
    addEditorStateId ("ReleaseTimeChainShown");

    // Called in this constructor because a virtual call made while a base is being constructed
    // would not reach this class's createVoiceState(). The states are given the address of
    // renderSettings.
    createVoiceStates();

    // Display value 0 belongs to Attack, so the attribute index is i plus numEnvelopeAttributes.
    for (int i = 0; i < vantra::envelope::pimpl::ahdsr_base::numDisplayValues; ++i)
        settings.displayValues[i] = getAttribute (i + (int) numEnvelopeAttributes);

    displayBuffer = new SimpleRingBuffer();

    if (mc != nullptr)
        displayBuffer->setGlobalUIUpdater (mc->getGlobalUIUpdater());

    // The properties get the setters' settings, whose displayValues hold what was set, and not the
    // audio thread's copy.
    displayBuffer->setPropertyObject (new vantra::envelope::pimpl::ahdsr_base::AhdsrRingBufferProperties (displayBuffer.get(), &settings));
}

AhdsrEnvelope::~AhdsrEnvelope()
{
    currentState = nullptr;
}

//==============================================================================
AhdsrEnvelope::AhdsrEnvelopeState* AhdsrEnvelope::getState (int voiceIndex) const noexcept
{
    if (voiceIndex == -1)
        return static_cast<AhdsrEnvelopeState*> (getMonophonicState());

    // Only -1 has a special meaning: -2 and an index equal to the voice count both give null.
    if (! juce::isPositiveAndBelow (voiceIndex, getVoiceAmount()))
        return nullptr;

    return static_cast<AhdsrEnvelopeState*> (getVoiceState (voiceIndex));
}

AhdsrEnvelope::AhdsrEnvelopeState* AhdsrEnvelope::getStateForRendering() const noexcept
{
    return isInMonophonicMode() ? getState (-1) : getState (getCurrentVoice());
}

//==============================================================================
float AhdsrEnvelope::getAttribute (int index) const
{
    using namespace ahdsrHelpers;

    // This may wait for a setter, so the rendering code reads renderSettings instead of calling
    // this.
    ReadWriteSpinLock::ScopedReadLock sl (settingsLock);

    switch (index)
    {
        case Attack:        return settings.attackTime;
        case AttackLevel:   return gainToDecibels (settings.attackLevel);
        case Hold:          return settings.holdTime;
        case Decay:         return settings.decayTime;
        case Sustain:       return gainToDecibels (settings.sustainLevel);
        case Release:       return settings.releaseTime;
        case AttackCurve:   return settings.attackCurve;
        case DecayCurve:    return settings.decayCurve;
        case EcoMode:       return 1.0f;
        default:            break;
    }

    // Lower indices belong to the base class; an index past EcoMode gives -1.
    return index < numEnvelopeAttributes ? EnvelopeModulator::getAttribute (index) : -1.0f;
}

float AhdsrEnvelope::getDefaultValue (int index) const
{
    // In the units of the setters: both level defaults of 0 are decibels and mean a gain of 1.
    switch (index)
    {
        case Attack:        return 20.0f;
        case AttackLevel:   return 0.0f;
        case Hold:          return 10.0f;
        case Decay:         return 300.0f;
        case Sustain:       return 0.0f;
        case Release:       return 20.0f;
        case AttackCurve:
        case DecayCurve:
        case EcoMode:       return 1.0f;
        default:            break;
    }

    return index < numEnvelopeAttributes ? EnvelopeModulator::getDefaultValue (index) : -1.0f;
}

void AhdsrEnvelope::setInternalAttribute (int index, float newValue)
{
    using namespace ahdsrHelpers;

    if (index < numEnvelopeAttributes)
    {
        EnvelopeModulator::setInternalAttribute (index, newValue);
        return;
    }

    // Also keeps the index into displayValues within its bounds, since updateDisplayValue() does
    // not check it.
    if (index >= numParameters)
        return;

    // Runs before settingsLock is taken, so the ring's lock and the settings' lock are not held
    // together here. It gets the raw value: an attack of 50000 is displayed as 50000 but stored as
    // 30000.
    updateDisplayValue (index, newValue);

    ReadWriteSpinLock::ScopedWriteLock sl (settingsLock);
    // Counted while the write side is held. If it were counted before the lock, the audio thread
    // could copy the old values, note the new number and miss the change.
    settingsVersion.fetch_add (1, std::memory_order_release);

    switch (index)
    {
        case Attack:
            settings.attackTime = juce::jlimit (0.0f, maxTime, sanitise (newValue));
            break;

        case AttackLevel:
            settings.attackLevel = decibelsToGain (newValue);
            break;

        case Hold:
        {
            const float ms = sanitise (newValue);
            settings.holdTime = juce::jlimit (0.0f, maxTime, ms);
            updateHoldLength (ms);
            break;
        }

        case Decay:
            settings.decayTime = juce::jlimit (1.0f, maxTime, sanitise (newValue));
            // The curve is applied again with its present value after a change of decay, sustain
            // or release, so that what the engine derives from them together stays in step.
            settings.setCurvedStageTime (settings.decayCurve);
            break;

        case Sustain:
            // Unlike the attack level, the sustain is capped at a gain of 1: setting 6 dB stores
            // 1.0 and reads back as 0 dB, while an attack level of 6 dB keeps its gain of about 2.
            settings.sustainLevel = juce::jlimit (0.0f, 1.0f, decibelsToGain (newValue));
            settings.setCurvedStageTime (settings.decayCurve);
            break;

        case Release:
            settings.releaseTime = juce::jlimit (1.0f, maxTime, sanitise (newValue));
            settings.setCurvedStageTime (settings.decayCurve);
            break;

        case AttackCurve:
        {
            // The shape follows the value before it is limited (2 gives a steeper start than 1).
            const float v = sanitise (newValue);
            settings.attackCurve = juce::jlimit (0.0f, 1.0f, v);
            settings.attackBase = sanitise (vantra::envelope::pimpl::ahdsr_base::getAttackShapeBase (v));
            break;
        }

        case DecayCurve:
            settings.setCurvedStageTime (newValue);
            break;

        case EcoMode:
        default:
            break;
    }
}

// Turns the hold time into a number of control-rate steps: at 6000 values a second, 10 ms become
// 6000 / 1000 * 10 = 60. Callers hold the write side of settingsLock.
void AhdsrEnvelope::updateHoldLength (float holdTimeMs) noexcept
{
    settings.holdLength = (float) (settings.sampleRate / 1000.0 * (double) holdTimeMs);
}

void AhdsrEnvelope::updateDisplayValue (int index, float value)
{
    if (displayBuffer == nullptr)
    {
        settings.displayValues[index - numEnvelopeAttributes] = value;
        return;
    }

    // The display never makes the setter wait for a resize of the ring: while one runs, this
    // change is not shown. The ring's own writes (the audio thread's) only read its lock.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (displayBuffer->getDataLock());

    // Only the display misses the change; setInternalAttribute() still goes on to store the
    // setting.
    if (! sl.isLocked())
        return;

    displayBuffer->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, index - numEnvelopeAttributes,
                              juce::sendNotificationAsync);
    settings.displayValues[index - numEnvelopeAttributes] = value;
}

void AhdsrEnvelope::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    using namespace ahdsrHelpers;

    // The base class is prepared before getControlRate() is read below.
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);
    chains.prepareToPlay (sampleRate, samplesPerBlock);

    ReadWriteSpinLock::ScopedWriteLock sl (settingsLock);
    // Makes the next voice start or block fetch the new rate, even if no setter is called in
    // between.
    settingsVersion.fetch_add (1, std::memory_order_release);
    settings.sampleRate = getControlRate();

    if (samplesPerBlock > 0)
    {
        // At 48000 Hz and 512 samples this is 48000 / 512 / 30 = 3.125, so every third block.
        // Large blocks would round to 0 and are raised to 1. A block size of 0 skips this and its
        // division.
        displayInterval = juce::jmax (1, juce::roundToInt (sampleRate / (double) samplesPerBlock / displayRate));
        displayCounter = 0;
    }

    settings.attackTime = juce::jlimit (0.0f, maxTime, sanitise (settings.attackTime));
    settings.decayTime = juce::jlimit (1.0f, maxTime, sanitise (settings.decayTime));
    settings.sustainLevel = juce::jlimit (0.0f, 1.0f, sanitise (settings.sustainLevel));
    settings.releaseTime = juce::jlimit (1.0f, maxTime, sanitise (settings.releaseTime));
    // Has to follow the new sampleRate: the hold length, for one, is a count of steps at that rate
    // and would otherwise keep the old duration.
    settings.setCurvedStageTime (settings.decayCurve);
    updateHoldLength (settings.holdTime);
}

//==============================================================================
void AhdsrEnvelope::startChains (int voiceIndex, AhdsrEnvelopeState& s)
{
    // The order has to match InternalChains, as factor i receives the start value of chain i.
    float* factors[] = { &s.attackTimeFactor, &s.attackLevelFactor, &s.decayTimeFactor, &s.sustainLevelFactor, &s.releaseTimeFactor };

    for (int i = 0; i < numInternalChains; ++i)
    {
        auto& record = chains[i];
        // The chain's voice is started before its start value is read in the next statement.
        record.startVoice (voiceIndex);
        *factors[i] = record.getChain()->getVoiceStartValue (voiceIndex);
    }
}

float AhdsrEnvelope::startVoice (int voiceIndex)
{
    // Comes first, so that the targets and times set below come from the newest settings
    // available.
    refreshRenderSettings();
    AhdsrEnvelopeState* s = nullptr;

    if (isInMonophonicMode())
    {
        s = getState (-1);

        if (s == nullptr)
            return 0.0f;

        lastDisplayedStage = Stage::Attack;
        stageStartTime = getMainController() != nullptr ? getMainController()->getUptime() : 0.0;
        currentState = s;

        // Legato: with retriggering off, a second key pressed while the first is held leaves
        // stage, level and factors alone and just takes the next step of the running curve.
        if (! shouldRetrigger() && getNumPressedKeys() != 1)
            return s->advance();

        startChains (voiceIndex, *s);

        if (shouldRetrigger() && s->stage != Stage::Idle)
        {
            // The level is left as it is, so a restart goes on from where the curve stands instead
            // of dropping to 0.
            s->stage = Stage::Retrigger;
        }
        else
        {
            s->stage = Stage::Attack;
            s->level = 0.0f;
        }
    }
    else
    {
        s = getState (voiceIndex);

        if (s == nullptr)
            return 0.0f;

        // Has to come before the display fields and currentState are set, because reset() puts the
        // display to idle when this is the last started voice.
        if (s->stage != Stage::Idle)
            reset (voiceIndex);

        lastDisplayedStage = Stage::Attack;
        stageStartTime = getMainController() != nullptr ? getMainController()->getUptime() : 0.0;
        currentState = s;

        startChains (voiceIndex, *s);
        s->stage = Stage::Attack;
        s->level = 0.0f;
    }

    // With the sustain at or above the attack level, the attack rises to the sustain level and
    // goes straight into the sustain: its curve aims at the higher of the two (see
    // updateAttack()). An attack of no time jumps to the attack level itself and holds there.
    s->sustainEntryLevel = renderSettings.sustainLevel * s->sustainLevelFactor;
    // With an attack level of 1.0 and a factor of 0.5 the target is 0.5; a sustain of 0.7 then
    // lies above it and is what the attack rises to. The target stays fixed for this voice, so
    // later changes of the attack level reach only later starts.
    s->attackTarget = renderSettings.attackLevel * s->attackLevelFactor;
    s->setScaledStageTime (renderSettings.attackTime);
    s->setScaledLevelAndTime (renderSettings.decayTime);
    s->setExponentialStageTime (renderSettings.releaseTime);

    return s->advance();
}

void AhdsrEnvelope::stopVoice (int voiceIndex)
{
    EnvelopeModulator::stopVoice (voiceIndex);

    // In monophonic mode the release follows the held keys (handleKobuEvent()).
    if (isInMonophonicMode())
        return;

    // Only the stage changes, so a voice stopped in the middle of its attack releases from the
    // level it has reached.
    if (auto* s = getState (voiceIndex))
        s->stage = Stage::Release;
}

void AhdsrEnvelope::reset (int voiceIndex)
{
    // The one state is shared by the voices, so resetting a single voice must not silence it; just
    // the display goes idle.
    if (isInMonophonicMode())
    {
        setDisplayIdle();
        return;
    }

    if (voiceIndex == getLastStartedVoice())
    {
        setDisplayValue (1, 0.0f);
        setDisplayIdle();
    }

    if (auto* s = getState (voiceIndex))
    {
        currentState = s;
        s->stage = Stage::Idle;
        s->level = 0.0f;
    }
}

bool AhdsrEnvelope::isPlaying (int voiceIndex) const
{
    // The shared state says nothing about a single voice, so it does not end one here.
    if (isInMonophonicMode())
        return true;

    auto* s = getState (voiceIndex);
    // A voice in its release still counts as playing until the engine has brought its stage to
    // Idle.
    return s != nullptr && s->stage != Stage::Idle;
}

void AhdsrEnvelope::handleKobuEvent (const KobuEvent& e)
{
    EnvelopeModulator::handleKobuEvent (e);

    if (e.isAllNotesOff())
        for (int i = 0; i < getVoiceAmount(); ++i)
            stopVoice (i);

    // stopVoice() leaves the shared state alone, so its release starts here once no key is down.
    // Letting go of one of two held keys changes nothing.
    if (isInMonophonicMode() && getNumPressedKeys() == 0)
        if (auto* s = getState (-1))
            s->stage = Stage::Release;

    for (auto* record : chains)
    {
        auto* chain = record->getChain();

        if (! chain->isBypassed() && chain->hasActiveModulators().load())
            chain->handleKobuEvent (e);
    }
}

void AhdsrEnvelope::refreshRenderSettings() noexcept
{
    // Loaded before the copy is made: a number loaded afterwards could include a change that the
    // copy lacks. The acquire pairs with the setters' release.
    const auto version = settingsVersion.load (std::memory_order_acquire);

    if (version == renderedVersion)
        return;

    // Tries once and does not wait. On failure renderedVersion stays old, so the next voice start
    // or block tries again.
    const auto state = settingsLock.tryEnterRead();

    if (state == ReadWriteSpinLock::ReadState::failed)
        return;

    // Copied in place, because the voice states hold the address of renderSettings.
    renderSettings.copyEngineValuesFrom (settings);

    // A change counted while the copy was made is taken at the next call.
    renderedVersion = version;

    // Only a counted entry has to be given back; leaving after any other result would upset the
    // lock's count.
    if (state == ReadWriteSpinLock::ReadState::counted)
        settingsLock.exitRead();
}

//==============================================================================
void AhdsrEnvelope::calculateBlock (int startIndex, int numValues)
{
    using namespace ahdsrHelpers;

    auto* values = getComputedValues();
    auto* s = getStateForRendering();

    if (values == nullptr || s == nullptr || numValues <= 0)
        return;

    refreshRenderSettings();

    currentState = s;
    float* out = values + startIndex;

    if (s->stage == Stage::Sustain)
    {
        // A steady sustain costs one fill; a moved sustain level glides over the span.
        const float target = s->getSustainLevel();
        const float from = s->sustainEntryLevel;
        const float delta = target - from;

        if (-nearZero < delta && delta < nearZero)
        {
            juce::FloatVectorOperations::fill (out, target, numValues);
        }
        else
        {
            // Starts at the old level and stops one step short of the new one: from 0.5 to 0.9
            // over four values gives 0.5, 0.6, 0.7, 0.8, and the next span begins at 0.9.
            for (int i = 0; i < numValues; ++i)
                out[i] = from + (float) i * delta / (float) numValues;
        }

        // The end of this span is the start of the next glide, and level is kept current so that a
        // release begins from what was last heard.
        s->sustainEntryLevel = target;
        s->level = target;
        s->active = true;
    }
    else
    {
        // A voice that reaches its sustain within this span is stepped to the end of it; the
        // cheaper path above starts with the next call.
        for (int i = 0; i < numValues; ++i)
            out[i] = s->advance();
    }

    if (isDisplayingCurrentVoice())
        updateDisplayPosition();
}

void AhdsrEnvelope::setDisplayIdle() noexcept
{
    lastDisplayedStage = Stage::Idle;

    // A voice that is reset renders no further block: its display shows idle at once instead
    // of the last position of its release.
    displayPosition.store (-1.0f);

    if (displayBuffer != nullptr)
        displayBuffer->setDisplayIndex (-1.0);
}

void AhdsrEnvelope::updateDisplayPosition() noexcept
{
    auto* s = currentState;

    if (s == nullptr)
        return;

    const double now = getMainController() != nullptr ? getMainController()->getUptime() : 0.0;

    // Checked before the interval test below, so a stage change in a block without a display
    // update still gets its own start time.
    if (s->stage != lastDisplayedStage)
    {
        lastDisplayedStage = s->stage;
        stageStartTime = now;
    }

    if (++displayCounter < displayInterval)
        return;

    displayCounter = 0;

    const float elapsedMs = (float) ((now - stageStartTime) * 1000.0);
    // A stage of no time shows its base number and avoids a division by zero. A decay of 300 ms,
    // 150 ms after it began, gives 2 + 150 / 300 = 2.5.
    const auto part = [elapsedMs] (float base, float timeMs) { return timeMs > 0.0f ? base + elapsedMs / timeMs : base; };
    float position;

    switch (s->stage)
    {
        case Stage::Attack:
        case Stage::Retrigger:  position = part ((float) (int) s->stage, s->attackTime); break;
        // Hold reads the shared setting, as its time is not taken per voice at the start.
        case Stage::Hold:       position = part (1.0f, renderSettings.holdTime); break;
        case Stage::Decay:      position = part (2.0f, s->decayTime); break;
        case Stage::Sustain:    position = 3.0f; break;
        case Stage::Release:    position = part (5.0f, s->releaseTime); break;
        case Stage::Idle:
        default:                position = -1.0f; break;
    }

    displayPosition.store (position);

    if (displayBuffer != nullptr)
        displayBuffer->setDisplayIndex ((double) position);
}

//==============================================================================
ModulationDisplayValue::QueryFunction::Ptr AhdsrEnvelope::getModulationQueryFunction (int attributeIndex) const
{
    // Attributes without a chain, such as Hold and the curves, return null.
    switch (attributeIndex)
    {
        case Attack:        return new ModulatorChain::GetModulationOutput<AttackTimeChain>();
        case AttackLevel:   return new ModulatorChain::GetModulationOutput<AttackLevelChain>();
        case Decay:         return new ModulatorChain::GetModulationOutput<DecayTimeChain>();
        case Sustain:       return new ModulatorChain::GetModulationOutput<SustainLevelChain>();
        case Release:       return new ModulatorChain::GetModulationOutput<ReleaseTimeChain>();
        default:            return nullptr;
    }
}

juce::ValueTree AhdsrEnvelope::storeAsValueTree() const
{
    // The values come from getAttribute(), so levels are saved in decibels and times after
    // limiting: a sustain gain of 0.1 is written as -20.
    auto v = EnvelopeModulator::storeAsValueTree();

    // The curves first, then the times and levels in attribute order.
    for (const int index : { (int) AttackCurve, (int) DecayCurve, (int) Attack, (int) AttackLevel, (int) Hold, (int) Decay,
                             (int) Sustain, (int) Release, (int) EcoMode })
        v.setProperty (getAttributeId (index), getAttribute (index), nullptr);

    return v;
}

void AhdsrEnvelope::restoreFromValueTree (const juce::ValueTree& v)
{
    EnvelopeModulator::restoreFromValueTree (v);

    // Without a curve the envelope takes the curve's default (1); every other value reads 0.
    setInternalAttribute (AttackCurve, (float) v.getProperty (ahdsrIds::AttackCurve, getDefaultValue (AttackCurve)));
    setInternalAttribute (DecayCurve, (float) v.getProperty (ahdsrIds::DecayCurve, getDefaultValue (DecayCurve)));

    // These go through the setter and its limits: a missing decay or release becomes 1 ms, and a
    // missing level of 0 dB means full gain, not silence.
    setInternalAttribute (Attack, (float) v.getProperty (ahdsrIds::Attack, 0.0));
    setInternalAttribute (AttackLevel, (float) v.getProperty (ahdsrIds::AttackLevel, 0.0));
    setInternalAttribute (Hold, (float) v.getProperty (ahdsrIds::Hold, 0.0));
    setInternalAttribute (Decay, (float) v.getProperty (ahdsrIds::Decay, 0.0));
    setInternalAttribute (Sustain, (float) v.getProperty (ahdsrIds::Sustain, 0.0));
    setInternalAttribute (Release, (float) v.getProperty (ahdsrIds::Release, 0.0));
    setInternalAttribute (EcoMode, (float) v.getProperty (ahdsrIds::EcoMode, 0.0));
}

} // namespace kobu
