/*
 * Checks a wavetable generator on two paths: tables loaded directly from a tree, and tables made
 * by a load job from an audio file or a wavetable file. The first fixture prepares one generator
 * and plays notes on it; tests load tables, set attributes and then measure pitch, peak or sample
 * error. The second fixture adds a list of reported errors. Its loads finish through the message
 * loop, so to wait for one, a test reads the count of finished loads, starts the load and runs the
 * loop until the count has grown.
 */
#include "../../core/synth/SynthTestHelpers.h"
#include "wavetable/WavetableTestHelpers.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "modules/generators/WavetableSynth.h"
#include "modules/generators/wavetable/WavetableBank.h"
#include "modules/generators/wavetable/WavetableLoadJob.h"
#include "modules/modulators/SimpleEnvelope.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <thread>

namespace kobu::test
{

/** A wavetable generator (gain 1, an envelope that opens at once) prepared at 48 kHz. */
class WavetableSynthTest : public SynthTest
{
protected:
    // Setting up leaves the generator without tables, so a test must load some before a note can
    // sound. The gain of 1 lets peaks be compared with the tables' own levels.
    void SetUp() override
    {
        synth = std::make_unique<WavetableSynth> (&mc, "Wavetable", 8);
        synth->addDefaultEnvelope();
        set (ModulatorSynth::Gain, 1.0f);
        prepare (*synth, 48000.0, 512);
        setDefaultEnvelope (*synth, 0.0f, 0.0f);
    }

    void set (int index, float value)
    {
        synth->setAttribute (index, value, dispatch::dontDispatch);
    }

    /** Channel 0 of one note (the note ends afterwards). */
    std::vector<float> playNote (int note, int numSamples)
    {
        // The note-on and note-off share nextId, which moves on only after the note-off. The last
        // empty block lets the released voice run out, so that a later note is measured alone.
        auto out = renderSamples (*synth, numSamples, { noteOn (note, 0, nextId) });
        render (*synth, { noteOff (note, 0, nextId++) });
        render (*synth);
        return out;
    }

    /** Loads the audio into the module's audio file and waits for the load it starts. */
    void loadAudio (const juce::AudioBuffer<float>& audio, double rate)
    {
        // The count is read before the audio is set, since setting it starts the load: read
        // afterwards, it could already include that load, and the wait would look for another one.
        // The ASSERT returns from this helper only, so the calling test goes on after a failure
        // and has to check the outcome itself.
        const int before = synth->getNumFinishedLoads();
        synth->getAudioFileSlot()->setFromAudioBuffer (audio, rate, {});
        ASSERT_TRUE (runMessageLoopUntil ("the wavetable load", [&] { return synth->getNumFinishedLoads() > before; }));
    }

    std::unique_ptr<WavetableSynth> synth;
    uint16_t nextId = 1;
};

TEST_F (WavetableSynthTest, WithoutAWavetableNoVoiceStarts)
{
    EXPECT_EQ (synth->getNumSounds(), 0);
    const auto out = playNote (60, 1024);
    EXPECT_EQ (peakOf (out, 0, out.size()), 0.0f);
    EXPECT_EQ (synth->getNumChildProcessors(), 6);
    EXPECT_EQ (synth->getChildProcessor (WavetableSynth::TableIndexModulation)->getId(), "Table Index");
    EXPECT_EQ (synth->getChildProcessor (WavetableSynth::TableIndexBipolarModulation)->getId(), "Table Index Bipolar");
}

TEST_F (WavetableSynthTest, ANotePlaysItsLevelAtItsPitch)
{
    auto set = makeSawSet (4, 2048, 48000.0);
    ASSERT_TRUE (set.renderMipMaps (12, false, false).wasOk());
    ASSERT_TRUE (synth->loadWavetablesFromTree (set.wavetableData).wasOk());
    // 128 keys in groups of 12 make 11 levels: ten groups cover 120 keys and the last one the
    // remaining 8.
    EXPECT_EQ (synth->getNumSounds(), 11);

    // The notes are 110, 440 and 880 Hz and lie in different levels, so a level with a wrong pitch
    // shows up. At 110 Hz the 16,384 samples still hold about 37 periods.
    for (const int note : { 45, 69, 81 })
    {
        const auto out = playNote (note, 16384);
        EXPECT_NEAR (measureFrequency (out.data(), 16384, 48000.0), 440.0 * std::exp2 ((note - 69) / 12.0), 0.5) << note;
    }
}

TEST_F (WavetableSynthTest, HighNotesReadBandLimitedTables)
{
    auto set = makeSawSet (2, 2048, 48000.0);
    ASSERT_TRUE (set.renderMipMaps (12, false, false).wasOk());

    // The same cycles as one level for the whole keyboard: every note reads the full table.
    auto wide = makeWavetableChild (2, 2048, 6, 0, 127);

    // The share of energy that lies away from the note's harmonics (aliases).
    const auto aliasShare = [this] (int note)
    {
        // 2^14 = 16,384 points at 48 kHz give bins of about 2.93 Hz. The first 2,048 samples of
        // the note are rendered but left out, so its start does not blur the spectrum.
        constexpr int order = 14, size = 1 << order;
        const auto out = playNote (note, size + 2048);

        // The FFT works in place and needs twice as many floats as points; the second half is zero
        // at the start.
        std::vector<float> data ((size_t) size * 2);

        for (int i = 0; i < size; ++i)
        {
            // A Hann window fades both ends to zero. Without it, a pitch that does not fit the
            // 16,384 samples a whole number of times would leak over many bins and count as
            // aliases.
            const float w = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) size);
            data[(size_t) i] = out[(size_t) (i + 2048)] * w;
        }

        juce::dsp::FFT fft (order);
        fft.performFrequencyOnlyForwardTransform (data.data());

        const double f0 = 440.0 * std::exp2 ((note - 69) / 12.0);
        const double binWidth = 48000.0 / size;
        double harmonic = 0.0, other = 0.0;

