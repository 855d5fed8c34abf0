// The stretch player's tempo syncer as the sampler uses it (256 voice records): the quarter
// count and tempo of a sample, the ratio rules, the records the voice handler names, and the
// registration with a tempo source.

#include "nodegraph/core/stretch_player.h"

#include <gtest/gtest.h>

#include <cmath>

#include <thread>

namespace vantra::test
{

using Syncer = core::stretch_player<256>::tempo_syncer;

TEST (StretchPlayerTempoSyncerTest, ASampleTakesTheTempoOfItsQuartersAndTheRatioFollowsTheHost)
{
    struct Case
    {
        const char* name;
        double hostTempo;
        double seconds;
        double requestedQuarters;
        double expectedQuarters;
        double expectedSourceTempo;
        double expectedRatio;
    };

    const Case cases[] =
    {
        { "2 s at 120 bpm span 4 beats", 120.0, 2.0, 0.0, 4.0, 120.0, 1.0 },
        { "3 beats at 90 bpm round up to 4 in the logarithm", 90.0, 2.0, 0.0, 4.0, 120.0, 0.75 },
        { "2.5 beats at 75 bpm round down to 2", 75.0, 2.0, 0.0, 2.0, 60.0, 1.25 },
        { "a requested count wins", 120.0, 2.0, 8.0, 8.0, 240.0, 0.5 },
        { "a host more than twice as fast gives 2.0", 250.0, 4.0, 4.0, 4.0, 60.0, 2.0 },
        { "a short one-shot", 120.0, 0.125, 0.0, 0.25, 120.0, 1.0 },
        // 2^(1.5 - 1e-9) beats: the logarithm is 1.5 once taken as a float, so it rounds up.
        { "just below the midpoint of 2 and 4 beats", 60.0 * std::exp2 (1.5 - 1.0e-9), 1.0, 0.0, 4.0, 240.0,
          60.0 * std::exp2 (1.5 - 1.0e-9) / 240.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        Syncer syncer;
        syncer.tempoChanged (c.hostTempo);

        const double sampleRate = 48000.0;
        const auto tempo = syncer.setSourceForCurrentVoice (c.seconds * sampleRate, sampleRate, c.requestedQuarters);

        EXPECT_DOUBLE_EQ (tempo, c.expectedSourceTempo);
        EXPECT_DOUBLE_EQ (syncer.getRecord (0).numQuarters, c.expectedQuarters);
        EXPECT_DOUBLE_EQ (syncer.getRecord (255).numSamples, c.seconds * sampleRate);
        EXPECT_DOUBLE_EQ (syncer.getRatio (1.0), c.expectedRatio);
    }
}

TEST (StretchPlayerTempoSyncerTest, TheFixedRatioHoldsWhileSyncIsOffOrNothingIsUsable)
{
    struct Case
    {
        const char* name;
        bool enabled;
        double hostTempo;
        double numSamples;
        double sampleRate;
        double expectedRatio;
    };

    const Case cases[] =
    {
        { "sync off", false, 90.0, 96000.0, 48000.0, 1.5 },
        { "a sample of no length", true, 90.0, 0.0, 48000.0, 1.5 },
        { "a sample rate of 0", true, 90.0, 96000.0, 0.0, 1.5 },
        { "a host tempo of 0", true, 0.0, 96000.0, 48000.0, 1.5 },
        { "a negative host tempo", true, -120.0, 96000.0, 48000.0, 1.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        Syncer syncer;
        syncer.tempoChanged (c.hostTempo);
        syncer.setEnabled (c.enabled);

        brel::Types::PolyHandler handler (true);
        syncer.setVoiceHandler (&handler);

        brel::Types::PolyHandler::ScopedVoiceSetter sv (handler, 3);
        syncer.setSourceForCurrentVoice (c.numSamples, c.sampleRate, 0.0);

        const auto ratio = syncer.getRatio (1.5);
        EXPECT_TRUE (std::isfinite (ratio));
        EXPECT_DOUBLE_EQ (ratio, c.expectedRatio);
    }

    // A new syncer is on, at 120 bpm, and every record starts at 120: the ratio is 1.
    Syncer fresh;
    EXPECT_TRUE (fresh.isEnabled());
    EXPECT_DOUBLE_EQ (fresh.getHostTempo(), 120.0);
    EXPECT_DOUBLE_EQ (fresh.getRatio (0.7), 1.0);
}

TEST (StretchPlayerTempoSyncerTest, EachVoiceKeepsItsOwnSampleTempo)
{
    Syncer syncer;
    brel::Types::PolyHandler handler (true);
    syncer.setVoiceHandler (&handler);

    // Voice 2 plays 4 quarters in 2 s (120 bpm), voice 7 the same 4 quarters in 4 s (60 bpm).
    const std::pair<int, double> voices[] = { { 2, 2.0 }, { 7, 4.0 } };

    for (const auto& [voice, seconds] : voices)
    {
        brel::Types::PolyHandler::ScopedVoiceSetter sv (handler, voice);
        syncer.setSourceForCurrentVoice (seconds * 44100.0, 44100.0, 4.0);
        EXPECT_EQ (syncer.getLastVoiceIndex(), voice);
    }

    EXPECT_EQ (handler.getRawVoiceIndex(), -1);     // put back after each voice start
    EXPECT_DOUBLE_EQ (syncer.getRecord (2).sourceTempo, 120.0);
    EXPECT_DOUBLE_EQ (syncer.getRecord (7).sourceTempo, 60.0);
    EXPECT_DOUBLE_EQ (syncer.getRecord (3).sourceTempo, 120.0);     // untouched

    syncer.tempoChanged (90.0);

    const std::pair<int, double> ratios[] = { { 2, 0.75 }, { 7, 1.5 }, { 3, 0.75 } };

    for (const auto& [voice, ratio] : ratios)
    {
        handler.setVoiceIndex (voice);
        EXPECT_DOUBLE_EQ (syncer.getRatio (1.0), ratio) << "voice " << voice;
    }

    // On the all-voices thread the first record with a tempo counts.
    handler.setAllVoicesThread (std::this_thread::get_id());
    EXPECT_EQ (handler.getVoiceIndex(), -1);
    EXPECT_DOUBLE_EQ (syncer.getRatio (1.0), 0.75);

    // A voice index beyond the records names none: the fixed ratio.
    handler.clearAllVoicesThread();
    handler.setVoiceIndex (300);
    EXPECT_DOUBLE_EQ (syncer.getRatio (1.25), 1.25);

    // A disabled handler names voice 0 on every thread.
    handler.setEnabled (false);
    handler.setVoiceIndex (7);
    EXPECT_EQ (handler.getVoiceIndex(), 0);
    handler.setAllVoicesThread (std::this_thread::get_id());
    EXPECT_EQ (handler.getVoiceIndex(), 0);
}

TEST (StretchPlayerTempoSyncerTest, ItFollowsItsTempoSourceUntilItLeavesOrDies)
{
    brel::Types::DllBoundaryTempoSyncer source;
    source.tempoChanged (100.0);

    {
        Syncer syncer;
        syncer.registerAt (&source);

        // Registering tells the current tempo at once.
        EXPECT_EQ (source.getNumListeners(), 1);
        EXPECT_DOUBLE_EQ (syncer.getHostTempo(), 100.0);

        source.tempoChanged (140.0);
        EXPECT_DOUBLE_EQ (syncer.getHostTempo(), 140.0);

        // Registering twice keeps one entry; leaving stops the news.
        syncer.registerAt (&source);
        EXPECT_EQ (source.getNumListeners(), 1);

        syncer.registerAt (nullptr);
        EXPECT_EQ (source.getNumListeners(), 0);
        source.tempoChanged (80.0);
        EXPECT_DOUBLE_EQ (syncer.getHostTempo(), 140.0);

        syncer.registerAt (&source);
        EXPECT_DOUBLE_EQ (syncer.getHostTempo(), 80.0);
    }

    // The destructor left the source.
    EXPECT_EQ (source.getNumListeners(), 0);
    source.tempoChanged (90.0);
}

TEST (StretchPlayerTempoSyncerTest, TheTransportSetsThePlayPositionsOfTheRecords)
{
    Syncer syncer;
    syncer.setSourceForCurrentVoice (88200.0, 44100.0, 4.0);  // every record: 4 quarters

    syncer.onTransportChange (false, 6.0);
    EXPECT_FALSE (syncer.isPlaying());
    EXPECT_EQ (syncer.getRecord (0).changed, 0);

    // 6 quarters into a loop of 4: half-way through its 88200 samples.
    syncer.onTransportChange (true, 6.0);
    EXPECT_TRUE (syncer.isPlaying());
    EXPECT_EQ (syncer.getRecord (10).changed, 1);
    EXPECT_FLOAT_EQ (syncer.getRecord (10).position, 44100.0f);

    syncer.onResync (1.0);
    EXPECT_FLOAT_EQ (syncer.getRecord (10).position, 22050.0f);
}

} // namespace vantra::test
