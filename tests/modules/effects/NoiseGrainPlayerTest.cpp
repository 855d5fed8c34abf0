// The noise grain player voice by voice: its dry and grain gains, the grain table (the noise
// part of its audio file, grain by grain), where grains are taken from, the grain reader, and its state.

#include "EffectModuleTestHelpers.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "modules/effects/NoiseGrainPlayer.h"
#include "nodegraph/dsp/SpectralTransientDecomposer.h"
#include "support/MessageLoop.h"

namespace kobu::test
{

class NoiseGrainPlayerTest : public BuiltInEffectTest
{
protected:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 256;

    void SetUp() override
    {
        player = create<NoiseGrainPlayer> ("NoiseGrainPlayer");
        player->prepareToPlay (sampleRate, blockSize);
    }

    void set (int index, float value)               { player->setAttribute (index, value, dispatch::dontDispatch); }

    /** Renders the buffer as voice 0, block by block, as a sound generator's chain does. */
    void renderVoice (juce::AudioBuffer<float>& b, bool startVoice = true)
    {
        if (startVoice)
            player->startVoice (0, KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100));

        for (int start = 0; start < b.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, b.getNumSamples() - start);
            player->renderModulationSpan (0, n);
            float* channels[2] = { b.getWritePointer (0, start), b.getWritePointer (1, start) };
            juce::AudioBuffer<float> block (channels, 2, n);
            player->renderVoice (0, block, 0, n);
        }
    }

    /** Loads a second of seeded white noise at the smallest grain size (256 samples), waits
        for the table, and keeps the grains that the decomposer makes of the same file.
    */
    void loadNoise()
    {
        set (NoiseGrainPlayer::GrainSize, 1.0f);

        juce::AudioBuffer<float> file (1, (int) sampleRate);
        juce::Random r (17);

        for (int i = 0; i < file.getNumSamples(); ++i)
            file.setSample (0, i, r.nextFloat() * 0.5f - 0.25f);

        SpectralTransientDecomposer::Settings settings;
        settings.fastOrder = 8;
        SpectralTransientDecomposer reference (settings, sampleRate);
        reference.process (file);

        for (auto* g : reference.getGrains())
            expectedGrains.push_back (*g);

        ASSERT_GT (expectedGrains.size(), 100u);

        player->getAudioFile (0)->setFromAudioBuffer (file, sampleRate, {});
        ASSERT_TRUE (runMessageLoopUntil ("the grain table", [this] { return player->getNumGrains() == (int) expectedGrains.size(); }));
    }

    std::vector<juce::AudioBuffer<float>> expectedGrains;
    std::unique_ptr<NoiseGrainPlayer> player;
};

TEST_F (NoiseGrainPlayerTest, MixSetsTheDryAndGrainGains)
{
    struct Case { float mix, grain, dry; };
    const Case cases[] = { { 0.0f, 0.0f, 1.0f }, { 0.25f, 0.5f, 1.0f }, { 0.5f, 1.0f, 1.0f },
                           { 0.75f, 1.0f, 0.5f }, { 1.0f, 1.0f, 0.0f }, { -1.0f, 0.0f, 1.0f }, { 3.0f, 1.0f, 0.0f } };

    for (const auto& c : cases)
    {
        float grain = -1.0f, dry = -1.0f;
        NoiseGrainPlayer::getMixGains (c.mix, grain, dry);
        EXPECT_EQ (grain, c.grain) << c.mix;
        EXPECT_EQ (dry, c.dry) << c.mix;

        // Without a file a voice gets the dry gain alone.
        set (NoiseGrainPlayer::Mix, c.mix);
        juce::AudioBuffer<float> b (2, 512);
        b.clear();

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), 0.5f, 512);

        renderVoice (b);
        EXPECT_FLOAT_EQ (b.getSample (1, 300), 0.5f * c.dry) << c.mix;
    }
}

