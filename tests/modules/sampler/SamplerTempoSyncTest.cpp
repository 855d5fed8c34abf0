// Tempo-synced stretching: the ratio each voice plays at follows the host tempo and the tempo
// of its sample, worked out from the sample's length and quarter count; the mode decides when
// voices hear of the ratio and whether the sampler listens to the host tempo at all.

#include "SamplerVoiceTestHelpers.h"

namespace kobu::test
{

using namespace sampler;

class SamplerTempoSyncTest : public SamplerVoiceFixture
{
protected:
    /** A ramp sample of the given length over every key, root 60. */
    juce::ValueTree makeLoop (const juce::String& fileName, int length, int numQuarters = 0)
    {
        auto s = makeSample (addRampFile (fileName, length), 0, 127, 60);
        s.setProperty ("RRGroup", 1, nullptr);

        if (numQuarters != 0)
            s.setProperty ("NumQuarters", numQuarters, nullptr);

        return s;
    }

    void setMode (int mode, double numQuarters = 0.0)
    {
        ModulatorSampler::TimestretchOptions o;
        o.mode = mode;
        o.numQuarters = numQuarters;
        sampler->setTimestretchOptions (o);
        ASSERT_EQ (sampler->getTimestretchMode(), mode);
    }

    /** The voice that plays (the test starts one note at a time). */
    ModulatorSamplerVoice* playingVoice()
    {
        for (int i = 0; i < sampler->getNumVoices(); ++i)
            if (auto* v = sampler->getSamplerVoice (i); v != nullptr && v->isActive())
                return v;

        return nullptr;
    }

    /** Ends the note of event 1; the envelope closes at once. A voice whose stretcher is still
        being prepared on the loading thread plays and advances nothing until that is done, so
        on a busy machine it may take a few more blocks (bounded by a generous wait) to end.
    */
    void endNote()
    {
        render ({ noteOff (60, 1) });
        render();

        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (countActiveVoices() != 0 && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::Thread::sleep (2);
            render();
        }

        ASSERT_EQ (countActiveVoices(), 0);
    }

    double playingRatio()
    {
        auto* v = playingVoice();
        return v != nullptr ? v->getStreamingVoice().getStretchRatio() : -1.0;
    }
};

//==============================================================================
TEST_F (SamplerTempoSyncTest, TheRatioFollowsHostTempoOverTheTempoOfTheSample)
{
    struct Case
    {
        const char* what;
        int lengthInSamples;   // at 44.1 kHz
        int soundQuarters;     // the sound's "NumQuarters" (0: none)
        double optionQuarters; // the options' "NumQuarters"
        double hostTempo;
        double expectedRatio;
    };

    const Case cases[] = {
        { "2 s span 4 beats at 120 bpm",                  88200, 0, 0.0, 120.0, 1.0 },
        { "at 90 bpm, 3 beats round to 4 quarters",        88200, 0, 0.0,  90.0, 0.75 },
        { "a host more than twice as fast gives 2",        88200, 2, 0.0, 150.0, 2.0 },
        { "the options' quarter count",                    88200, 0, 8.0, 120.0, 0.5 },
        { "the sound's count before the options'",         88200, 2, 8.0, 120.0, 2.0 },
        { "1 s at 120 bpm spans 2 quarters",               44100, 0, 0.0, 120.0, 1.0 },
    };

    int index = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto name = "loop" + juce::String (index++) + ".wav";
        getMap().loadFromTree (makeMap ("Loop", { makeLoop (name, c.lengthInSamples, c.soundQuarters) }));
        setMode (ModulatorSampler::TimestretchOptions::TempoSynced, c.optionQuarters);

        sampler->getTempoSyncer().tempoChanged (c.hostTempo);

        render ({ noteOn (60, 1) });
        EXPECT_NEAR (playingRatio(), c.expectedRatio, 1.0e-9);

        endNote();
    }
}

