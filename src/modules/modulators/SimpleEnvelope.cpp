/*
 * Runs a small state machine per voice, or one shared state in monophonic mode, that writes one
 * envelope level per control-rate step. startVoice() derives the attack values for that voice and
 * sets its stage, stopVoice() switches it to release, and calculateBlock() moves the level and
 * advances the stage when a limit is reached. Attack values live in the voice state and stay fixed
 * once it has started, while release values are atomics shared by all voices. Both depend on the
 * control rate, so prepareToPlay() has to come before useful rendering.
 */
#include "modules/modulators/SimpleEnvelope.h"

#include "core/modulation/ModulationQuery.h"

#include <cmath>

namespace kobu
{

namespace simpleEnvelopeConstants
{
    /** ln ((1 + 1e-4) / 1e-4): the exponential release aims at -0.0001. */
    constexpr float releaseTimeFactor = 9.210441f;

    /** ln ((1 + 0.3) / 0.3): the exponential attack aims at 1.3 and is cut off at 1. */
    constexpr float attackTimeFactor = 1.466337f;

    // The target lies below 0 so that the curve crosses the end level after a finite number of
    // steps instead of creeping towards it.
    constexpr float releaseTarget = -1.0e-4f;
    // From level 1 the curve would reach 0 after the full release time, but it is cut off here a
    // little earlier: ln (1.0001 / 0.0002) = 8.52 against 9.21, so a release of 100 ms ends after
    // about 92 ms.
    constexpr float releaseEndLevel = 1.0e-4f;
    constexpr float attackTarget = 1.3f;

    const juce::Identifier attackId ("Attack");
    const juce::Identifier releaseId ("Release");
    const juce::Identifier linearModeId ("LinearMode");
} // namespace simpleEnvelopeConstants

//==============================================================================
SimpleEnvelope::SimpleEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      EnvelopeModulator (mc, id, numVoices)
{
    using namespace simpleEnvelopeConstants;

    addAttributeIds ({ attackId, releaseId, linearModeId });
    addEditorStateId ("AttackChainShown");

    // Called from this constructor because the virtual createVoiceState() resolves to this class
    // only once the bases are built; the static casts to SimpleEnvelopeState rely on that.
    createVoiceStates();

    // The declaration has to precede createChains(). It is the only one, so the attack chain is
    // chain 0, the index getAttackChain() uses.
    chains.addDeclaration (this, "Attack Time Modulation", ModulatorChainList::Kind::VoiceStartOnly, Modulation::Gain);
    chains.createChains();

    if (auto* attackChain = getAttackChain())
        attackChain->setColour (juce::Colour (0xFFFF0000));

    updateReleaseValues();
}

SimpleEnvelope::~SimpleEnvelope() = default;

//==============================================================================
SimpleEnvelope::SimpleEnvelopeState* SimpleEnvelope::getState (int voiceIndex) const noexcept
{
    if (! juce::isPositiveAndBelow (voiceIndex, getVoiceAmount()))
        return nullptr;

    return static_cast<SimpleEnvelopeState*> (getVoiceState (voiceIndex));
}

SimpleEnvelope::SimpleEnvelopeState* SimpleEnvelope::getStateForRendering() const noexcept
{
    if (isInMonophonicMode())
        return static_cast<SimpleEnvelopeState*> (getMonophonicState());

    return getState (getCurrentVoice());
}

//==============================================================================
float SimpleEnvelope::getAttribute (int index) const
{
    switch (index)
    {
        case Attack:     return attackTime.load();
        case Release:    return releaseTime.load();
        case LinearMode: return linearMode.load() ? 1.0f : 0.0f;
        default:         break;
    }

    // This class's own parameters start at numEnvelopeAttributes, so smaller indices belong to the
    // base class and larger unknown ones give -1.
    if (index < numEnvelopeAttributes)
        return EnvelopeModulator::getAttribute (index);

    return -1.0f;
}

float SimpleEnvelope::getDefaultValue (int index) const
{
    switch (index)
    {
        case Attack:     return 5.0f;
        case Release:    return 10.0f;
        case LinearMode: return 1.0f;
        default:         break;
    }

    if (index < numEnvelopeAttributes)
        return EnvelopeModulator::getDefaultValue (index);

    return -1.0f;
}

void SimpleEnvelope::setInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case Attack:
            attackTime.store (juce::jmax (0.0f, newValue));
            break;

        case Release:
            // Stored first, because updateReleaseValues() reads the time back from the atomic.
            releaseTime.store (newValue);
            updateReleaseValues();
            break;

        case LinearMode:
            linearMode.store (newValue > 0.5f);
            // Only the values of the active mode are kept up to date, so a change of mode has to
            // derive them again.
            updateReleaseValues();
            break;

        default:
            if (index < numEnvelopeAttributes)
                EnvelopeModulator::setInternalAttribute (index, newValue);

            break;
    }
}