        for (int k = 1; k < size / 2; ++k)
        {
            const double f = k * binWidth;
            // Distance in Hz to the nearest whole multiple of the note. Note 90 is about 1,480 Hz:
            // the bin at 3,000 Hz is 2.027 times that, rounds to 2 and lies about 40 Hz away, more
            // than the 4 bins (11.7 Hz) allowed, so its energy counts as alias. Bins 1 to 3 are
            // near the multiple 0 and count as harmonic.
            const double distance = std::abs (f / f0 - std::round (f / f0)) * f0;
            const double e = (double) data[(size_t) k] * data[(size_t) k];
            (distance < 4.0 * binWidth ? harmonic : other) += e;
        }

        return other / (harmonic + other);
    };

    ASSERT_TRUE (synth->loadWavetablesFromTree (set.wavetableData).wasOk());
    const double limited = aliasShare (90);

    juce::ValueTree wideTree ("wavetableData");
    wideTree.appendChild (wide.createCopy(), nullptr);
    ASSERT_TRUE (synth->loadWavetablesFromTree (wideTree).wasOk());
    const double unlimited = aliasShare (90);

    EXPECT_LT (limited, 0.01);
    // The ratio is tested besides the limit of 1 percent: it shows that the measure does see
    // aliases when the full table is read.
    EXPECT_GT (unlimited, 10.0 * limited) << limited;
}

TEST_F (WavetableSynthTest, TheTableIndexChoosesAndMorphsTheTables)
{
    // Four tables whose levels are 0.25, 0.5, 0.75 and 1.
    juce::ValueTree tree ("wavetableData");
    tree.appendChild (makeWavetableChild (4, 2048, 69, 0, 127), nullptr);
    ASSERT_TRUE (synth->loadWavetablesFromTree (tree).wasOk());

    // Linear reading: the cubic one overshoots at the sawtooth's jump.
    set (WavetableSynth::HqMode, 0.0f);

    struct Case { float index; float peak; };
    // The index spans the gaps between the tables: with 4 tables, 0.5 is position 0.5 * 3 = 1.5,
    // halfway between the levels 0.5 and 0.75, hence 0.625.
    const Case cases[] = { { 1.0f, 1.0f }, { 0.0f, 0.25f }, { 0.5f, 0.625f } };

    for (const auto& c : cases)
    {
        set (WavetableSynth::TableIndexValue, c.index);
        const auto out = playNote (69, 4096);
        EXPECT_NEAR (peakOf (out, 0, out.size()), c.peak, 0.02f) << c.index;
    }
}

TEST_F (WavetableSynthTest, AReversedWavetablePlaysItsTablesBackwardsAndTheDisplayShowsTheTableThatPlays)
{
    // Four tables of levels 0.25, 0.5, 0.75 and 1, read linearly (no overshoot at the jump).
    struct Case { bool reversed; float index; float peak; int shownTable; };
    // With 4 tables, index 1/3 is position 1. Forward this is table 1 with level 0.5; reversed it
    // is table 3 - 1 = 2 with level 0.75. The shown table is counted in stored order, so it
    // changes with the direction too.
    const Case cases[] = {
        { false, 1.0f, 1.0f, 3 }, { false, 0.0f, 0.25f, 0 }, { false, 1.0f / 3.0f, 0.5f, 1 },
        { true, 1.0f, 0.25f, 0 }, { true, 0.0f, 1.0f, 3 }, { true, 1.0f / 3.0f, 0.75f, 2 },
    };

    for (const auto& c : cases)
    {
        auto child = makeWavetableChild (4, 2048, 69, 0, 127);
        child.setProperty ("reversed", c.reversed ? 1 : 0, nullptr);
        juce::ValueTree tree ("wavetableData");
        tree.appendChild (child, nullptr);
        ASSERT_TRUE (synth->loadWavetablesFromTree (tree).wasOk());

        set (WavetableSynth::HqMode, 0.0f);
        set (WavetableSynth::TableIndexValue, c.index);

        // The note is rendered without playNote, which would end it: the display is read below
        // while the voice still plays.
        const auto out = renderSamples (*synth, 4096, { noteOn (69, 0, nextId) });

        // What the module's waveform display reads while the note plays.
        const float* shown = nullptr;
        int numValues = 0;
        float normalise = 0.0f;
        synth->getWaveformTableValues (0, &shown, numValues, normalise);

        render (*synth, { noteOff (69, 0, nextId++) });
        render (*synth);

        const auto label = juce::String (c.reversed ? "reversed" : "forward") + " at " + juce::String (c.index);
        EXPECT_NEAR (peakOf (out, 0, out.size()), c.peak, 0.02f) << label;

        auto* sound = dynamic_cast<WavetableSound*> (synth->getSound (0).get());
        ASSERT_NE (sound, nullptr);
        ASSERT_NE (shown, nullptr) << label;
        EXPECT_EQ (numValues, 2048) << label;
        // The display gets a pointer into the sound's own samples, so its distance from the first
        // table tells which table it shows: 4,096 values are table 2. The null checks above must
        // come first, as the subtraction needs two pointers into the same data.
        EXPECT_EQ ((int) ((shown - sound->getWaveTableData (0)) / sound->getTableSize()), c.shownTable) << label;
    }
}

