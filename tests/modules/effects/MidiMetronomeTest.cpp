// The metronome against a fake MIDI player: beats of the sequence's time signature, the accent
// on the first beat of a bar, one click per beat, its sound, volume and switch, stopping,
// connecting by a stored id, and a time signature of no beats.

#include "FakeMidiPlayer.h"

#include "modules/effects/MidiMetronome.h"

namespace kobu::test
{

class MidiMetronomeTest : public BuiltInEffectTest
{
protected:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 256;

    void SetUp() override
    {
        player = owner->add (new FakeMidiPlayer (&mc, "Player"));
        metronome = owner->add (new MidiMetronome (&mc, "Metronome"));
        owner->prepareToPlay (sampleRate, blockSize);

        metronome->setAttribute (MidiMetronome::Enabled, 1.0f, dispatch::dontDispatch);
        metronome->setAttribute (MidiMetronome::NoiseAmount, 0.0f, dispatch::dontDispatch);
        metronome->connectToPlayer (player);
    }

    /** One block of silence through the metronome at the player's position. */
    juce::AudioBuffer<float> renderAt (double position, int numChannels = 2)
    {
        player->position = position;
        juce::AudioBuffer<float> b (numChannels, blockSize);
        b.clear();
        metronome->applyEffect (b, 0, blockSize);
        return b;
    }

    /** The click the metronome renders from a fresh start with that phase step: envelope
        0.9988 per sample over a sine, at the gain.
    */
    static std::vector<float> expectedClick (double step, float gain, int numSamples)
    {
        std::vector<float> click;
        float envelope = 1.0f;
        double phase = 0.0;

        for (int i = 0; i < numSamples; ++i)
        {
            envelope *= 0.9988f;
            const auto s = (float) std::sin (phase);
            phase += step;
            click.push_back ((float) ((double) envelope * (double) s * (double) gain));
        }

        return click;
    }

    FakeMidiPlayer* player = nullptr;
    MidiMetronome* metronome = nullptr;
};

TEST_F (MidiMetronomeTest, ClicksOncePerBeatWithTheAccentOnTheBarsFirstBeat)
{
    // A 4/4 sequence of 16 quarters at 0.3: beat position 4.8, beat 4, the first of a bar.
    const auto first = renderAt (0.3);
    EXPECT_EQ (metronome->getLastBeatIndex(), 4);
    EXPECT_EQ (metronome->getPhaseStep(), 0.2);

    const auto click = expectedClick (0.2, 0.25f, blockSize);

    for (int i = 0; i < blockSize; ++i)
    {
        ASSERT_NEAR (first.getSample (0, i), click[(size_t) i], 1.0e-7f) << i;
        ASSERT_EQ (first.getSample (1, i), first.getSample (0, i)) << i;
    }

    // 0.31 is still beat 4: the click goes on instead of starting again.
    const float envelopeAfterFirst = metronome->getEnvelopeGain();
    renderAt (0.31);
    EXPECT_EQ (metronome->getLastBeatIndex(), 4);
    EXPECT_LT (metronome->getEnvelopeGain(), envelopeAfterFirst);

    // Beat 5 is no accent.
    renderAt (0.33);
    EXPECT_EQ (metronome->getLastBeatIndex(), 5);
    EXPECT_EQ (metronome->getPhaseStep(), 0.1);
    EXPECT_NEAR (metronome->getEnvelopeGain(), std::pow (0.9988f, (float) blockSize), 1.0e-5f);
}

TEST_F (MidiMetronomeTest, BeatsCountInTheSequencesBeatUnit)
{
    struct Case
    {
        double numerator, denominator, lengthInQuarters, position;
        int beat;
        double step;
    };

    const Case cases[] = {
        { 6.0, 8.0, 12.0, 0.25, 6, 0.2 },       // eighth notes, the accent every six
        { 6.0, 8.0, 12.0, 0.3, 7, 0.1 },
        { 3.0, 4.0, 12.0, 0.25, 3, 0.2 },
        { 4.0, 4.0, 16.0, 1.3, 4, 0.2 },        // a looping position: its fraction counts
        { 0.5, 4.0, 16.0, 0.2, 3, 0.2 },        // no beats a bar: one, every beat an accent
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numerator) + "/" + juce::String (c.denominator) + " at " + juce::String (c.position));
        player->sequence = { true, c.numerator, c.denominator, c.lengthInQuarters };
        player->state = MidiPlaybackSource::PlayState::Stop;
        renderAt (0.0);
        player->state = MidiPlaybackSource::PlayState::Play;

        const auto b = renderAt (c.position);
        EXPECT_EQ (metronome->getLastBeatIndex(), c.beat);
        EXPECT_EQ (metronome->getPhaseStep(), c.step);
        EXPECT_TRUE (allFinite (b));
        EXPECT_GT (b.getMagnitude (0, 0, blockSize), 0.0f);
    }

    EXPECT_EQ (metronome->getBeatsPerBar(), 1);
}