ModulationDisplayValue::QueryFunction::Ptr SimpleEnvelope::getModulationQueryFunction (int attributeIndex) const
{
    if (attributeIndex == Attack)
        return new ModulatorChain::GetModulationOutput<0>();

    return nullptr;
}

void SimpleEnvelope::updateReleaseValues() noexcept
{
    using namespace simpleEnvelopeConstants;

    const auto controlRate = (float) getControlRate();

    // Derived again when the envelope is prepared; before that the control rate is unknown.
    if (controlRate <= 0.0f)
        return;

    // A negative time is kept as given but releases like 0: derived as it is, the step (or
    // the coefficient) would raise the level without end.
    const float release = juce::jmax (0.0f, releaseTime.load());

    if (linearMode.load())
    {
        // For 10 ms at a control rate of 6000 Hz this is 1 / 60, so a fall from 1 takes about 60
        // steps. A release of 0 gives an infinite step, which ends the voice at its first computed
        // value.
        releaseStep.store (1.0f / (release / 1000.0f * controlRate));
    }
    else
    {
        // For 10 ms at 6000 Hz the coefficient is exp (-9.21 / 60), about 0.858. With a release of
        // 0 it is 0, the base equals the target, and one step falls below the end level.
        const float coefficient = release != 0.0f ? std::exp (-releaseTimeFactor / (0.001f * controlRate * release)) : 0.0f;
        releaseCoefficient.store (coefficient);
        releaseBase.store ((1.0f - coefficient) * releaseTarget);
    }
}

void SimpleEnvelope::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The base class comes first: the release values derived below need the new control rate.
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);

    setInternalAttribute (Attack, attackTime.load());
    setInternalAttribute (Release, releaseTime.load());

    chains.prepareToPlay (sampleRate, samplesPerBlock);
}

//==============================================================================
juce::ValueTree SimpleEnvelope::storeAsValueTree() const
{
    using namespace simpleEnvelopeConstants;

    auto v = EnvelopeModulator::storeAsValueTree();

    v.setProperty (attackId, (double) attackTime.load(), nullptr);
    v.setProperty (releaseId, (double) releaseTime.load(), nullptr);
    v.setProperty (linearModeId, linearMode.load() ? 1 : 0, nullptr);
    return v;
}

void SimpleEnvelope::restoreFromValueTree (const juce::ValueTree& v)
{
    using namespace simpleEnvelopeConstants;

    // Missing properties read as 0 ms for both times and as linear for the mode. The mode is set
    // last and derives the release values again from the time restored just before it.
    EnvelopeModulator::restoreFromValueTree (v);

    setInternalAttribute (Attack, (float) (double) v.getProperty (attackId, 0.0));
    setInternalAttribute (Release, (float) (double) v.getProperty (releaseId, 0.0));
    setInternalAttribute (LinearMode, (float) (double) v.getProperty (linearModeId, 1.0));
}

//==============================================================================
float SimpleEnvelope::startVoice (int voiceIndex)
{
    using namespace simpleEnvelopeConstants;

    SimpleEnvelopeState* state = nullptr;
    const bool monophonic = isInMonophonicMode();

    if (monophonic)
    {
        state = static_cast<SimpleEnvelopeState*> (getMonophonicState());

        if (state == nullptr)
            return 0.0f;

        // Legato: without retrigger only the first held key starts the attack, and later keys
        // carry on from the current level. The count must already include the new key, since 1
        // means it is the only one held.
        if (! shouldRetrigger() && getNumPressedKeys() != 1)
            return state->value;
    }
    else
    {
        state = getState (voiceIndex);

        if (state == nullptr)
            return 0.0f;

        // A voice taken over while still sounding drops to 0 first, so its attack starts from
        // silence. The monophonic state skips this and rises from its present level.
        if (state->stage != idleStage)
            reset (voiceIndex);
    }

    float attackFactor = 1.0f;

    if (auto* attackChain = getAttackChain(); attackChain != nullptr && ! attackChain->isBypassed()
                                              && attackChain->hasActiveModulators().load())
    {
        // The chain starts the voice before its value for that voice is read.
        attackChain->startVoice (voiceIndex);
        attackFactor = attackChain->getVoiceStartValue (voiceIndex);
    }

    // A factor of 0.5 on 5 ms gives 2.5 ms, which is 15 steps at 6000 Hz and a linear step of 1 /
    // 15.
    const float t = attackFactor * attackTime.load();
    const auto controlRate = (float) getControlRate();

    if (linearMode.load())
    {
        // With no attack time or no control rate the step is 1, so the first computed value is
        // already full level.
        state->attackStep = (t > 0.0f && controlRate > 0.0f) ? 1.0f / (t / 1000.0f * controlRate) : 1.0f;
    }
    else
    {
        // A coefficient of 0 makes the base 1.3, which calculateBlock() cuts to 1 at the first
        // step. Otherwise the level approaches 1.3 and crosses 1 after about the attack time.
        state->attackCoefficient = (t != 0.0f && controlRate > 0.0f) ? std::exp (-attackTimeFactor / (controlRate * 0.001f * t)) : 0.0f;
        state->attackBase = (1.0f - state->attackCoefficient) * attackTarget;
    }

    if (monophonic)
        state->stage = shouldRetrigger() ? retriggerStage : attackStage;
    else
        state->stage = attackStage;

    // Only the returned value jumps to 1 here; the level in the state changes when
    // calculateBlock() runs.
    return t <= 0.0f ? 1.0f : 0.0f;
}

