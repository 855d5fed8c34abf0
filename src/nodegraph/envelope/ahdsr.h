#pragma once

#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/data/AhdsrRingBufferProperties.h"
#include "nodegraph/data/DisplayBufferBase.h"
#include "nodegraph/dsp/AhdsrBase.h"
#include "nodegraph/envelope/envelope_base.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace vantra::envelope
{

/** "envelope.ahdsr": an attack-hold-decay-sustain-release envelope that notes or its "Gate"
    parameter open and close. Each sample advances the envelope one step (the AHDSR engine,
    pimpl::ahdsr_base) and multiplies the audio by its level (one channel, or the first two of
    more); after each block or frame the level goes out as CV while the envelope is active and
    the open state as Gate when it changes (envelope_base).

    The engine's shared times stay at their defaults: every state's time factors are 0.5 and
    the node passes twice each time, so the effective times are the parameters. "Sustain" is
    the states' sustain factor, "AttackLevel" their attack target (an attack level at or below
    the sustain ends the attack in the sustain); Hold, AttackCurve and Retrigger are shared
    by all voices. The hold length is kept in samples and made again
    from the stored milliseconds whenever the sample rate changes.

    The display buffer carries the AHDSR property object (nine display values) and, about 30
    times a second, the stage position as its display index: -1 idle, 0 + fraction attack,
    1 + fraction hold, 2 + fraction decay, 3 sustain, 4 + fraction retrigger, 5 + fraction
    release.

    One voice: notes go through the key tracking of envelope_base (held notes, pedal,
    all-notes-off; "Retrigger" restarts the attack at every note-on). 256 voices: each voice's
    note-on and note-off open and close its own envelope; controllers are ignored. A setter,
    prepare or reset while a voice renders reaches that voice, outside any voice all of them.

    Audio thread: one advance and one multiplication per sample and channel; exp and pow run
    only in the setters and in prepare().
*/
template <int NV, typename ParameterType>
class ahdsr : public pimpl::envelope_base<ParameterType>,
              public pimpl::ahdsr_base,
              public data::display_buffer_base<true>
{
public:
    using Base = pimpl::envelope_base<ParameterType>;
    using State = pimpl::ahdsr_base::state_base;

    enum Parameters
    {
        Attack = 0,
        AttackLevel,
        Hold,
        Decay,
        Sustain,
        Release,
        AttackCurve,
        Retrigger,
        Gate,
        numParameters
    };

    /** Display updates per second. */
    static constexpr double displayRefreshRate = 30.0;

    /** ln (0.5) / ln (300 / 10000): 300 ms in the middle of a time control. */
    static constexpr float timeSkew = 0.19767167714233636f;

    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("ahdsr");
        return id;
    }

    ahdsr() : Base (getStaticId())
    {
        setCurvedStageTime (0.0f);

        for (int v = 0; v < NV; ++v)
        {
            auto& s = states[v];
            s.setOwner (this);
            s.stage = Stage::Idle;
            s.level = 0.0f;
            s.holdCounter = 0;
            s.active = false;
            s.attackTimeFactor = 0.5f;
            s.attackLevelFactor = 1.0f;
            s.decayTimeFactor = 0.5f;
            s.sustainLevelFactor = 1.0f;
            s.releaseTimeFactor = 0.5f;
            s.attackTarget = 1.0f;
            s.attackCoefficient = 0.0f;
            s.attackOffset = 1.0f;
            s.decayCoefficient = 0.0f;
            s.decayOffset = 1.0f;
            s.releaseCoefficient = 0.0f;
            s.releaseOffset = 1.0f;
            s.sustainEntryLevel = 1.0f;
            s.attackTime = s.decayTime = s.releaseTime = 0.0f;
        }
    }

    static juce::String getDescription()                    { return "The AHDSR envelope from KOBU"; }
    static constexpr bool isPolyphonic()                    { return NV > 1; }
    static constexpr bool isProcessingKobuEvent()           { return true; }

    //==============================================================================
    void initialise (void* node) override
    {
        Base::initialise (node);
    }

    void requestPropertyType (kobu::SimpleRingBuffer& buffer) override
    {
        buffer.requestPropertyObject (displayPropertyType);
    }

    /** Connects the ring and gives it the AHDSR property object over this engine. */
    void setExternalData (const brel::ExternalData& newData, int slotIndex) override
    {
        display_buffer_base::setExternalData (newData, slotIndex);

        if (ringBuffer != nullptr)
            AhdsrRingBufferProperties::installFor (*ringBuffer, this);
    }

    void prepare (PrepareSpecs specs) override
    {
        preparedSpecs = specs;
        states.prepare (specs);

        if (specs.sampleRate > 0.0)
        {
            sampleRate = specs.sampleRate;

            // Hold is stored in milliseconds; its length in samples follows the rate.
            holdLength = (float) (sampleRate / 1000.0 * (double) holdTime);
        }

        if (specs.blockSize > 0)
        {
            displayDivider = std::max (1, juce::roundToInt (sampleRate / (double) specs.blockSize / displayRefreshRate));
            samplesPerDisplayUpdate = displayDivider * specs.blockSize;
            displayCounter = 0;
        }

        setCurvedStageTime (decayCurve);

        states.forEach ([] (State& s)
        {
            s.updateAttack();
            s.updateDecay();
            s.updateRelease();
        });
    }

    void reset() noexcept
    {
        this->clearHeldNotes();
        states.forEach ([] (State& s) { s.stage = Stage::Idle; });

        if constexpr (NV == 1)
            this->sendGate (false);
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        auto& s = states.get();
        const bool wasActive = s.active;

        if ((s.stage == Stage::Sustain || s.stage == Stage::Idle) && d.numSamples > 0)
        {
            // Every step of these stages gives the same level: one step, one gain.
            const float v = s.advance();

            for (int c = 0; c < std::min (d.numChannels, 2); ++c)
                juce::FloatVectorOperations::multiply (d.channels[c], v, d.numSamples);
        }
        else if (d.numChannels == 1)
        {
            auto* c = d.channels[0];

            for (int i = 0; i < d.numSamples; ++i)
                c[i] *= s.advance();
        }
        else if (d.numChannels >= 2)
        {
            auto* l = d.channels[0];
            auto* r = d.channels[1];

            for (int i = 0; i < d.numSamples; ++i)
            {
                const float v = s.advance();
                l[i] *= v;
                r[i] *= v;
            }
        }

        afterProcessing (s, wasActive, d.numSamples);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        auto& s = states.get();
        const bool wasActive = s.active;
        const float v = s.advance();

        for (auto& sample : frame)
            sample *= v;

        afterProcessing (s, wasActive, 1);
    }

    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        this->template handleGateEvent<NV> (e, retrigger, [this] (double v) { setGate (v); });
    }

    //==============================================================================
    template <int P>
    void setParameter (double value) noexcept
    {
        const auto v = pimpl::ahdsr_base::sanitise ((float) value);
        postContentChange (P);

        if constexpr (P == Attack)
        {
            displayValues[0] = v;
            states.forEach ([v] (State& s) { s.setScaledStageTime (2.0f * v); });
        }
        else if constexpr (P == AttackLevel)
        {
            displayValues[1] = toDecibels (v);
            states.forEach ([v] (State& s) { s.attackTarget = v; s.updateAttack(); });
        }
        else if constexpr (P == Hold)
        {
            displayValues[2] = v;
            holdTime = std::clamp (v, 0.0f, 30000.0f);
            holdLength = (float) (sampleRate / 1000.0 * (double) holdTime);
        }
        else if constexpr (P == Decay)
        {
            displayValues[3] = v;
            states.forEach ([v] (State& s) { s.setScaledLevelAndTime (2.0f * v); });
        }
        else if constexpr (P == Sustain)
        {
            displayValues[4] = toDecibels (v);
            states.forEach ([v] (State& s) { s.sustainLevelFactor = v; s.updateAttack(); s.updateRelease(); s.updateDecay(); });
        }
        else if constexpr (P == Release)
        {
            displayValues[5] = v;
            states.forEach ([v] (State& s) { s.setExponentialStageTime (2.0f * v); });
        }
        else if constexpr (P == AttackCurve)
        {
            displayValues[6] = v;
            setAttackCurve (v);
            states.forEach ([] (State& s) { s.updateAttack(); });
        }
        else if constexpr (P == Retrigger)
        {
            displayValues[7] = v;
            retrigger = v > 0.5f;
        }
        else if constexpr (P == Gate)
        {
            applyGate (v);
        }
    }

    /** Opens (above 0.5) or closes the gate of the selected states, as the "Gate" parameter. */
    void setGate (double v) noexcept
    {
        postContentChange (Gate);
        applyGate (pimpl::ahdsr_base::sanitise ((float) v));
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<ahdsr> b (*this, list);
        b.template add<Attack> ("Attack", 0.0f, 10000.0f, 0.1f, timeSkew, 10.0f, "Time");
        b.template add<AttackLevel> ("AttackLevel", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, "NormalizedPercentage");
        b.template add<Hold> ("Hold", 0.0f, 10000.0f, 0.1f, timeSkew, 20.0f, "Time");
        b.template add<Decay> ("Decay", 0.0f, 10000.0f, 0.1f, timeSkew, 300.0f, "Time");
        b.template add<Sustain> ("Sustain", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "NormalizedPercentage");
        b.template add<Release> ("Release", 0.0f, 10000.0f, 0.1f, timeSkew, 20.0f, "Time");
        b.template add<AttackCurve> ("AttackCurve", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "NormalizedPercentage");
        b.template addWithNames<Retrigger> ("Retrigger", { "Off", "On" }, 0.0f);
        b.template addWithNames<Gate> ("Gate", { "Off", "On" }, 0.0f);
    }

    //==============================================================================
    /** The state of a voice (0 for the one-voice form). */
    const State& getState (int voice = 0) noexcept          { return states[voice]; }

    int getDisplayDivider() const noexcept                  { return displayDivider; }

    /** The stage position the display shows for a state (and the elapsed-time bookkeeping
        that goes with it).
    */
    double updateStagePosition (const State& s) noexcept
    {
        const int k = (int) s.stage;
        double elapsed = 0.0;

        if (k == lastDisplayedStage)
        {
            elapsed = (double) samplesInDisplayedStage * 1000.0 / sampleRate;
        }
        else
        {
            samplesInDisplayedStage = 0;
            lastDisplayedStage = k;
        }

        const auto fraction = [elapsed] (float t) { return t > 0.0f ? elapsed / (double) t : 0.0; };

        switch (s.stage)
        {
            case Stage::Attack:     return 0.0 + fraction (s.attackTime);
            case Stage::Hold:       return 1.0 + fraction (holdTime);
            case Stage::Decay:      return 2.0 + fraction (s.decayTime);
            case Stage::Sustain:    return 3.0;
            case Stage::Retrigger:  return 4.0 + fraction (s.attackTime);
            case Stage::Release:    return 5.0 + fraction (s.releaseTime);
            case Stage::Idle:
            default:                return -1.0;
        }
    }

    /** 20 log10 (v) for v in 0 ... 1, not below -100 (-100 for 0). */
    static float toDecibels (float v) noexcept
    {
        const float g = std::clamp (v, 0.0f, 1.0f);
        return g > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (g)) : -100.0f;
    }

