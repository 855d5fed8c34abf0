/*
 * Plays notes through an audio loop player and works out from the output samples which part of its
 * file was read. Most tests set attributes, load a ramp or a sine into the looper's file slot,
 * render a note and compare values or positions. The ramp gives the exact read position, and the
 * sines serve pitch detection and time stretching, where samples no longer map one to one. A note
 * is ended by a note-off with the same event id and one further block, which leaves the looper
 * without active voices before the next note. Root note detection finishes on the message loop, so
 * those tests wait for it there.
 */
#include "../../core/synth/SynthTestHelpers.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "modules/generators/AudioLooper.h"
#include "modules/modulators/SimpleEnvelope.h"
#include "support/MessageLoop.h"

#include <cmath>

namespace kobu::test
{

/** An audio loop player (gain 1, an envelope that opens at once) at 48 kHz with a file of a
    ramp: sample i holds i / 1000, so every output sample tells where it was read.
*/
class AudioLooperTest : public SynthTest
{
protected:
    void SetUp() override
    {
        looper = std::make_unique<AudioLooper> (&mc, "Looper", 8);
        looper->addDefaultEnvelope();
        set (ModulatorSynth::Gain, 1.0f);
        prepare (*looper, 48000.0, 256);
        setDefaultEnvelope (*looper, 0.0f, 0.0f);
    }

    // Takes the indices of ModulatorSynth as well as those of AudioLooper; switches are passed as
    // 0 or 1.
    void set (int index, float value)
    {
        looper->setAttribute (index, value, dispatch::dontDispatch);
    }

    // An empty loop range is passed on when the test names none. The ramp is not limited to full
    // scale: 1000 samples end at 0.999, but 96000 samples end at 95.999, so values far above 1 are
    // normal here.
    void loadRamp (int numSamples, double rate = 48000.0, juce::Range<int> loop = {})
    {
        juce::AudioBuffer<float> ramp (1, numSamples);

        for (int i = 0; i < numSamples; ++i)
            ramp.setSample (0, i, (float) i / 1000.0f);

        looper->getAudioFileSlot()->setFromAudioBuffer (ramp, rate, loop);
    }

