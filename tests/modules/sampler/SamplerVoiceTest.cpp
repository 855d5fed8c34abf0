// The sampler's voices: how many of which kind the sampler makes, and what they play: round
// robin, repeat modes, one-shot notes, sample-start modulation, velocity cross-fades,
// microphone positions, play from purge, the key display, the shared voice buffers, the gains
// of group layers, the time-stretch options and the envelopes of a stretched note's pre-roll,
// and a note that starts within a block and ends where its sample ends.
// And the voices rendered across a block's events: a voice that no event concerns renders its
// whole run at once, the others up to each event that changes them; each case plays the same
// phrase through a second sampler whose voices render span by span between the events, and
// holds the outputs and the voices to each other.

#include "SamplerVoiceTestHelpers.h"

#include "modules/sampler/groups/ComplexGroupManager.h"
#include "modules/sampler/groups/ComplexGroupManagerLayer.h"

#include <cmath>

namespace kobu::test
{

using namespace sampler;

// The tests play ramp files, whose sample values follow the position in the file, so comparing an
// output sample with rampValue (n) tells which source position the voice read. The map is loaded
// anew for each setup, and a note is usually ended with a note-off and one more empty block, so
// that the next output holds a single voice.
class SamplerVoiceTest : public SamplerVoiceFixture
{
protected:
    /** A sample of a ramp file over every key and velocity, root 60. */
    juce::ValueTree makeRampSample (const juce::String& fileName, int group = 1, float scale = 1.0f, int length = 44100)
    {
        // The scale goes into the file itself, so samples of different groups can be told apart by
        // their level alone.
        auto s = makeSample (addRampFile (fileName, length, scale), 0, 127, 60);
        s.setProperty ("RRGroup", group, nullptr);
        return s;
    }
};

//==============================================================================
TEST_F (SamplerVoiceTest, TheVoiceAmountMakesVoicesOfTheKindTheMicrophonesNeed)
{
    // The fixture's sampler starts with 8 voices. With a single microphone they are plain
    // ModulatorSamplerVoice objects.
    EXPECT_EQ (sampler->getNumVoices(), 8);
    EXPECT_NE (dynamic_cast<ModulatorSamplerVoice*> (sampler->getVoiceAt (0)), nullptr);

    // The amount is limited to 256 voices, and the attribute reads back the limited value, not the
    // 300 that was asked for.
    sampler->setAttribute (ModulatorSampler::VoiceAmount, 300.0f, dispatch::dontDispatch);
    EXPECT_EQ (sampler->getNumVoices(), 256);
    EXPECT_EQ (sampler->getAttribute (ModulatorSampler::VoiceAmount), 256.0f);

    // A smaller amount lowers a larger voice limit to it.
    sampler->setVoiceLimit (64);
    // The order matters: the limit of 64 has to be in place before the amount drops, so that its
    // fall to 16 can only come from the new amount.
    sampler->setAttribute (ModulatorSampler::VoiceAmount, 16.0f, dispatch::dontDispatch);
    EXPECT_EQ (sampler->getNumVoices(), 16);
    EXPECT_EQ (sampler->getAttribute (ModulatorSynth::VoiceLimit), 16.0f);

    // A change of the channel count replaces the voices with those of the other kind but keeps
    // their number, so code that holds a voice pointer must fetch it again afterwards.
    sampler->setNumChannels (3);
    ASSERT_EQ (sampler->getNumVoices(), 16);

    for (int i = 0; i < sampler->getNumVoices(); ++i)
    {
        // The cast is checked for each voice and not just the first, and the voice index must
        // equal the slot, because other tests use that index to find a voice's own data.
        auto* v = dynamic_cast<MultiMicModulatorSamplerVoice*> (sampler->getVoiceAt (i));
        ASSERT_NE (v, nullptr) << i;
        EXPECT_EQ (v->getNumMicPositions(), 3);
        EXPECT_EQ (v->getVoiceIndex(), i);
    }

    // Going back to one microphone must bring the plain voices back.
    sampler->setNumChannels (1);
    EXPECT_EQ (dynamic_cast<MultiMicModulatorSamplerVoice*> (sampler->getVoiceAt (0)), nullptr);
}

TEST_F (SamplerVoiceTest, RoundRobinPlaysTheGroupsInTurn)
{
    // Each group's file is scaled by its own group number, which makes the level of a note name
    // the group it came from.
    getMap().loadFromTree (makeMap ("RR", { makeRampSample ("g1.wav", 1, 1.0f), makeRampSample ("g2.wav", 2, 2.0f),
                                            makeRampSample ("g3.wav", 3, 3.0f) }));
    ASSERT_EQ (sampler->getRRGroupAmount(), 3);

    std::vector<int> played;

    for (uint16_t id = 1; id <= 5; ++id)
    {
        const auto out = render ({ noteOn (60, id) });
        // Dividing by the unscaled ramp gives the scale: a note of group 3 starts at 3 * rampValue
        // (0), and the quotient rounds to 3. This holds only while a single voice sounds, hence
        // the note-off and the empty block below.
        played.push_back (juce::roundToInt (out.getSample (0, 0) / rampValue (0)));
        render ({ noteOff (60, id) });
        render();
    }

    // The group moves on before a note is started, so the first note after loading plays group 2
    // and group 1 comes third.
    EXPECT_EQ (played, (std::vector<int> { 2, 3, 1, 2, 3 }));
}

TEST_F (SamplerVoiceTest, TheEventStartOffsetStartsTheSampleWithinItsModulationRange)
{
    struct Case { int startOffset; int range; int expectedStart; };

    const Case cases[] = {
        { 1000, 500, 500 },     // limited to the range
        { 200, 500, 200 },
        { 1000, 0, 0 },         // without a range the sample starts at its start
    };

    // The id runs on across the cases, so each note-on has an id of its own, and the matching
    // note-off takes the same one before it is raised.
    uint16_t id = 1;

    for (const auto& c : cases)
    {
        auto s = makeRampSample ("start.wav");
        // The range is a property of the sample and must be in the tree before the map is loaded,
        // since the sound is made from it there.
        s.setProperty ("SampleStartMod", c.range, nullptr);
        getMap().loadFromTree (makeMap ("Start" + juce::String (c.range), { s }));

        auto e = noteOn (60, id);
        e.setStartOffset ((uint16_t) c.startOffset);
        const auto out = render ({ e });

        // For an offset of 1000 and a range of 500 the first output sample is rampValue (500).
        EXPECT_NEAR (out.getSample (0, 0), rampValue (c.expectedStart), 1.0e-6f) << c.startOffset << " " << c.range;
        // A second look 100 samples later, at rampValue (600) in the first case, shows that the
        // voice reads on at pitch 1 from the moved start and does not merely begin with the right
        // value.
        EXPECT_NEAR (out.getSample (0, 100), rampValue (c.expectedStart + 100), 1.0e-6f) << c.startOffset << " " << c.range;

        render ({ noteOff (60, id++) });
        render();
    }
}

TEST_F (SamplerVoiceTest, TheSoundCollectorsStartOffsetMovesTheStartBackWithinTheRange)
{
    /** Collects the sounds as the sampler would and moves every start back by its offset. */
    struct OffsetCollector : public ModulatorSynth::SoundCollectorBase
    {
        OffsetCollector (ModulatorSampler& s, int o) : sampler (s), offset (o) {}

        // Adds each sound that can be played for the event's channel and key. The velocity is
        // passed as a fixed 1.0, so the note's own velocity has no part in the choice; that is
        // enough for the single full-range sample used here.
        void collectSounds (const KobuEvent& e, SynthStack<ModulatorSynthSound*>& sounds) override
        {
            for (int i = 0; i < sampler.getNumSounds(); ++i)
                if (auto* sound = dynamic_cast<ModulatorSynthSound*> (sampler.getSound (i).get()))
                    if (sampler.soundCanBePlayed (sound, e.getChannel(), e.getNoteNumber(), 1.0f))
                        sounds.insert (sound);
        }

        // The value is subtracted from the event's start offset, so a positive result means an
        // earlier start. It is the same for each voice.
        int getVoiceStartOffset (const ModulatorSynthVoice&) override   { return offset; }

        ModulatorSampler& sampler;
        const int offset;
    };

    struct Case { int eventOffset; int collectorOffset; int expectedStart; };

    // The expected start is the event's offset minus the collector's, limited to 0..500: 300 - 100
    // gives 200, 300 - 400 = -100 gives 0, and 0 + 900 stops at 500.
    const Case cases[] = {
        { 300, 100, 200 },
        { 300, 400, 0 },        // not before the sample's start
        { 0, -150, 150 },       // a negative offset moves the start on, within the range
        { 0, -900, 500 },
    };

    auto s = makeRampSample ("offset.wav");
    s.setProperty ("SampleStartMod", 500, nullptr);
    getMap().loadFromTree (makeMap ("Offset", { s }));

    uint16_t id = 1;

    for (const auto& c : cases)
    {
        // A new collector is set for each case because its offset is const. The test hands the
        // object over and does not delete it.
        sampler->setSoundCollector (new OffsetCollector (*sampler, c.collectorOffset));

        auto e = noteOn (60, id);
        e.setStartOffset ((uint16_t) c.eventOffset);
        const auto out = render ({ e });

        EXPECT_NEAR (out.getSample (0, 0), rampValue (c.expectedStart), 1.0e-6f) << c.eventOffset << " " << c.collectorOffset;

        render ({ noteOff (60, id++) });
        render();
    }

    // The collector holds a reference to the sampler, so it is taken out before the test ends.
    sampler->setSoundCollector (nullptr);
}

TEST_F (SamplerVoiceTest, ANoteStartedWithinABlockPlaysTheSampleFromItsOwnSampleAndEndsWhereTheSampleEnds)
{
    // A short ramp: read at the root it ends within the second block, an octave up within the
    // first or second, depending on where the note starts.
    constexpr int length = 700;
    getMap().loadFromTree (makeMap ("Offsets", { makeRampSample ("offsets.wav", 1, 1.0f, length) }));

    struct Case { int note; int step; };
    uint16_t eventId = 1;

    // The step is the number of source samples read per output sample: 1 at the root, and 2 for
    // key 72, which is 12 semitones above it.
    for (const auto& c : { Case { 60, 1 }, Case { 72, 2 } })
    {
        // The starts cover the block's first sample, two places inside it, and 504, which leaves
        // just 8 samples of a 512 sample block for the new voice.
        for (int onAt : { 0, 96, 200, 504 })
        {
            SCOPED_TRACE ("note " + juce::String (c.note) + " on at " + juce::String (onAt));

            std::vector<float> played;

            for (int b = 0; b < 3; ++b)
            {
                // The note-on goes into the first block alone. Three blocks hold 1536 samples,
                // enough for the latest end: 504 + 700 = 1204.
                const auto out = render (b == 0 ? std::vector<KobuEvent> { noteOn (c.note, eventId, 100, onAt) } : std::vector<KobuEvent> {});
                played.insert (played.end(), out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples());
            }

            // Rounds up, so that an odd length would still count its last read: (700 + 1) / 2
            // gives 350 samples an octave up, and 700 at the root.
            const int numPlayed = (length + c.step - 1) / c.step;

            for (int i = 0; i < onAt; ++i)
                ASSERT_EQ (played[(size_t) i], 0.0f) << "before the note, sample " << i;

            // Covers the played samples up to the one before the last. Together with the silence
            // check below, which starts one sample after the end, it leaves the two output samples
            // at the sample's end unchecked.
            for (int k = 0; k < numPlayed - 1; ++k)
                ASSERT_NEAR (played[(size_t) (onAt + k)], rampValue (k * c.step), 1.0e-6f) << k << " samples after the note-on";

            for (size_t i = (size_t) (onAt + numPlayed + 1); i < played.size(); ++i)
                ASSERT_EQ (played[i], 0.0f) << "after the sample's end, sample " << i;

            // No note-off has been sent yet, so the voice must have ended by itself when its
            // sample ran out. The note-off that follows only closes the note before the next one
            // starts.
            EXPECT_EQ (countActiveVoices(), 0);
            render ({ noteOff (c.note, eventId) });
            ++eventId;
        }
    }
}

TEST_F (SamplerVoiceTest, VelocityCrossfadesFadeTheEdgesOfTheVelocityRange)
{
    struct Case { int upper, lower, loVel, hiVel, velocity; float expectedGain; };

    // The upper fade is measured down from the top of the range and the lower fade up from its
    // bottom. With 27 the fade runs from 100 to 127, so velocity 110 has 10 of 27 steps behind it.
    // With 40 above velocity 20 it runs to 60, so velocity 30 has gained 10 of 40. The cases with
    // gain 1 also show that velocity alone does not scale the output here.
    const Case cases[] = {
        { 0, 0, 0, 127, 110, 1.0f },                        // no fades
        { 27, 0, 0, 127, 110, 1.0f - 10.0f / 27.0f },       // fading out towards the top
        { 27, 0, 0, 127, 90, 1.0f },                        // below the fade
        { 0, 40, 20, 127, 30, 10.0f / 40.0f },              // fading in from the bottom
        { 0, 40, 20, 127, 70, 1.0f },
    };

    uint16_t id = 1;

    for (const auto& c : cases)
    {
        // The same file is written again for each case; what differs is the fades and the velocity
        // range, and the map's name through the id.
        auto s = makeRampSample ("vel.wav");
        s.setProperty ("UpperVelocityXFade", c.upper, nullptr);
        s.setProperty ("LowerVelocityXFade", c.lower, nullptr);
        s.setProperty ("LoVel", c.loVel, nullptr);
        s.setProperty ("HiVel", c.hiVel, nullptr);
        getMap().loadFromTree (makeMap ("Vel" + juce::String (id), { s }));

        const auto out = render ({ noteOn (60, id, c.velocity) });
        // Dividing by the ramp at the same position leaves the gain alone, for example 0.25 for
        // velocity 30 in the fourth case.
        EXPECT_NEAR (out.getSample (0, 100) / rampValue (100), c.expectedGain, 1.0e-4f)
            << c.upper << " " << c.lower << " velocity " << c.velocity;

        render ({ noteOff (60, id++) });
        render();
    }
}

TEST_F (SamplerVoiceTest, KeyTrackingPitchesTheSample)
{
    getMap().loadFromTree (makeMap ("Pitch", { makeRampSample ("pitch.wav") }));

    // An octave up reads every second sample; without key tracking every key plays the root.
    const auto up = render ({ noteOn (72, 1) });
    // 12 semitones double the speed, so output sample 100 holds source sample 200.
    EXPECT_NEAR (up.getSample (0, 100), rampValue (200), 1.0e-6f);
    // The first note has to be gone before the second starts, or both would add up in the next
    // output.
    render ({ noteOff (72, 1) });
    render();

    // Tracking is switched off between two notes, and the second note, on the same key 72, must
    // read at the root's speed.
    sampler->setAttribute (ModulatorSampler::PitchTracking, 0.0f, dispatch::dontDispatch);
    const auto flat = render ({ noteOn (72, 2) });
    EXPECT_NEAR (flat.getSample (0, 100), rampValue (100), 1.0e-6f);
}

TEST_F (SamplerVoiceTest, RepeatModesDecideWhatHappensToARepeatedKey)
{
    // The sample is far longer than the few blocks rendered per case, so a voice missing from the
    // count was ended by the repeat mode and not by the end of its sample.
    getMap().loadFromTree (makeMap ("Repeat", { makeRampSample ("repeat.wav", 1, 1.0f, 200000) }));

    struct Case { ModulatorSampler::RepeatMode mode; int presses; int expectedVoices; };

    // No note-offs are sent, so all presses stay held. Three presses under KillOlderVoices leave
    // two voices, where KeepVoice leaves all three and the first two modes keep one voice of two
    // presses.
    const Case cases[] = {
        { ModulatorSampler::KillVoice, 2, 1 },
        { ModulatorSampler::ReleaseVoice, 2, 1 },
        { ModulatorSampler::KeepVoice, 3, 3 },
        { ModulatorSampler::KillOlderVoices, 3, 2 },
    };

    uint16_t id = 1;

    for (const auto& c : cases)
    {
        sampler->setAttribute (ModulatorSampler::SamplerRepeatMode, (float) c.mode, dispatch::dontDispatch);

        // Each press falls into a block of its own, so the older voice is already sounding when
        // the key is pressed again.
        for (int i = 0; i < c.presses; ++i)
            render ({ noteOn (60, id++) });

        // The kill fade takes 20 ms.
        for (int i = 0; i < 4; ++i)
            render();

        // Four blocks of 512 are 2048 samples, about 46 ms at 44.1 kHz, so a killed voice has
        // faded out before the count is taken.
        EXPECT_EQ (countActiveVoices(), c.expectedVoices) << "mode " << (int) c.mode;

        // The voices that are still held would otherwise be counted in the next case too.
        sampler->resetAllVoices();
        render();
    }
}

TEST_F (SamplerVoiceTest, AOneShotNoteIgnoresItsNoteOff)
{
    getMap().loadFromTree (makeMap ("OneShot", { makeRampSample ("oneshot.wav") }));

    // First the ordinary behaviour as a comparison: with OneShot off the voice is gone a block
    // after its note-off.
    render ({ noteOn (60, 1) });
    render ({ noteOff (60, 1) });
    render();
    EXPECT_EQ (countActiveVoices(), 0);

    sampler->setAttribute (ModulatorSampler::OneShot, 1.0f, dispatch::dontDispatch);
    render ({ noteOn (60, 2) });
    render ({ noteOff (60, 2) });
    const auto out = render();
    // At this point 1536 of the 44100 samples have been rendered, so the voice cannot have reached
    // its end; it sounds on because the note-off was ignored.
    EXPECT_EQ (countActiveVoices(), 1);
    EXPECT_GT (out.getMagnitude (0, 0, voiceTestBlockSize), 0.0f);
}

TEST_F (SamplerVoiceTest, ThreeMicrophonesRenderSixChannelsAndAPurgedOneStaysSilent)
{
    const auto sample = makeMultiMicSample ({ addRampFile ("close.wav"), addRampFile ("mid.wav"), addRampFile ("room.wav") });
    getMap().loadFromTree (makeMap ("Mics", { sample }));
    ASSERT_EQ (sampler->getNumMicPositions(), 3);
    ASSERT_NE (dynamic_cast<MultiMicModulatorSamplerVoice*> (sampler->getVoiceAt (0)), nullptr);

    // The middle microphone is switched off before the note starts, and the preload sizes are
    // brought up to date before the voice reads any sample data.
    sampler->getChannelData (1).enabled = false;
    sampler->refreshPreloadSizes();

    render ({ noteOn (60, 1) });
    const auto& internal = sampler->getInternalBuffer();
    // Each microphone has a stereo pair in the internal buffer, and the pair of a purged
    // microphone stays there, so the channels of the others do not move up.
    ASSERT_EQ (internal.getNumChannels(), 6);

    for (int c = 0; c < 6; ++c)
    {
        // Microphone m writes to channels 2 * m and 2 * m + 1, so switching off microphone 1
        // concerns channels 2 and 3.
        const bool silent = c == 2 || c == 3;
        // The comparison works both ways: the purged pair must be exactly zero, and each of the
        // other four channels must carry sound.
        EXPECT_EQ (internal.getMagnitude (c, 0, voiceTestBlockSize) == 0.0f, silent) << "channel " << c;
    }

    // Channel 4 is the left side of the third microphone. It still reads the ramp from its start,
    // unaffected by the silent one before it.
    EXPECT_NEAR (internal.getSample (4, 10), rampValue (10), 1.0e-6f);

    // The sampler counts a voice once per enabled microphone.
    render ({ noteOn (62, 1), noteOn (64, 1), noteOn (65, 1) });
    ASSERT_EQ (countActiveVoices(), 4);
    // Two of the three microphones are enabled, so 4 voices count as 8. Code that compares this
    // number with a voice limit has to keep the factor in mind.
    EXPECT_EQ (sampler->getNumActiveVoices(), 8);
}

TEST_F (SamplerVoiceTest, PlayFromPurgeLoadsTheSampleFirstAndThenPlaysFromItsStart)
{
    getMap().loadFromTree (makeMap ("Purge", { makeRampSample ("purge.wav") }));
    // In this purge mode the preload buffer stays empty until a note asks for the sample, which
    // the check below confirms before the note is played.
    sampler->setAttribute (ModulatorSampler::Purged, 2.0f, dispatch::dontDispatch);

    const auto sound = ModulatorSamplerSound::Ptr (sampler->getSamplerSound (0));
    ASSERT_EQ (micOf (sound).getPreloadBuffer().getNumSamples(), 0);

    // The block that holds the note-on starts the loading; the voice is active in the meantime but
    // waits.
    render ({ noteOn (60, 1) });

    auto* voice = sampler->getSamplerVoice (0);
    ASSERT_NE (voice, nullptr);
    ASSERT_TRUE (voice->isPlayingFromPurge());
    // The loading happens on another thread, so the test polls the voice's state and does not
    // count on a number of blocks.
    ASSERT_TRUE (waitUntil ("the purged sample to be loaded", [voice] { return ! voice->isWaitingForPurgedSample(); }));

    EXPECT_GT (micOf (sound).getPreloadBuffer().getNumSamples(), 0);

    // The first block after loading begins at source sample 0: the time spent waiting is not
    // skipped in the sample.
    const auto out = render();
    EXPECT_NEAR (out.getSample (0, 0), rampValue (0), 1.0e-6f) << "the note starts when its sample is there";
}

TEST_F (SamplerVoiceTest, AResetVoiceNoLongerWaitsForAStoppedPurgeJob)
{
    getMap().loadFromTree (makeMap ("Stopped", { makeRampSample ("stopped.wav") }));
    sampler->setAttribute (ModulatorSampler::Purged, 2.0f, dispatch::dontDispatch);

    // Offline, the job runs at once; told to stop, it ends before it starts the voice.
    sampler->nonRealtimeModeChanged (true);

    // Each voice's job is told to stop, and this has to come before the note-on, since offline the
    // job runs while the note is being started.
    for (int i = 0; i < sampler->getNumVoices(); ++i)
        sampler->getSamplerVoice (i)->getPlayFromPurger()->signalJobShouldExit();

    render ({ noteOn (60, 1) });
    auto* voice = sampler->getSamplerVoice (0);
    ASSERT_TRUE (voice->getPlayFromPurger()->wasStopped());
    // A stopped job does not clear the waiting state by itself. Without the reset below the voice
    // would go on waiting for a sample that no job will bring.
    ASSERT_TRUE (voice->isWaitingForPurgedSample());

    voice->resetVoice();
    EXPECT_FALSE (voice->isWaitingForPurgedSample());

    // Once the sample is there the voice plays its next note.
    sampler->setAttribute (ModulatorSampler::Purged, 0.0f, dispatch::dontDispatch);
    // The sampler goes back to realtime mode only after the purge is lifted, and one empty block
    // passes before the new note.
    sampler->nonRealtimeModeChanged (false);
    render();
    const auto out = render ({ noteOn (60, 2) });
    EXPECT_GT (out.getMagnitude (0, 0, voiceTestBlockSize), 0.0f);
}

TEST_F (SamplerVoiceTest, TheKeyDisplayRecordsVelocitiesOfTransposedKeysInRangeOnly)
{
    getMap().loadFromTree (makeMap ("Keys", { makeRampSample ("keys.wav") }));
    // The count serves as a witness: it is compared again after the keys outside the range, when
    // nothing but the key display may have changed.
    const int micPositions = sampler->getNumMicPositions();

    auto transposed = noteOn (60, 1, 90);
    transposed.setTransposeAmount (2);
    render ({ transposed });
    // The display is indexed by the transposed key, 60 + 2 = 62, and holds the velocity; the key
    // that was pressed stays at 0.
    EXPECT_EQ (sampler->getNoteVelocity (62), 90);
    EXPECT_EQ (sampler->getNoteVelocity (60), 0);

    // Keys beyond the MIDI range have no entry: nothing is written anywhere.
    auto high = noteOn (125, 2, 77);
    // 125 + 20 is 145, past the last key 127, and 3 - 10 further down is -7. Both ends are tried
    // in one block.
    high.setTransposeAmount (20);
    auto low = noteOn (3, 3, 66);
    low.setTransposeAmount (-10);
    render ({ high, low });

    // The first note is still held, so key 62 keeps its 90 while all other entries must be 0.
    for (int key = 0; key < 128; ++key)
        EXPECT_EQ (sampler->getNoteVelocity (key), key == 62 ? 90 : 0) << key;

    EXPECT_EQ (sampler->getNumMicPositions(), micPositions);

    auto off = noteOff (60, 1);
    // The note-off needs the same transposition as its note-on, because the entry to clear is
    // found from the transposed key as well.
    off.setTransposeAmount (2);
    render ({ off });
    EXPECT_EQ (sampler->getNoteVelocity (62), 0);
}

TEST_F (SamplerVoiceTest, SharedVoiceBuffersAreSizedBeforeAnyVoiceRenders)
{
    // Blocks of 512 at pitches up to 8 need the block's advance and the samples after it.
    EXPECT_GE (sampler->getTemporaryVoiceBuffer().getNumSamples(), StreamingSamplerVoice::getWorkBufferSize (voiceTestBlockSize));
    EXPECT_GE (sampler->getTemporaryStereoBuffer().getNumSamples(), StreamingSamplerVoice::getWorkBufferSize (voiceTestBlockSize));
    EXPECT_GE (sampler->getTemporaryStretchBuffer().getNumSamples(), StreamingSamplerVoice::getStretchBufferSize (voiceTestBlockSize));
    EXPECT_TRUE (sampler->getTemporaryVoiceBuffer().isFloatingPoint());

    // A sound four octaves above its root, wholly in memory, plays at 16.
    auto s = makeRampSample ("high.wav", 1, 1.0f, 120000);
    // Key 108 is 48 semitones above the root, which gives a pitch of 2^4 = 16. One block then
    // reads 512 * 16 = 8192 samples, well within the 120000 of the file.
    s.setProperty ("HiKey", 108, nullptr);
    // The preload size is set before the map is loaded, so that the sound is made with its whole
    // sample in memory.
    sampler->setAttribute (ModulatorSampler::PreloadSize, -1.0f, dispatch::dontDispatch);
    getMap().loadFromTree (makeMap ("High", { s }));

    const int size = sampler->getTemporaryVoiceBuffer().getNumSamples();
    // The size must have grown when the map was loaded, before any note: 512 * 16 with a fifth to
    // spare is about 9830 samples. Growing it while a voice renders would allocate on the audio
    // path.
    EXPECT_GE (size, juce::roundToInt (512.0 * 16.0 * 1.2));

    // The address and the size are both kept, since a buffer could be replaced by another or grown
    // in place.
    const auto* before = &sampler->getTemporaryVoiceBuffer();
    const auto out = render ({ noteOn (108, 1) });

    // Nothing was grown, and the whole block advanced at the full pitch.
    EXPECT_EQ (&sampler->getTemporaryVoiceBuffer(), before);
    EXPECT_EQ (sampler->getTemporaryVoiceBuffer().getNumSamples(), size);
    // Output sample 500 must hold source sample 8000. A voice held to a lower pitch or a shorter
    // read would show another ramp value here.
    EXPECT_NEAR (out.getSample (0, 500), rampValue (500 * 16), 1.0e-6f);
}

TEST_F (SamplerVoiceTest, GroupLayerGainsShapeTheVoice)
{
    // One cross-fade layer of two groups on controller 1: 127 silences group "a", 0 leaves it
    // whole; with a fade time the change glides over the block.
    juce::ValueTree layer ("Layer");
    layer.setProperty ("type", "XFade", nullptr);
    layer.setProperty ("tokens", "a,b", nullptr);
    layer.setProperty ("fader", "Linear", nullptr);
    // With no fade time the gain jumps at once, which lets the first two notes be measured without
    // waiting for a glide.
    layer.setProperty ("fadeTime", 0.0, nullptr);

    juce::ValueTree layers ("Layers");
    layers.appendChild (layer, nullptr);

    auto map = makeMap ("XF", { makeRampSample ("a.wav", 1) });
    // The layers are part of the map's tree and must be added before it is loaded; the group
    // manager is there after the load only because of them.
    map.appendChild (layers, nullptr);
    getMap().loadFromTree (map);
    ASSERT_NE (sampler->getComplexGroupManager(), nullptr);
    ASSERT_EQ (sampler->getComplexGroupManager()->getNumGainLayers(), 1);

    const auto controller = [] (int value) { return KobuEvent (KobuEvent::Type::Controller, 1, 1, (uint8_t) value); };

    // The controller comes before the note in the same block, so the voice already starts at the
    // gain of group "a" for value 127, which is 0.
    auto out = render ({ controller (127), noteOn (60, 1) });
    // The voice must be running, so the silence below comes from the layer's gain and not from a
    // note that failed to start.
    EXPECT_EQ (countActiveVoices(), 1);
    EXPECT_LT (out.getMagnitude (0, voiceTestBlockSize), 1.0e-6f) << "group a is faded out";
    render ({ noteOff (60, 1) });
    render();

    out = render ({ controller (0), noteOn (60, 2) });
    EXPECT_NEAR (out.getSample (0, 100), rampValue (100), 1.0e-6f) << "group a plays whole";

    // A fade time: the next block falls from the old gain towards the new one.
    sampler->getComplexGroupManager()->getLayer (0)->layerTree.setProperty ("fadeTime", 20.0, nullptr);
    out = render ({ controller (127) });

    // The second note has already played one block, so sample i of this block reads source
    // position 512 + i. Dividing by that ramp value leaves the layer's gain.
    const auto gainAt = [&out] (int i) { return out.getSample (0, i) / rampValue (voiceTestBlockSize + i); };
    EXPECT_GT (gainAt (8), gainAt (voiceTestBlockSize - 1));
    EXPECT_GT (gainAt (voiceTestBlockSize - 1), 0.0f);
    // A fade of 20 ms is 882 samples at 44.1 kHz, longer than the block of 512, so at the block's
    // end the gain must still lie between 0 and 1.
    EXPECT_LT (gainAt (voiceTestBlockSize - 1), 1.0f);

    for (int i = 1; i < voiceTestBlockSize; ++i)
        ASSERT_LE (gainAt (i), gainAt (i - 1) + 1.0e-5f) << "a glide, not a step: " << i;
}

TEST_F (SamplerVoiceTest, TheGroupManagerFollowsTheMatrixChannelsAndEveryNewRate)
{
    juce::ValueTree layer ("Layer");
    layer.setProperty ("type", "XFade", nullptr);
    layer.setProperty ("tokens", "a,b", nullptr);
    layer.setProperty ("fader", "Linear", nullptr);

    juce::ValueTree layers ("Layers");
    layers.appendChild (layer, nullptr);

    auto map = makeMap ("XF", { makeRampSample ("a.wav", 1) });
    map.appendChild (layers, nullptr);
    getMap().loadFromTree (map);

    auto* manager = sampler->getComplexGroupManager();
    ASSERT_NE (manager, nullptr);
    // Already after the load, and without a new prepareToPlay, the manager has the matrix's
    // channel count.
    EXPECT_EQ (manager->getProcessSpecs().numChannels, sampler->getMatrix().getNumSourceChannels());

    // The sampler's own channels (one pair per microphone) are set by hand here, as a routing
    // edit of the matrix does.

    struct Step { double rate; int block; int sourceChannels; };
    // Each step changes something different: the second only the rate, the third only the channels
    // at the same rate and block size, the last all three. An update that is skipped because rate
    // and block are unchanged would fail at the third.
    const Step steps[] = { { 48000.0, 256, 4 }, { 96000.0, 256, 4 }, { 96000.0, 256, 6 }, { 44100.0, 64, 2 } };

    for (const auto& step : steps)
    {
        // The channels are set first; prepareToPlay is what hands the rate, the block size and the
        // channel count on to the manager.
        sampler->getMatrix().setNumSourceChannels (step.sourceChannels);
        sampler->prepareToPlay (step.rate, step.block);

        const auto& specs = manager->getProcessSpecs();
        EXPECT_EQ (specs.sampleRate, step.rate);
        EXPECT_EQ (specs.blockSize, step.block);
        EXPECT_EQ (specs.numChannels, step.sourceChannels) << step.rate << " Hz, " << step.block;
    }
}

TEST_F (SamplerVoiceTest, AStretchedNoteStartsItsEnvelopesAgainWhenItsPreRollEnds)
{
    // The sampler's voice reset, counted.
    struct CountingSampler : public ModulatorSampler
    {
        using ModulatorSampler::ModulatorSampler;

        void resetVoice (bool resetAll, int voiceIndex) override
        {
            (resetAll ? preRollStarts : envelopeRestarts).fetch_add (1);
            lastVoice.store (voiceIndex);
            ModulatorSampler::resetVoice (resetAll, voiceIndex);
        }

        // The counters are atomic so that a call is counted correctly whichever thread it comes
        // from; part of the work here happens on the loading thread.
        std::atomic<int> preRollStarts { 0 }, envelopeRestarts { 0 }, lastVoice { -1 };
    };

    CountingSampler stretched (&mc, "Stretched", 4);
    setUpSampler (stretched);
    stretched.getSampleMap()->loadFromTree (makeMap ("Stretch", { makeRampSample ("stretch.wav") }));

    ModulatorSampler::TimestretchOptions o;
    o.mode = ModulatorSampler::TimestretchOptions::VoiceStart;
    stretched.setTimestretchOptions (o);

    render ({ noteOn (60, 1) }, &stretched);
    // The full reset happens within the block that holds the note-on, while the pre-roll is still
    // to come.
    EXPECT_EQ (stretched.preRollStarts.load(), 1);

    auto* voice = stretched.getSamplerVoice (0);
    // Only the end of the preparation is waited for, with no block rendered in between, so the
    // next check sees the state that the loading thread left behind.
    ASSERT_TRUE (waitUntil ("the pre-roll on the loading thread",
                            [voice] { return ! voice->getStreamingVoice().isWaitingForStretchPreparation(); }));

    // The loading thread only leaves word; the voice's next block starts the envelopes again.
    EXPECT_EQ (stretched.envelopeRestarts.load(), 0);
    render ({}, &stretched);
    EXPECT_EQ (stretched.envelopeRestarts.load(), 1);
    // The restart must name the voice whose pre-roll ended, because the envelopes keep a state per
    // voice.
    EXPECT_EQ (stretched.lastVoice.load(), voice->getVoiceIndex());

    render ({}, &stretched);
    // A further block must not restart them again, or the attack would begin anew in each block of
    // the note.
    EXPECT_EQ (stretched.envelopeRestarts.load(), 1) << "once per pre-roll";
}

TEST_F (SamplerVoiceTest, AStretchedNotePlaysAtTheLevelOfTheSameNoteUnstretched)
{
    // A steady 440 Hz tone of amplitude 0.5, four seconds long.
    const auto file = sampleFolder.getChildFile ("tone.wav");
    ASSERT_TRUE (sampleFolder.createDirectory());
    {
        // The inner scope closes the writer, which completes the file's header, before any sampler
        // opens the file. The writer takes over the stream passed to it.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), voiceTestRate, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> tone (1, 4 * (int) voiceTestRate);

        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / voiceTestRate));

        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }

    struct Case { const char* what; int mode; double ratio; };

    const Case cases[] = {
        { "voice start, ratio 1",   ModulatorSampler::TimestretchOptions::VoiceStart,  1.0 },
        { "voice start, ratio 0.5", ModulatorSampler::TimestretchOptions::VoiceStart,  0.5 },
        { "time variant, ratio 2",  ModulatorSampler::TimestretchOptions::TimeVariant, 2.0 },
    };

    // 24 blocks of 512 are 12288 output samples, a small part of the tone's four seconds, so no
    // ratio in the cases reaches the end of the file.
    constexpr int numBlocks = 24;

    /** The RMS of the left channel over the last half of the note's first numBlocks blocks. */
    const auto playedLevel = [&] (ModulatorSampler& s)
    {
        // The file is already in the sample folder, so the reference is written out here, and each
        // sampler loads its own map of it.
        auto sample = makeSample ("{PROJECT_FOLDER}tone.wav", 0, 127, 60);
        sample.setProperty ("RRGroup", 1, nullptr);
        s.getSampleMap()->loadFromTree (makeMap ("Tone", { sample }));
        // The voice is fetched after the load, and voice 0 is the one that takes the first note.
        auto& voice = s.getSamplerVoice (0)->getStreamingVoice();
        double sum = 0.0;
        int measured = 0;

        for (int block = 0; block < numBlocks; ++block)
        {
            // Waiting before each block keeps the result independent of how fast the loading
            // thread is; a block rendered too early could be silent and lower the level. EXPECT is
            // used because ASSERT returns without a value, which a lambda returning a double does
            // not allow.
            EXPECT_TRUE (waitUntil ("the loading thread to catch up", [&] {
                return ! voice.getLoader().isQueued() && ! voice.isWaitingForStretchPreparation();
            })) << "block " << block;

            const auto out = render (block == 0 ? std::vector<KobuEvent> { noteOn (60, 1) } : std::vector<KobuEvent> {}, &s);

            // The first 12 blocks are left out, so the start of the note does not count. The other
            // 12 hold 6144 samples, about 61 periods of the tone at 44.1 kHz, enough for a steady
            // RMS near 0.5 / sqrt (2) = 0.35.
            if (block >= numBlocks / 2)
            {
                for (int i = 0; i < out.getNumSamples(); ++i)
                    sum += (double) out.getSample (0, i) * out.getSample (0, i);

                measured += out.getNumSamples();
            }
        }

        return std::sqrt (sum / measured);
    };

    const auto unstretched = playedLevel (*sampler);
    // Guards the comparison below: if the plain note were silent, a silent stretched one would
    // match it.
    ASSERT_GT (unstretched, 0.1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ModulatorSampler stretched (&mc, "Stretched", 4);
        setUpSampler (stretched);

        ModulatorSampler::TimestretchOptions o;
        o.mode = c.mode;
        stretched.setTimestretchOptions (o);
        stretched.setTimestretchRatio (c.ratio);

        // The stretcher may alter the waveform, so the levels are compared and not the samples,
        // with 10 percent of the plain level allowed either way.
        EXPECT_NEAR (playedLevel (stretched), unstretched, unstretched * 0.1);
    }
}

