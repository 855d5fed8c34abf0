#pragma once

#include "frontend/controller/TempoListener.h"
#include "nodegraph/core/PolyHandler.h"
#include "nodegraph/network/DllBoundaryTempoSyncer.h"

#include <array>
#include <cmath>

namespace vantra::core
{

/** A buffer player with time stretching, for NumVoices voices.

    So far it holds only its tempo syncer, which the sampler's tempo-synced stretching uses
    (with 256 voices); the player node itself grows around it here.
*/
template <int NumVoices>
class stretch_player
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

            const auto beats = seconds / (60.0 / hostTempo);
            return std::exp2 (std::round (std::log2 (beats)));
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
                if (r.numQuarters > 0.0 && std::isfinite (ppqPosition))
                {
                    const auto inLoop = std::fmod (std::fmax (0.0, ppqPosition), r.numQuarters);
                    r.position = (float) (inLoop / r.numQuarters * r.numSamples);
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
};

} // namespace vantra::core