TEST_F (SamplerTempoSyncTest, SoundingVoicesFollowATempoChangeAtTheirNextBlock)
{
    getMap().loadFromTree (makeMap ("Loop", { makeLoop ("loop.wav", 88200) }));
    setMode (ModulatorSampler::TimestretchOptions::TempoSynced);
    sampler->getTempoSyncer().tempoChanged (120.0);

    render ({ noteOn (60, 1) });
    ASSERT_NEAR (playingRatio(), 1.0, 1.0e-9);

    // The sample keeps the tempo it started with (120 bpm): the host slows down.
    sampler->getTempoSyncer().tempoChanged (90.0);
    render();
    EXPECT_NEAR (playingRatio(), 0.75, 1.0e-9);

    // The voice's record holds the sample's tempo, length and quarters.
    auto* voice = playingVoice();
    ASSERT_NE (voice, nullptr);
    const auto& record = sampler->getTempoSyncer().getRecord (voice->getVoiceIndex());
    EXPECT_NEAR (record.sourceTempo, 120.0, 1.0e-9);
    EXPECT_EQ (record.numSamples, 88200.0);
    EXPECT_EQ (record.numQuarters, 4.0);

    // Outside a voice the handler names every voice again.
    EXPECT_EQ (sampler->getTempoVoiceHandler().getRawVoiceIndex(), -1);
}

TEST_F (SamplerTempoSyncTest, OnlyTheTempoSyncedModeListensToTheHostTempo)
{
    const int before = mc.getNumTempoListeners();

    setMode (ModulatorSampler::TimestretchOptions::TempoSynced);

    // Switching sync on marks every voice's record as changed (no voice is being rendered).
    for (int i = 0; i < sampler->getTempoSyncer().numRecords; ++i)
        EXPECT_EQ (sampler->getTempoSyncer().getRecord (i).changed, 1) << i;

    EXPECT_TRUE (sampler->isTempoSyncRegistered());
    EXPECT_TRUE (sampler->getTempoSyncer().isEnabled());
    EXPECT_TRUE (sampler->getTempoVoiceHandler().isEnabled());
    EXPECT_EQ (mc.getNumTempoListeners(), before + 1);

    // Setting the same mode again registers nothing twice.
    setMode (ModulatorSampler::TimestretchOptions::TempoSynced);
    EXPECT_EQ (mc.getNumTempoListeners(), before + 1);

    setMode (ModulatorSampler::TimestretchOptions::VoiceStart);
    EXPECT_FALSE (sampler->isTempoSyncRegistered());
    EXPECT_FALSE (sampler->getTempoSyncer().isEnabled());
    EXPECT_FALSE (sampler->getTempoVoiceHandler().isEnabled());
    EXPECT_EQ (sampler->getTempoVoiceHandler().getRawVoiceIndex(), -1);
    EXPECT_EQ (mc.getNumTempoListeners(), before);

    // Without tempo sync a fast host changes nothing: voices start at the fixed ratio.
    getMap().loadFromTree (makeMap ("Loop", { makeLoop ("loop.wav", 88200) }));
    sampler->getTempoSyncer().tempoChanged (200.0);
    sampler->setTimestretchRatio (0.5);
    render ({ noteOn (60, 1) });
    EXPECT_NEAR (playingRatio(), 0.5, 1.0e-9);

    // A sampler that goes while listening leaves the host tempo's listeners.
    {
        ModulatorSampler other (&mc, "Other", 4);
        ModulatorSampler::TimestretchOptions o;
        o.mode = ModulatorSampler::TimestretchOptions::TempoSynced;
        other.setTimestretchOptions (o);
        EXPECT_EQ (mc.getNumTempoListeners(), before + 1);
    }

    EXPECT_EQ (mc.getNumTempoListeners(), before);
}

TEST_F (SamplerTempoSyncTest, TheModeDecidesWhenSoundingVoicesHearOfANewFixedRatio)
{
    struct Case { int mode; double expectedAfterChange; };

    const Case cases[] = {
        { ModulatorSampler::TimestretchOptions::VoiceStart, 1.0 },   // only voices that start later
        { ModulatorSampler::TimestretchOptions::TimeVariant, 0.5 },  // every block
    };

    getMap().loadFromTree (makeMap ("Loop", { makeLoop ("loop.wav", 88200) }));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        setMode (c.mode);
        sampler->setTimestretchRatio (1.0);

        render ({ noteOn (60, 1) });
        ASSERT_NEAR (playingRatio(), 1.0, 1.0e-9);

        sampler->setTimestretchRatio (0.5);
        render();
        EXPECT_NEAR (playingRatio(), c.expectedAfterChange, 1.0e-9);

        endNote();
    }
}

} // namespace kobu::test
