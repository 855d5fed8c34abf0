#pragma once

#include "complexdata/ModPlotterPropertyObject.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/SmoothedFloat.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/data/DisplayBufferBase.h"
#include "nodegraph/dsp/NoteEvent.h"
#include "nodegraph/modulation/ControlRateValues.h"
#include "nodegraph/modulation/SignalSource.h"

#include <algorithm>
#include <cmath>

namespace vantra::modulation
{

/** How a picked-up value x becomes the output, with V the next value of the first smoother and
    I that of the second (each advances once per value where the mode uses them):

    0 V·I·x + V - I, 1 I·x + V, 2 I·(2x - 1) + V (each clamped to 0 ... 1), 3 and 4 x as it is,
    5 V·(I·x + 1 - I) (not clamped); any other mode clamps x only.
*/
struct TargetModeStage
{
    static float apply (int mode, float x, SmoothedFloat& first, SmoothedFloat& second) noexcept
    {
        switch (mode)
        {
            case 0: { const auto i = second.advance(); const auto v = first.advance(); return std::clamp (v * i * x + v - i, 0.0f, 1.0f); }
            case 1: { const auto i = second.advance(); const auto v = first.advance(); return std::clamp (i * x + v, 0.0f, 1.0f); }
            case 2: { const auto i = second.advance(); const auto v = first.advance(); return std::clamp (i * (2.0f * x - 1.0f) + v, 0.0f, 1.0f); }
            case 3:
            case 4: return x;
            case 5: { const auto i = second.advance(); const auto v = first.advance(); return v * (i * x + 1.0f - i); }
            default: return std::clamp (x, 0.0f, 1.0f);
        }
    }
};

/** The modulation-target base of the pickups that bring a signal of the module tree into a
    network: a runtime target of one kind and source hash that copies the SignalSource its
    source hands over, reads one slot of it per voice, and turns what it reads into values at
    the network's rate.

    A source at the network's rate is read sample for sample; one at an eighth of it is read as
    8-sample linear ramps; preparing with a source at any other rate fails with "Samplerate
    mismatch" and the node then processes nothing (no source at all: the same, silently). A
    slot that gives nothing yields the first smoother's value.

    A block goes either into a destination (whole-block form: the first channel while
    "ProcessSignal" is on, or a node's own buffer) or yields one value (the audio untouched).
    The Mode stage (TargetModeStage) then runs over the values, a display gets the first value,
    and the first value becomes the modulation output.

    With NV voices every voice keeps its reading, read position, ramp and smoothers; a refresh
    outside a voice reaches all of them. The output belongs to the node.

    Config gives: hasDisplay (the node writes its display buffer), perSampleSmoothing (the
    smoothers advance per value always; otherwise per value only when the signal was written
    at prepare), and fixedMode (a TargetMode value, or -1 when a parameter sets it).

    Threads: connection messages and onValue() come from the thread that connects the node or
    rebuilds the source; they are kept from overlapping processing by the runtime-target
    system. Processing never allocates, waits or throws.
*/
template <int NV, int Hash, int Kind, typename Config>
class mod_base : public data::display_buffer_base<Config::hasDisplay>,
                 public polyphonic_base,
                 public signal_target
{
public:
    static constexpr int numVoices = NV;

    struct VoiceState
    {
        float lastValue = 0.0f;
        SmoothedFloat first, second;
        SlotValue reading;
        int readPosition = 0;
        int rampPhase = 0;
    };

    enum RateRelation { Unknown = 0, ControlRate, AudioRate, Mismatch };

    mod_base (const juce::Identifier& nodeId)
        : polyphonic_base (nodeId, true),
          signal_target (Kind, Hash)
    {
        NodePropertyRegistry::addNodeWithProperty (nodeId, "IsFixRuntimeTarget");
    }

    ~mod_base() override
    {
        disconnectFromSource();
    }

    static constexpr bool isPolyphonic()            { return NV > 1; }
    static constexpr bool isProcessingKobuEvent()   { return true; }

    /** The runtime target the node's wrapper hands connection messages to. */
    kobu::runtime_target::target_base* getRuntimeTarget() noexcept { return this; }

    //==============================================================================
    /** Takes the display buffer. A buffer that already plots modulation when the node takes it
        (shared with another node, or a slot chosen again) is asked for 2048 values, which the
        plot raises to its shortest length; the same buffer handed over again after a change of
        its own keeps its length.
    */
    void setExternalData (const brel::ExternalData& newData, int slotIndex) override
    {
        const auto* previous = this->getRingBuffer();
        data::display_buffer_base<Config::hasDisplay>::setExternalData (newData, slotIndex);

        if constexpr (Config::hasDisplay)
            if (auto* rb = this->getRingBuffer(); rb != nullptr && rb != previous)
                if (auto* plot = dynamic_cast<kobu::ModPlotterPropertyObject*> (rb->getPropertyObject()))
                    plot->setProperty ("BufferLength", 2048);
    }

    void onValue (const SignalSource& s) override
    {
        source = s;
        updateRelation();

        // A voice's reading points into the old table's data, which the source may free after
        // the change: every voice reads its slot from the new table (without an event).
        const bool poly = isPolyphonicQuery();

        voices.forEach ([this, poly] (VoiceState& v)
        {
            v.reading = source.read (index, nullptr, poly);
            v.readPosition = 0;
        });
    }

    void prepare (PrepareSpecs newSpecs) override
    {
        data::display_buffer_base<Config::hasDisplay>::prepare (newSpecs);
        specs = newSpecs;
        relation = Unknown;
        valid = false;

        if (specs.numChannels > 0 && specs.sampleRate > 0.0 && specs.blockSize > 0 && source.sampleRate > 0.0)
        {
            updateRelation();

            if (relation == Mismatch)
                Error::throwError (Error::SampleRateDiffers, (int) (source.sampleRate * 8.0), (int) specs.sampleRate);
        }

        voiceIndex = specs.voiceIndex;
        voices.prepare (specs);

        const bool perSample = Config::perSampleSmoothing || processSignal;
        const double updateRate = perSample ? specs.sampleRate : (specs.blockSize > 0 ? specs.sampleRate / specs.blockSize : 0.0);
        const int steps = updateRate > 0.0 ? (int) std::nearbyint (20.0 / (1000.0 / updateRate)) : 0;

        for (int i = 0; i < NV; ++i)
        {
            voices[i].first.setNumSteps (steps);
            voices[i].second.setNumSteps (steps);
        }

        refresh();
    }

    void reset() noexcept                           { refresh(); }

    /** Chooses the slot: rounded (halves to even), below 0 none (-1), 64 and above none (64). */
    void setIndex (double v) noexcept
    {
        const auto r = std::nearbyint (v);
        index = r < 0.0 ? -1 : (r >= 64.0 ? 64 : (int) r);
        refresh();
    }

    /** Reads the slot anew (without an event) for the voices in scope and puts their ramps
        and smoothers at their targets.
    */
    void refresh() noexcept
    {
        const bool poly = isPolyphonicQuery();

        voices.forEach ([this, poly] (VoiceState& s)
        {
            s.reading = source.read (index, nullptr, poly);
            s.first.jumpTo (s.first.target);
            s.second.jumpTo (s.second.target);
            s.lastValue = s.first.target;
            s.readPosition = 0;
            s.rampPhase = 0;
        });
    }

    /** A note-on re-reads the slot with the event; in the multi-voice form the voice's read
        position starts at the event's time stamp / 8 (with an enabled voice handler) and its
        smoothers jump to their targets.
    */
    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        if (! NoteEvent::isNoteOn (e))
            return;

        auto& s = voices.get();
        s.reading = source.read (index, &e, isPolyphonicQuery());

        if constexpr (NV > 1)
        {
            if (voiceIndex != nullptr && voiceIndex->isEnabled())
                s.readPosition = NoteEvent::getTimestamp (e) / 8;

            s.first.jumpTo (s.first.target);
            s.second.jumpTo (s.second.target);
        }

        if (s.reading.isBuffer())
        {
            s.readPosition = wrapPosition (s.readPosition, s.reading);
            s.lastValue = s.reading.data[s.readPosition];
        }
        else if (! s.reading.isNone())
        {
            s.lastValue = s.reading.constant;
        }

        output.set (s.lastValue);
    }