    std::unique_ptr<AudioLooper> looper;
};

TEST_F (AudioLooperTest, WithoutLoopingTheRangePlaysOnceAndTheVoiceStops)
{
    // Sync mode 1 plays the file unstretched. A fresh looper does not loop, so the tests that need
    // a loop switch it on themselves.
    EXPECT_EQ (looper->getSyncMode(), 1);
    EXPECT_FALSE (looper->isLoopEnabled());

    loadRamp (1000);
    const auto out = renderSamples (*looper, 2048, { noteOn (60, 0, 1) });

    // Sample i must come out at output i, so the file is read one to one from its start. Outputs
    // 998 and 999, at the very end of the range, are covered neither here nor by the silence
    // check, which begins at 1000.
    for (int i = 0; i < 998; ++i)
        ASSERT_NEAR (out[(size_t) i], (float) i / 1000.0f, 1.0e-5f) << i;

    EXPECT_EQ (peakOf (out, 1000, out.size()), 0.0f);
    EXPECT_EQ (looper->getNumActiveVoices(), 0);
}

TEST_F (AudioLooperTest, LoopingWrapsToTheLoopStartAndReversedRunsBackwards)
{
    // The range is 1000 samples and the loop region 200 to 600, so the first pass plays the 200
    // samples ahead of the loop too, and each later pass is 400 long.
    set (AudioLooper::LoopEnabled, 1.0f);
    loadRamp (1000, 48000.0, { 200, 600 });

    const auto forward = renderSamples (*looper, 3000, { noteOn (60, 0, 1) });
    // The note-off carries the id of its note-on. The empty block after it lets the old voice end,
    // so that it does not sound into the reversed note.
    render (*looper, { noteOff (60, 0, 1) });
    render (*looper);

    // 0 ... 599, then 200 ... 599 again and again.
    EXPECT_NEAR (forward[599], 0.599f, 1.0e-5f);
    EXPECT_NEAR (forward[600], 0.2f, 1.0e-5f);
    // One loop length after the first wrap: 600 + 400 = 1000, so sample 200 is read again.
    EXPECT_NEAR (forward[1000], 0.2f, 1.0e-5f);
    // (2500 - 200) % 400 is 300, so sample 500 is expected, a value of 0.5.
    EXPECT_NEAR (forward[2500], (200.0f + (float) ((2500 - 200) % 400)) / 1000.0f, 1.0e-5f);

    // Reversed: from the last sample of the range down, wrapping every 400 samples.
    set (AudioLooper::Reversed, 1.0f);
    const auto backwards = renderSamples (*looper, 1024, { noteOn (60, 0, 2) });
    EXPECT_NEAR (backwards[0], 0.999f, 1.0e-5f);
    EXPECT_NEAR (backwards[10], 0.989f, 1.0e-5f);
    // The loop region gives the wrap its length, but the samples heard are those at the top of the
    // range, not 599 down to 200: output 0 is sample 999, output 10 is sample 989, and output 400
    // is sample 999 again.
    EXPECT_NEAR (backwards[400], 0.999f, 1.0e-5f);
}

TEST_F (AudioLooperTest, TheFilesWaveformShowsWhereTheLastNoteIsPlaying)
{
    // The position counts samples of the range; looping wraps it into the loop region and
    // a reversed loop counts down from the region's length.
    struct Case { const char* name; bool loop; bool reversed; int numSamples; double expected; };

    // The lengths are whole blocks of 256, so the position shown is the one at the end of the last
    // block. The second row gives 200 + 568 % 400 = 368, the third 400 - 256 = 144. In the first
    // row 512 is still inside the 1000 samples, so the voice is playing when the position is read.
    const Case cases[] =
    {
        { "forward, once",        false, false,  512, 512.0 },
        { "forward, looped",      true,  false,  768, 200.0 + (768 - 200) % 400 },
        { "reversed, looped",     true,  true,   256, 400.0 - 256.0 },
    };

    uint16_t id = 1;

    for (const auto& c : cases)
    {
        set (AudioLooper::LoopEnabled, c.loop ? 1.0f : 0.0f);
        set (AudioLooper::Reversed, c.reversed ? 1.0f : 0.0f);
        loadRamp (1000, 48000.0, { 200, 600 });

        renderSamples (*looper, c.numSamples, { noteOn (60, 0, id) });
        EXPECT_EQ (looper->getAudioFileSlot()->getLastDisplayIndex(), (float) c.expected) << c.name;

        // The id is advanced in the note-off, so both events of a case share one id and the next
        // case gets a new one.
        render (*looper, { noteOff (60, 0, id++) });
        render (*looper);

        // The note has ended: the waveform shows no position any more.
        ASSERT_EQ (looper->getNumActiveVoices(), 0) << c.name;
        // A negative index stands for "no position".
        EXPECT_LT (looper->getAudioFileSlot()->getLastDisplayIndex(), 0.0f) << c.name;
    }

    // A time-stretched voice shows its position too.
    set (AudioLooper::LoopEnabled, 0.0f);
    set (AudioLooper::Reversed, 0.0f);
    loadRamp (96000);
    set (AudioLooper::SyncMode, 4.0f);
    // The index was left negative by the last case. Starting from 0, a value above 1024 can only
    // come from the 2048 samples rendered next; the exact position is left open for the stretched
    // voice.
    looper->getAudioFileSlot()->setDisplayIndex (0.0);

    renderSamples (*looper, 2048, { noteOn (60, 0, id) });
    EXPECT_GT (looper->getAudioFileSlot()->getLastDisplayIndex(), 1024.0f);
}

TEST_F (AudioLooperTest, PitchTrackingRepitchesAndTheFileRateIsResampled)
{
    // The step is the number of file samples read per output sample.
    struct Case { bool tracking; int note; double fileRate; double step; };

    // With tracking the step is 2^((note - 64) / 12): note 76 gives 2 and note 52 gives 0.5.
    // Without it the note has no influence, and the step is the file's rate over the output rate:
    // 24000 / 48000 = 0.5.
    const Case cases[] =
    {
        { false, 72, 48000.0, 1.0 },
        { true, 76, 48000.0, 2.0 },     // an octave above the root 64
        { true, 52, 48000.0, 0.5 },
        { false, 60, 24000.0, 0.5 },    // a file at half the rate
    };

    uint16_t id = 1;

    for (const auto& c : cases)
    {
        set (AudioLooper::PitchTracking, c.tracking ? 1.0f : 0.0f);
        loadRamp (20000, c.fileRate);

        const auto out = renderSamples (*looper, 512, { noteOn (c.note, 0, id) });
        render (*looper, { noteOff (c.note, 0, id++) });
        render (*looper);

        // The slope over 100 output samples is compared, so a constant offset in the read position
        // cancels out. A step of 2 covers 200 file samples, a difference of 0.2.
        EXPECT_NEAR (out[400] - out[300], (float) (c.step * 100.0 / 1000.0), 1.0e-4f) << c.note << " " << c.fileRate;
    }
}

TEST_F (AudioLooperTest, ANoteStartedWithinABlockReadsThePitchOfItsOwnSamples)
{
    // A pitch envelope rises an octave over 50 ms from the note's start: a note that starts
    // halfway through a block must read the file as the same note started at a block's start.
    auto* rise = new SimpleEnvelope (&mc, "Rise", 8, Modulation::Pitch);
    looper->getPitchChain()->getHandler()->add (rise, nullptr);
    rise->setAttribute (SimpleEnvelope::Attack, 50.0f, dispatch::dontDispatch);
    rise->setIntensity (1.0f);
    // Prepared again because the pitch chain has gained a modulator since SetUp.
    prepare (*looper, 48000.0, 256);
    loadRamp (100000);

    const auto early = renderSamples (*looper, 1024, { noteOn (60, 0, 1) });
    render (*looper, { noteOff (60, 0, 1) });
    render (*looper);

    const auto late = renderSamples (*looper, 1024, { noteOn (60, 128, 2) });

    float largest = 0.0f;

    // Output 128 + k of the late note is held against output k of the early one. The last index,
    // 895, lies within the 1024 samples rendered.
    for (int k = 0; k < 768; ++k)
        largest = juce::jmax (largest, std::abs (late[(size_t) (128 + k)] - early[(size_t) k]));

    EXPECT_LT (largest, 1.0e-4f);
    // Two silent renders would agree as well. A value above 0.3 means that the note has read past
    // sample 300 of the ramp.
    EXPECT_GT (late[128 + 767], 0.3f) << "the note moved through the file";
}

TEST_F (AudioLooperTest, TheSampleStartModulationMovesEachNoteByUpToItsTime)
{
    prepare (*looper, 44100.0, 256);
    set (AudioLooper::SampleStartMod, 100.0f);
    loadRamp (100000, 44100.0);

    // Out of reach on purpose: the first start position found replaces both.
    double lowest = 1.0e9, highest = -1.0;

    // The start differs from note to note, so the limits and the spread are judged over 40 notes,
    // each ended before the next begins.
    for (uint16_t id = 1; id <= 40; ++id)
    {
        render (*looper, { noteOn (60, 0, id) });

        for (int v = 0; v < looper->getNumVoices(); ++v)
        {
            // Voices that are not active may still hold the start of an earlier note and are
            // passed over.
            if (auto* voice = dynamic_cast<AudioLooperVoice*> (looper->getVoiceAt (v)); voice != nullptr && voice->isActive())
            {
                lowest = juce::jmin (lowest, voice->getStartPosition());
                highest = juce::jmax (highest, voice->getStartPosition());
            }
        }

        render (*looper, { noteOff (60, 0, id) });
        render (*looper);
    }

    EXPECT_GE (lowest, 0.0);
    // 100 ms at 44100 Hz are 4410 samples.
    EXPECT_LE (highest, 4410.0);
    EXPECT_GT (highest - lowest, 1000.0);

    // A negative time is limited to 0 rather than stored.
    set (AudioLooper::SampleStartMod, -20.0f);
    EXPECT_EQ (looper->getAttribute (AudioLooper::SampleStartMod), 0.0f);
}

TEST_F (AudioLooperTest, ADetectedPitchSetsTheRootNote)
{
    struct Case { double frequency; int note; };
    // The note is 69 + 12 * log2 (f / 440). For 2 Hz that is about -24, which is raised to 0,
    // whereas 0 Hz has no logarithm and 1 MHz lands near 203, above the MIDI range; both of these
    // give -1.
    const Case cases[] = { { 261.6, 60 }, { 440.0, 69 }, { 2.0, 0 }, { 0.0, -1 }, { 1.0e6, -1 } };

    for (const auto& c : cases)
        EXPECT_EQ (AudioLooper::getNoteForFrequency (c.frequency), c.note) << c.frequency;

    set (AudioLooper::PitchTracking, 1.0f);

    juce::AudioBuffer<float> tone (1, 44100);

    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 261.6f * (float) i / 44100.0f));

    looper->getAudioFileSlot()->setFromAudioBuffer (tone, 44100.0, {});
    // The root starts at 64, so 60 can only come from the detection.
    EXPECT_TRUE (runMessageLoopUntil ("the root note to be detected", [this] { return looper->getRootNote() == 60; }));
}

