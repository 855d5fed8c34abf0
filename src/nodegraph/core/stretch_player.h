#pragma once

#include "update/TempoListener.h"
#include "update/threading/ScopedBlockingByDesign.h"
#include "nodegraph/core/PolyHandler.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/data/DataBase.h"
#include "nodegraph/data/ScopedDataReadLock.h"
#include "nodegraph/network/DllBoundaryTempoSyncer.h"
#include "nodegraph/parameter/DefinitionBuilder.h"
#include "streaming/stretch/TimeStretcher.h"
#include "complexdata/ExternalData.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

namespace vantra::core
{

/** A buffer player with time stretching: loops the single audio file of its slot through the
    time stretcher, so that speed ("TimeRatio") and pitch ("Pitch", semitones) change apart, and
    can follow the host's tempo and transport ("ClockSync"). With "Enable" off it plays the file
    at its own speed, with cubic interpolation. The output replaces the stereo input; other
    blocks pass unchanged. The node runs for one voice (NumVoices 1); its tempo syncer also
    serves the sampler's tempo-synced stretching (with 256 voices).

    With clock sync the file counts as the power of two of quarter notes nearest to its length
    at the host tempo, and the ratio follows host tempo / that source tempo (at most 2); the
    transport gates playback and moves it to the song position within the file's loop.

    Threads: the audio thread reads the slot under the read side of the data lock and waits
    while a writer swaps new data in (a spin of a moment), so a load delays a block instead of
    skipping it. "Pitch" and "Gate" only store a
    request that the next block applies to the stretcher under a try of its lock; new data and
    prepare (re)configure the stretcher on their own thread.
*/
template <int NumVoices>
class stretch_player : public data::base,
                       public polyphonic_base
{
public:
    static_assert (NumVoices >= 1, "a player has at least one voice");

    /** Follows the host tempo and gives each voice the stretch ratio that makes its sample
        play in time.

        Each voice has a record of its sample's own tempo, its length in samples and in quarter
        notes. When a voice starts, setSourceForCurrentVoice() works out the sample's tempo: a
        sample of n samples at rate r lasts n / r seconds and spans q quarters (given, or the
        power of two nearest to its length in beats at the host tempo), so its tempo is
        60 / (seconds / q). getRatio() then gives host tempo / sample tempo (at most 2), or the
        fixed ratio while syncing is off.

        The records used are those the voice handler names: the record of its voice index, or
        all of them for -1 (also without a handler). Registered with a tempo source by weak
        reference, it is called on the audio thread; it never allocates or locks there.

        @code
        syncer.setVoiceHandler (&handler);
        syncer.registerAt (&tempoSource);

        {
            brel::Types::PolyHandler::ScopedVoiceSetter sv (handler, voiceIndex);
            syncer.setSourceForCurrentVoice (numSamples, sampleRate, numQuarters);
            voice.setTimestretchRatio (syncer.getRatio (fixedRatio));
        }
        @endcode
    */
    class tempo_syncer : public kobu::TempoListener
    {
    public:
        static constexpr int numRecords = NumVoices;

        /** The state of one voice. The play position and the changed flag serve the player
            node: they are set when the transport starts or the clock resyncs.
        */
        struct VoiceRecord
        {
            double sourceTempo = 120.0;
            double numSamples = 0.0;
            double numQuarters = 0.0;
            int changed = 0;
            float position = 0.0f;
        };

        tempo_syncer() = default;

        ~tempo_syncer() override
        {
            unregister();
        }

        //==============================================================================
        /** Registers with the tempo source (leaving the previous one first); null only leaves. */
        void registerAt (brel::Types::DllBoundaryTempoSyncer* newSource)
        {
            if (newSource == tempoSource)
                return;

            unregister();
            tempoSource = newSource;

            if (tempoSource != nullptr)
                tempoSource->addTempoListener (this);
        }

        /** Leaves the tempo source, if any. */
        void unregister()
        {
            if (tempoSource != nullptr)
                tempoSource->removeTempoListener (this);

            tempoSource = nullptr;
        }

        brel::Types::DllBoundaryTempoSyncer* getTempoSource() const noexcept     { return tempoSource; }

        void setVoiceHandler (brel::Types::PolyHandler* newHandler) noexcept     { voiceHandler = newHandler; }
        brel::Types::PolyHandler* getVoiceHandler() const noexcept              { return voiceHandler; }

        void setEnabled (bool shouldBeEnabled) noexcept     { enabled = shouldBeEnabled; }
        bool isEnabled() const noexcept                     { return enabled; }

        double getHostTempo() const noexcept                { return hostTempo; }
        bool isPlaying() const noexcept                     { return playing; }

        /** The voice index the handler gave last (-1 before the first). */
        int getLastVoiceIndex() const noexcept              { return lastVoiceIndex; }

        const VoiceRecord& getRecord (int index) const noexcept     { return records[(size_t) index]; }

        /** The first record: the one-voice player's (its resync flag and sync position). */
        VoiceRecord& getRecordForNode() noexcept                    { return records[0]; }

        //==============================================================================
        void tempoChanged (double newTempo) override
        {
            hostTempo = newTempo;
        }

        void onTransportChange (bool isPlaying, double ppqPosition) override
        {
            playing = isPlaying;

            if (playing)
                refreshPositions (ppqPosition);
        }

        void onResync (double ppqPosition) override
        {
            refreshPositions (ppqPosition);
        }

        //==============================================================================
        /** The ratio for the current voice: the fixed ratio, or while syncing is on, host tempo
            / source tempo of the first named record with a source tempo (at most 2.0). A host
            tempo that is no positive number keeps the fixed ratio.
        */
        double getRatio (double fixedRatio) noexcept
        {
            if (! enabled || ! (hostTempo > 0.0) || ! std::isfinite (hostTempo))
                return fixedRatio;

            double ratio = fixedRatio;

            forEachNamedRecord ([&] (VoiceRecord& r)
            {
                if (r.sourceTempo != 0.0)
                {
                    ratio = std::fmin (2.0, hostTempo / r.sourceTempo);
                    return true;
                }

                return false;
            });

            return ratio;
        }

        /** The quarter notes a sample of that many seconds spans: the requested count when it
            is not 0, else the power of two nearest (in the logarithm) to its length in beats at
            the host tempo. 0 when the length is no positive number.
        */
        double getNumQuarters (double seconds, double requestedQuarters) const noexcept
        {
            if (requestedQuarters != 0.0)
                return requestedQuarters;

            if (! (seconds > 0.0) || ! std::isfinite (seconds) || ! (hostTempo > 0.0) || ! std::isfinite (hostTempo))
                return 0.0;

            // The logarithm is rounded in single precision: a length a hair below the
            // midpoint between two powers of two rounds up.
            const auto beats = seconds / (60.0 / hostTempo);
            // The power itself in double precision, so that no length gives an infinite or
            // zero count that a float could not hold.
            return std::exp2 ((double) std::round ((float) std::log2 (beats)));
        }

        /** Works out the tempo of a sample of numSamples at sampleRate spanning requestedQuarters
            (0: as many as fit the host tempo, see getNumQuarters()) and writes it into the
            records the handler names. A sample without a usable length gets the source tempo
            0, so that its voice keeps the fixed ratio. Returns the source tempo.
        */
        double setSourceForCurrentVoice (double numSamples, double sampleRate, double requestedQuarters) noexcept
        {
            const auto seconds = sampleRate > 0.0 ? numSamples / sampleRate : 0.0;
            const auto q = getNumQuarters (seconds, requestedQuarters);

            double sourceTempo = 0.0;

            if (seconds > 0.0 && std::isfinite (seconds) && q > 0.0 && std::isfinite (q))
                sourceTempo = 60.0 / (seconds / q);

            forEachNamedRecord ([&] (VoiceRecord& r)
            {
                r.sourceTempo = sourceTempo;
                r.numSamples = numSamples;
                r.numQuarters = q;
                return false;
            });

            return sourceTempo;
        }

        /** Marks the records the handler names (all of them without a voice) as changed, as a
            transport start does, so that their players take their positions afresh.
        */
        void markChanged() noexcept
        {
            forEachNamedRecord ([] (VoiceRecord& r)
            {
                r.changed = 1;
                return false;
            });
        }

    private:
        /** Calls f on the record the handler names, or on all of them for -1, in index order,
            until f returns true. An index outside the records names none.
        */
        template <typename F>
        void forEachNamedRecord (F&& f) noexcept
        {
            const int index = voiceHandler != nullptr ? voiceHandler->getVoiceIndex() : -1;
            lastVoiceIndex = index;

            if (index == -1)
            {
                for (auto& r : records)
                    if (f (r))
                        return;
            }
            else if (index >= 0 && index < numRecords)
            {
                f (records[(size_t) index]);
            }
        }

        void refreshPositions (double ppqPosition) noexcept
        {
            for (auto& r : records)
            {
                // A position before the song's start (a count-in) lies as far before the loop's
                // end: -1 quarter of a 4-quarter file of 88200 samples is sample 66150.
                if (r.numQuarters > 0.0 && r.numSamples > 0.0 && std::isfinite (ppqPosition))
                {
                    const auto q = (float) r.numQuarters;
                    const auto l = (float) r.numSamples;
                    r.position = std::fmod (std::fmod ((float) ppqPosition, q) / q * l + l, l);
                    r.changed = 1;
                }
            }
        }

        brel::Types::DllBoundaryTempoSyncer* tempoSource = nullptr;
        brel::Types::PolyHandler* voiceHandler = nullptr;
        int lastVoiceIndex = -1;
        std::array<VoiceRecord, (size_t) NumVoices> records {};
        double hostTempo = 120.0;
        bool enabled = true;
        bool playing = false;

        JUCE_DECLARE_NON_COPYABLE (tempo_syncer)
    };

    //==============================================================================
    stretch_player() : polyphonic_base ("stretch_player", true)
    {
        syncer.setEnabled (true);
    }

    static constexpr bool isPolyphonic()            { return NumVoices > 1; }
    static juce::String getDescription()            { return "A buffer player with timestretching"; }

    /** Listed for events with the other players (the registry knows it so), but it ignores
        them: the node does not say that it takes events.
    */
    static constexpr bool isProcessingKobuEvent()   { return false; }

    /** The tonality limit the pitch is handed to the engine with. */
    static constexpr double tonalityLimit = 0.17;

    //==============================================================================
    void prepare (PrepareSpecs newSpecs)
    {
        specs = newSpecs;

        if (audioData.sampleRate > 0.0 && specs.numChannels > 0 && specs.blockSize > 0)
            stretcher.configure (std::min (specs.numChannels, 2), audioData.sampleRate);

        setupBuffers();
        syncer.registerAt (specs.tempoSyncer);
    }

    /** Never waits: a stretcher that another thread holds is being reconfigured, which resets
        it anyway.
    */
    void reset() noexcept
    {
        stretcher.tryReset();
        position = 0.0;
        remainder = 0.0;
    }

    void setExternalData (const brel::ExternalData& d, int slotIndex) override
    {
        if (auto* b = dynamic_cast<kobu::MultiChannelAudioBuffer*> (d.obj))
            b->setExcludedProviderIds ({ "SampleMap", "SFZ" });

        data::base::setExternalData (d, slotIndex);
        dataObject.store (d.obj);
        audioData = d;
        left = {};
        right = {};

        if (d.numSamples > 0 && d.hasUsableData() && ! d.isXYZ)
        {
            using T = brel::ExternalData::DataType;

            if (d.dataType == T::AudioFile || d.dataType == T::DisplayBuffer)
            {
                auto** channels = static_cast<float**> (d.data);
                left = { d.numSamples, channels[0] };
                right = { d.numSamples, channels[std::min (d.numChannels, 2) - 1] };
            }
            else
            {
                left = { d.numSamples, static_cast<const float*> (d.data) };
                right = left;
            }

            if (d.sampleRate > 0.0 && specs.numChannels > 0 && specs.blockSize > 0)
            {
                stretcher.configure (std::min (specs.numChannels, 2), d.sampleRate);
                setupBuffers();
            }

            // A file without a rate keeps the tempo it had: its length in time is unknown.
            if (d.sampleRate > 0.0)
                syncer.setSourceForCurrentVoice ((double) d.numSamples, d.sampleRate, 0.0);
        }

        stretcher.reset();
        position = 0.0;
        remainder = 0.0;
    }

    void handleKobuEvent (kobu::KobuEvent&) noexcept {}

    //==============================================================================
    /** The ratio of input to output: "TimeRatio", or with clock sync host / source tempo. */
    double getEffectiveRatio() noexcept
    {
        return syncer.getRatio (timeRatio);
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        if (d.numChannels != 2)
            return;

        // A writer holds the data lock only while it swaps its new data in: the block waits for
        // that moment rather than skip the file (and stop the clock-synced position).
        const kobu::ScopedBlockingByDesign blocking ("stretch player's audio file");
        data::ScopedDataReadLock sl (dataObject.load(), data::ScopedDataReadLock::waitForWriter);

        if (! sl.isLocked() || ! audioData.isCurrent() || left.isEmpty())
            return;

        applyPendingPitch();

        if (! updateGate())
            return;

        if (primePending.load())
            prime();

        const int chunk = specs.blockSize > 0 ? specs.blockSize : d.numSamples;

        for (int start = 0; start < d.numSamples; start += chunk)
        {
            const int n = std::min (chunk, d.numSamples - start);
            float* out[2] = { d.channels[0] + start, d.channels[1] + start };

            if (enabled.load())
                processStretched (out, n);
            else
                processUnstretched (out, n);
        }

        if (audioData.obj != nullptr)
            audioData.obj->setDisplayIndex (position);

        auto& r = syncer.getRecordForNode();
        r.position = (float) position;
        r.changed = 0;
    }

    template <typename FD>
    void processFrame (FD&) noexcept {}

    //==============================================================================
    void setGate (double v) noexcept
    {
        const bool on = v > 0.5;

        if (on == gate.load())
            return;

        gate.store (on);

        if (on)
            primePending.store (true);
    }

    void setTimeRatio (double v) noexcept           { timeRatio = std::clamp (v, 0.5, 2.0); }
    void setPitch (double v) noexcept               { pendingPitch.store (std::clamp (v, -24.0, 24.0)); }
    void setEnable (double v) noexcept              { enabled.store (v > 0.5); }

    void setClockSync (double v) noexcept
    {
        syncer.setEnabled (v > 0.5);

        if (v > 0.5)
            syncer.getRecordForNode().changed = 1;
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)      setGate (v);
        else if constexpr (P == 1) setTimeRatio (v);
        else if constexpr (P == 2) setPitch (v);
        else if constexpr (P == 3) setEnable (v);
        else if constexpr (P == 4) setClockSync (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<stretch_player> b (*this, list);
        b.template addWithNames<0> ("Gate", { "Off", "On" }, 1.0f);
        b.template add<1> ("TimeRatio", 0.5f, 2.0f, 0.0f, (float) (std::log (0.5) / std::log ((1.0 - 0.5) / (2.0 - 0.5))), 1.0f);
        b.template add<2> ("Pitch", -12.0f, 12.0f, 0.0f, 1.0f, 0.0f);
        b.template addWithNames<3> ("Enable", { "Off", "On" }, 1.0f);
        b.template addWithNames<4> ("ClockSync", { "Off", "On" }, 0.0f);
    }

    //==============================================================================
    double getPosition() const noexcept             { return position; }
    double getResampleRatio() const noexcept        { return resampleRatio; }
    double getAppliedPitch() const noexcept         { return appliedPitch; }
    tempo_syncer& getTempoSyncer() noexcept         { return syncer; }
    kobu::TimeStretcher& getStretcher() noexcept    { return stretcher; }

    /** The four-point (Catmull-Rom) value of a looping channel at x. */
    static double interpolateCubic (const brel::EventSample::Channel& c, double x) noexcept
    {
        const int n = std::max (1, c.numSamples);
        const int j = (int) x;
        const auto t = (double) (float) (x - (double) j);

        auto at = [&] (int k)
        {
            int m = k % n;
            return (double) c[m < 0 ? m + n : m];
        };

        const auto ym1 = at (j - 1), y0 = at (j), y1 = at (j + 1), y2 = at (j + 2);
        const auto c1 = (y1 - ym1) / 2.0;
        const auto c2 = ym1 + 2.0 * y1 - (5.0 * y0 + y2) / 2.0;
        const auto c3 = (3.0 * (y0 - y1) - ym1 + y2) / 2.0;
        return ((c3 * t + c2) * t + c1) * t + y0;
    }

private:
    void setupBuffers()
    {
        if (! (specs.sampleRate > 0.0) || audioData.sampleRate == 0.0 || specs.blockSize <= 0)
            return;

        const auto r = audioData.sampleRate / specs.sampleRate;

        if (r == resampleRatio)
            return;

        resampleRatio = r;
        const auto n = (size_t) std::ceil ((double) specs.blockSize * r);
        const auto numChannels = (size_t) std::max (1, std::min (specs.numChannels, 2));

        // Room for the input of a block at twice the speed, rounded up, in each channel.
        wrapBuffer.assign (4 * n * 2, 0.0f);
        wrapChannelSize = (int) (4 * n);
        resampleBuffer.assign (r == 1.0 ? 0 : n * 2, 0.0f);
        juce::ignoreUnused (numChannels);

        stretcher.setResampleBuffer (r, resampleBuffer.empty() ? nullptr : resampleBuffer.data(), (int) resampleBuffer.size());
    }

    /** Applies a "Pitch" change when the stretcher's lock is free (else at a later block). */
    void applyPendingPitch() noexcept
    {
        const auto wanted = pendingPitch.load();

        if (wanted != appliedPitch && stretcher.trySetTransposeSemitones (wanted, tonalityLimit))
            appliedPitch = wanted;
    }

    /** The gate and the transport: false when the block is to pass unchanged. */
    bool updateGate() noexcept
    {
        if (! syncer.isEnabled())
            return gate.load();

        auto& r = syncer.getRecordForNode();
        const bool playing = syncer.isPlaying();

        if (gate.load() == playing)
        {
            if (! playing)
                return false;

            if (r.changed != 0)
            {
                r.changed = 0;
                position = wrapPosition ((double) r.position);
            }

            return true;
        }

        gate.store (playing);
        primePending.store (false);

        if (! playing)
            return false;

        r.changed = 0;
        position = (double) r.position;

        if (enabled.load() && stretcher.tryReset())
            position += 4096.0;

        position = wrapPosition (position);
        return true;
    }

    /** Primes the stretcher with the file's start after the gate went on. */
    void prime() noexcept
    {
        if (! enabled.load())
        {
            primePending.store (false);
            position = 0.0;
            remainder = 0.0;
            return;
        }

        const auto ratio = getEffectiveRatio();
        const auto latency = stretcher.getLatency (ratio);

        // A file shorter than the latency is not primed: it starts at 0 with the delay.
        if (latency > (double) left.numSamples)
        {
            primePending.store (false);
            stretcher.tryReset();
            position = 0.0;
            return;
        }

        const float* inputs[2] = { left.data, right.data };
        const auto fed = stretcher.trySkipLatency (inputs, ratio);

        // The lock was busy: try again with the next block.
        if (fed < 0.0)
            return;

        primePending.store (false);
        position = wrapPosition (fed);
        remainder = 0.0;
    }

    double wrapPosition (double p) const noexcept
    {
        const auto n = (double) left.numSamples;

        if (! (p >= 0.0) || ! std::isfinite (p))
            return 0.0;

        return p >= n ? std::fmod (p, n) : p;
    }

    void processStretched (float* const* out, int numSamples) noexcept
    {
        const int d = (int) std::nearbyint ((double) numSamples * resampleRatio);
        const auto g = (double) d * getEffectiveRatio() + remainder;
        const auto h = (int) std::round ((float) g);
        remainder = (double) h - g;

        const int length = left.numSamples;
        const int i = (int) position;

        if (h <= 0 || d <= 0)
            return;

        if (position + (double) h > (double) length)
        {
            // The input wraps around the end of the file (several times for a short one).
            if (h > wrapChannelSize)
                return;

            float* l = wrapBuffer.data();
            float* r = wrapBuffer.data() + h;

            for (int k = 0; k < h; ++k)
            {
                const auto idx = (i + k) % length;
                l[k] = left[idx];
                r[k] = right[idx];
            }

            const float* in[2] = { l, r };
            stretcher.processResampled (in, h, out, d, numSamples);
            position = wrapPosition (position + (double) h - (double) length);
        }
        else
        {
            const float* in[2] = { left.data + i, right.data + i };
            stretcher.processResampled (in, h, out, d, numSamples);
            position = wrapPosition (position + (double) h);
        }
    }

    void processUnstretched (float* const* out, int numSamples) noexcept
    {
        const auto step = resampleRatio > 0.0 ? resampleRatio : 1.0;
        const auto n = (double) left.numSamples;

        for (int k = 0; k < numSamples; ++k)
        {
            if (step == 1.0)
            {
                const int idx = std::min ((int) position, left.numSamples - 1);
                out[0][k] = left[idx];
                out[1][k] = right[idx];
            }
            else
            {
                out[0][k] = (float) interpolateCubic (left, position);
                out[1][k] = (float) interpolateCubic (right, position);
            }

            position += step;

            if (position >= n)
                position -= n;

            if (position >= n)
                position = std::fmod (position, n);
        }
    }

    std::atomic<bool> enabled { true };
    brel::ExternalData audioData;
    brel::EventSample::Channel left, right;
    std::vector<float> resampleBuffer, wrapBuffer;
    int wrapChannelSize = 0;
    double resampleRatio = 0.0;
    PrepareSpecs specs;
    std::atomic<double> pendingPitch { 0.0 };
    double appliedPitch = 0.0;
    double timeRatio = 1.0;
    double position = 0.0;
    double remainder = 0.0;
    kobu::TimeStretcher stretcher { true };
    std::atomic<bool> gate { true };
    std::atomic<bool> primePending { false };
    tempo_syncer syncer;
    /** The slot's data object, for finding its lock before anything else is read. */
    std::atomic<kobu::ComplexDataUIBase*> dataObject { nullptr };

    JUCE_DECLARE_NON_COPYABLE (stretch_player)
};

} // namespace vantra::core