TEST_F (WavetableSynthTest, AHeldPositionReadsTheStoredCycleSampleForSample)
{
    // Two sine tables of levels 0.5 and 1 (root 69, 2,048 points): a held note reads the
    // sine at 440 Hz from phase 0, scaled by the mix of the two tables, in every block and
    // across the read's chunks. Both interpolations of a 2,048-point sine are within 1e-5.
    constexpr int tableSize = 2048;
    std::vector<float> samples ((size_t) (2 * tableSize));

    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < tableSize; ++i)
            samples[(size_t) (k * tableSize + i)] = std::sin (juce::MathConstants<float>::twoPi * (float) i / (float) tableSize)
                                                    * (k == 0 ? 0.5f : 1.0f);

    juce::ValueTree child ("wavetable");
    child.setProperty (SamplePropertyIds::LoKey, 0, nullptr);
    child.setProperty (SamplePropertyIds::HiKey, 127, nullptr);
    child.setProperty (SamplePropertyIds::Root, 69, nullptr);
    child.setProperty ("amount", 2, nullptr);
    child.setProperty ("data", rawTableData (samples), nullptr);
    juce::ValueTree tree ("wavetableData");
    tree.appendChild (child, nullptr);
    ASSERT_TRUE (synth->loadWavetablesFromTree (tree).wasOk());

    struct Case { float index; float level; bool hq; };
    // The level is 0.5 + 0.5 * index, for instance 0.625 at 0.25. Both interpolations are tested
    // between the tables and at index 1, where no table follows the last one.
    const Case cases[] = { { 0.0f, 0.5f, true }, { 0.5f, 0.75f, true }, { 1.0f, 1.0f, true },
                           { 0.25f, 0.625f, false }, { 1.0f, 1.0f, false } };

    for (const auto& c : cases)
    {
        set (WavetableSynth::HqMode, c.hq ? 1.0f : 0.0f);
        set (WavetableSynth::TableIndexValue, c.index);
        const auto out = playNote (69, 8192 + 77);

        float worst = 0.0f;
        int worstAt = -1;

        for (size_t i = 0; i < out.size(); ++i)
        {
            // At 440 Hz a sample moves 2,048 * 440 / 48000 = 18.77 points through the table, so a
            // read falls exactly on a stored point only once in 75 samples. The reference is
            // computed in double so that its own error stays far below 1e-5.
            const double expected = std::sin (juce::MathConstants<double>::twoPi * 440.0 * (double) i / 48000.0) * c.level;
            const float e = std::abs (out[i] - (float) expected);

            if (e > worst)
            {
                worst = e;
                worstAt = (int) i;
            }
        }

        EXPECT_LT (worst, 1.0e-5f) << c.index << (c.hq ? " HQ" : " linear") << " at sample " << worstAt;
    }
}

TEST_F (WavetableSynthTest, TheGlideTakesEightyMillisecondsWhateverTheNumberOfVoices)
{
    juce::ValueTree tree ("wavetableData");
    tree.appendChild (makeWavetableChild (2, 2048, 69, 0, 127), nullptr);
    ASSERT_TRUE (synth->loadWavetablesFromTree (tree).wasOk());
    set (WavetableSynth::TableIndexValue, 0.0f);

    // The glide ends when the level of table 2 (1.0) is reached: 3,840 samples at 48 kHz.
    const auto glideEnd = [this] (int numVoices)
    {
        std::vector<KobuEvent> notes;

        for (int v = 0; v < numVoices; ++v)
            notes.push_back (noteOn (69 + 12 * v, 0, (uint16_t) (nextId + v)));

        render (*synth, notes);
        // The index changes only after the first block, when the voices already play at 0, so that
        // they have to glide to 1.
        set (WavetableSynth::TableIndexValue, 1.0f);

        int reached = -1;

        // The result has the resolution of a block. With blocks of 512, 3,840 samples are 7.5
        // blocks, so 4,096 is the earliest value that passes, and the limits below also admit
        // 4,608. After 16 blocks without an arrival the result is -1, which fails the lower limit.
        for (int block = 0; block < 16 && reached < 0; ++block)
        {
            render (*synth);

            if (std::abs (synth->getDisplayIndex() - 1.0f) < 1.0e-4f)
                reached = (block + 1) * blockSize;
        }

        for (int v = 0; v < numVoices; ++v)
            render (*synth, { noteOff (69 + 12 * v, 0, (uint16_t) (nextId + v)) });

        nextId = (uint16_t) (nextId + numVoices);
        render (*synth);
        // A note played at index 0 and ended again brings the position back, so that the next
        // measurement starts from table 0 as the first one did.
        set (WavetableSynth::TableIndexValue, 0.0f);
        render (*synth, { noteOn (60, 0, nextId) });
        render (*synth, { noteOff (60, 0, nextId++) });
        render (*synth);
        return reached;
    };

    const int one = glideEnd (1);
    EXPECT_GE (one, 3840);
    EXPECT_LE (one, 3840 + 1024);
    // If each voice moved a glide that they share, four voices would arrive in a quarter of the
    // time; the same block count shows that the number of voices has no influence.
    EXPECT_EQ (glideEnd (4), one);
}

TEST_F (WavetableSynthTest, ANoteStartedWithinABlockReadsThePitchOfItsOwnSamples)
{
    // A pitch envelope rises an octave over 50 ms from the note's start: a note that starts
    // halfway through a block must sound as the same note started at a block's start, shifted,
    // at a fixed table position and while an envelope moves the position.
    auto set = makeSawSet (4, 2048, 48000.0);
    ASSERT_TRUE (set.renderMipMaps (12, false, false).wasOk());

    for (const bool movingPosition : { false, true })
    {
        // A new synth for each call starts both notes from the same state. The lambda returns the
        // samples, and an ASSERT needs a void function, so the load inside is checked with EXPECT.
        const auto play = [&] (int timestamp)
        {
            WavetableSynth voiceSynth (&mc, "Pitched", 8);
            voiceSynth.addDefaultEnvelope();
            voiceSynth.setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
            voiceSynth.setAttribute (WavetableSynth::TableIndexValue, 0.5f, dispatch::dontDispatch);

            auto* rise = new SimpleEnvelope (&mc, "Rise", 8, Modulation::Pitch);
            voiceSynth.getPitchChain()->getHandler()->add (rise, nullptr);
            // The pitch rises for 2,400 samples at 48 kHz and the sweep below for 1,440, so both
            // still move throughout the 1,024 samples compared.
            rise->setAttribute (SimpleEnvelope::Attack, 50.0f, dispatch::dontDispatch);
            rise->setIntensity (1.0f);

            if (movingPosition)
            {
                // The sweep sits in the chain of the table index, not in that of the gain, so it
                // moves the position through the tables while the loudness stays with the default
                // envelope.
                auto* sweep = new SimpleEnvelope (&mc, "Sweep", 8, Modulation::Gain);
                dynamic_cast<ModulatorChain*> (voiceSynth.getChildProcessor (WavetableSynth::TableIndexModulation))->getHandler()->add (sweep, nullptr);
                sweep->setAttribute (SimpleEnvelope::Attack, 30.0f, dispatch::dontDispatch);
            }

            prepare (voiceSynth, 48000.0, 512);
            setDefaultEnvelope (voiceSynth, 0.0f, 0.0f);
            EXPECT_TRUE (voiceSynth.loadWavetablesFromTree (set.wavetableData).wasOk());
            return renderSamples (voiceSynth, 2048, { noteOn (60, timestamp, 1) });
        };

        const auto early = play (0);
        const auto late = play (256);

        float largest = 0.0f;

        // Sample 256 + k of the late note is as old as sample k of the early one. A voice that
        // read its modulation from the block's first sample would be 256 samples out.
        for (int k = 0; k < 1024; ++k)
            largest = juce::jmax (largest, std::abs (late[(size_t) (256 + k)] - early[(size_t) k]));

        EXPECT_LT (largest, 1.0e-3f) << (movingPosition ? "moving position" : "fixed position");
        // Two silent renders would match as well, so the late one must have a level.
        EXPECT_GT (peakOf (late, 256, 512), 0.1f);
    }
}

