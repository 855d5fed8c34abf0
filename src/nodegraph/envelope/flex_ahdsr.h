#pragma once

#include "nodegraph/NodeBase.h"
#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/data/DataBase.h"
#include "nodegraph/data/FlexAhdsrBase.h"
#include "nodegraph/dsp/ParameterLimits.h"
#include "nodegraph/envelope/envelope_base.h"
#include "nodegraph/envelope/flex_ahdsr_properties.h"
#include "nodegraph/envelope/flex_ahdsr_state.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"
#include "complexdata/SimpleRingBuffer.h"

#include <atomic>
#include <cmath>

namespace vantra::envelope
{

/** "envelope.flex_ahdsr": an AHDSR envelope with draggable curves and three playback modes
    ("Trigger", "Note", "Loop"; see pimpl::flex_ahdsr_state) that shapes the audio with its
    value and sends the value and a gate through "CV" and "Gate".

    A block multiplies a single channel, or the first two channels by one value per frame
    (further channels pass unchanged). A frame takes the value itself into its first sample
    and leaves the second as it is, so that a frame container carries the envelope as a
    signal.

    The one-voice type follows the keys through the envelope base (the first note starts it,
    the last release, or the pedal going up, releases it, all-notes-off releases at once); the
    256-voice type starts the rendered voice at each note-on (again from its current value)
    and releases it at its note-off.

    Its display buffer (kind 2003) shows the ten values of getDisplayState(); values dragged on
    the graph come back through setParameterFromDisplay(), which hands them to DragHandler (an
    undoable parameter change) or, when that cannot, applies them directly.

    Parameters: "Attack", "Hold", "Decay", "Sustain", "Release", "Mode", "AttackLevel",
    "AttackCurve", "DecayCurve", "ReleaseCurve". Times are milliseconds, kept so that prepare
    recomputes them at a new rate; levels and curves glide over 20 ms while their stage runs.

    Audio thread: processing, events, prepare and reset never allocate or lock.
*/
template <int NV, typename ParameterType, typename DragHandler>
class flex_ahdsr : public mothernode,
                   public kobu::flex_ahdsr_base,
                   public data::base,
                   public pimpl::envelope_base<ParameterType>
{
public:
    using State = pimpl::flex_ahdsr_state;
    using Base = pimpl::envelope_base<ParameterType>;

    enum Parameters { Attack, Hold, Decay, Sustain, Release, Mode, AttackLevel, AttackCurve, DecayCurve, ReleaseCurve, numParameters };

    flex_ahdsr() : Base ("flex_ahdsr") {}

    ~flex_ahdsr() override
    {
        if (ringBuffer != nullptr && ringBuffer->getCurrentWriter() == this)
            ringBuffer->setCurrentWriter (nullptr);
    }

    static constexpr bool isPolyphonic()            { return NV > 1; }
    static constexpr bool isProcessingKobuEvent()   { return true; }

    static juce::String getDescription()            { return "A more advanced AHDSR with draggable curves & more playback modes"; }

    //==============================================================================
    void initialise (void* node) override
    {
        Base::initialise (node);

        if constexpr (requires (DragHandler& h, NodeBase* n) { h.setNode (n); })
            dragHandler.setNode (dynamic_cast<NodeBase*> (static_cast<ObjectWithValueTree*> (node)));
    }

    void prepare (PrepareSpecs specs)
    {
        sampleRate = specs.sampleRate;

        if (! (sampleRate > 0.0))
            return;

        states.prepare (specs);
        const int steps = (int) std::nearbyint (0.02 * sampleRate);

        states.forEach ([&] (State& s)
        {
            s.setRampSteps (steps);

            for (int p : { Attack, Hold, Decay, Release })
                s.records[recordOf (p)].time = toSamples (kept[p].load (std::memory_order_relaxed));
        });

        reset();
    }

    void reset() noexcept
    {
        this->clearHeldNotes();
        states.forEach ([] (State& s) { s.rest(); });
        this->sendGate (false);

        if (ringBuffer != nullptr)
            ringBuffer->setDisplayIndex (0.0);
    }

    //==============================================================================
    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        this->template handleGateEvent<NV> (e, false, [this] (double gate)
        {
            if (gate > 0.5)
                states.forEach ([] (State& s) { s.start(); });
            else
                states.forEach ([] (State& s) { s.release(); });
        });
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        auto& s = states.get();
        const bool wasActive = s.wasActive();

        if (d.numChannels == 1)
        {
            for (int i = 0; i < d.numSamples; ++i)
                d.channels[0][i] *= s.tick();
        }
        else if (d.numChannels >= 2)
        {
            float* left = d.channels[0];
            float* right = d.channels[1];

            for (int i = 0; i < d.numSamples; ++i)
            {
                const float v = s.tick();
                left[i] *= v;
                right[i] *= v;
            }
        }
        else
        {
            for (int i = 0; i < d.numSamples; ++i)
                s.tick();
        }

        s.gateOpen = s.isActive();
        this->updateOutputs (wasActive, s.gateOpen, s.lastOutput);

        if (displayPositionOn && ringBuffer != nullptr)
            ringBuffer->setDisplayIndex ((double) s.getDisplayPosition());
    }