// A module whose audio file a link replaces by another module's follows the shared file: it
// takes up the content there at once and hears every later load, and it leaves the file when
// it goes.
TEST_F (AudioLooperTest, AModuleThatSharesAnotherModulesFileFollowsIt)
{
    const auto loadTone = [this] (float frequency)
    {
        juce::AudioBuffer<float> tone (1, 44100);

        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * frequency * (float) i / 44100.0f));

        looper->getAudioFileSlot()->setFromAudioBuffer (tone, 44100.0, {});
    };

    auto* shared = looper->getAudioFileSlot();
    loadTone (261.6f);

    auto other = std::make_unique<AudioLooper> (&mc, "Other", 8);
    other->setAttribute (AudioLooper::PitchTracking, 1.0f, dispatch::dontDispatch);
    // The tone was loaded before this module existed, so root 60 shows that linking itself picks
    // up the content, without a new load.
    other->linkTo (brel::ExternalData::DataType::AudioFile, *looper, 0, 0);

    ASSERT_EQ (other->getAudioFileSlot(), shared);
    // The looper that owns the file and the module linked to it.
    EXPECT_EQ (shared->getNumEventListeners(), 2);
    EXPECT_TRUE (runMessageLoopUntil ("the root note of the content it shares", [&] { return other->getRootNote() == 60; }));

    loadTone (440.0f);
    EXPECT_TRUE (runMessageLoopUntil ("the root note of a later load", [&] { return other->getRootNote() == 69; }));

    // The looper still holds the file, so the pointer to it stays valid after the linked module is
    // gone.
    other.reset();
    EXPECT_EQ (shared->getNumEventListeners(), 1) << "the module that went left the shared file";
}