TEST_F (SamplerVoiceTest, TimestretchOptionsReadTheirJsonForm)
{
    using Options = ModulatorSampler::TimestretchOptions;

    struct Case { const char* json; int mode; double tonality; const char* modeText; };

    // The tonality is limited to 0..1, so 1.7 becomes 1 and -0.2 becomes 0. Mode names must match
    // in case: "timevariant" gives -1, which is written back as an empty text, while a missing
    // mode means Disabled.
    const Case cases[] = {
        { R"({"Tonality": 1.7, "Mode": "TimeVariant"})", Options::TimeVariant, 1.0, "TimeVariant" },
        { R"({"Tonality": -0.2, "Mode": "timevariant"})", -1, 0.0, "" },
        { R"({"Tonality": 0.5})", Options::Disabled, 0.5, "Disabled" },
    };

    for (const auto& c : cases)
    {
        Options o;
        o.fromJSON (juce::JSON::parse (c.json));
        EXPECT_EQ (o.mode, c.mode) << c.json;
        EXPECT_DOUBLE_EQ (o.tonality, c.tonality) << c.json;
        EXPECT_EQ (o.toJSON()["Mode"].toString(), juce::String (c.modeText)) << c.json;

        // The tree form gives the same options back.
        Options restored;
        restored.restoreFromValueTree (o.exportAsValueTree());
        // An unknown mode stays -1 through the tree and does not turn into Disabled on the way.
        EXPECT_EQ (restored.mode, c.mode == -1 ? -1 : c.mode);
        EXPECT_DOUBLE_EQ (restored.tonality, o.tonality);
    }

    Options o;
    o.fromJSON (juce::JSON::parse (R"({"Tonality": 0.3, "SkipLatency": true, "Mode": "VoiceStart", "NumQuarters": 8, "PreferredEngine": "x"})"));
    // A tree of another type sets all options back to their defaults and does not leave the values
    // read from the JSON in place.
    o.restoreFromValueTree (juce::ValueTree ("Other"));
    EXPECT_TRUE (o == Options());
}