    bool handleModulation (double& value) noexcept  { return output.handleModulation (value); }

    //==============================================================================
    /** A block of n values into the destination, or (null) one value for the block. False
        when the node is not valid: nothing was written and the output stays.
    */
    bool processBlock (float* destination, int n) noexcept
    {
        if (! valid || n <= 0)
            return false;

        // The matrix node's pickups give a block of one sample as a frame.
        if constexpr (Config::perSampleSmoothing)
            if (n == 1 && destination != nullptr)
                return processFrameValue (destination[0]);

        auto& s = voices.get();

        if (destination != nullptr)
        {
            if (s.reading.isBuffer())
            {
                const int count = *s.reading.numValues;

                if (relation == AudioRate)
                {
                    for (int i = 0; i < n; ++i)
                        destination[i] = readNext (s, count);

                    s.lastValue = destination[n - 1];
                }
                else
                {
                    const int numControlValues = n / 8;

                    for (int i = 0; i < numControlValues; ++i)
                        destination[i] = readNext (s, count);

                    // The values lie at the front; the expansion reads each one before any ramp
                    // overwrites it. A block too short for a value holds the last one; the
                    // samples after the last full step of 8 hold the last value too.
                    if (! kobu::expandControlRateValues (destination, 0, n, s.lastValue))
                        std::fill (destination, destination + n, s.lastValue);
                    else
                        std::fill (destination + numControlValues * 8, destination + n, s.lastValue);
                }

                applyMode (destination, n, s);
            }
            else if (s.reading.isConstant())
            {
                s.lastValue = s.reading.constant;
                std::fill (destination, destination + n, s.lastValue);
                applyMode (destination, n, s);
            }
            else
            {
                for (int i = 0; i < n; ++i)
                    destination[i] = s.first.advance();
            }

            output.value = destination[0];
        }
        else
        {
            float v;

            if (s.reading.isBuffer())
            {
                const int count = *s.reading.numValues;
                s.readPosition = wrapPosition (s.readPosition, s.reading);
                v = s.reading.data[s.readPosition];
                s.readPosition += relation == AudioRate ? n : std::max (1, n / 8);

                if (s.readPosition >= count)
                    s.readPosition = 0;

                v = TargetModeStage::apply (getMode(), v, s.first, s.second);
            }
            else if (s.reading.isConstant())
            {
                v = TargetModeStage::apply (getMode(), s.reading.constant, s.first, s.second);
            }
            else
            {
                v = s.first.advance();
            }

            output.value = v;
        }

        output.set (output.value);
        writeDisplay (output.value, std::max (2, n / 32));
        return true;
    }