TEST_F (AudioLooperTest, WithoutAFileTheVoiceIsSilent)
{
    const auto out = renderSamples (*looper, 1024, { noteOn (60, 0, 1) });
    EXPECT_EQ (peakOf (out, 0, out.size()), 0.0f);
}

TEST_F (AudioLooperTest, AttributesStoreAndRestore)
{
    EXPECT_EQ (looper->getDefaultValue (AudioLooper::LoopEnabled), 1.0f);
    EXPECT_EQ (looper->getDefaultValue (AudioLooper::RootNote), 64.0f);
    // Index 10 belongs to no attribute and reads -1.
    EXPECT_EQ (looper->getAttribute (10), -1.0f);

    // Sync mode 4, looping on and root 57 differ from a fresh looper's 1, off and 64, so a restore
    // that did nothing would be noticed.
    const std::pair<int, float> values[] =
    {
        { AudioLooper::SyncMode, 4.0f }, { AudioLooper::LoopEnabled, 1.0f }, { AudioLooper::PitchTracking, 1.0f },
        { AudioLooper::RootNote, 57.0f }, { AudioLooper::SampleStartMod, 30.0f }, { AudioLooper::Reversed, 1.0f },
    };

    for (const auto& [index, value] : values)
        set (index, value);

    EXPECT_EQ (looper->getNumQuarters(), 4.0);

    const auto v = looper->storeAsValueTree();
    EXPECT_TRUE (v.hasProperty ("FileName"));

    // Another number of voices than the stored module has; the attributes do not depend on it.
    AudioLooper restored (&mc, "Restored", 4);
    restored.restoreFromValueTree (v);

    for (const auto& [index, value] : values)
        EXPECT_EQ (restored.getAttribute (index), value) << index;

    // The quarter notes of every sync mode.
    struct Case { int mode; double quarters; };
    // Modes 0 and 2 count one quarter note, and so does 12.
    const Case cases[] = { { 0, 1.0 }, { 2, 1.0 }, { 3, 2.0 }, { 5, 8.0 }, { 8, 48.0 }, { 9, 64.0 }, { 12, 1.0 } };

    for (const auto& c : cases)
    {
        restored.setAttribute (AudioLooper::SyncMode, (float) c.mode, dispatch::dontDispatch);
        EXPECT_EQ (restored.getNumQuarters(), c.quarters) << c.mode;
    }

    restored.setAttribute (AudioLooper::SyncMode, 1.0f, dispatch::dontDispatch);
    EXPECT_EQ (restored.getNumQuarters(), 1.0);
}