private:
    void applyGate (float v) noexcept
    {
        displayValues[8] = v;
        const bool open = v > 0.5f;

        states.forEach ([open] (State& s)
        {
            if (open)
                s.stage = s.stage == Stage::Idle ? Stage::Attack : Stage::Retrigger;
            else if (s.stage != Stage::Idle)
                s.stage = Stage::Release;
        });
    }

    void postContentChange (int index) noexcept
    {
        if (ringBuffer != nullptr)
            ringBuffer->sendEvent (kobu::ComplexDataUIUpdaterBase::EventType::ContentChange, index, juce::sendNotificationAsync);
    }

    void afterProcessing (State& s, bool wasActive, int numSamples) noexcept
    {
        this->updateOutputs (wasActive, s.active, s.level);

        displayCounter += numSamples;

        if (displayCounter >= samplesPerDisplayUpdate)
        {
            displayCounter %= samplesPerDisplayUpdate;

            if (ringBuffer != nullptr)
                ringBuffer->setDisplayIndex (updateStagePosition (s));
        }

        samplesInDisplayedStage += numSamples;
    }

    PolyData<State, NV> states;

    int displayDivider = 1;
    int samplesPerDisplayUpdate = 1;
    int displayCounter = 0;
    int lastDisplayedStage = (int) Stage::Idle;
    int64_t samplesInDisplayedStage = 0;

    JUCE_DECLARE_NON_COPYABLE (ahdsr)
};

} // namespace vantra::envelope
