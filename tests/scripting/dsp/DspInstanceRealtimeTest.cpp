// Processing through a script DSP module handle on the audio thread: after prepareToPlay, every
// module of the core factory processes two buffers (also during a bypass fade) without a heap
// call (and, in the build with RealtimeSanitizer, without allocating, locking or waiting).

#include "DspTestHelpers.h"

#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

namespace kobu::test
{

using DspInstanceRealtime = DspScriptTest;

TEST_F (DspInstanceRealtime, ProcessingTwoBuffersThroughEveryCoreModuleTouchesNoHeap)
{
    struct Case { const char* module; const char* setUp; };
    const Case cases[] = {
        { "delay", "m.setParameter(0, 100);" },
        { "smoother", "m.setParameter(0, 20);" },
        { "smoothed_gainer", "m.setParameter(2, 0); m.setParameter(0, 0.5);" },
        { "stereo", "m.setParameter(1, 0.7); m.setParameter(0, 1.5);" },
        { "sine", "m.setParameter(1, 440); m.setParameter(4, 0.1);" },
        { "noise", "m.setParameter(0, 0.5);" },
        { "allpass", "m.setParameter(0, 0.3); m.setParameter(1, -0.2);" },
        { "ms_encoder", "m.setParameter(0, 0.4);" },
        { "peak_meter", "" },
        { "additive_synth", "m.setParameter(0, 1); m.setParameter(3, 0.5);" },
        { "glitch_creator", "m.setParameter(0, 1);" },
        { "biquad", "m.setParameter(3, 4); m.setParameter(2, 2); m.setParameter(0, 1000);" },
    };

    HostAudioThread audioThread;

    for (const auto& c : cases)
    {
        addBuffer ("l", 512, 0.25f);
        addBuffer ("r", 512, -0.25f);
        run ("var m = Libraries.load(\"core\").createModule(\"" + juce::String (c.module) + "\");"
             "m.prepareToPlay(48000, 512);" + c.setUp + "var data = [l, r];");

        auto* m = instance ("m");
        ASSERT_NE (m, nullptr) << c.module;
        const auto data = get ("data");
        int numHeapCalls = -1;

        auto processOnAudioThread = [&] (bool asRealtime)
        {
            return audioThread.call ([&]
            {
                ScopedAllocationCounter heapCalls;

                if (asRealtime)
                {
                    ScopedRealtimeContext realtime;
                    m->processBlock (data);
                }
                else
                {
                    m->processBlock (data);
                }

                numHeapCalls = heapCalls.getCount();
            });
        };

        // The first call of a thread makes its per-thread records.
        ASSERT_TRUE (processOnAudioThread (false)) << "the call never ended";

        for (int i = 0; i < 4; ++i)
        {
            // The second block fades to the dry signal, the fourth back.
            if (i == 1 || i == 3)
                m->setBypassed (i == 1);

            ASSERT_TRUE (processOnAudioThread (true)) << "the call never ended";

            if (ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (numHeapCalls, 0) << c.module << ", block " << i;
            }
        }
    }
}

} // namespace kobu::test