TEST_F (AudioLooperTest, SyncedModesStretchTheFileToTheHostTempo)
{
    set (AudioLooper::LoopEnabled, 1.0f);

    // Two seconds: four quarter notes at 120 BPM.
    juce::AudioBuffer<float> tone (1, 96000);

    // 440 Hz over two seconds is 880 whole periods, so the loop's end meets its start without a
    // jump.
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 440.0f * (float) i / 48000.0f));

    looper->getAudioFileSlot()->setFromAudioBuffer (tone, 48000.0, {});
    set (AudioLooper::SyncMode, 4.0f);

    struct Case { double tempo; double ratio; };
    // The ratio is the file's length over the length of its quarters at the host tempo. At 90 BPM
    // four quarters last 2.667 s, and 2 / 2.667 = 0.75. At 300 BPM they last 0.8 s, which would be
    // 2.5, but the ratio is limited to 2.
    const Case cases[] = { { 120.0, 1.0 }, { 90.0, 0.75 }, { 300.0, 2.0 } };

    for (const auto& c : cases)
    {
        looper->getTempoSyncer().tempoChanged (c.tempo);
        EXPECT_NEAR (looper->getStretchRatio(), c.ratio, 1.0e-9) << c.tempo;
    }

    looper->getTempoSyncer().tempoChanged (90.0);
    const auto out = renderSamples (*looper, 48000, { noteOn (69, 0, 1) });
    EXPECT_GT (peakOf (out, 24000, out.size()), 0.1f);
    // Stretching keeps the pitch: merely reading the file at 0.75 of its speed would give 330 Hz.
    // The first half second is left out of both measurements.
    EXPECT_NEAR (measureFrequency (out.data() + 24000, 24000, 48000.0), 440.0, 10.0);
}

TEST_F (AudioLooperTest, AStretchedLoopPlaysAtTheLevelOfTheLoopUnstretched)
{
    set (AudioLooper::LoopEnabled, 1.0f);

    // Two seconds of a 440 Hz tone of amplitude 0.5: four quarter notes at 120 BPM.
    juce::AudioBuffer<float> tone (1, 96000);

    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 440.0f * (float) i / 48000.0f));

    looper->getAudioFileSlot()->setFromAudioBuffer (tone, 48000.0, {});

    // The RMS of the second half second of a note of one second.
    uint16_t eventId = 0;
    // Each call plays a note with an id of its own and ends it, so the levels of two calls never
    // add up.
    const auto playedLevel = [&]
    {
        ++eventId;
        const auto out = renderSamples (*looper, 48000, { noteOn (69, 0, eventId) });
        render (*looper, { noteOff (69, 0, eventId) });
        render (*looper);

        double sum = 0.0;

        for (size_t i = 24000; i < out.size(); ++i)
            sum += (double) out[i] * out[i];

        return std::sqrt (sum / (double) (out.size() - 24000));
    };

    set (AudioLooper::SyncMode, 1.0f);
    const auto unstretched = playedLevel();
    // The tolerance below is a tenth of this level, so a silent reference would let silent
    // stretched notes pass.
    ASSERT_GT (unstretched, 0.1);

    // The stretched path at the file's own tempo, slower and faster.
    set (AudioLooper::SyncMode, 4.0f);

    // The ratios are 1, 0.75 and 1.5, all below the limit of 2. Even at 1.5 one second of output
    // needs about 72000 of the 96000 samples, so the level is that of the plain tone, not of the
    // loop's seam.
    for (const double tempo : { 120.0, 90.0, 180.0 })
    {
        looper->getTempoSyncer().tempoChanged (tempo);
        EXPECT_NEAR (playedLevel(), unstretched, unstretched * 0.1) << tempo << " BPM";
    }
}

} // namespace kobu::test