TEST_F (NoiseGrainPlayerTest, GrainsAreTheNoiseOfTheFileAndComeFromThePosition)
{
    loadNoise();
    EXPECT_EQ (player->getGrainSpacing(), 64) << "a quarter of the grain length";
    EXPECT_EQ (player->getPlaybackRatio(), 1.0);

    set (NoiseGrainPlayer::Mix, 1.0f);
    set (NoiseGrainPlayer::Position, 0.5f);

    juce::AudioBuffer<float> b (2, 64);
    b.clear();
    renderVoice (b);

    // The grain in the middle of the table, sample for sample (no jitter, the file's rate).
    const int first = player->getLastTableIndex (0);
    const int middle = ((int) expectedGrains.size() - 1) / 2;
    EXPECT_NEAR (first, middle, 1);

    const auto& grain = expectedGrains[(size_t) first];
    EXPECT_GT (grain.getMagnitude (0, 0, grain.getNumSamples()), 0.01f) << "white noise is mostly noise";

    for (int i : { 1, 40, 63 })
        EXPECT_NEAR (b.getSample (0, i), grain.getSample (0, i), 1.0e-6f) << i;

    EXPECT_EQ (b.getSample (1, 40), b.getSample (0, 40));

    // A period that would repeat the last index picks a random one near it (which may, one
    // time in ten, be the same again): over twenty periods the index moves, never far.
    bool moved = false;

    for (int period = 0; period < 20; ++period)
    {
        juce::AudioBuffer<float> more (2, 64);
        more.clear();
        renderVoice (more, false);
        const int next = player->getLastTableIndex (0);
        moved = moved || next != first;
        EXPECT_GE (next, first - 5);
        EXPECT_LE (next, first + 5);
    }

    EXPECT_TRUE (moved);
}

// A voice takes "WhiteNoise" over when its note starts: a change while the note plays is heard
// from the next note on. The voice's time runs on from note to note, while a note start forgets
// the grain period, so that the note's first span starts a grain.
TEST_F (NoiseGrainPlayerTest, AVoiceKeepsTheWhiteNoiseOfItsNoteAndItsTimeRunsOn)
{
    loadNoise();
    set (NoiseGrainPlayer::Mix, 1.0f);
    set (NoiseGrainPlayer::Position, 0.5f);
    set (NoiseGrainPlayer::WhiteNoise, 0.0f);

    // What a voice without jitter plays: the grains it started, sample for sample.
    auto expectExactGrains = [this] (const juce::AudioBuffer<float>& b, const std::vector<std::pair<int, int>>& grains)
    {
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            float expected = 0.0f;

            for (const auto& [index, offset] : grains)
                expected += expectedGrains[(size_t) index].getSample (0, offset + i);

            ASSERT_NEAR (b.getSample (0, i), expected, 1.0e-5f) << i;
        }
    };

    juce::AudioBuffer<float> first (2, 64);
    first.clear();
    renderVoice (first);
    const int firstIndex = player->getLastTableIndex (0);
    expectExactGrains (first, { { firstIndex, 0 } });
    EXPECT_EQ (player->getVoice (0).time, 64.0);

    // Changed while the note plays: the next grain period still reads without jitter.
    set (NoiseGrainPlayer::WhiteNoise, 0.5f);
    juce::AudioBuffer<float> second (2, 64);
    second.clear();
    renderVoice (second, false);
    EXPECT_EQ (player->getVoice (0).jitter, 0.0);
    expectExactGrains (second, { { firstIndex, 64 }, { player->getLastTableIndex (0), 0 } });

    // The next note reads with a jitter width of 5 samples: noise, not the grain.
    player->startVoice (0, KobuEvent (KobuEvent::Type::NoteOn, 1, 62, 100));
    EXPECT_EQ (player->getVoice (0).jitter, 0.5);
    EXPECT_EQ (player->getVoice (0).lastGrainNumber, -1);
    EXPECT_EQ (player->getVoice (0).time, 128.0) << "a note start does not reset the voice's time";

    juce::AudioBuffer<float> third (2, 64);
    third.clear();
    renderVoice (third, false);
    EXPECT_EQ (player->getVoice (0).lastGrainNumber, 2);
    const auto& grain = expectedGrains[(size_t) player->getLastTableIndex (0)];
    int differing = 0;

    for (int i = 0; i < 64; ++i)
        if (std::abs (third.getSample (0, i) - grain.getSample (0, i)) > 1.0e-4f)
            ++differing;

    EXPECT_GT (differing, 32) << "the new note plays its grain without the jitter it started with";
}