TEST_F (SamplerVoiceTest, TimestretchOptionsReachEveryVoiceAndTheState)
{
    ModulatorSampler::TimestretchOptions o;
    o.mode = ModulatorSampler::TimestretchOptions::VoiceStart;
    o.tonality = 0.25;
    sampler->setTimestretchOptions (o);

    EXPECT_EQ (sampler->getTimestretchMode(), (int) ModulatorSampler::TimestretchOptions::VoiceStart);

    // Each voice has a stretcher of its own, so setting the options has to give an engine to every
    // one of them, not just to voices that start later.
    for (int i = 0; i < sampler->getNumVoices(); ++i)
        EXPECT_NE (sampler->getSamplerVoice (i)->getStreamingVoice().getTimeStretcher().getEngine(), nullptr) << i;

    const auto state = sampler->storeAsValueTree();
    // The second sampler is made with 4 voices and fresh options, so matching options can only
    // come from the stored state.
    ModulatorSampler other (&mc, "Other", 4);
    other.restoreFromValueTree (state);
    EXPECT_TRUE (other.getTimestretchOptions() == o);

    // The default options switch stretching off, and the voices must give up their engines again.
    sampler->setTimestretchOptions ({});

    for (int i = 0; i < sampler->getNumVoices(); ++i)
        EXPECT_EQ (sampler->getSamplerVoice (i)->getStreamingVoice().getTimeStretcher().getEngine(), nullptr) << i;
}