TEST_F (WavetableSynthTest, RefreshMipmapMovesAPitchedVoiceToTheTablesOfItsFrequency)
{
    // A pitch envelope without attack plays note 60 an octave higher from its first block.
    auto cycles = makeSawSet (4, 2048, 48000.0);
    ASSERT_TRUE (cycles.renderMipMaps (12, false, false).wasOk());
    ASSERT_TRUE (synth->loadWavetablesFromTree (cycles.wavetableData).wasOk());

    auto* up = new SimpleEnvelope (&mc, "Up", 8, Modulation::Pitch);
    synth->getPitchChain()->getHandler()->add (up, nullptr);
    up->setAttribute (SimpleEnvelope::Attack, 0.0f, dispatch::dontDispatch);
    up->setIntensity (1.0f);
    // The envelope was added after the fixture had prepared the generator, so the generator is
    // prepared again before a note uses it.
    prepare (*synth, 48000.0, 512);

    const double played = 440.0 * std::exp2 ((60 - 69) / 12.0);

    for (const bool refresh : { false, true })
    {
        // Without the refresh the voice keeps the sound picked by its key; with it, the voice
        // moves to the one that covers the sounding pitch. Two blocks run before the sound is
        // looked up, so the raised pitch has taken effect by then.
        set (WavetableSynth::RefreshMipmap, refresh ? 1.0f : 0.0f);
        render (*synth, { noteOn (60, 0, nextId) });
        render (*synth);

        WavetableSound* sound = nullptr;

        for (int i = 0; i < synth->getNumVoices(); ++i)
            if (auto* v = dynamic_cast<WavetableSynthVoice*> (synth->getVoiceAt (i)); v != nullptr && v->isActive())
                sound = v->getCurrentSound();

        ASSERT_NE (sound, nullptr) << refresh;
        // The two checks are opposites: 523.3 Hz, which sounds, and 261.6 Hz, which the key stands
        // for, lie in different levels, so one sound cannot hold both.
        EXPECT_EQ (sound->containsFrequency (played * 2.0), refresh);
        EXPECT_EQ (sound->containsFrequency (played), ! refresh);

        render (*synth, { noteOff (60, 0, nextId++) });
        render (*synth);
        render (*synth);
    }
}

TEST_F (WavetableSynthTest, AttributesStoreAndRestore)
{
    EXPECT_EQ (synth->getAttribute (WavetableSynth::HqMode), 1.0f);
    EXPECT_EQ (synth->getDefaultValue (WavetableSynth::LoadedBankIndex), -1.0f);
    EXPECT_EQ (synth->getAttribute (8), -1.0f);

    set (WavetableSynth::HqMode, 0.0f);
    set (WavetableSynth::TableIndexValue, 0.25f);
    set (WavetableSynth::RefreshMipmap, 1.0f);

    const auto v = synth->storeAsValueTree();
    // The stored property is spelled with a capital M in the middle, unlike the attribute's name;
    // stored states depend on that spelling.
    EXPECT_TRUE (v.hasProperty ("RefreshMipMap"));
    EXPECT_FALSE (v.hasProperty ("FileName"));

    WavetableSynth restored (&mc, "Restored", 4);
    restored.restoreFromValueTree (v);
    EXPECT_EQ (restored.getAttribute (WavetableSynth::HqMode), 0.0f);
    EXPECT_EQ (restored.getAttribute (WavetableSynth::TableIndexValue), 0.25f);
    EXPECT_EQ (restored.getAttribute (WavetableSynth::RefreshMipmap), 1.0f);

    // A state without "HqMode" turns HQ off; "TableIndexValue" falls back to 1.
    juce::ValueTree bare (v.getType());
    WavetableSynth other (&mc, "Other", 4);
    other.restoreFromValueTree (bare);
    EXPECT_EQ (other.getAttribute (WavetableSynth::HqMode), 0.0f);
    EXPECT_EQ (other.getAttribute (WavetableSynth::TableIndexValue), 1.0f);
}

TEST_F (WavetableSynthTest, AChildThatCannotBePlayedIsLeftOutAndNamed)
{
    juce::ValueTree tree ("wavetableData");
    tree.appendChild (makeWavetableChild (2, 2048, 69, 0, 71), nullptr);
    auto broken = makeWavetableChild (4, 256, 80, 72, 90);
    // Each of the 5 tables would be 204.8 samples long, neither whole nor a power of two. The keys
    // 72 to 90 belong to this child alone.
    broken.setProperty ("amount", 5, nullptr);     // 1,024 samples in 5 tables
    tree.appendChild (broken, nullptr);

    const auto r = synth->loadWavetablesFromTree (tree);
    EXPECT_TRUE (r.failed());
    EXPECT_TRUE (r.getErrorMessage().contains ("Wavetable 2 of 2")) << r.getErrorMessage();
    EXPECT_TRUE (r.getErrorMessage().contains ("power of two")) << r.getErrorMessage();
    EXPECT_EQ (synth->getNumSounds(), 1) << "the good child plays";
    // Equality of two ValueTrees means that they share the same data, so the module keeps the
    // given tree itself, with the broken child in it.
    EXPECT_EQ (synth->getCurrentWavetableData(), tree);

    auto out = playNote (69, 1024);
    EXPECT_GT (peakOf (out, 0, out.size()), 0.1f);
    out = playNote (80, 1024);
    EXPECT_EQ (peakOf (out, 0, out.size()), 0.0f) << "the left-out child's keys stay silent";
}