// The audio file's playback cursor shows where the newest voice reads the table: the position
// times the length of the file's range. An older voice leaves it where it is.
TEST_F (NoiseGrainPlayerTest, TheFilesCursorFollowsTheNewestVoice)
{
    loadNoise();
    auto* file = player->getAudioFile (0);
    const auto length = (double) file->getCurrentRange().getLength();
    ASSERT_GT (length, 0.0);

    const auto renderSpan = [this] (int voiceIndex)
    {
        juce::AudioBuffer<float> b (2, 64);
        b.clear();
        player->renderModulationSpan (0, 64);
        player->renderVoice (voiceIndex, b, 0, 64);
    };

    set (NoiseGrainPlayer::Position, 0.25f);
    player->startVoice (0, KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100));
    renderSpan (0);
    EXPECT_NEAR (file->getLastDisplayIndex(), 0.25 * length, 1.0);

    player->startVoice (1, KobuEvent (KobuEvent::Type::NoteOn, 1, 62, 100));
    set (NoiseGrainPlayer::Position, 0.75f);
    renderSpan (0);
    EXPECT_NEAR (file->getLastDisplayIndex(), 0.25 * length, 1.0) << "voice 0 is no longer the newest";

    renderSpan (1);
    EXPECT_NEAR (file->getLastDisplayIndex(), 0.75 * length, 1.0);

    // A shorter range: the cursor counts inside it (once the table of the range is in place,
    // as a span skips the cursor while the table is replaced).
    file->setRange ({ 1000, 11000 });
    EXPECT_TRUE (runMessageLoopUntil ("the cursor inside the new range", [&]
    {
        renderSpan (1);
        return std::abs (file->getLastDisplayIndex() - 0.75 * 10000.0) < 1.0;
    }));
}

TEST_F (NoiseGrainPlayerTest, TheGrainReaderWrapsAndEnds)
{
    // Without jitter at rate 1 a ramp 1 ... 8 comes out sample for sample, its last sample
    // included (it used to wrap to the first: "1 2 3 4 5 6 7 1", a click at every grain end).
    {
        juce::AudioBuffer<float> ramp (1, 8);

        for (int i = 0; i < 8; ++i)
            ramp.setSample (0, i, (float) (i + 1));

        NoiseGrain g;
        g.start (&ramp, 0.0);
        juce::AudioBuffer<float> out (1, 12);
        out.clear();
        g.addToBlock (out, 0, 12, 1.0, 1.0f);

        std::vector<float> played (out.getReadPointer (0), out.getReadPointer (0) + 12);
        EXPECT_EQ (played, (std::vector<float> { 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0 }));
        EXPECT_FALSE (g.isActive());
    }

    juce::AudioBuffer<float> source (1, 100);

    for (int i = 0; i < 100; ++i)
        source.setSample (0, i, (float) i);

    struct Case { double jitter; double rate; };
    const Case cases[] = { { 0.0, 1.0 }, { 0.0, 2.0 }, { 50.0, 1.0 } };

    for (const auto& c : cases)
    {
        NoiseGrain g;
        g.start (&source, c.jitter);

        juce::AudioBuffer<float> out (2, 256);
        out.clear();
        g.addToBlock (out, 0, 256, c.rate, 0.5f);

        EXPECT_FALSE (g.isActive()) << c.jitter << " " << c.rate;

        const int played = (int) std::ceil (100.0 / c.rate);

        for (int i = 0; i < 256; ++i)
        {
            const float v = out.getSample (0, i);
            EXPECT_EQ (out.getSample (1, i), v);

            if (i >= played)
                EXPECT_EQ (v, 0.0f) << i;
            else if (c.jitter == 0.0)
                EXPECT_NEAR (v, 0.5f * (float) (i * c.rate), 1.0e-4f) << i;
            else
                EXPECT_TRUE (v >= 0.0f && v <= 0.5f * 99.0f) << i;
        }
    }

    // A buffer of one sample gives nothing (and no division by zero).
    juce::AudioBuffer<float> tiny (1, 1);
    tiny.clear();
    NoiseGrain g;
    g.start (&tiny, 0.0);
    juce::AudioBuffer<float> out (1, 8);
    out.clear();
    g.addToBlock (out, 0, 8, 1.0, 1.0f);
    EXPECT_FALSE (g.isActive());
}

