// The audio-file state of a module that plays one file: the range and the loop written into
// and read from the module's state, the loop always inside the range, and a restore of the
// current state that never waits for the buffer's readers.

#include "core/modulation/AudioSampleProcessor.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "frontend/controller/MainController.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kobu::test
{

class AudioSampleProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::AudioSampleBuffer tone (2, 10000);
        tone.clear();
        file().setFromAudioBuffer (tone, 44100.0, { 0, 10000 });
    }

    MultiChannelAudioBuffer& file()     { return *owner.getAudioFileSlot(); }

    juce::ValueTree state (int min, int max, int loopStart, int loopEnd)
    {
        juce::ValueTree v ("Processor");
        v.setProperty ("FileName", file().toBase64String(), nullptr);
        v.setProperty ("min", min, nullptr);
        v.setProperty ("max", max, nullptr);
        v.setProperty ("loopStart", loopStart, nullptr);
        v.setProperty ("loopEnd", loopEnd, nullptr);
        return v;
    }

    MainController mc;
    AudioSampleProcessor owner { &mc };
};

TEST_F (AudioSampleProcessorTest, SavingKeepsTheLoopInsideTheRange)
{
    struct Case { juce::Range<int> range, loop; int expectedStart, expectedEnd; };

    const Case cases[] = {
        { { 1000, 5000 }, { 2000, 3000 }, 2000, 3000 },
        { { 1000, 5000 }, { 2000, 2000 }, 1000, 5000 },   // an empty loop: the whole range
        { { 1000, 5000 }, { 6000, 8000 }, 1000, 5000 },   // a loop past the range: the whole range
        { { 1000, 5000 }, { 0, 9000 }, 1000, 5000 },      // clipped at both ends
        { { 1000, 5000 }, { 4000, 9000 }, 4000, 5000 },
    };

    for (const auto& c : cases)
    {
        file().setRange (c.range);
        file().setLoopRange (c.loop);

        juce::ValueTree v ("Processor");
        owner.saveAudioFileState (v);

        EXPECT_EQ (v["FileName"].toString(), MultiChannelAudioBuffer::internalReference);
        EXPECT_EQ ((int) v["min"], c.range.getStart());
        EXPECT_EQ ((int) v["max"], c.range.getEnd());
        EXPECT_EQ ((int) v["loopStart"], c.expectedStart) << c.loop.getStart() << " " << c.loop.getEnd();
        EXPECT_EQ ((int) v["loopEnd"], c.expectedEnd) << c.loop.getStart() << " " << c.loop.getEnd();
    }
}

TEST_F (AudioSampleProcessorTest, RestoringClipsTheLoopToTheRange)
{
    struct Case { int min, max, loopStart, loopEnd; juce::Range<int> range, loop; };

    const Case cases[] = {
        { 1000, 5000, 0, 1000000, { 1000, 5000 }, { 1000, 5000 } },
        { 1000, 5000, 2000, 3000, { 1000, 5000 }, { 2000, 3000 } },
        { 100, 50, 0, 0, { 100, 100 }, { 100, 100 } },           // an end before the start: an empty range
        { 1000, 5000, 6000, 7000, { 1000, 5000 }, { 5000, 5000 } },
    };

    for (const auto& c : cases)
    {
        owner.restoreAudioFileState (state (c.min, c.max, c.loopStart, c.loopEnd));

        EXPECT_EQ (file().getCurrentRange(), c.range) << c.min << " " << c.max;
        EXPECT_EQ (file().getLoopRange(), c.loop) << c.loopStart << " " << c.loopEnd;
    }

    // A state without the properties: no file, nothing used.
    owner.restoreAudioFileState (juce::ValueTree ("Processor"));
    EXPECT_TRUE (file().toBase64String().isEmpty());
}

TEST_F (AudioSampleProcessorTest, RestoringTheCurrentStateTakesNoWriteLock)
{
    owner.restoreAudioFileState (state (1000, 5000, 2000, 3000));
    const auto current = state (1000, 5000, 2000, 3000);

    std::atomic<bool> done { false };
    std::thread restorer;

    {
        // A reader holds the data (as the audio thread does while it plays): a restore that
        // took the write side would wait for it.
        ReadWriteSpinLock::ScopedReadLock sl (file().getDataLock());

        restorer = std::thread ([&]
        {
            owner.restoreAudioFileState (current);
            done.store (true);
        });

        EXPECT_TRUE (waitUntil ("the restore of the current state", [&] { return done.load(); }));
    }

    restorer.join();
    EXPECT_EQ (file().getLoopRange(), juce::Range<int> (2000, 3000));
}

} // namespace kobu::test