//==============================================================================
/** The load job on audio files: cut into cycles, resynthesised, cached, or refused. */
class WavetableLoadJobTest : public WavetableSynthTest
{
protected:
    // The base set-up must run first, as it makes the generator that the handler is set on.
    // Messages are collected instead of failing at once, so a test can expect none or a certain
    // one.
    void SetUp() override
    {
        WavetableSynthTest::SetUp();
        synth->setErrorHandler ([this] (const juce::Result& r) { errors.add (r.getErrorMessage()); });
    }

    /** Rising ramps of 2048 samples, one per cycle. */
    static juce::AudioBuffer<float> rampCycles (int numCycles)
    {
        juce::AudioBuffer<float> audio (1, numCycles * 2048);

        // A cycle runs from -1 to 2 * 2047 / 2048 - 1 = 0.999 and then jumps back, so the cycle
        // boundaries lie at the multiples of 2,048.
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 2.0f * (float) (i % 2048) / 2048.0f - 1.0f);

        return audio;
    }

    juce::StringArray errors;
};

TEST_F (WavetableLoadJobTest, ALoopOfPowerOfTwoCyclesIsCutWithoutResynthesis)
{
    // 128 cycles of 2,048 samples are 262,144 samples with nothing left over, so the audio can be
    // cut as it is.
    const auto audio = rampCycles (128);

    loadAudio (audio, 48000.0);

    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
    EXPECT_EQ (synth->getLoadedBankIndex(), WavetableSynth::resynthesisIndex);
    EXPECT_EQ (synth->getNumResyntheses(), 0);

    WavetableCycleSet stored;
    const auto store = synth->getCycleStore();
    ASSERT_TRUE (stored.readCycleStore (store.getData(), store.getSize()));
    EXPECT_EQ (stored.cycles.size(), (size_t) 128);
    EXPECT_EQ (stored.cycles[0].getNumSamples(), 2048);
    EXPECT_EQ (synth->getNumSounds(), 11);

    const auto out = playNote (69, 8192);
    EXPECT_NEAR (measureFrequency (out.data(), 8192, 48000.0), 440.0, 1.0);
}

TEST_F (WavetableLoadJobTest, ARestoreOfTheCurrentStateKeepsTheLoadedFileAndItsRange)
{
    const auto audio = rampCycles (16);

    loadAudio (audio, 48000.0);
    ASSERT_EQ (synth->getLoadedBankIndex(), WavetableSynth::resynthesisIndex);

    auto* file = synth->getAudioFileSlot();
    // The range leaves out the first cycle and the last eight, so it differs from the whole file
    // at both ends.
    file->setRange ({ 2048, 8 * 2048 });

    const auto state = synth->storeAsValueTree();
    EXPECT_EQ (state["FileName"].toString(), file->toBase64String());
    EXPECT_EQ ((int) state["min"], 2048);
    EXPECT_EQ ((int) state["max"], 8 * 2048);
    EXPECT_GE ((int) state["loopStart"], 2048);
    EXPECT_LE ((int) state["loopEnd"], 8 * 2048);

    // The same file is not loaded again; the range comes back.
    file->setRange ({ 0, 4 * 2048 });
    // The range was moved away just above, so finding 2,048 to 16,384 again is the work of the
    // restore. The buffer still has its 16 cycles, not just those of the range.
    synth->restoreFromValueTree (state);
    EXPECT_EQ (file->getBuffer().getNumSamples(), 16 * 2048);
    EXPECT_EQ (file->getCurrentRange(), juce::Range<int> (2048, 8 * 2048));
    EXPECT_EQ (synth->getLoadedBankIndex(), WavetableSynth::resynthesisIndex);
}

// A state made from the audio file restores those tables also when the module holds that file
// already but plays others (here none, after "LoadedBankIndex" 0); a state of the tables it
// plays already makes nothing again.
TEST_F (WavetableLoadJobTest, ARestoreOfTablesMadeFromTheFileMakesThemWhenOthersPlay)
{
    loadAudio (rampCycles (16), 48000.0);
    ASSERT_EQ (synth->getLoadedBankIndex(), WavetableSynth::resynthesisIndex);

    // The loop as a stored state gives it back, so that the restores below change nothing of
    // the file.
    auto* file = synth->getAudioFileSlot();
    {
        // Changing the loop starts a load of its own. It is awaited here, as otherwise it could
        // finish during the passes below and be counted as the work of a restore.
        const int before = synth->getNumFinishedLoads();
        file->setLoopRange (file->getCurrentRange());
        ASSERT_TRUE (runMessageLoopUntil ("the load of the new loop", [&] { return synth->getNumFinishedLoads() > before; }));
    }

    const int numFileSounds = synth->getNumSounds();
    ASSERT_GT (numFileSounds, 0);
    const auto state = synth->storeAsValueTree();

    // The order matters: the first pass needs the tables made from the file still playing, and the
    // second then replaces them by none.
    for (const bool othersPlay : { false, true })
    {
        SCOPED_TRACE (othersPlay ? "no tables play" : "the file's tables play");

        if (othersPlay)
        {
            const int before = synth->getNumFinishedLoads();
            // Index 0 means no wavetable, yet it runs as a load and raises the count, so it can be
            // awaited like the others.
            set (WavetableSynth::LoadedBankIndex, 0.0f);
            ASSERT_TRUE (runMessageLoopUntil ("the load of no wavetable", [&] { return synth->getNumFinishedLoads() > before; }));
            ASSERT_EQ (synth->getNumSounds(), 0);
        }

        const auto loop = file->getLoopRange();
        const int before = synth->getNumFinishedLoads();
        synth->restoreFromValueTree (state);
        ASSERT_EQ (file->getLoopRange(), loop) << "the file stays as it was";
        EXPECT_EQ (synth->getLoadedBankIndex(), WavetableSynth::resynthesisIndex);

        if (othersPlay)
        {
            ASSERT_TRUE (runMessageLoopUntil ("the tables of the file", [&] { return synth->getNumFinishedLoads() > before; }));
            EXPECT_EQ (synth->getNumSounds(), numFileSounds);
            const auto out = playNote (69, 4096);
            EXPECT_GT (peakOf (out, 0, out.size()), 0.1f) << "the restored tables play";
        }
        else
        {
            EXPECT_EQ (synth->getNumFinishedLoads(), before) << "the tables that play are not made again";
        }
    }
}