TEST_F (NoiseGrainPlayerTest, StatesStoreTheTableIndexAndOlderOnesRestoreThePosition)
{
    // A new module mixes grains only at the largest grain size, while every default it
    // reports is 0.
    EXPECT_EQ (player->getAttribute (NoiseGrainPlayer::Mix), 1.0f);
    EXPECT_EQ (player->getAttribute (NoiseGrainPlayer::GrainSize), 6.0f);

    for (int i = NoiseGrainPlayer::Position; i <= NoiseGrainPlayer::GrainSize; ++i)
        EXPECT_EQ (player->getDefaultValue (i), 0.0f) << player->getAttributeId (i).toString();

    struct Case { float value; float expected; };
    // Values outside the 32-bit range read as its smallest integer, so they give 1 too; a
    // large value that an int holds is limited to 6.
    const Case sizes[] = { { 0.0f, 1.0f }, { 1.0f, 1.0f }, { 3.7f, 3.0f }, { 7.0f, 6.0f }, { 2.1e9f, 6.0f },
                           { 1.0e12f, 1.0f }, { -1.0e12f, 1.0f }, { -2.1e9f, 1.0f } };

    for (const auto& c : sizes)
    {
        set (NoiseGrainPlayer::GrainSize, c.value);
        EXPECT_EQ (player->getAttribute (NoiseGrainPlayer::GrainSize), c.expected) << c.value;
    }

    set (NoiseGrainPlayer::Position, 0.3f);
    set (NoiseGrainPlayer::Mix, 0.6f);
    set (NoiseGrainPlayer::WhiteNoise, 0.2f);
    set (NoiseGrainPlayer::GrainSize, 4.0f);

    const auto v = player->storeAsValueTree();
    EXPECT_FLOAT_EQ ((float) v["TableIndex"], 0.3f);
    EXPECT_FALSE (v.hasProperty ("Position"));

    auto restored = create<NoiseGrainPlayer> ("NoiseGrainPlayer");
    restored->restoreFromValueTree (v);
    EXPECT_FLOAT_EQ (restored->getAttribute (NoiseGrainPlayer::Position), 0.3f);
    EXPECT_FLOAT_EQ (restored->getAttribute (NoiseGrainPlayer::Mix), 0.6f);
    EXPECT_FLOAT_EQ (restored->getAttribute (NoiseGrainPlayer::WhiteNoise), 0.2f);
    EXPECT_EQ (restored->getAttribute (NoiseGrainPlayer::GrainSize), 4.0f);

    auto older = v.createCopy();
    older.removeProperty ("TableIndex", nullptr);
    older.setProperty ("Position", 0.7, nullptr);
    restored->restoreFromValueTree (older);
    EXPECT_FLOAT_EQ (restored->getAttribute (NoiseGrainPlayer::Position), 0.7f);

    // A missing grain size restores as 1.
    older.removeProperty ("GrainSize", nullptr);
    restored->restoreFromValueTree (older);
    EXPECT_EQ (restored->getAttribute (NoiseGrainPlayer::GrainSize), 1.0f);
}

} // namespace kobu::test