void SimpleEnvelope::stopVoice (int voiceIndex)
{
    EnvelopeModulator::stopVoice (voiceIndex);

    if (isInMonophonicMode())
    {
        if (getNumPressedKeys() == 0)
            if (auto* state = static_cast<SimpleEnvelopeState*> (getMonophonicState()))
                state->stage = releaseStage;

        return;
    }

    // The release starts from the current level, so a linear release from 0.5 takes half the
    // release time. An idle voice sent here has level 0 and falls back to idle at its first
    // computed value.
    if (auto* state = getState (voiceIndex))
        state->stage = releaseStage;
}

void SimpleEnvelope::reset (int voiceIndex)
{
    if (isInMonophonicMode())
        return;

    // Only the voice started last clears the display, so silencing an older one leaves the newer
    // voice's value shown.
    if (voiceIndex == getLastStartedVoice())
        setDisplayValue (1, 0.0f);

    if (auto* state = getState (voiceIndex))
    {
        state->stage = idleStage;
        state->value = 0.0f;
    }
}

bool SimpleEnvelope::isPlaying (int voiceIndex) const
{
    if (isInMonophonicMode())
        return true;

    auto* state = getState (voiceIndex);
    return state != nullptr && state->stage != idleStage;
}

void SimpleEnvelope::handleKobuEvent (const KobuEvent& e)
{
    // The base class sees the event before the voices are stopped, because stopVoice() checks the
    // number of pressed keys in monophonic mode.
    EnvelopeModulator::handleKobuEvent (e);

    if (e.isAllNotesOff())
        for (int i = 0; i < getVoiceAmount(); ++i)
            stopVoice (i);

    if (auto* attackChain = getAttackChain(); attackChain != nullptr && ! attackChain->isBypassed()
                                              && attackChain->hasActiveModulators().load())
        attackChain->handleKobuEvent (e);
}

//==============================================================================
bool SimpleEnvelope::getSteadyValue (int voiceIndex, float& value) const noexcept
{
    if (isInMonophonicMode())
        return false;

    auto* state = getState (voiceIndex);

    // Attack, retrigger and release still move the level, so the caller has to compute the span;
    // value is left untouched then.
    if (state == nullptr || ! (state->stage == sustainStage || state->stage == idleStage))
        return false;

    value = state->stage == sustainStage ? 1.0f : 0.0f;
    return true;
}

void SimpleEnvelope::calculateBlock (int startIndex, int numValues)
{
    using namespace simpleEnvelopeConstants;

    auto* values = getComputedValues();
    auto* state = getStateForRendering();

    if (values == nullptr || state == nullptr || numValues <= 0)
        return;

    values += startIndex;

    // Neither stage can change within the span, so a fill replaces the loop.
    if (state->stage == sustainStage || state->stage == idleStage)
    {
        juce::FloatVectorOperations::fill (values, state->stage == sustainStage ? 1.0f : 0.0f, numValues);
        return;
    }

    // Read once per span, so a parameter change made meanwhile reaches the voice with the next
    // span.
    const bool linear = linearMode.load();
    const float step = releaseStep.load();
    const float coefficient = releaseCoefficient.load();
    const float base = releaseBase.load();

    for (int i = 0; i < numValues; ++i)
    {
        // A retrigger turns into a plain attack at the first value and keeps the level, so the
        // restart makes no jump to 0.
        if (state->stage == retriggerStage)
            state->stage = attackStage;

        switch (state->stage)
        {
            case attackStage:
                state->value = linear ? state->value + state->attackStep
                                      : state->value * state->attackCoefficient + state->attackBase;

                // The overshoot is cut to exactly 1, the level that the sustain fill writes from
                // the next span on.
                if (state->value >= 1.0f)
                {
                    state->value = 1.0f;
                    state->stage = sustainStage;
                }

                break;

            case releaseStage:
                if (linear)
                {
                    state->value -= step;

                    if (state->value <= 0.0f)
                    {
                        state->value = 0.0f;
                        state->stage = idleStage;
                    }
                }
                else
                {
                    // Repeated, this settles at the release target, since the base is (1 -
                    // coefficient) times that target.
                    state->value = state->value * coefficient + base;

                    if (state->value <= releaseEndLevel)
                    {
                        state->value = 0.0f;
                        state->stage = idleStage;
                    }
                }

                break;

            // Sustain and idle, when reached within the span, hold their level of 1 or 0 for the
            // values that remain.
            default:
                break;
        }

        values[i] = state->value;
    }
}

} // namespace kobu