TEST_F (MidiMetronomeTest, StoppingCutsTheClickAndCountsAgain)
{
    renderAt (0.3);
    ASSERT_EQ (metronome->getLastBeatIndex(), 4);

    player->state = MidiPlaybackSource::PlayState::Stop;
    const auto stopped = renderAt (0.3);
    EXPECT_EQ (metronome->getLastBeatIndex(), -1);
    EXPECT_EQ (stopped.getMagnitude (0, 0, blockSize), 0.0f);

    // Playing again at the same position clicks at once.
    player->state = MidiPlaybackSource::PlayState::Play;
    const auto again = renderAt (0.3);
    EXPECT_EQ (metronome->getLastBeatIndex(), 4);
    EXPECT_NEAR (again.getSample (0, 1), expectedClick (0.2, 0.25f, 2)[1], 1.0e-7f);

    // A player without a sequence counts as stopped.
    player->sequence.hasSequence = false;
    renderAt (0.5);
    EXPECT_EQ (metronome->getLastBeatIndex(), -1);
}

TEST_F (MidiMetronomeTest, VolumeNoiseAndTheSwitchShapeWhatIsHeard)
{
    // Volume -100 dB: silence, while the beats are still counted.
    metronome->setAttribute (MidiMetronome::Volume, -100.0f, dispatch::dontDispatch);
    EXPECT_EQ (metronome->getAttribute (MidiMetronome::Volume), -100.0f);
    EXPECT_EQ (renderAt (0.3).getMagnitude (0, 0, blockSize), 0.0f);
    EXPECT_EQ (metronome->getLastBeatIndex(), 4);

    // Noise alone: a one-sided burst.
    metronome->setAttribute (MidiMetronome::Volume, 0.0f, dispatch::dontDispatch);
    metronome->setAttribute (MidiMetronome::NoiseAmount, 1.0f, dispatch::dontDispatch);
    const auto noise = renderAt (0.33);
    EXPECT_LE (juce::FloatVectorOperations::findMaximum (noise.getReadPointer (0), blockSize), 0.0f);
    EXPECT_LT (juce::FloatVectorOperations::findMinimum (noise.getReadPointer (0), blockSize), -0.1f);

    // Switched off, or its soft bypass asked for: nothing changes; off means off.
    metronome->setBypassed (true, dispatch::dontDispatch);
    EXPECT_EQ (metronome->getSoftBypassState(), MasterEffectProcessor::Active);
    EXPECT_FALSE (metronome->isFadingOut());

    metronome->setAttribute (MidiMetronome::Enabled, 0.0f, dispatch::dontDispatch);
    EXPECT_EQ (renderAt (0.4).getMagnitude (0, 0, blockSize), 0.0f);
    EXPECT_EQ (metronome->getLastBeatIndex(), 5);

    // A fresh metronome's attributes.
    auto fresh = create<MidiMetronome> ("MidiMetronome");
    EXPECT_EQ (fresh->getAttribute (MidiMetronome::Enabled), 0.0f);
    EXPECT_NEAR (fresh->getAttribute (MidiMetronome::Volume), -12.04f, 0.01f);
    EXPECT_EQ (fresh->getAttribute (MidiMetronome::NoiseAmount), 0.5f);
    EXPECT_EQ (fresh->getDefaultValue (MidiMetronome::Volume), -12.0f);
    EXPECT_EQ (fresh->getAttribute (MidiMetronome::numParameters), 0.0f);
}

TEST_F (MidiMetronomeTest, OneChannelGetsTheClickOnce)
{
    const auto mono = renderAt (0.3, 1);
    const auto click = expectedClick (0.2, 0.25f, blockSize);

    for (int i = 0; i < blockSize; i += 7)
        ASSERT_NEAR (mono.getSample (0, i), click[(size_t) i], 1.0e-7f) << i;
}

TEST_F (MidiMetronomeTest, ConnectsToThePlayerItsStateNames)
{
    mc.setMainSynthChain (owner.get());
    owner->add (new TestMasterEffect (&mc, "NotAPlayer"));

    const auto state = metronome->storeAsValueTree();
    EXPECT_EQ (state.getProperty ("PlayerID").toString(), "Player");

    const int first = state.getNumProperties() - 4;
    const char* order[] = { "PlayerID", "Enabled", "Volume", "NoiseAmount" };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (state.getPropertyName (first + i).toString(), order[i]);

    auto restored = create<MidiMetronome> ("MidiMetronome", "Restored");
    restored->restoreFromValueTree (state);
    EXPECT_EQ (restored->getConnectedPlayer(), static_cast<MidiPlaybackSource*> (player));
    EXPECT_EQ (restored->getAttribute (MidiMetronome::Enabled), 1.0f);

    struct Case
    {
        const char* id;
    };

    for (const auto& c : { Case { "NotAPlayer" }, Case { "Nobody" }, Case { "" } })
    {
        SCOPED_TRACE (c.id);
        auto tree = state.createCopy();
        tree.setProperty ("PlayerID", c.id, nullptr);
        restored->connectToPlayer (player);
        restored->restoreFromValueTree (tree);
        EXPECT_EQ (restored->getConnectedPlayer(), nullptr);
    }

    // Unconnected, nothing is heard.
    restored->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> b (2, blockSize);
    b.clear();
    restored->applyEffect (b, 0, blockSize);
    EXPECT_EQ (b.getMagnitude (0, 0, blockSize), 0.0f);
    EXPECT_TRUE (restored->storeAsValueTree().getProperty ("PlayerID").toString().isEmpty());
}

} // namespace kobu::test