TEST_F (WavetableLoadJobTest, TheAudioFilesDisplayShowsWhereThePlayingTableComesFrom)
{
    const auto audio = rampCycles (16);

    loadAudio (audio, 48000.0);
    ASSERT_EQ (synth->getLoadedBankIndex(), WavetableSynth::resynthesisIndex);

    // A new range makes the tables again, from the eight cycles it holds.
    auto* file = synth->getAudioFileSlot();
    const int loads = synth->getNumFinishedLoads();
    file->setRange ({ 0, 8 * 2048 });
    ASSERT_TRUE (runMessageLoopUntil ("the load of the new range", [&] { return synth->getNumFinishedLoads() > loads; }));
    ASSERT_EQ (synth->getLoadedBankIndex(), WavetableSynth::resynthesisIndex);

    // The position of the most recent voice times the length of the used range.
    for (const float tableIndex : { 0.25f, 1.0f })
    {
        set (WavetableSynth::TableIndexValue, tableIndex);
        playNote (60, 2048);
        EXPECT_FLOAT_EQ (synth->getDisplayIndex(), tableIndex);
        // The range is 16,384 samples long, so index 0.25 is shown at 4,096 and index 1 at 16,384.
        EXPECT_FLOAT_EQ (file->getLastDisplayIndex(), tableIndex * 8.0f * 2048.0f) << tableIndex;
    }

    // A block that meets a load of the file (here its data held for writing by this thread)
    // neither waits for it nor reads the range being written: the position shown stays.
    {
        const float shownBefore = file->getLastDisplayIndex();
        set (WavetableSynth::TableIndexValue, 0.5f);
        // This thread holds the write lock while another one renders. If the block waited for the
        // lock, join would not return, as the lock is let go only at the end of this scope.
        const ReadWriteSpinLock::ScopedWriteLock loading (file->getDataLock());
        std::thread audio ([&] { playNote (60, 2048); });
        audio.join();
        EXPECT_FLOAT_EQ (synth->getDisplayIndex(), 0.5f);
        EXPECT_EQ (file->getLastDisplayIndex(), shownBefore) << "a range read while the load wrote it";
    }

    // Tables that do not come from the file leave its display alone.
    auto set = makeSawSet (4, 2048, 48000.0);
    ASSERT_TRUE (set.renderMipMaps (12, false, false).wasOk());
    // The index is set to a bank entry without a load, so the tables loaded next do not count as
    // made from the file.
    synth->setLoadedBankIndexWithoutLoading (1);
    ASSERT_TRUE (synth->loadWavetablesFromTree (set.wavetableData).wasOk());
    const float before = file->getLastDisplayIndex();
    // The local cycle set hides the fixture's set(), hence the explicit this.
    this->set (WavetableSynth::TableIndexValue, 0.5f);
    playNote (60, 2048);
    EXPECT_FLOAT_EQ (synth->getDisplayIndex(), 0.5f);
    EXPECT_EQ (file->getLastDisplayIndex(), before);
}

TEST_F (WavetableLoadJobTest, ALinkRemakesTheTablesOnlyWhenTheyCameFromTheAudioFile)
{
    // Another module's file of four cycles.
    WavetableSynth other (&mc, "Other", 8);
    const int otherLoads = other.getNumFinishedLoads();
    other.getAudioFileSlot()->setFromAudioBuffer (rampCycles (4), 48000.0, {});
    ASSERT_TRUE (runMessageLoopUntil ("the other module's load", [&] { return other.getNumFinishedLoads() > otherLoads; }));

    // A wavetable of the bank keeps playing when the file is linked.
    auto set = makeSawSet (2, 2048, 48000.0);
    ASSERT_TRUE (set.renderMipMaps (12, false, false).wasOk());
    synth->setLoadedBankIndexWithoutLoading (1);
    ASSERT_TRUE (synth->loadWavetablesFromTree (set.wavetableData).wasOk());

    // The link changes which file the module refers to; index 1 says that its tables came from
    // elsewhere, so they stay.
    synth->linkTo (brel::ExternalData::DataType::AudioFile, other, 0, 0);
    ASSERT_EQ (synth->getAudioFileSlot(), other.getAudioFileSlot());
    EXPECT_EQ (synth->getLoadedBankIndex(), 1);
    EXPECT_TRUE (synth->getCurrentWavetableData() == set.wavetableData) << "the bank's tables are kept";

    // Tables made from the module's own file are made again from the linked one.
    WavetableSynth third (&mc, "Third", 8);
    const int thirdLoads = third.getNumFinishedLoads();
    // This module starts with 8 cycles and the linked file has 4, so the 4 found at the end can
    // only come from the linked file.
    third.getAudioFileSlot()->setFromAudioBuffer (rampCycles (8), 48000.0, {});
    ASSERT_TRUE (runMessageLoopUntil ("the third module's load", [&] { return third.getNumFinishedLoads() > thirdLoads; }));

    const int loads = third.getNumFinishedLoads();
    third.linkTo (brel::ExternalData::DataType::AudioFile, other, 0, 0);
    ASSERT_TRUE (runMessageLoopUntil ("the load of the linked file", [&] { return third.getNumFinishedLoads() > loads; }));
    EXPECT_EQ (third.getLoadedBankIndex(), WavetableSynth::resynthesisIndex);

    WavetableCycleSet stored;
    const auto store = third.getCycleStore();
    ASSERT_TRUE (stored.readCycleStore (store.getData(), store.getSize()));
    EXPECT_EQ (stored.cycles.size(), (size_t) 4);
}