    /** The value of one frame (after the Mode stage), or false when not valid. */
    bool processFrameValue (float& value) noexcept
    {
        if (! valid)
            return false;

        auto& s = voices.get();
        value = readFrame (s);
        output.set (value);

        if constexpr (Config::hasDisplay)
        {
            if (isDisplayedVoice() && ++frameCounter >= 64)
            {
                frameCounter = 0;
                writeDisplay (value, 2);
            }
        }

        return true;
    }

    /** The whole-block or one-value form on the first channel, as "ProcessSignal" says. */
    template <typename PD>
    void process (PD& d) noexcept
    {
        processBlock (processSignal && d.numChannels > 0 ? d.channels[0] : nullptr, d.numSamples);
    }

    /** The frame's value, written into its first sample when "ProcessSignal" is on. */
    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        float v = 0.0f;

        if (processFrameValue (v) && processSignal && frame.size() > 0)
            frame[0] = v;
    }

    //==============================================================================
    int getMode() const noexcept                    { return Config::fixedMode >= 0 ? Config::fixedMode : mode; }
    int getIndex() const noexcept                   { return index; }
    bool isValid() const noexcept                   { return valid; }
    int getRateRelation() const noexcept            { return relation; }
    const SignalSource& getSignalSource() const noexcept { return source; }
    VoiceState& getVoiceState (int voice) noexcept  { return voices[voice]; }
    float getOutputValue() const noexcept           { return output.value; }

    /** Sets a smoother target of the voices in scope (a ramp of 20 ms once prepared). */
    template <int Which>
    void setSmootherTarget (float v) noexcept
    {
        voices.forEach ([v] (VoiceState& s) { (Which == 0 ? s.first : s.second).setTarget (v); });
    }

    bool processSignal = false;
    int mode = 0;

