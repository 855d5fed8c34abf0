// The nodes over an audio-file or table slot: the sample lookup of a note, the file player, the
// granulator, the stretch player, the recorder and the table shaper.

#include "NodeTestBuffer.h"
#include "SampleNodeTestData.h"

#include "update/events/KobuEvent.h"
#include "nodegraph/core/file_player.h"
#include "nodegraph/core/granulator.h"
#include "nodegraph/core/recorder.h"
#include "nodegraph/core/stretch_player.h"
#include "nodegraph/core/table.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace vantra::node_tests
{

namespace
{
    using Buffer = kobu::MultiChannelAudioBuffer;

    /** Holds the write side of a lock on another thread for its lifetime. */
    struct WriterOnAnotherThread
    {
        // Returns only once the other thread holds the write lock, so the code after the
        // declaration is sure to meet a held lock.
        explicit WriterOnAnotherThread (kobu::ReadWriteSpinLock& l)
            : thread ([this, &l]
              {
                  kobu::ReadWriteSpinLock::ScopedWriteLock sl (l);
                  holding.store (true);

                  // The lock stays held by this loop: the scoped lock above it lets go only when
                  // the lambda ends, after release is set.
                  while (! release.load())
                      std::this_thread::yield();
              })
        {
            while (! holding.load())
                std::this_thread::yield();
        }

        // Sets release before joining, since the thread would otherwise spin forever. Once the
        // destructor is through, the lock is free again.
        ~WriterOnAnotherThread()
        {
            release.store (true);
            thread.join();
        }

        // Both flags must stay declared above the thread: members are initialised in declaration
        // order, and the thread reads and writes the flags as soon as it starts.
        std::atomic<bool> holding { false }, release { false };
        std::thread thread;
    };

    /** A multi-sample set loaded into a buffer through a provider of its own ("{XYZ::Test}"). */
    struct MultiSampleSet
    {
        struct Provider : public Buffer::XYZProviderBase
        {
            explicit Provider (const Buffer::XYZItemList& itemsToGive)
                : XYZProviderBase (new Buffer::XYZPool()), items (itemsToGive) {}

            juce::Identifier getId() const override                 { return "Test"; }
            Buffer::DataProvider* getDataProvider() override        { return nullptr; }

            // The text after the closing brace of the reference is ignored; the result is the list
            // given to the constructor, which may be empty.
            bool parse (const juce::String&, Buffer::XYZItemList& list) override
            {
                list = items;
                return true;
            }

            Buffer::XYZItemList items;
        };

        // Velocities and keys are half-open ranges: { 0, 64 } takes 63 but not 64. Entries have to
        // be added before the first call of data(), which loads a copy of the list.
        void add (juce::Range<int> velocities, juce::Range<int> keys, double root, int group, int length)
        {
            Buffer::SampleReference::Ptr s (new Buffer::SampleReference());
            s->buffer.setSize (2, length);
            s->buffer.clear();
            // Marks the entry in its right channel with its one-based position in the list. The
            // size is read before the entry is added, so the third entry gets 3.0, which lets a
            // test tell which sample a lookup found.
            s->buffer.setSample (1, 0, (float) items.size() + 1.0f);
            s->ok = true;
            items.add ({ velocities, keys, root, group, s });
        }

        // Loads the set on the first call and describes the same buffer on later ones. The
        // provider has to be registered and the registry attached before the load, because the
        // reference string names the provider.
        brel::ExternalData data()
        {
            if (! loaded)
            {
                // The factory lambda captures this copy by value, so it does not depend on the
                // lifetime of this struct.
                auto list = items;
                registry->registerXYZProvider ("Test", [list] { return new Provider (list); });
                buffer->setMultiSampleRegistry (registry.get());
                loaded = buffer->fromBase64String ("{XYZ::Test}set");
                EXPECT_TRUE (loaded);
            }

            return brel::ExternalData (buffer.get());
        }

        Buffer::XYZItemList items;
        Buffer::MultiSampleRegistry::Ptr registry { new Buffer::MultiSampleRegistry() };
        Buffer::Ptr buffer { new Buffer() };
        bool loaded = false;
    };

    // The event id ties a note-on to its note-off. Both helpers default to 1, so a test with
    // several notes has to give each pair an id of its own.
    kobu::KobuEvent playedNote (int note, int velocity = 100, uint16_t id = 1)
    {
        kobu::KobuEvent e (kobu::KobuEvent::Type::NoteOn, 1, (uint8_t) note, (uint8_t) velocity);
        e.setEventId (id);
        return e;
    }

    kobu::KobuEvent noteOff (int note, uint16_t id = 1)
    {
        kobu::KobuEvent e (kobu::KobuEvent::Type::NoteOff, 1, (uint8_t) note, 0);
        e.setEventId (id);
        return e;
    }
} // namespace

//==============================================================================
TEST (EventSampleLookup, APlainFileGivesItsChannelsWithTheNoteAsRoot)
{
    RampFile stereo (100, 44100.0, 2), mono (100, 44100.0, 1);
    brel::EventSample s;

    // A plain file has no root of its own, so the note asked for comes back as the root and the
    // pitch ratio is 1 whatever the note.
    ASSERT_TRUE (stereo.data().getEventSample (s, 62.0, 100));
    EXPECT_EQ (s.left.data, stereo.buffer->getBuffer().getReadPointer (0));
    EXPECT_EQ (s.right.data, stereo.buffer->getBuffer().getReadPointer (1));
    EXPECT_EQ (s.left.numSamples, 100);
    EXPECT_EQ (s.rootNote, 62.0);
    EXPECT_EQ (s.getPitchRatio(), 1.0);

    ASSERT_TRUE (mono.data().getEventSample (s, 60.0, 1));
    // With one channel, right points at the same data as left, so a reader can use both sides
    // without asking for the channel count.
    EXPECT_EQ (s.right.data, s.left.data);

    // The event's transpose amount is part of the note looked up.
    auto e = playedNote (60);
    e.setTransposeAmount (2);
    EXPECT_EQ (NoteEvent::getTransposedNoteNumber (e), 62);
}

TEST (EventSampleLookup, TheLoopRangeIsTakenRelativeToTheLoadedRange)
{
    // The loaded range is 1000 to 5000, which makes 4000 samples. The loop 2000 to 3000 becomes
    // 1000 to 2000 after taking off the range's start. An empty loop, one that reaches past both
    // ends and one that starts at the range's end all come out as the whole range.
    const struct { juce::Range<int> loop; int start, end; } cases[] = {
        { { 100, 100 }, 0, 4000 },
        { { 2000, 3000 }, 1000, 2000 },
        { { 500, 6000 }, 0, 4000 },
        { { 5000, 5500 }, 0, 4000 },
    };

    RampFile file (6000, 44100.0, 1);
    file.buffer->setRange ({ 1000, 5000 });

    for (const auto& c : cases)
    {
        file.buffer->setLoopRange (c.loop);
        brel::EventSample s;
        ASSERT_TRUE (file.data().getEventSample (s, 60.0, 100));
        EXPECT_EQ (s.loopStart, c.start) << c.loop.getStart();
        EXPECT_EQ (s.loopEnd, c.end) << c.loop.getStart();
    }
}

TEST (EventSampleLookup, AMultiSampleSetHasTheShapeOfItsFirstSample)
{
    // An empty set has no channels, at the default rate.
    MultiSampleSet empty;
    const auto none = empty.data();
    EXPECT_TRUE (none.isXYZ);
    EXPECT_EQ (none.numSamples, 0);
    EXPECT_EQ (none.numChannels, 0);
    EXPECT_EQ (none.sampleRate, 44100.0);
    EXPECT_FALSE (none.hasUsableData());

    MultiSampleSet set;
    set.add ({ 0, 128 }, { 0, 64 }, 60.0, 1, 10);
    set.add ({ 0, 128 }, { 64, 128 }, 72.0, 1, 10);
    // The first entry is changed before data() loads the set: it becomes mono at 48 kHz while the
    // second stays stereo. The block below then has to follow the first.
    set.items.getReference (0).data->buffer.setSize (1, 10);
    set.items.getReference (0).data->sampleRate = 48000.0;

    const auto two = set.data();
    // For a set, numSamples counts the entries, not audio samples: two entries of 10 samples each
    // give 2.
    EXPECT_EQ (two.numSamples, 2);
    EXPECT_EQ (two.numChannels, 1);
    EXPECT_EQ (two.sampleRate, 48000.0);
    EXPECT_TRUE (two.hasUsableData());
}

TEST (EventSampleLookup, AMultiSampleSetMatchesVelocityKeyAndGroup)
{
    MultiSampleSet set;
    set.add ({ 0, 64 }, { 0, 128 }, 60.0, 1, 10);
    set.add ({ 64, 128 }, { 0, 128 }, 72.0, 2, 10);
    set.add ({ 64, 128 }, { 0, 128 }, 48.0, 1, 10);

    brel::EventSample s;
    // Velocity 63 is the last one inside the first entry's range. A fresh record asks for group 1,
    // so the first entry matches.
    ASSERT_TRUE (set.data().getEventSample (s, 60.0, 63));
    EXPECT_EQ (s.rootNote, 60.0);

    // 64 is above the first entry; the second is in group 2, which a group-1 record skips.
    ASSERT_TRUE (set.data().getEventSample (s, 60.0, 64));
    EXPECT_EQ (s.rootNote, 48.0);
    // The mark 3.0 shows that the audio comes from the third entry too, not just its root note.
    EXPECT_EQ (s.right[0], 3.0f);

    // No entry is in group 3. The record still holds the result of the lookup before, so the
    // checks below also show that a failed lookup clears it: no data, and a root of -1.
    s.rrGroup = 3;
    EXPECT_FALSE (set.data().getEventSample (s, 60.0, 64));
    EXPECT_TRUE (s.left.isEmpty());
    EXPECT_EQ (s.rootNote, -1.0);
}

TEST (EventSampleLookup, AWriterOnAnotherThreadMakesItFailWithoutWaiting)
{
    RampFile file (100, 44100.0, 2);
    brel::EventSample s;
    const auto d = file.data();

    // The writer lets go only when it is destroyed at the end of the test, so a lookup that waited
    // for the lock would hang here instead of failing.
    WriterOnAnotherThread writer (file.buffer->getDataLock());
    EXPECT_FALSE (d.getEventSample (s, 60.0, 100));
    EXPECT_TRUE (s.left.isEmpty());
}

//==============================================================================
namespace
{
    /** A one-voice file player over a ramp file, prepared. */
    struct Player
    {
        // The file is always at 44.1 kHz; the rate given here is the network's, so the two differ
        // only when a test asks for it.
        Player (int length, int numChannels, double rate)
            : file (length, 44100.0, numChannels)
        {
            player.setExternalData (file.data(), 0);
            player.prepare ({ rate, 256, numChannels });
        }

        // Declared first so that it is constructed before the player and destroyed after it.
        NodePropertyRegistry::ScopedReference registry;
        RampFile file;
        core::file_player<1> player;
    };
} // namespace

TEST (FilePlayer, StaticModeAddsTheFileAndLoopsIt)
{
    Player p (100, 1, 44100.0);
    auto& player = p.player;

    // No mode is set, so the player runs in its default, the static one. The 0.5 in the buffer is
    // the input the file is added to.
    NodeTestBuffer b (1, 250, 0.5f);
    b.processWith (player);

    // Frame 0 gives 0.5 + 0.01. Frame 100 is past the file's end and gives the same value again,
    // and frame 249 reads sample 49, giving 1.0.
    for (int i = 0; i < 250; ++i)
        EXPECT_FLOAT_EQ (b[0][(size_t) i], 0.5f + (float) (i % 100 + 1) / 100.0f) << i;
}

TEST (FilePlayer, ItPlaysTheRangeOfTheFile)
{
    Player p (100, 1, 44100.0);
    p.file.buffer->setRange ({ 20, 60 });

    const auto block = p.file.data();
    ASSERT_EQ (block.numSamples, 40);
    // The block points into the file's own storage, 20 samples in, rather than at a copy. This is
    // why a later change of the range makes it out of date.
    EXPECT_EQ (static_cast<float* const*> (block.data)[0], p.file.buffer->getBuffer().getReadPointer (0) + 20);

    p.player.setExternalData (block, 0);
    NodeTestBuffer b (1, 100, 0.0f);
    b.processWith (p.player);

    // Frame 0 reads file sample 20, whose value is 21 / 100. After 40 frames the range is used up
    // and frame 40 reads sample 20 again, not sample 60.
    for (int i = 0; i < 100; ++i)
        EXPECT_FLOAT_EQ (b[0][(size_t) i], (float) (20 + i % 40 + 1) / 100.0f) << i;

    // The range moved on: the block no longer describes the storage until its holder hands
    // over the next one.
    p.file.buffer->setRange ({ 0, 50 });
    EXPECT_FALSE (block.isCurrent());
    EXPECT_TRUE (p.file.data().isCurrent());
}

TEST (FilePlayer, AFileAtAnotherRateAdvancesByTheRatioOfTheRates)
{
    Player p (1000, 2, 48000.0);
    auto& player = p.player;

    // 44100 / 48000 = 0.91875 file samples for each output frame.
    EXPECT_DOUBLE_EQ (player.getRateRatio(), 0.91875);

    NodeTestBuffer b (2, 3);
    b.processWith (player);

    // Sample 1 is read at 0.91875: between file samples 0 (0.001) and 1 (0.002).
    EXPECT_NEAR (b[0][1], 0.001f + 0.91875f * 0.001f, 1.0e-6f);
    // Frame 2 is read at 2 * 0.91875 = 1.8375, between file samples 1 and 2, which gives
    // 0.0028375. The ramp's right channel is the left one negated.
    EXPECT_NEAR (b[1][2], -(0.001f + 1.8375f * 0.001f), 1.0e-6f);
}

TEST (FilePlayer, SignalInReadsTheFileAtTheInputPosition)
{
    Player p (1000, 2, 44100.0);
    auto& player = p.player;
    // Parameter 0 picks the mode: 0 is static, 1 reads the file at the input's position and 2
    // follows MIDI notes.
    player.setParameter<0> (1.0);

    // 0.5 * 1000 is file sample 500, whose value is 501 / 1000. Inputs outside 0 to 1 are held at
    // the ends: 1.2 reads the last sample (1.0) and -0.5 the first (0.001).
    const struct { float input; float left; } cases[] = {
        { 0.5f, 501.0f / 1000.0f }, { 1.2f, 1.0f }, { -0.5f, 0.001f },
    };

    for (const auto& c : cases)
    {
        NodeTestBuffer b (2, 4, c.input);
        b.processWith (player);
        EXPECT_FLOAT_EQ (b[0][0], c.left) << c.input;
        EXPECT_FLOAT_EQ (b[1][3], -c.left) << c.input;
    }

    // Without data the mode outputs silence, "Static" passes the signal.
    core::file_player<1> empty;
    empty.prepare ({ 44100.0, 256, 1 });
    empty.setParameter<0> (1.0);
    NodeTestBuffer silent (1, 8, 0.5f);
    EXPECT_EQ (silent.processWith (empty)[0][7], 0.0f);

    empty.setParameter<0> (0.0);
    NodeTestBuffer passed (1, 8, 0.5f);
    EXPECT_EQ (passed.processWith (empty)[0][7], 0.5f);
}

TEST (FilePlayer, MidiModeFallsBackToTheRootFrequencyWhenNoSampleMatches)
{
    NodePropertyRegistry::ScopedReference registry;
    MultiSampleSet set;
    // The only entry covers keys 0 to 59, which leaves 69 and 81 without a match.
    set.add ({ 0, 128 }, { 0, 60 }, 48.0, 1, 100);

    core::file_player<1> player;
    player.setExternalData (set.data(), 0);
    player.prepare ({ 44100.0, 256, 2 });
    player.setParameter<0> (2.0);

    // Without a match the note's frequency is divided by the root frequency: 69 is 440 Hz and
    // gives 1.0, 81 is 880 Hz and gives 2.0. Key 48 does match and is the entry's own root, so it
    // gives 1.0; the fallback would give about 0.297.
    for (const auto& c : { std::pair { 69, 1.0 }, std::pair { 81, 2.0 }, std::pair { 60 - 12, 1.0 } })
    {
        auto e = playedNote (c.first);
        player.handleKobuEvent (e);
        EXPECT_DOUBLE_EQ (player.getPlaybackState (0).increment, c.second) << c.first;
    }

    // The root frequency is kept between 20 and 8000 Hz: a value inside passes, and one outside is
    // set to the nearer limit.
    const struct { double in, out; } clamps[] = { { 5000.0, 5000.0 }, { 9000.0, 8000.0 }, { 10.0, 20.0 } };

    for (const auto& c : clamps)
    {
        player.setParameter<2> (c.in);
        EXPECT_EQ (player.getRootFrequency(), c.out);
    }
}

//==============================================================================
namespace
{
    struct Granulator
    {
        explicit Granulator (int fileLength = 44100)
            : file (fileLength, 44100.0, 2)
        {
            // A fixed seed makes the jitter of the grains the same in each run, so the frame
            // counts in the tests hold.
            g.setRandomSeed (1);
            g.setExternalData (file.data(), 0);
            g.prepare ({ 44100.0, 512, 2 });
            juce::Array<parameter::Definition> list;
            g.createParameters (list);

            // Sends each parameter's declared default through its setter, so the tests start from
            // the values a user would get, not from whatever the members are initialised to.
            for (auto& d : list)
                d.callSetter (d.descriptor.defaultValue);

            g.reset();
        }

        // Moves the grain clock on by numFrames in a single block and drops the output; the tests
        // then look at the grains themselves.
        void run (int numFrames)
        {
            NodeTestBuffer b (2, numFrames);
            b.processWith (g);
        }

        // Gives the first active grain in slot order, which need not be the one that started
        // first, or nullptr when none sounds. The pointer refers to a slot inside the granulator,
        // so later changes to that grain show through it.
        const core::granulator::Grain* firstActive() const
        {
            for (int i = 0; i < core::granulator::numGrains; ++i)
                if (g.getGrain (i).isActive())
                    return &g.getGrain (i);

            return nullptr;
        }

        RampFile file;
        core::granulator g;
    };
} // namespace

TEST (Granulator, TimingFollowsGrainSizeDensityAndPitch)
{
    Granulator x;
    // With the defaults a grain is 80 ms long: 0.08 * 44100 = 3528 frames. A new one starts every
    // half grain, 1764 frames, and the gain of 0.812 is 0.5 to the power of 0.3.
    EXPECT_DOUBLE_EQ (x.g.getGrainLength(), 3528.0);
    EXPECT_EQ (x.g.getSpacing(), 1764);
    EXPECT_NEAR (x.g.getGainCompensation(), 0.812, 0.001);

    x.g.setDensity (0.99);
    // Even at a density of 0.99 the grains stay 400 frames apart; the spacing does not shrink
    // towards zero.
    EXPECT_EQ (x.g.getSpacing(), 400);

    // Density goes back to 0 so that only the pitch acts on the spacing: 1764 / 2 = 882.
    x.g.setDensity (0.0);
    x.g.setPitch (2.0);
    EXPECT_EQ (x.g.getSpacing(), 882);
}

TEST (Granulator, WithoutANoteOrInStereoAloneTheInputPasses)
{
    Granulator x;
    // 4000 frames are more than two spacings of 1764, so grains would have started by now if a
    // note were not needed.
    NodeTestBuffer stereo (2, 4000, 0.25f);
    stereo.processWith (x.g);
    EXPECT_EQ (x.g.getNumActiveGrains(), 0);
    EXPECT_EQ (stereo[1][3999], 0.25f);

    auto on = playedNote (64);
    x.g.handleKobuEvent (on);

    // The note is held from here on, so only the channel count can keep the grains from starting.
    for (const int channels : { 1, 3 })
    {
        NodeTestBuffer b (channels, 4000, 0.25f);
        b.processWith (x.g);
        EXPECT_EQ (b[channels - 1][3999], 0.25f) << channels;
    }

    EXPECT_EQ (x.g.getNumActiveGrains(), 0);
}

TEST (Granulator, TheNoteSetsTheGrainSpeedOnAPlainFile)
{
    // Note 64 plays a plain file at its own speed. An octave up, 76, doubles the increment and an
    // octave down, 52, halves it.
    for (const auto& c : { std::pair { 76, 2.0 }, std::pair { 64, 1.0 }, std::pair { 52, 0.5 } })
    {
        // Each note gets a new granulator, because the frame counts below are taken from a grain
        // clock at its start.
        Granulator x;
        auto on = playedNote (c.first);
        x.g.handleKobuEvent (on);

        // The first grain starts in frame spacing + 1.
        x.run (1764);
        EXPECT_EQ (x.g.getNumActiveGrains(), 0);
        x.run (1);
        ASSERT_NE (x.firstActive(), nullptr);
        EXPECT_DOUBLE_EQ (x.firstActive()->increment, c.second) << c.first;
        EXPECT_EQ (x.firstActive()->leftGain, 1.0f);
    }
}

TEST (Granulator, APitchChangeReachesTheSoundingGrainsAndNewGrainsStartAtUnity)
{
    Granulator x;
    auto on = playedNote (64);
    x.g.handleKobuEvent (on);
    // One spacing of 1764 frames and one more, so that exactly the first grain has started.
    x.run (1765);

    const auto* sounding = x.firstActive();
    ASSERT_NE (sounding, nullptr);
    ASSERT_EQ (sounding->increment, 1.0);
    ASSERT_EQ (sounding->gain, 1.0f);

    // "Pitch" as the network sets it, the same value many times (automation, modulation).
    juce::Array<parameter::Definition> list;
    x.g.createParameters (list);
    // The setter is looked up by its place in the list. The assertion on the next line guards that
    // place: if the parameters were reordered, the test stops before it sets a wrong one.
    auto setPitch = [&list] (double v) { list.getReference (1).callSetter (v); };
    ASSERT_EQ (list[1].descriptor.getId(), "Pitch");

    for (int i = 0; i < 20; ++i)
        setPitch (2.0);

    EXPECT_DOUBLE_EQ (sounding->increment, 2.0) << "the sounding grain plays at the new pitch";
    // 2 to the power of 0.3 is about 1.23. If each of the 20 equal calls scaled the gain again, it
    // would have reached 2 to the power of 6, which is 64.
    EXPECT_FLOAT_EQ (sounding->gain, std::pow (2.0f, 0.3f)) << "and its level follows once";

    // The next grain (882 frames at pitch 2, with jitter) starts at the pitch and at unity.
    x.run (1500);
    ASSERT_GE (x.g.getNumActiveGrains(), 2);
    const core::granulator::Grain* fresh = nullptr;

    // The new grain is told from the old one by the address of its slot, since both now have the
    // same increment.
    for (int i = 0; i < core::granulator::numGrains; ++i)
        if (const auto& grain = x.g.getGrain (i); grain.isActive() && &grain != sounding)
            fresh = &grain;

    ASSERT_NE (fresh, nullptr);
    EXPECT_DOUBLE_EQ (fresh->increment, 2.0);
    EXPECT_EQ (fresh->gain, 1.0f);

    // Back to 1: each grain returns by the same ratio.
    setPitch (1.0);
    EXPECT_DOUBLE_EQ (fresh->increment, 1.0);
    // This grain began at pitch 2 with a gain of 1, so going down to 1 takes it to about 0.812. A
    // grain's level is relative to the pitch it started at, so it does not end at unity here.
    EXPECT_FLOAT_EQ (fresh->gain, std::pow (0.5f, 0.3f));
}

TEST (Granulator, GrainsOfASourceShorterThanTwoGrainsStayInsideIt)
{
    // All four lengths are below two grains of 3528 frames (7056), and the first three are shorter
    // than a single grain.
    for (const int length : { 1, 3, 1000, 5000 })
    {
        Granulator x (length);
        // Full spread and the last position push the grains' start as far towards the file's end
        // as the parameters allow.
        x.g.setSpread (1.0);
        x.g.setPosition (1.0);
        auto on = playedNote (64);
        x.g.handleKobuEvent (on);

        const auto* first = x.file.buffer->getBuffer().getReadPointer (0);
        // 20000 frames hold eleven spacings of 1764, so many grains are placed, not just the
        // first.
        NodeTestBuffer b (2, 20000);
        b.processWith (x.g);

        for (int i = 0; i < core::granulator::numGrains; ++i)
        {
            const auto& grain = x.g.getGrain (i);

            // A slot that has not been used has no data. One whose grain has ended is still
            // checked, so grains that finished during the block are covered as well.
            if (grain.left.data != nullptr)
            {
                EXPECT_GE (grain.left.data, first) << length;
                EXPECT_LE (grain.left.data + grain.left.numSamples, first + length) << length;
            }
        }

        // Staying inside the source is not enough: a source of a single sample still has to give
        // finite output.
        EXPECT_TRUE (std::all_of (b[0].begin(), b[0].end(), [] (float s) { return std::isfinite (s); }));
    }
}

TEST (Granulator, FramesMeetingAWriterPassUnchangedAsBlocksDo)
{
    Granulator x;
    auto on = playedNote (64);
    x.g.handleKobuEvent (on);
    x.run (1765);
    // A grain has to be sounding before the writer comes in. Otherwise the input would pass for
    // lack of grains and the checks below would prove nothing about the lock.
    ASSERT_GT (x.g.getNumActiveGrains(), 0);

    WriterOnAnotherThread writer (x.file.buffer->getDataLock());
    span<2> frame { 0.25f, 0.25f };
    // A frame must not wait for the lock: the writer holds it until the test ends, so waiting
    // would hang here.
    x.g.processFrame (frame);
    EXPECT_EQ (frame[0], 0.25f);

    NodeTestBuffer b (2, 16, 0.25f);
    EXPECT_EQ (b.processWith (x.g)[0][15], 0.25f);
}

TEST (Granulator, HeldNotesFollowNoteOffsSustainAndAllNotesOff)
{
    Granulator x;

    // Eight notes with the ids 1 to 8, of which seven are kept. Note 60 is still among them, as
    // its release further down lowers the count, so the extra note does not push out the oldest.
    for (int i = 0; i < 8; ++i)
    {
        auto e = playedNote (60 + i, 100, (uint16_t) (i + 1));
        x.g.handleKobuEvent (e);
    }

    EXPECT_EQ (x.g.getNumHeldNotes(), 7);

    // Id 3 was given to note 62 in the loop above (i = 2).
    auto off = noteOff (62, 3);
    x.g.handleKobuEvent (off);
    EXPECT_EQ (x.g.getNumHeldNotes(), 6);

    // Controller 64 is the sustain pedal; 127 presses it and 0 lets it go.
    kobu::KobuEvent pedalDown (kobu::KobuEvent::Type::Controller, 1, 64, 127);
    kobu::KobuEvent pedalUp (kobu::KobuEvent::Type::Controller, 1, 64, 0);
    x.g.handleKobuEvent (pedalDown);
    auto off2 = noteOff (60, 1);
    x.g.handleKobuEvent (off2);
    EXPECT_EQ (x.g.getNumHeldNotes(), 6) << "the pedal keeps the note";
    // Letting the pedal go carries out the note-off that was held back, which takes the count from
    // 6 to 5.
    x.g.handleKobuEvent (pedalUp);
    EXPECT_EQ (x.g.getNumHeldNotes(), 5);

    kobu::KobuEvent allOff (kobu::KobuEvent::Type::AllNotesOff, 1, 0, 0);
    x.g.handleKobuEvent (allOff);
    EXPECT_EQ (x.g.getNumHeldNotes(), 0);
}

//==============================================================================
TEST (StretchPlayer, ClockSyncTakesTheSourceTempoAndCapsTheRatio)
{
    NodePropertyRegistry::ScopedReference registry;
    // 117600 samples last 2.667 seconds, or 5.33 quarters at 120 BPM. The file is counted as 4
    // quarters, and 4 quarters in that time make 90 BPM.
    RampFile file (117600, 44100.0, 2);
    core::stretch_player<1> player;
    // The tempo has to be set before the file is handed over, since the file's length in quarters
    // is worked out from the tempo at that moment.
    player.getTempoSyncer().tempoChanged (120.0);
    player.setExternalData (file.data(), 0);
    player.setParameter<4> (1.0);

    EXPECT_NEAR (player.getTempoSyncer().getRecord (0).sourceTempo, 90.0, 1.0e-9);
    EXPECT_NEAR (player.getEffectiveRatio(), 120.0 / 90.0, 1.0e-9);

    // The source tempo stays at 90 because the file is not handed over again. The plain ratios
    // would be 2.67 and 3.33; both are capped at 2.
    for (const double tempo : { 240.0, 300.0 })
    {
        player.getTempoSyncer().tempoChanged (tempo);
        EXPECT_EQ (player.getEffectiveRatio(), 2.0) << tempo;
    }

    // Loaded at 240 BPM the same file counts as 8 quarters.
    player.getTempoSyncer().tempoChanged (240.0);
    // 2.667 seconds are 10.67 quarters at 240 BPM, counted as 8, which gives a source tempo of 180
    // instead of 90.
    player.setExternalData (file.data(), 0);
    EXPECT_NEAR (player.getTempoSyncer().getRecord (0).sourceTempo, 180.0, 1.0e-9);
}

namespace
{
    /** A stretch player over a ramp file, prepared, with clock sync off. */
    struct Stretch
    {
        Stretch (int length, double fileRate, double rate, int blockSize)
            : file (length, fileRate, 2)
        {
            player.setExternalData (file.data(), 0);
            player.prepare ({ rate, blockSize, 2 });
            // Under clock sync a stopped transport passes the block, so it is turned off here; the
            // tests that use this struct play without starting a transport.
            player.setParameter<4> (0.0);
        }

        NodePropertyRegistry::ScopedReference registry;
        RampFile file;
        core::stretch_player<1> player;
    };
} // namespace

TEST (StretchPlayer, ACountInStartsThePlaybackAsFarBeforeTheLoopsEnd)
{
    // 88200 samples at 44100 Hz and 120 BPM: a loop of 4 quarters. Unstretched, so that the
    // block plays from the synced position itself.
    NodePropertyRegistry::ScopedReference registry;
    RampFile file (88200, 44100.0, 2);
    core::stretch_player<1> player;
    player.getTempoSyncer().tempoChanged (120.0);
    player.setExternalData (file.data(), 0);
    player.prepare ({ 44100.0, 64, 2 });
    player.setParameter<3> (0.0);       // "Enable" off
    player.setParameter<4> (1.0);       // "ClockSync" on

    // One quarter is 22050 samples, and the position wraps in the loop of 4. So -1 is quarter 3
    // (66150), -4.5 is quarter 3.5 (77175) and 6 is quarter 2 (44100).
    const struct { double ppq; double start; } cases[] = {
        { -1.0, 66150.0 },      // a quarter of count-in: a quarter before the loop's end
        { -4.5, 77175.0 },
        { 6.0, 44100.0 },
        { 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ppq);
        // The transport stops and a block runs between the cases, so that each case is a fresh
        // start and not a change of position during playback.
        player.getTempoSyncer().onTransportChange (false, 0.0);
        NodeTestBuffer stopped (2, 64);
        stopped.processWith (player);

        player.getTempoSyncer().onTransportChange (true, c.ppq);
        NodeTestBuffer b (2, 64);
        b.processWith (player);

        // The position is read after the block, which has moved it on by 64 samples at a ratio of
        // 1.
        EXPECT_DOUBLE_EQ (player.getPosition(), c.start + 64.0);
        EXPECT_FLOAT_EQ (b[0][0], (float) (c.start + 1.0) / 88200.0f) << "the first sample played";
    }
}

TEST (StretchPlayer, ABlockWaitsForAWriterInsteadOfSkippingTheFile)
{
    Stretch s (20000, 44100.0, 44100.0, 64);
    s.player.setParameter<3> (0.0);     // "Enable" off: the file plays as it is

    std::atomic<bool> entered { false }, done { false };
    NodeTestBuffer b (2, 64);
    // Declared outside the inner scope, because it can be joined only after the writer in that
    // scope is gone.
    std::thread audio;

    {
        WriterOnAnotherThread writer (s.file.buffer->getDataLock());

        audio = std::thread ([&]
        {
            // Set just before the block is processed, so it shows that the thread runs, not that
            // it has reached the lock. A slow thread can only leave done at false, so it cannot
            // make the test fail by mistake.
            entered.store (true);
            b.processWith (s.player);
            done.store (true);
        });

        while (! entered.load())
            std::this_thread::yield();

        // While the writer holds the lock the block does not end (it would end at once if it
        // skipped the file). Waiting a moment only lets a skipping block show itself.
        for (int i = 0; i < 100 && ! done.load(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        EXPECT_FALSE (done.load()) << "the block ended while the writer held the lock";
    }

    // The writer was destroyed with the scope above, which frees the lock. Joining inside the
    // scope would wait for a block that waits for the writer.
    audio.join();
    EXPECT_TRUE (done.load());
    EXPECT_FLOAT_EQ (b[0][0], 1.0f / 20000.0f) << "the block played the file";
    EXPECT_DOUBLE_EQ (s.player.getPosition(), 64.0);
}

TEST (StretchPlayer, StretchedBlocksAreFilledExactly)
{
    NodePropertyRegistry::ScopedReference registry;

    // In three of the cases a block does not match a whole number of file samples: 256 frames need
    // 117.6, 64 need 69.66 and 7 need 15.24. The output has to be filled exactly all the same.
    const struct { double fileRate, rate; int block; } cases[] = {
        { 44100.0, 96000.0, 256 }, { 48000.0, 44100.0, 64 }, { 44100.0, 44100.0, 64 }, { 96000.0, 44100.0, 7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fileRate) + " -> " + juce::String (c.rate));
        Stretch s (20000, c.fileRate, c.rate, c.block);
        auto& player = s.player;

        // One sample more than the block holds a mark that must stay.
        constexpr float mark = 1000.0f;
        // The file's samples lie between -1 and 1, so the mark cannot be mistaken for output.
        std::vector<float> l ((size_t) c.block + 1, mark), r ((size_t) c.block + 1, mark);
        float* channels[] = { l.data(), r.data() };

        for (int i = 0; i < 200; ++i)
        {
            std::fill (l.begin(), l.end(), mark);
            std::fill (r.begin(), r.end(), mark);
            ProcessData d;
            d.channels = channels;
            d.numChannels = 2;
            // The node is told the block size only; the extra element behind it is the guard.
            d.numSamples = c.block;
            player.process (d);
            ASSERT_EQ (l[(size_t) c.block], mark);
            ASSERT_EQ (r[(size_t) c.block], mark);
        }

        // The marks are written anew before each block, so this looks at the last of the 200
        // blocks: each of its frames was written. The guard at the end is left out.
        EXPECT_TRUE (std::none_of (l.begin(), l.end() - 1, [] (float s) { return s == mark; }));
    }
}

TEST (StretchPlayer, PitchIsHandedToTheAudioThread)
{
    Stretch s (20000, 44100.0, 44100.0, 64);
    auto& player = s.player;

    player.setParameter<2> (20.0);
    EXPECT_EQ (player.getAppliedPitch(), 0.0) << "nothing reaches the engine off the audio thread";

    NodeTestBuffer b (2, 64);
    b.processWith (player);
    // The value set before takes effect inside process(), which is where the engine gets its
    // pitch.
    EXPECT_EQ (player.getAppliedPitch(), 20.0) << "clamped at 24, not 12";

    // Beyond the limit the pitch is held at 24, again only once a block has run.
    player.setParameter<2> (30.0);
    b.processWith (player);
    EXPECT_EQ (player.getAppliedPitch(), 24.0);
}

TEST (StretchPlayer, AStretchedFilePlaysAtTheLevelOfTheFileUnstretched)
{
    // A file of 441 samples loops as a steady 100 Hz ramp.
    constexpr int blockSize = 512, numBlocks = 64;

    /** The RMS of the left channel over the last half of numBlocks blocks. */
    const auto playedLevel = [] (bool stretched, double timeRatio)
    {
        // Each measurement has a player of its own, so no engine state carries over from one ratio
        // to the next.
        Stretch s (441, 44100.0, 44100.0, blockSize);
        s.player.setParameter<3> (stretched ? 1.0 : 0.0);     // "Enable"
        s.player.setParameter<1> (timeRatio);                   // "TimeRatio"
        double sum = 0.0;
        int measured = 0;

        for (int block = 0; block < numBlocks; ++block)
        {
            NodeTestBuffer b (2, blockSize);
            b.processWith (s.player);

            // The first 32 blocks are not measured, which gives the stretched output time to
            // settle. The remaining 16384 frames cover many cycles of the ramp.
            if (block >= numBlocks / 2)
            {
                for (int i = 0; i < blockSize; ++i)
                    sum += (double) b[0][i] * b[0][i];

                measured += blockSize;
            }
        }

        return std::sqrt (sum / measured);
    };

    const auto unstretched = playedLevel (false, 1.0);
    // The ramp from 0 to 1 has an RMS of about 0.577. This makes sure that the file is heard at
    // all, as two silent results would otherwise agree.
    ASSERT_GT (unstretched, 0.5);

    // At a ratio of 1 the file still goes through the engine, since "Enable" is on, so the level
    // of the engine itself is compared as well.
    for (const double timeRatio : { 1.0, 0.5, 2.0 })
        EXPECT_NEAR (playedLevel (true, timeRatio), unstretched, unstretched * 0.1) << "time ratio " << timeRatio;
}

TEST (StretchPlayer, UnstretchedPlaybackAdvancesByTheRateRatio)
{
    Stretch s (1000, 44100.0, 48000.0, 64);
    auto& player = s.player;
    auto& file = s.file;
    player.setParameter<3> (0.0);

    NodeTestBuffer b (2, 64);
    b.processWith (player);
    EXPECT_NEAR (player.getPosition(), 64 * 0.91875, 1.0e-9);
    // Frame 1 is read at 0.91875. The expected value comes from the node's own interpolation, so
    // this checks the position that is read, not the interpolation formula.
    EXPECT_NEAR (b[0][1], (float) core::stretch_player<1>::interpolateCubic ({ 1000, file.buffer->getBuffer().getReadPointer (0) }, 0.91875), 1.0e-6f);

    // A mono block passes unchanged.
    const auto before = player.getPosition();
    NodeTestBuffer mono (1, 64, 0.5f);
    EXPECT_EQ (mono.processWith (player)[0][63], 0.5f);
    // The file does not run on while blocks pass through.
    EXPECT_EQ (player.getPosition(), before);
}

// Stretched, the read position moves by the block's input count: the block at the file's rate
// times the time ratio, continued at the file's start past its end. A gate that opens primes
// the engine with the file's first samples (the engine's latency), and a transport start
// under clock sync jumps to the song position 4096 samples on.
TEST (StretchPlayer, StretchedPlaybackReadsTheFileAtTheRatioFromWhereTheGateOrTheTransportStartsIt)
{
    struct Case
    {
        const char* name;
        int length;
        double fileRate, rate, timeRatio;
        std::vector<double> positions;  // after each block of 64
    };

    // Twice the speed takes 64 * 2 = 128 file samples a block. Across the end of a 100-sample
    // file, 128 wraps to 28 and 156 to 56. From 44.1 to 48 kHz a block is worth 58.8 samples: the
    // engine gets 59 whole ones, and 118 after two blocks.
    const Case cases[] = {
        { "twice the speed", 20000, 44100.0, 44100.0, 2.0, { 128.0, 256.0 } },
        { "half the speed", 20000, 44100.0, 44100.0, 0.5, { 32.0, 64.0 } },
        { "across the file's end", 100, 44100.0, 44100.0, 1.0, { 64.0, 28.0, 92.0, 56.0 } },
        { "a file at 44.1 kHz in a 48 kHz network", 20000, 44100.0, 48000.0, 1.0, { 59.0, 118.0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The positions add up from the file's start, so each case needs a new player.
        Stretch s (c.length, c.fileRate, c.rate, 64);
        s.player.setParameter<1> (c.timeRatio);

        for (const auto expected : c.positions)
        {
            NodeTestBuffer b (2, 64);
            b.processWith (s.player);
            EXPECT_DOUBLE_EQ (s.player.getPosition(), expected);
        }
    }

    {
        SCOPED_TRACE ("the gate");
        Stretch s (20000, 44100.0, 44100.0, 64);
        const auto latency = s.player.getStretcher().getLatency (1.0);
        ASSERT_GT (latency, 0.0);
        // Keeps latency + 64 inside the file, so the position expected below does not wrap.
        ASSERT_LT (latency, 20000.0 - 64.0);

        s.player.setParameter<0> (0.0);
        NodeTestBuffer closed (2, 64, 0.25f);
        closed.processWith (s.player);
        EXPECT_EQ (closed[0][0], 0.25f) << "a closed gate passes the block";
        EXPECT_EQ (closed[1][63], 0.25f);
        EXPECT_EQ (s.player.getPosition(), 0.0);

        s.player.setParameter<0> (1.0);
        NodeTestBuffer opened (2, 64);
        opened.processWith (s.player);
        EXPECT_DOUBLE_EQ (s.player.getPosition(), latency + 64.0) << "primed with the file's first samples";

        // Unstretched, an opening gate starts at the file's start.
        s.player.setParameter<3> (0.0);
        s.player.setParameter<0> (0.0);
        // No block runs between closing and opening the gate, yet the opening still counts and
        // sends playback back to the start.
        s.player.setParameter<0> (1.0);
        opened.processWith (s.player);
        EXPECT_DOUBLE_EQ (s.player.getPosition(), 64.0);
    }

    {
        SCOPED_TRACE ("a transport start under clock sync");
        NodePropertyRegistry::ScopedReference registry;
        RampFile file (88200, 44100.0, 2);
        core::stretch_player<1> player;
        player.getTempoSyncer().tempoChanged (120.0);
        player.setExternalData (file.data(), 0);
        player.prepare ({ 44100.0, 64, 2 });
        player.setParameter<4> (1.0);

        NodeTestBuffer stopped (2, 64, 0.25f);
        stopped.processWith (player);
        EXPECT_EQ (stopped[0][0], 0.25f) << "a stopped host passes the block";
        EXPECT_EQ (player.getPosition(), 0.0);

        // 6 quarters into a loop of 4: the middle of the file, and the engine's reset skipped.
        player.getTempoSyncer().onTransportChange (true, 6.0);
        NodeTestBuffer b (2, 64);
        b.processWith (player);
        // 6 quarters wrap to 2, which is sample 44100. The 4096 samples skipped at the start and
        // the 64 of this block, at a ratio of 1, bring it to 48260.
        EXPECT_DOUBLE_EQ (player.getPosition(), 44100.0 + 4096.0 + 64.0);

        // A jump of the song position moves playback there at the next block.
        player.getTempoSyncer().onResync (1.0);
        b.processWith (player);
        // One quarter is sample 22050. Only the block's 64 samples are added: a jump during
        // playback does not skip the 4096 that a start does.
        EXPECT_DOUBLE_EQ (player.getPosition(), 22050.0 + 64.0);
    }
}

//==============================================================================
namespace
{
    struct Recorder
    {
        Recorder (double rate, int channels)
        {
            // The slot gets its updater before the node gets the slot, and the first recorder test
            // checks that the node then has one.
            slot->setGlobalUIUpdater (&updater);
            node.setExternalData (brel::ExternalData (slot.get()), 0);
            node.prepare ({ rate, 512, channels });
        }

        // Declared first so that it outlives the slot and the node that use it.
        kobu::PooledUIUpdater updater;
        Buffer::Ptr slot { new Buffer() };
        core::recorder node;
    };
} // namespace

TEST (Recorder, ASecondAt48kHzIsHandedOverAfterItsLastFrame)
{
    Recorder r (48000.0, 2);
    ASSERT_TRUE (r.node.hasUpdater());

    r.node.setParameter<1> (1000.0);
    // The tests call the timer by hand. This tick is what sizes the record buffer for the new
    // length: 1000 ms at 48 kHz are 48000 samples.
    r.node.handleTimerTick();
    EXPECT_EQ (r.node.getRecordBuffer().getNumChannels(), 2);
    EXPECT_EQ (r.node.getRecordBuffer().getNumSamples(), 48000);

    r.node.setParameter<0> (1.0);
    // One frame short of the buffer, so the recorder must still be recording afterwards.
    NodeTestBuffer b (2, 47999, 0.5f);
    b.processWith (r.node);
    EXPECT_EQ (b[0][47998], 0.5f) << "the signal passes";
    EXPECT_EQ (r.node.getState(), core::recorder::State::Recording);

    // The last frame has a value of its own, so that the check of sample 47999 below shows that it
    // was recorded and not dropped.
    NodeTestBuffer last (2, 1, 0.25f);
    last.processWith (r.node);
    EXPECT_EQ (r.node.getState(), core::recorder::State::Full);

    // A full buffer stays with the node until the next tick; it is the tick that moves it to the
    // slot and returns the node to idle.
    r.node.handleTimerTick();
    EXPECT_EQ (r.node.getState(), core::recorder::State::Idle);
    EXPECT_EQ (r.slot->toBase64String(), "{INTERNAL}");
    EXPECT_EQ (r.slot->getSampleRate(), 48000.0);
    ASSERT_EQ (r.slot->getBuffer().getNumSamples(), 48000);
    EXPECT_EQ (r.slot->getBuffer().getSample (1, 47999), 0.25f);
    EXPECT_EQ (r.slot->getBuffer().getSample (0, 0), 0.5f);
}

TEST (Recorder, ARecordingReplacesTheSlotsFileWithoutItsLoop)
{
    // A file with loop points sits in the slot when the recording is handed over: the
    // recording comes without them (the old loop would reach past its end).
    Recorder r (48000.0, 1);
    juce::AudioSampleBuffer file (1, 96000);
    file.clear();
    r.slot->setFromAudioBuffer (file, 48000.0, { 1000, 90000 });
    ASSERT_EQ (r.slot->getLoopRange(), juce::Range<int> (1000, 90000));

    // 100 ms at 48 kHz are 4800 samples, far shorter than the loop, which ends at 90000.
    r.node.setParameter<1> (100.0);
    r.node.handleTimerTick();
    r.node.setParameter<0> (1.0);
    NodeTestBuffer b (1, 4800, 0.5f);
    b.processWith (r.node);
    ASSERT_EQ (r.node.getState(), core::recorder::State::Full);

    r.node.handleTimerTick();
    ASSERT_EQ (r.slot->getBuffer().getNumSamples(), 4800);
    EXPECT_TRUE (r.slot->getLoopRange().isEmpty()) << r.slot->getLoopRange().getStart() << " ... " << r.slot->getLoopRange().getEnd();
}

TEST (Recorder, LengthsAreTruncatedAndStoppingRewinds)
{
    Recorder r (44100.0, 1);
    r.node.setParameter<1> (10.5);
    r.node.handleTimerTick();
    // 10.5 * 44.1 = 463.05, cut to 463. Cutting the milliseconds first would give 441.
    EXPECT_EQ (r.node.getRecordBuffer().getNumSamples(), 463);

    r.node.setParameter<0> (1.0);
    NodeTestBuffer b (1, 100, 0.5f);
    b.processWith (r.node);
    EXPECT_EQ (r.node.getWritePosition(), 100);

    // Stopping at 100 of 463 frames drops the take: the write position goes back to 0, and the
    // next tick has nothing to hand over.
    r.node.setParameter<0> (0.0);
    EXPECT_EQ (r.node.getWritePosition(), 0);
    r.node.handleTimerTick();
    EXPECT_EQ (r.slot->getBuffer().getNumSamples(), 0) << "nothing handed over";

    // A block that meets the timer's buffer swap is not recorded, and never waits.
    r.node.setParameter<0> (1.0);
    {
        WriterOnAnotherThread writer (r.node.getBufferLock());
        b.processWith (r.node);
    }
    // Recording is on, so the position can be 0 only because the block was skipped while the lock
    // was held.
    EXPECT_EQ (r.node.getWritePosition(), 0);
}

//==============================================================================
TEST (TableNode, ShapesTheMagnitudeThroughTheTable)
{
    std::vector<float> ones (512, 1.0f), ramp (100);

    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i / 99.0f;

    // The block only points at the vector's storage, so the vectors must live, and keep their
    // size, for as long as the node reads from them.
    auto block = [&] (std::vector<float>& values, brel::ExternalData::DataType type)
    {
        brel::ExternalData d;
        d.dataType = type;
        d.data = values.data();
        d.numSamples = (int) values.size();
        d.numChannels = 1;
        return d;
    };

    core::table t;
    t.prepare ({ 44100.0, 512, 2 });
    // 882 steps are 20 ms at 44.1 kHz.
    EXPECT_EQ (t.getModulationRampSteps(), 882);

    NodeTestBuffer untouched (1, 4, -0.5f);
    EXPECT_EQ (untouched.processWith (t)[0][0], -0.5f) << "no table: nothing happens";

    t.setExternalData (block (ones, brel::ExternalData::DataType::Table), 0);

    // The output is |x| * T(|x|), and with a table of ones that is |x|. Inputs beyond 1 are read
    // at the table's end but keep their own magnitude, so -3 gives 3.
    for (const float x : { 0.25f, -0.25f, 1.5f, -3.0f })
    {
        NodeTestBuffer b (2, 2, x);
        b.processWith (t);
        EXPECT_FLOAT_EQ (b[1][1], std::abs (x)) << x;
    }

    // Data shorter than a table is read within its own length.
    float* channel[] = { ramp.data() };
    auto shortData = block (ramp, brel::ExternalData::DataType::AudioFile);
    // For an audio file, data points to a list of channel pointers; for a table it is the values
    // themselves. The pointer set by the lambda therefore has to be replaced.
    shortData.data = channel;
    t.setExternalData (shortData, 0);
    EXPECT_NEAR (t.shape (0.5f), 0.5f * 0.5f, 0.01f);
    // At 2.0 the table is read at its last value, 1.0, which gives 2 * 1 = 2.
    EXPECT_FLOAT_EQ (t.shape (2.0f), 2.0f);

    // The node's own table starts as the diagonal: T(x) = x.
    kobu::SampleLookupTable::Ptr diagonal (new kobu::SampleLookupTable());
    t.setExternalData (brel::ExternalData (diagonal.get()), 0);
    EXPECT_NEAR (t.shape (-0.5f), 0.25f, 0.01f);

    // A reset leaves one change to report, the value 0. The second call returns false, since the
    // same value is not reported twice.
    t.reset();
    double value = 1.0;
    EXPECT_TRUE (t.handleModulation (value));
    EXPECT_EQ (value, 0.0);
    EXPECT_FALSE (t.handleModulation (value));

    span<1> frame { -0.5f };
    t.processFrame (frame);
    EXPECT_TRUE (t.handleModulation (value));
    // The value sent as modulation is the shaped output of the frame, here about 0.25, not the
    // input of -0.5.
    EXPECT_FLOAT_EQ ((float) value, frame[0]);
}

} // namespace vantra::node_tests

namespace vantra::node_tests
{

TEST (EventSampleLookup, AReplacedFileIsNotReadUntilItsHolderHandsItOver)
{
    NodePropertyRegistry::ScopedReference registry;
    RampFile file (1000, 44100.0, 2);
    // This block is kept on purpose while the storage behind it changes, and is given to the
    // player below.
    const auto stale = file.data();

    core::file_player<1> player;
    player.setExternalData (stale, 0);
    player.prepare ({ 44100.0, 64, 2 });

    Granulator x;
    auto on = playedNote (64);
    x.g.handleKobuEvent (on);
    x.run (1765);
    // The sounding grain already points into the old storage, so the granulator has to stop
    // reading for grains under way, not just for new ones.
    ASSERT_GT (x.g.getNumActiveGrains(), 0);

    // The storage changes; the holder's new block comes later (at its next tick).
    file.buffer->fromBase64String ("500:44100:2");
    x.file.buffer->fromBase64String ("500:44100:2");
    EXPECT_FALSE (stale.isCurrent());

    brel::EventSample s;
    // The lookup fails although no writer holds the lock: a block that is no longer current is
    // enough.
    EXPECT_FALSE (stale.getEventSample (s, 60.0, 100));

    NodeTestBuffer a (2, 64, 0.25f), b (2, 64, 0.25f);
    // Static mode would add the file to the 0.25, so an unchanged output shows that nothing was
    // read.
    EXPECT_EQ (a.processWith (player)[0][63], 0.25f);
    EXPECT_EQ (b.processWith (x.g)[1][63], 0.25f);

    player.setExternalData (file.data(), 0);
    EXPECT_TRUE (file.data().isCurrent());
    // The buffer still holds 0.25 from the pass above. With the new block the player adds the file
    // again, and the output differs.
    EXPECT_NE (a.processWith (player)[0][63], 0.25f);
}

} // namespace vantra::node_tests