TEST_F (WavetableLoadJobTest, ASecondLoadWithTheSameOptionsReadsTheCache)
{
    TemporaryFolder folder;
    // The cache goes to a folder made for this test, so no entry from an earlier run can be found
    // and the first load has to resynthesise.
    synth->setResynthesisCacheFolder (folder.getFolder());

    auto options = synth->getResynthesisOptions();
    options.rootNote = 57;
    options.numCycles = 8;
    synth->setResynthesisOptions (options);

    juce::AudioBuffer<float> audio (1, 48000);

    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * (float) i / 48000.0f)
                               + 0.25f * std::sin (juce::MathConstants<float>::twoPi * 660.0f * (float) i / 48000.0f));

    loadAudio (audio, 48000.0);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
    EXPECT_EQ (synth->getNumResyntheses(), 1);
    EXPECT_GT (synth->getNumSounds(), 0);

    const auto files = folder.getFolder().findChildFiles (juce::File::findFiles, false, "*.tmp");
    ASSERT_EQ (files.size(), 1);
    // The name is built from the audio's reference and the options as text. Audio set from a
    // buffer has no file path, hence the fixed reference.
    EXPECT_EQ (files[0].getFileName(), WavetableLoadJob::getCacheFileName (juce::String ("{INTERNAL}"), options.toJSONText()));

    WavetableCycleSet cycles;
    const auto store = synth->getCycleStore();
    ASSERT_TRUE (cycles.readCycleStore (store.getData(), store.getSize()));
    EXPECT_EQ (cycles.cycles.size(), (size_t) 8);
    // Four periods are 4 * 218 = 872 samples, and the next power of two is 1,024.
    EXPECT_EQ (cycles.cycles[0].getNumSamples(), 1024);    // N2: 4 periods of 218 samples

    loadAudio (audio, 48000.0);
    // The count stays at 1, so the second load took its cycles from the cache and still gave
    // sounds.
    EXPECT_EQ (synth->getNumResyntheses(), 1);
    EXPECT_GT (synth->getNumSounds(), 0);

    const auto out = playNote (57, 16384);
    EXPECT_NEAR (measureFrequency (out.data(), 16384, 48000.0), 220.0, 1.0);

    // Other options are another cache entry.
    options.cycleMultiplier = 2;
    synth->setResynthesisOptions (options);
    loadAudio (audio, 48000.0);
    EXPECT_EQ (synth->getNumResyntheses(), 2);
}

// A number of cycles other than -1 asks for the smallest power of two at or above it: 1 for
// every count up to 1, so that a count of 0 (what the script controller stores for any count
// below 1) still gives a wavetable that plays.
TEST_F (WavetableLoadJobTest, AskedCyclesAreTheNextPowerOfTwoAndAtLeastOne)
{
    juce::AudioBuffer<float> audio (1, 48000);

    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * (float) i / 48000.0f));

    struct Case { int asked; size_t made; };
    const Case cases[] = { { 0, 1 }, { -5, 1 }, { 1, 1 }, { 3, 4 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked);
        auto options = synth->getResynthesisOptions();
        options.rootNote = 57;
        options.numCycles = c.asked;
        synth->setResynthesisOptions (options);

        loadAudio (audio, 48000.0);
        EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");

        WavetableCycleSet cycles;
        const auto store = synth->getCycleStore();
        ASSERT_TRUE (cycles.readCycleStore (store.getData(), store.getSize()));
        EXPECT_EQ (cycles.cycles.size(), c.made);
        EXPECT_GT (synth->getNumSounds(), 0) << "the wavetable plays";
    }
}

// Frames of CycleMultiplier periods longer than the source fit nowhere: no cycle is made, and
// no analyser of that size either (a multiplier of three million asks for frames of 2^30
// samples, a root note far below the keyboard for periods beyond the int range).
TEST_F (WavetableLoadJobTest, FramesLongerThanTheSourceMakeNoCycles)
{
    juce::AudioBuffer<float> audio (1, 48000);

    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * (float) i / 48000.0f));

    struct Case { int rootNote, cycleMultiplier; };
    // 221 is the smallest multiplier whose frames do not fit for note 57: 220 periods of 218.18
    // samples are 48,000, exactly the source's length.
    const Case cases[] = { { 57, 3000000 }, { -1000, 4 }, { 57, 221 } };   // 221 periods of 218.18 samples: 48218

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rootNote) + " " + juce::String (c.cycleMultiplier));
        auto options = synth->getResynthesisOptions();
        options.rootNote = c.rootNote;
        options.cycleMultiplier = c.cycleMultiplier;
        synth->setResynthesisOptions (options);

        loadAudio (audio, 48000.0);
        EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
        // The position of the case in the array, plus one, is the expected count, so an attempt
        // that makes no cycle still counts as a resynthesis. The loop must take its cases by
        // reference: a copy would have no place in the array.
        EXPECT_EQ (synth->getNumResyntheses(), (int) (&c - cases) + 1);

        // The store of no cycles: the magic number and a count of 0.
        const auto store = synth->getCycleStore();
        ASSERT_EQ (store.getSize(), (size_t) 8);
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<const char*> (store.getData()) + 4), 0u);
        EXPECT_EQ (synth->getNumSounds(), 0);
    }
}