//==============================================================================
namespace voiceRunCases
{

/** One event of a phrase: the block it falls in and the event. */
struct PhraseEvent
{
    int block;
    KobuEvent event;
};

// The timestamp is the sample position within the block. The velocity is fixed at 100, so
// differences between the notes of a phrase come from key, channel and time.
KobuEvent makeNoteOn (int note, uint16_t id, int timestamp, int channel = 1)
{
    KobuEvent e (KobuEvent::Type::NoteOn, (uint8_t) channel, (uint8_t) note, 100);
    e.setTimestamp (timestamp);
    e.setEventId (id);
    return e;
}

// The id must be that of the note-on it ends; the phrases below keep the two in step by hand.
KobuEvent makeNoteOff (int note, uint16_t id, int timestamp, int channel = 1)
{
    KobuEvent e (KobuEvent::Type::NoteOff, (uint8_t) channel, (uint8_t) note, 64);
    e.setTimestamp (timestamp);
    e.setEventId (id);
    return e;
}

// Controller 64 is the sustain pedal: 127 presses it, 0 lets it go. It is sent on channel 1, the
// channel of the notes it is used with.
KobuEvent makeSustain (bool down, int timestamp)
{
    KobuEvent e (KobuEvent::Type::Controller, 1, 64, (uint8_t) (down ? 127 : 0));
    e.setTimestamp (timestamp);
    return e;
}

/** Notes started at six positions of every block, keys spread over two octaves (pitches that
    are not whole ratios), never ended: the voices fill and steal.
*/
std::vector<PhraseEvent> makeHeldNotes (int numBlocks)
{
    // The keys step by 5 within 25, so they cycle through 48, 53, 58, 63 and 68, and the sixth
    // note of a block repeats the key of its first. The positions are 0, 85 and so on up to 425,
    // all inside a block of 512.
    std::vector<PhraseEvent> phrase;
    uint16_t id = 1;

    for (int b = 0; b < numBlocks; ++b)
        for (int i = 0; i < 6; ++i)
            phrase.push_back ({ b, makeNoteOn (48 + (b * 6 + i) * 5 % 25, id++, i * 85) });

    return phrase;
}

/** Chords whose notes end inside later blocks (the release runs), with the sustain pedal
    pressed and let go in between.
*/
std::vector<PhraseEvent> makeReleasedNotes (int numBlocks)
{
    std::vector<PhraseEvent> phrase;
    uint16_t id = 1;

    for (int b = 0; b < numBlocks; ++b)
    {
        const int note = 50 + (b * 7) % 19;
        phrase.push_back ({ b, makeNoteOn (note, id, 40) });
        phrase.push_back ({ b, makeNoteOn (note + 4, (uint16_t) (id + 1), 200) });
        // Both notes end in later blocks: the first sounds for 772 samples, from 40 to 300 in the
        // next block, the second for 920. The last blocks therefore put note-offs past numBlocks,
        // and the caller has to render on for them.
        phrase.push_back ({ b + 1, makeNoteOff (note, id, 300) });
        phrase.push_back ({ b + 2, makeNoteOff (note + 4, (uint16_t) (id + 1), 96) });
        // Each chord uses two ids, so the next one starts two further on.
        id = (uint16_t) (id + 2);

        if (b % 5 == 2)
        {
            // The pedal is held from 160 until 400 of the next block. The note-off at 300 in that
            // block falls inside, so its note goes on until the pedal is let go 100 samples later.
            phrase.push_back ({ b, makeSustain (true, 160) });
            phrase.push_back ({ b + 1, makeSustain (false, 400) });
        }
    }

    return phrase;
}

/** The same key pressed again while it sounds (the repeat mode kills or releases the older
    voice) between notes of other keys.
*/
std::vector<PhraseEvent> makeRepeatedKeys (int numBlocks)
{
    std::vector<PhraseEvent> phrase;
    uint16_t id = 1;

    for (int b = 0; b < numBlocks; ++b)
    {
        // Key 60 is pressed twice per block, 256 samples apart, so there is an older voice of the
        // key at nearly every press. The key in between runs through 55..63 and is itself 60 when
        // b % 9 is 5, which adds a third press.
        phrase.push_back ({ b, makeNoteOn (60, id++, 64) });
        phrase.push_back ({ b, makeNoteOn (55 + b % 9, id++, 128) });
        phrase.push_back ({ b, makeNoteOn (60, id++, 320) });
    }

    return phrase;
}

/** A key started on a second channel, then, in the next block, started and pressed again on
    the first channel while the older voice plays steadily: the repeat mode decides whether
    that voice plays on (a note-on retriggers only the voices of its own channel's key) or is
    killed with every older voice of the key.
*/
std::vector<PhraseEvent> makeKeyOnTwoChannels (int numBlocks)
{
    std::vector<PhraseEvent> phrase;
    uint16_t id = 1;

    for (int b = 0; b < numBlocks; ++b)
    {
        // The repeated key lies in 57..60 and the extra note in 50..56, so the note on channel 3
        // can never be a repeat of the key.
        const int key = 57 + b % 4;
        phrase.push_back ({ b, makeNoteOn (key, id++, 48, 2) });
        phrase.push_back ({ b, makeNoteOn (50 + b % 7, id++, 232, 3) });
        // By now the voice of channel 2 has sounded for most of a block. The first press on
        // channel 1 tests the rule across channels, the second, 224 samples later, the rule within
        // one channel.
        phrase.push_back ({ b + 1, makeNoteOn (key, id++, 136, 1) });
        phrase.push_back ({ b + 1, makeNoteOn (key, id++, 360, 1) });
    }

    return phrase;
}

} // namespace voiceRunCases