    /** One tick for the frame: the value replaces the first sample, the others stay. */
    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        auto& s = states.get();
        const bool wasActive = s.wasActive();
        const float v = s.tick();

        if (frame.size() > 0)
            frame[0] = v;

        s.gateOpen = s.isActive();
        this->updateOutputs (wasActive, s.gateOpen, s.lastOutput);
    }

    //==============================================================================
    template <int P>
    void setParameter (double v) noexcept
    {
        applyValue (P, v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        // The time controls put 2000 ms at their middle.
        const float timeSkew = (float) (std::log (0.5) / std::log (2000.0 / 30000.0));

        parameter::DefinitionBuilder<flex_ahdsr> b (*this, list);
        b.template add<Attack> ("Attack", 0.0f, 30000.0f, 0.0f, timeSkew, 5.0f, "Time");
        b.template add<Hold> ("Hold", 0.0f, 30000.0f, 0.0f, timeSkew, 0.0f, "Time");
        b.template add<Decay> ("Decay", 0.0f, 30000.0f, 0.0f, timeSkew, 100.0f, "Time");
        b.template add<Sustain> ("Sustain", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "NormalizedPercentage");
        b.template add<Release> ("Release", 0.0f, 30000.0f, 0.0f, timeSkew, 300.0f, "Time");
        b.template addWithNames<Mode> ("Mode", { "Trigger", "Note", "Loop" }, 1.0f);
        b.template add<AttackLevel> ("AttackLevel", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, "NormalizedPercentage");
        b.template add<AttackCurve> ("AttackCurve", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "NormalizedPercentage");
        b.template add<DecayCurve> ("DecayCurve", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "NormalizedPercentage");
        b.template add<ReleaseCurve> ("ReleaseCurve", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "NormalizedPercentage");
    }

    //==============================================================================
    void setExternalData (const brel::ExternalData& newData, int slotIndex) override
    {
        if (ringBuffer != nullptr && ringBuffer->getCurrentWriter() == this)
            ringBuffer->setCurrentWriter (nullptr);

        data::base::setExternalData (newData, slotIndex);
        ringBuffer = dynamic_cast<kobu::SimpleRingBuffer*> (newData.obj);

        if (ringBuffer == nullptr)
            return;

        ringBuffer->setCurrentWriter (this);
        pimpl::flex_ahdsr_properties::installFor (*ringBuffer, this);
    }

    /** Attack, hold, decay (ms), sustain, release (ms), 0, the effective attack level and the
        three curve settings: the targets that every voice's levels and curves move to, read from
        the kept values (the voice states belong to the audio thread).
    */
    void getDisplayState (float* values) const override
    {
        const auto value = [this] (int p) { return (float) kept[p].load (std::memory_order_relaxed); };
        const auto curve = [&] (int p) { return State::curveSetting (State::curveExponent (kept[p].load (std::memory_order_relaxed))); };

        values[0] = value (Attack);
        values[1] = value (Hold);
        values[2] = value (Decay);
        values[3] = value (Sustain);
        values[4] = value (Release);
        values[5] = 0.0f;
        values[6] = std::fmax (value (AttackLevel), value (Sustain));
        values[7] = curve (AttackCurve);
        values[8] = curve (DecayCurve);
        values[9] = curve (ReleaseCurve);
    }

    void setParameterFromDisplay (int index, double value) override
    {
        if (dragHandler.setParameterValue (index, value))
            return;

        if (juce::isPositiveAndBelow (index, (int) numParameters))
            applyValue (index, value);
    }

    /** Applies a parameter value by index, as its parameter callback does: to the voice
        states (applyToStates()) and to the kept values (keepValue()).
    */
    void applyValue (int index, double v) noexcept
    {
        if (! juce::isPositiveAndBelow (index, (int) numParameters))
            return;

        applyToStates (index, v);
        keepValue (index, v);
    }

    /** Keeps a parameter value, which the display shows and a prepare computes the lengths
        from, and tells the display; the voice states are left as they are. Any thread but
        the audio thread: an owner that renders on another thread keeps the value here and
        has each voice take it up with applyToStates() on the audio thread.
    */
    void keepValue (int index, double v) noexcept
    {
        if (! juce::isPositiveAndBelow (index, (int) numParameters))
            return;

        kept[index].store (v, std::memory_order_relaxed);

        if (ringBuffer != nullptr)
            ringBuffer->sendEvent (kobu::ComplexDataUIUpdaterBase::EventType::ContentChange, index, juce::sendNotificationAsync);
    }

    /** Applies a parameter value to the selected voice states only: every voice while none is
        rendered, else the rendered one.
    */
    void applyToStates (int index, double v) noexcept
    {
        switch (index)
        {
            case Attack: case Hold: case Decay: case Release:
            {
                const float t = toSamples (v);
                states.forEach ([&] (State& s) { s.records[recordOf (index)].time = t; });
                break;
            }
            case Sustain:       states.forEach ([&] (State& s) { s.setSustain ((float) v); }); break;
            case AttackLevel:   states.forEach ([&] (State& s) { s.setAttackLevel ((float) v); }); break;
            case Mode:          states.forEach ([&] (State& s) { s.mode = kobu::ParameterLimits::toInt (v); }); break;
            case AttackCurve:   states.forEach ([&] (State& s) { s.records[State::Attack].curve.setTarget (State::curveExponent (v)); }); break;
            case DecayCurve:    states.forEach ([&] (State& s) { s.records[State::Decay].curve.setTarget (State::curveExponent (v)); }); break;
            case ReleaseCurve:  states.forEach ([&] (State& s) { s.records[State::Release].curve.setTarget (State::curveExponent (v)); }); break;
            default:            break;
        }
    }

    DragHandler& getDragHandler() noexcept          { return dragHandler; }
    kobu::SimpleRingBuffer* getRingBuffer() const noexcept { return ringBuffer.get(); }

    /** The state of a voice (for the display and tests). */
    const State& getState (int voice = 0) const noexcept { return states[voice]; }

    bool displayPositionOn = true;

private:
    static constexpr int recordOf (int parameter) noexcept
    {
        return parameter == Attack ? State::Attack : parameter == Hold ? State::Hold
             : parameter == Decay ? State::Decay : State::Release;
    }

    /** A stage length; a time below 0 (or not a number) plays as 0 and skips its stage; a
        negative length would hold the stage with no output forever.
    */
    float toSamples (double ms) const noexcept      { return ms > 0.0 ? (float) ms * 0.001f * (float) sampleRate : 0.0f; }

    kobu::SimpleRingBuffer::Ptr ringBuffer;
    double sampleRate = 44100.0;
    PolyData<State, NV> states;
    // The last value of every parameter, as the voice states start: times in ms, sustain 0.5,
    // Note mode, attack level 1, straight curves.
    std::atomic<double> kept[numParameters] { 5.0, 0.0, 300.0, 0.5, 300.0, 1.0, 1.0, 0.5, 0.5, 0.5 };
    DragHandler dragHandler;
};

} // namespace vantra::envelope