// An exception on the way (here from a post-processing step, as an allocation that fails would
// throw) ends the load as a failure does, but tells the error handler nothing.
TEST_F (WavetableLoadJobTest, AnExceptionOnTheWaySilencesTheModuleWithoutAMessage)
{
    const auto audio = rampCycles (16);

    juce::ValueTree good ("wavetableData");
    good.appendChild (makeWavetableChild (2, 2048, 69, 0, 127), nullptr);
    // Tables that play are loaded first, so that the later count of 0 is the work of the failed
    // load.
    ASSERT_TRUE (synth->loadWavetablesFromTree (good).wasOk());

    WavetablePostFXProcessor failing;
    failing.function = [] (float*, int, double) { throw std::bad_alloc(); };
    synth->setPostFXProcessors ({ failing });

    loadAudio (audio, 48000.0);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
    EXPECT_EQ (synth->getNumSounds(), 0);

    const auto out = playNote (69, 1024);
    EXPECT_EQ (peakOf (out, 0, out.size()), 0.0f);

    // The next load plays again.
    synth->setPostFXProcessors ({});
    loadAudio (audio, 48000.0);
    const auto numSounds = synth->getNumSounds();
    EXPECT_GT (numSounds, 0);

    // Rendering the stored cycles again with the failing step keeps the sounds that play.
    synth->setPostFXProcessors ({ failing });
    // Unlike a load, rendering the stored cycles again leaves the current sounds in place when a
    // step throws, and reports it only through its return value.
    EXPECT_FALSE (WavetableLoadJob::renderPostFX (*synth));
    EXPECT_EQ (synth->getNumSounds(), numSounds);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
}

TEST_F (WavetableLoadJobTest, FailuresReachTheErrorHandlerAndSilenceTheModule)
{
    struct Case
    {
        const char* name;
        int numSamples;
        bool silent;
        const char* message;
    };

    // 100,000 samples hold 97.66 cycles of 1,024, so the audio does not end where a cycle ends.
    const Case cases[] =
    {
        { "silence", 44100, true, WavetableLoadJob::noRootPitchMessage },
        { "not whole cycles", 100000, false, WavetableLoadJob::notMultipleMessage },
    };

    for (const auto& c : cases)
    {
        // A sawtooth of 1024 samples a cycle, which the correlation finds.
        juce::AudioBuffer<float> audio (1, c.numSamples);

        for (int i = 0; i < c.numSamples; ++i)
            audio.setSample (0, i, c.silent ? 0.0f : 2.0f * (float) (i % 1024) / 1024.0f - 1.0f);

        juce::ValueTree good ("wavetableData");
        good.appendChild (makeWavetableChild (2, 2048, 69, 0, 127), nullptr);
        // Each case starts with tables that play and, below, an empty error list, so neither
        // result can be left over from the case before.
        ASSERT_TRUE (synth->loadWavetablesFromTree (good).wasOk());

        errors.clear();
        loadAudio (audio, 44100.0);

        ASSERT_EQ (errors.size(), 1) << c.name;
        EXPECT_EQ (errors[0], c.message) << c.name;
        EXPECT_EQ (synth->getNumSounds(), 0) << c.name;

        const auto out = playNote (69, 1024);
        EXPECT_EQ (peakOf (out, 0, out.size()), 0.0f) << c.name;
    }
}

TEST_F (WavetableLoadJobTest, AKwtFileWithChildrenThatCannotBePlayedLoadsTheOthers)
{
    // A tree of four children: the second holds no samples, the third's tables are no power
    // of two long. The first and the last play; the other two are named, once.
    juce::ValueTree tree ("wavetableData");
    tree.appendChild (makeWavetableChild (2, 2048, 48, 0, 59), nullptr);
    auto empty = makeWavetableChild (2, 2048, 65, 60, 71);
    empty.removeProperty ("data", nullptr);
    tree.appendChild (empty, nullptr);
    auto uneven = makeWavetableChild (4, 256, 80, 72, 90);
    uneven.setProperty ("amount", 5, nullptr);
    tree.appendChild (uneven, nullptr);
    tree.appendChild (makeWavetableChild (2, 2048, 100, 91, 127), nullptr);

    const auto folder = WavetableBank::getAudioFilesFolder (&mc);
    ASSERT_NE (folder, juce::File());
    ASSERT_FALSE (WavetableBank::getBankFile (&mc).existsAsFile()) << "a bank would be read instead";
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getNonexistentChildFile ("leftOut", ".kwt");

    {
        // The inner scope closes the stream, so the file is written out completely before the load
        // reads it.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        tree.writeToStream (out);
    }

    // Files are numbered from 1 because 0 stands for no wavetable. For a file that is not found
    // indexOf gives -1, which becomes 0 here, and the check stops the test before it asks for no
    // wavetable.
    const auto index = WavetableBank::findWavetableFiles (folder).indexOf (file) + 1;
    ASSERT_GT (index, 0);

    const int before = synth->getNumFinishedLoads();
    set (WavetableSynth::LoadedBankIndex, (float) index);
    ASSERT_TRUE (runMessageLoopUntil ("the wavetable load", [&] { return synth->getNumFinishedLoads() > before; }));
    file.deleteFile();

    EXPECT_EQ (synth->getNumSounds(), 2);
    // Both left-out children are named in one message, so one entry is expected and not two.
    ASSERT_EQ (errors.size(), 1);
    EXPECT_TRUE (errors[0].contains ("Wavetable 2 of 4 left out: The wavetable holds no samples")) << errors[0];
    EXPECT_TRUE (errors[0].contains ("Wavetable 3 of 4 left out")) << errors[0];
    EXPECT_FALSE (errors[0].contains ("Wavetable 1 of 4")) << errors[0];

    // The notes are the root keys of the four children in order, so each child is tried once.
    for (const auto& [note, plays] : { std::pair { 48, true }, std::pair { 65, false }, std::pair { 80, false }, std::pair { 100, true } })
    {
        const auto out = playNote (note, 1024);
        EXPECT_EQ (peakOf (out, 0, out.size()) > 0.1f, plays) << "note " << note;
    }
}

TEST_F (WavetableLoadJobTest, TheResynthesisIndexWithoutAFileFallsBackToNothing)
{
    // The fallback is checked right after the attribute is set, without running the message loop:
    // the index must already be 0 by then.
    set (WavetableSynth::LoadedBankIndex, (float) WavetableSynth::resynthesisIndex);
    EXPECT_EQ (synth->getLoadedBankIndex(), 0);
    EXPECT_EQ (synth->getNumSounds(), 0);
    EXPECT_TRUE (errors.isEmpty());
}

} // namespace kobu::test