using namespace voiceRunCases;

// Holds two samplers with the same setup, voice count and controller. They differ in one switch,
// whether voices may render across events, so any difference in their output comes from that
// switch; whatever a test sets on one it must set on the other.
class SamplerVoiceRunTest : public SamplerVoiceFixture
{
protected:
    void SetUp() override
    {
        SamplerVoiceFixture::SetUp();

        perSpan = std::make_unique<ModulatorSampler> (&mc, "Sampler per span", 8);
        setUpSampler (*perSpan);
        perSpan->setRendersVoicesAcrossEvents (false);
    }

    void TearDown() override
    {
        // The second sampler was built on the fixture's controller, so it goes before the base
        // class takes its own parts down.
        perSpan.reset();
        SamplerVoiceFixture::TearDown();
    }

    /** Both samplers with a release time on their default envelope. */
    void setRelease (float milliseconds)
    {
        for (auto* s : { sampler.get(), perSpan.get() })
        {
            // The envelope is found by its type among the gain chain's children, so its position
            // does not matter and other modulators stay as they are.
            auto* chain = s->getGainChain();

            for (int i = 0; i < chain->getNumChildProcessors(); ++i)
                if (auto* e = dynamic_cast<SimpleEnvelope*> (chain->getChildProcessor (i)))
                    e->setAttribute (SimpleEnvelope::Release, milliseconds, dispatch::dontDispatch);
        }
    }

