#pragma once

#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/data/DataBase.h"
#include "nodegraph/parameter/DefinitionBuilder.h"
#include "complexdata/ExternalData.h"
#include "update/PooledUIUpdater.h"

#include <atomic>
#include <memory>

namespace vantra::core
{

/** Records the signal that passes through it into a buffer of "RecordingLength" ms and, once
    the buffer is full, puts the recording into its audio-file slot (as "{INTERNAL}", at the
    processing rate). The signal passes unchanged.

    The audio thread only copies samples, under the read side of the buffer lock, which it
    shares with the hand-over and never waits for a writer for: a block that meets the
    interface thread replacing the buffer is not recorded (the new buffer starts from its
    beginning anyway). The buffer is made, and the recording handed over, by a timer of the
    pooled interface updater of the slot's data object; without one nothing is recorded.

    "State" above 0.5 starts a recording from the start of the buffer, at or below 0.5 stops
    it. One- and two-channel signals are recorded.
*/
class recorder : public data::base
{
public:
    enum class State : int { Idle = 0, Recording, Full };

    recorder() = default;
    ~recorder() override;

    static juce::String getDescription()            { return "Record the signal input into a audio file slot"; }

    //==============================================================================
    void prepare (PrepareSpecs newSpecs);
    void reset() noexcept                           { writePosition.store (0); }

    template <typename PD>
    void process (PD& d) noexcept
    {
        if ((d.numChannels != 1 && d.numChannels != 2) || state.load() != (int) State::Recording)
            return;

        kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (bufferLock);

        if (! sl.isLocked())
            return;

        for (int i = 0; i < d.numSamples; ++i)
        {
            float frame[2] = { d.channels[0][i], d.numChannels > 1 ? d.channels[1][i] : 0.0f };
            recordFrame (frame, d.numChannels);
        }
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        if (state.load() != (int) State::Recording)
            return;

        kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (bufferLock);

        if (! sl.isLocked())
            return;

        float f[2] = { frame[0], frame.size() > 1 ? frame[1] : 0.0f };
        recordFrame (f, (int) frame.size());
    }

    void setExternalData (const brel::ExternalData& d, int slotIndex) override;

    //==============================================================================
    void setState (double v) noexcept;
    void setRecordingLength (double ms) noexcept;

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)      setState (v);
        else if constexpr (P == 1) setRecordingLength (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<recorder> b (*this, list);
        b.template addWithNames<0> ("State", { "On", "Off" }, 0.0f);
        b.template add<1> ("RecordingLength", 0.0f, 2000.0f, 0.1f, 1.0f, 0.0f, "Time");
    }

    //==============================================================================
    /** The timer's work (also for tests): a new buffer when the length or the specs changed,
        the hand-over of a full recording.
    */
    void handleTimerTick();

    State getState() const noexcept                 { return (State) state.load(); }
    int getWritePosition() const noexcept           { return writePosition.load(); }
    bool hasUpdater() const noexcept                { return updater != nullptr; }

    /** The lock of the record buffer (the audio thread reads, the timer replaces). */
    kobu::ReadWriteSpinLock& getBufferLock() noexcept   { return bufferLock; }

    /** The record buffer; read it on the interface thread only. */
    const juce::AudioSampleBuffer& getRecordBuffer() const noexcept     { return recordBuffer; }

private:
    /** Ticks on the interface thread: allocates the buffer and hands recordings over. */
    struct InternalUpdater : public kobu::PooledUIUpdater::SimpleTimer
    {
        // Started once whole: a network may be built off the message thread.
        InternalUpdater (recorder& r, kobu::PooledUIUpdater* u) : SimpleTimer (u, false), owner (r) { start(); }
        ~InternalUpdater() override                 { stop(); }

        void timerCallback() override               { owner.handleTimerTick(); }

        recorder& owner;
        std::atomic<bool> resizeFlag { false };
        std::atomic<bool> finishedFlag { false };
    };

    void recordFrame (const float* frame, int numChannels) noexcept
    {
        if (state.load() != (int) State::Recording)
            return;

        const int n = recordBuffer.getNumSamples();
        int pos = writePosition.load();

        if (pos < n)
        {
            for (int c = 0; c < std::min (numChannels, recordBuffer.getNumChannels()); ++c)
                recordBuffer.getWritePointer (c, 0)[pos] = frame[c];

            writePosition.store (++pos);
        }

        if (pos >= n)
        {
            writePosition.store (0);
            state.store ((int) State::Full);

            if (updater != nullptr)
                updater->finishedFlag.store (true);
        }
    }

    std::unique_ptr<InternalUpdater> updater;
    std::atomic<int> writePosition { 0 };
    std::atomic<double> recordingLength { 0.0 };
    std::atomic<int> state { 0 };
    PrepareSpecs specs;
    kobu::ReadWriteSpinLock bufferLock;
    juce::AudioSampleBuffer recordBuffer;

    JUCE_DECLARE_NON_COPYABLE (recorder)
};

} // namespace vantra::core