protected:
    /** True for the display-writing voice: the only one, or in the multi-voice form voice 0
        (or none being rendered).
    */
    bool isDisplayedVoice() const noexcept
    {
        if constexpr (NV > 1)
            return voiceIndex == nullptr || voiceIndex->getVoiceIndex() <= 0;
        else
            return true;
    }

    void writeDisplay (float value, int numSamples) noexcept
    {
        if constexpr (Config::hasDisplay)
            if (isDisplayedVoice())
                this->updateBuffer (value, numSamples);
    }

private:
    /** Whether the slot is asked for the voice's own signal: the multi-voice form with an
        enabled voice handler (a disabled one names voice 0 only).
    */
    bool isPolyphonicQuery() const noexcept         { return NV > 1 && voiceIndex != nullptr && voiceIndex->isEnabled(); }

    void updateRelation() noexcept
    {
        if (specs.numChannels > 0 && specs.sampleRate > 0.0 && specs.blockSize > 0 && source.sampleRate > 0.0)
        {
            if (specs.sampleRate == source.sampleRate)
                relation = AudioRate;
            else if (specs.sampleRate * 0.125 == source.sampleRate)
                relation = ControlRate;
            else
                relation = Mismatch;
        }
        else
        {
            relation = Unknown;
        }

        valid = relation == ControlRate || relation == AudioRate;
    }

    /** A read position inside the reading's values (a source whose count is not a multiple of
        the steps must not make the node read past its end).
    */
    static int wrapPosition (int position, const SlotValue& r) noexcept
    {
        const int count = *r.numValues;
        return position >= 0 && position < count ? position : 0;
    }

    float readNext (VoiceState& s, int count) noexcept
    {
        s.readPosition = wrapPosition (s.readPosition, s.reading);
        const auto v = s.reading.data[s.readPosition];

        if (++s.readPosition >= count)
            s.readPosition = 0;

        return v;
    }

    float readFrame (VoiceState& s) noexcept
    {
        float v;

        if (s.reading.isBuffer())
        {
            const int count = *s.reading.numValues;
            s.readPosition = wrapPosition (s.readPosition, s.reading);

            if (relation == ControlRate)
            {
                const int k = s.rampPhase;
                const auto item = s.reading.data[s.readPosition];
                const auto alpha = (float) k / 8.0f;
                v = item * alpha + s.lastValue * (1.0f - alpha);
                s.rampPhase = k + 1;

                if (k == 7)
                {
                    s.rampPhase = 0;
                    s.lastValue = item;

                    if (++s.readPosition >= count)
                        s.readPosition = 0;
                }
            }
            else
            {
                v = readNext (s, count);
            }
        }
        else if (s.reading.isConstant())
        {
            v = s.reading.constant;
        }
        else
        {
            return s.first.advance();
        }

        return TargetModeStage::apply (getMode(), v, s.first, s.second);
    }

    void applyMode (float* d, int n, VoiceState& s) noexcept
    {
        const int m = getMode();

        if (m == 3 || m == 4)
            return;

        for (int i = 0; i < n; ++i)
            d[i] = TargetModeStage::apply (m, d[i], s.first, s.second);
    }

    PrepareSpecs specs;
    SignalSource source;
    int index = 0;
    const brel::Types::PolyHandler* voiceIndex = nullptr;
    PolyData<VoiceState, NV> voices;
    int relation = Unknown;
    bool valid = false;
    PendingModulationValue output;
    int frameCounter = 0;
};

//==============================================================================
namespace config
{

/** The global-modulator pickup: a Mode parameter, a display, smoothing per sample only while
    the signal is written.
*/
struct dynamic_internal
{
    static constexpr bool hasDisplay = true;
    static constexpr bool perSampleSmoothing = false;
    static constexpr int fixedMode = -1;
};

/** The pitch and extra-modulation pickups: values pass unchanged. */
struct pass_internal
{
    static constexpr bool hasDisplay = true;
    static constexpr bool perSampleSmoothing = false;
    static constexpr int fixedMode = 3;
};

/** The matrix node's inner pickups: a fixed mode, no display, smoothing per sample. */
template <int M>
struct matrix_internal
{
    static constexpr bool hasDisplay = false;
    static constexpr bool perSampleSmoothing = true;
    static constexpr int fixedMode = M;
};

} // namespace config

} // namespace vantra::modulation