    void loadBoth (const juce::String& name, const juce::ValueTree& sample)
    {
        // The group is set on a copy, which leaves the caller's tree alone. Each sampler then gets
        // a further copy, because value trees share their data and a tree can have only one
        // parent.
        auto copy = sample.createCopy();
        copy.setProperty ("RRGroup", 1, nullptr);

        for (auto* s : { sampler.get(), perSpan.get() })
            s->getSampleMap()->loadFromTree (makeMap (name, { copy.createCopy() }));
    }

    std::unique_ptr<ModulatorSampler> perSpan;
};

TEST_F (SamplerVoiceRunTest, VoicesRenderedAcrossEventsPlayAsVoicesRenderedPerSpan)
{
    struct Case
    {
        const char* name;
        std::vector<PhraseEvent> phrase;
        int sampleLength;           // short samples end inside blocks
        bool loop;
        float releaseMs;
        int voiceLimit;             // of the fixture's 8 voices
        ModulatorSampler::RepeatMode repeatMode;
    };

    const int numBlocks = 24;

    // The phrases aim at what can end or change a voice inside a block: stealing, the end of the
    // sample, a loop's jump, a release, the pedal and the repeat modes. The looped case also
    // lowers the limit to 6 voices, since looped voices do not end by themselves and have to be
    // stolen.
    const Case cases[] = {
        { "held notes steal", makeHeldNotes (numBlocks), 60000, false, 0.0f, 8, ModulatorSampler::KillVoice },
        { "short samples end in the block", makeHeldNotes (numBlocks), 1500, false, 0.0f, 8, ModulatorSampler::KillVoice },
        { "looped samples play on", makeHeldNotes (numBlocks), 3000, true, 0.0f, 6, ModulatorSampler::KillVoice },
        { "releases and the sustain pedal", makeReleasedNotes (numBlocks), 60000, false, 30.0f, 8, ModulatorSampler::KillVoice },
        { "a repeated key is killed", makeRepeatedKeys (numBlocks), 60000, false, 10.0f, 8, ModulatorSampler::KillVoice },
        { "a repeated key is released", makeRepeatedKeys (numBlocks), 60000, false, 10.0f, 8, ModulatorSampler::ReleaseVoice },
        { "older voices of a key are killed", makeRepeatedKeys (numBlocks), 60000, false, 10.0f, 8, ModulatorSampler::KillOlderVoices },
        { "a key's voice on another channel plays on", makeKeyOnTwoChannels (numBlocks), 60000, false, 10.0f, 8, ModulatorSampler::KillVoice },
        { "a key's older voice on another channel is killed", makeKeyOnTwoChannels (numBlocks), 60000, false, 10.0f, 8, ModulatorSampler::KillOlderVoices },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.name);

        auto s = makeSample (addRampFile (juce::String ("run") + juce::String (c.sampleLength) + ".wav", c.sampleLength), 0, 127, 60);

        if (c.loop)
        {
            // For 3000 samples the loop runs from 1000 to 2900, so a voice at the root passes it
            // several times during the phrase.
            s.setProperty ("LoopEnabled", true, nullptr);
            s.setProperty ("LoopStart", c.sampleLength / 3, nullptr);
            s.setProperty ("LoopEnd", c.sampleLength - 100, nullptr);
        }

        loadBoth ("Run" + juce::String (c.name).removeCharacters (" "), s);
        setRelease (c.releaseMs);

        for (auto* sm : { sampler.get(), perSpan.get() })
        {
            sm->setAttribute (ModulatorSynth::VoiceLimit, (float) c.voiceLimit, dispatch::dontDispatch);
            sm->setAttribute (ModulatorSampler::SamplerRepeatMode, (float) c.repeatMode, dispatch::dontDispatch);
            // Both samplers are prepared again after the settings change, so each case starts from
            // the same state.
            sm->prepareToPlay (voiceTestRate, voiceTestBlockSize);
        }

        ASSERT_EQ (sampler->getNumSamplerSounds(), 1);
        ASSERT_EQ (perSpan->getNumSamplerSounds(), 1);

        float largestDifference = 0.0f, peak = 0.0f;
        int firstDifferentBlock = -1;

        // Six blocks past the phrase let the releases and kill fades finish.
        for (int b = 0; b < numBlocks + 6; ++b)
        {
            KobuEventBuffer events;

            // The events are added in the order of the phrase, which is not always the order of
            // their timestamps: a note-off at 300 listed with the block before precedes this
            // block's note-on at 40.
            for (const auto& p : c.phrase)
                if (p.block == b)
                    events.addEvent (p.event);

            juce::AudioBuffer<float> across (2, voiceTestBlockSize), spans (2, voiceTestBlockSize);
            // A new AudioBuffer is not zeroed, and whatever it holds would count as a difference.
            across.clear();
            spans.clear();

            // The copy is made before the first render, so the second sampler gets the same events
            // whatever the first does with its buffer.
            KobuEventBuffer copy (events);
            sampler->renderWithModulators (across, events);
            perSpan->renderWithModulators (spans, copy);
            // The uptime moves on once per block, after both have rendered, so both see the same
            // time.
            mc.advanceUptime ((double) voiceTestBlockSize / voiceTestRate);

            // Checked in each block, so a voice that ends a block early or late is noticed even
            // when it is too quiet to show in the output.
            ASSERT_EQ (sampler->getNumActiveVoices(), perSpan->getNumActiveVoices()) << "block " << b;

            for (int ch = 0; ch < 2; ++ch)
            {
                for (int i = 0; i < voiceTestBlockSize; ++i)
                {
                    const float d = std::abs (across.getSample (ch, i) - spans.getSample (ch, i));
                    peak = juce::jmax (peak, std::abs (spans.getSample (ch, i)));

                    if (d > largestDifference)
                    {
                        largestDifference = d;

                        // The first difference above the tolerance is necessarily also the largest
                        // so far, so the check inside this branch cannot miss the block where it
                        // occurs.
                        if (firstDifferentBlock < 0 && d > 1.0e-6f)
                            firstDifferentBlock = b;
                    }
                }
            }
        }

        // The voices play the same samples at the same modulation; only the mix may add them
        // in another order, and their positions round a little differently.
        EXPECT_GT (peak, 0.01f);
        EXPECT_LE (largestDifference, 1.0e-6f) << "peak " << peak << ", first in block " << firstDifferentBlock;

        // Held notes and loops may still sound here; they must not run into the next case.
        sampler->resetAllVoices();
        perSpan->resetAllVoices();
    }
}

