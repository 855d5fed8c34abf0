// The audio thread's side of streaming: starting notes, rendering across buffer swaps, loops
// and the release-start fade, time-stretched notes with their pre-roll, and ending notes
// allocate nothing (and, in the sanitizer build, neither lock nor make a system call such as a
// file read).

#include "VoiceTestHelpers.h"

#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"

namespace kobu::test
{

using namespace voiceTest;

// Plays notes through a VoiceRig and counts heap calls around the steps an audio callback takes:
// starting the note, rendering blocks, resetting the voice. These steps run in scopes with a fresh
// allocation counter and a realtime context, and their counts add up in heapCalls, checked after
// the reset. Building the rig and waiting for the loading thread stay outside those scopes, since
// they are not the audio thread's work. The pool has to be started before the first note, because
// the loops wait for the loader to leave its queue.
TEST (StreamingVoiceRealtime, StreamingAVoiceTouchesNoHeap)
{
    TemporaryFolder folder;
    StreamingSamplerSoundPool soundPool;
    SampleThreadPool pool;

    // The file outlasts both plain cases: 200 blocks of 512 at pitch 1.9 read 194560 of its 250000
    // samples. That is also far beyond the 4096 preloaded, so the voice has to go on from streamed
    // buffers.
    StreamingSamplerSound::Ptr plain (new StreamingSamplerSound (writeVoiceWav (folder, "plain.wav", 250000), &soundPool));
    plain->setPreloadSize (4096);

    StreamingSamplerSound::Ptr looped (new StreamingSamplerSound (writeVoiceWav (folder, "looped.wav", 250000), &soundPool));
    looped->setLoop (true, 20000, 26000);
    looped->setCrossfade (1000, 1.0f);
    looped->setReleaseStart (50000);
    looped->setPreloadSize (4096);
    looped->applyLoopChanges();
    // Without this data the third case would have no release-start fade to render.
    ASSERT_NE (looped->getReleaseStartData(), nullptr);

    pool.startThread();

    struct Case { const char* what; StreamingSamplerSound* sound; double pitch; bool release; };
    const Case cases[] = {
        { "plain at 1",          plain.get(),  1.0,  false },
        { "plain at 1.9",        plain.get(),  1.9,  false },
        { "loop, then release",  looped.get(), 1.3,  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VoiceRig rig (&pool, 512);
        rig.output.setSize (2, 512);
        int blocks = 0;
        int heapCalls = 0;

        {
            ScopedAllocationCounter allocations;
            ScopedRealtimeContext realtime;
            rig.start (c.sound, c.pitch);
            heapCalls += allocations.getCount();
        }

        while (rig.voice.isActive() && blocks < 200)
        {
            // The test waits for the loading thread, so that no block ever comes too late.
            ASSERT_TRUE (waitUntil ("the loading thread to fill the next buffer", [&] { return ! rig.voice.getLoader().isQueued(); }));

            ScopedAllocationCounter allocations;

            {
                ScopedRealtimeContext realtime;

                // By block 100 the voice has advanced 100 x 512 x 1.3 = 66560 samples, well past
                // the loop end at 26000, so the loop has wrapped several times before the release
                // is requested.
                if (c.release && blocks == 100)
                    rig.voice.setReleaseStartPending();

                rig.voice.setBlockAdvance (rig.voice.getUptimeDelta() * 512);
                rig.voice.renderNextBlock (rig.output, 0, 512);
            }

            heapCalls += allocations.getCount();
            ++blocks;
        }

        {
            ScopedAllocationCounter allocations;
            ScopedRealtimeContext realtime;
            rig.voice.resetVoice();
            heapCalls += allocations.getCount();
        }

        // A voice that stopped after a few blocks would also show zero heap calls, so the count
        // only means something if all 200 ran.
        EXPECT_EQ (blocks, 200) << "the voice ended early";

        if (ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (heapCalls, 0);
        }

        // Two cases share the plain sound, so its reader must be back at zero voices before the
        // next note starts.
        ASSERT_TRUE (waitUntil ("the file to be given back", [&] { return c.sound->getFileReader().voiceCount.load() == 0; }));
    }

    pool.stop (10000);
}

TEST (StreamingVoiceRealtime, AStretchedVoiceTouchesNoHeap)
{
    TemporaryFolder folder;
    StreamingSamplerSoundPool soundPool;
    SampleThreadPool pool;

    StreamingSamplerSound::Ptr stereo (new StreamingSamplerSound (writeSineWav (folder, "stereo.wav", 200000, 440.0, 0.5f, 2), &soundPool));
    // A pre-roll that reaches past the preload goes to the loading thread, so the first case needs
    // enough samples in memory to stay in the audio thread.
    stereo->setPreloadSize (16384);

    StreamingSamplerSound::Ptr mono (new StreamingSamplerSound (writeSineWav (folder, "mono.wav", 200000, 440.0, 0.5f, 1), &soundPool));
    mono->setPreloadSize (16384);

    pool.startThread();

    // The stretcher is configured for stereo sounds before the notes: a mono sound needs it
    // configured again, which happens on the loading thread.
    struct Case { const char* what; StreamingSamplerSound* sound; int mode; double ratio; };
    const Case cases[] = {
        { "pre-roll in the audio thread",       stereo.get(), StreamingSamplerVoice::preparedInAudioThread,   1.0 },
        { "pre-roll on the loading thread",     stereo.get(), StreamingSamplerVoice::preparedOnLoadingThread, 2.0 },
        { "a sound the stretcher is not set up for", mono.get(), StreamingSamplerVoice::preparedInAudioThread, 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VoiceRig rig (&pool, 512);
        rig.voice.setTimeStretchEnabled (true);
        // Done before the first counter exists, so setting up the stretcher is not charged to the
        // note.
        rig.voice.prepareTimeStretch (2, voiceRate);
        rig.voice.setStretchRatio (c.ratio);
        rig.voice.setStretchPrepareMode (c.mode);
        rig.output.setSize (2, 512);

        int heapCalls = 0;
        int blocks = 0;

        {
            ScopedAllocationCounter allocations;
            ScopedRealtimeContext realtime;
            rig.start (c.sound, 1.5);
            heapCalls += allocations.getCount();
        }

        while (rig.voice.isActive() && blocks < 60)
        {
            // Both conditions matter: a voice still waiting for its pre-roll renders silence and
            // does not advance, so the 60 blocks could pass without stretching anything.
            ASSERT_TRUE (waitUntil ("the loading thread to catch up", [&] {
                return ! rig.voice.getLoader().isQueued() && ! rig.voice.isWaitingForStretchPreparation();
            }));

            ScopedAllocationCounter allocations;

            {
                ScopedRealtimeContext realtime;
                rig.voice.renderNextBlock (rig.output, 0, 512);
            }

            heapCalls += allocations.getCount();
            ++blocks;
        }

        EXPECT_EQ (blocks, 60) << "the voice ended early";
        // The output still holds the last block. A tone of amplitude 0.5 must exceed 0.1 there,
        // which shows that the voice was playing and not just waiting in silence.
        EXPECT_GT (rig.output.getMagnitude (0, 0, 512), 0.1f);

        {
            ScopedAllocationCounter allocations;
            ScopedRealtimeContext realtime;
            rig.voice.resetVoice();
            heapCalls += allocations.getCount();
        }

        if (ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (heapCalls, 0);
        }

        ASSERT_TRUE (waitUntil ("the file to be given back", [&] { return c.sound->getFileReader().voiceCount.load() == 0; }));
    }

    pool.stop (10000);
}

} // namespace kobu::test