TEST_F (SamplerVoiceRunTest, OnlySteadyVoicesOfPlainSamplersRenderAcrossEvents)
{
    loadBoth ("Steady", makeSample (addRampFile ("steady.wav", 20000), 0, 127, 60));
    // At 44.1 kHz 50 ms are 2205 samples, long enough for a released voice to be still active at
    // the end of its block further down.
    setRelease (50.0f);

    EXPECT_TRUE (sampler->rendersVoicesAcrossEvents());
    EXPECT_FALSE (perSpan->rendersVoicesAcrossEvents());

    KobuEventBuffer events;
    events.addEvent (makeNoteOn (60, 1, 0));
    juce::AudioBuffer<float> out (2, voiceTestBlockSize);
    out.clear();
    sampler->renderWithModulators (out, events);

    auto* voice = sampler->getVoiceAt (0);
    ASSERT_NE (voice, nullptr);
    ASSERT_TRUE (voice->isActive());

    // The voice is at 512 of 20000 samples at pitch 1.
    EXPECT_TRUE (voice->canRenderAcrossEvents (voiceTestBlockSize));
    // 512 + 4096 = 4608 is still short of the 20000 samples, so a run may be longer than a block.
    // With 20000 more the voice would pass the end, and rendering the run at once is refused.
    EXPECT_TRUE (voice->canRenderAcrossEvents (4096));
    EXPECT_FALSE (voice->canRenderAcrossEvents (20000)) << "the sample ends within the run";

    // The kill fade changes the voice inside the run, so the answer turns to false although the
    // sample has plenty left.
    voice->killVoice();
    EXPECT_FALSE (voice->canRenderAcrossEvents (voiceTestBlockSize)) << "a killed voice fades out";

    sampler->resetAllVoices();
    events.clear();
    events.addEvent (makeNoteOn (60, 2, 0));
    // The key is let go in the middle of the block. 256 samples of release have passed by its end,
    // so the voice is active but in its release, the state asked about below.
    events.addEvent (makeNoteOff (60, 2, 256));
    out.clear();
    sampler->renderWithModulators (out, events);

    // Without this check a voice that had already ended could give the same false for another
    // reason. The reset above freed voice 0, so the pointer fetched earlier names the voice of the
    // new note.
    ASSERT_TRUE (voice->isActive());
    EXPECT_FALSE (voice->canRenderAcrossEvents (voiceTestBlockSize)) << "a released voice ends with its envelope";
}

} // namespace kobu::test
