// A script FX in the root chain's master effects, rendered through the main controller's audio
// callback on a thread of its own, as a host renders it: its "processBlock" halves both
// channels, so the output is the generator's note at half level, at every host block size from
// 1 to 8192 and every rate from 22,050 to 192,000 Hz, never NaN, and once warmed up no block
// touches the heap (the heap-call counter in the ordinary build, RealtimeSanitizer in its
// build). Bypassed, the effect passes the note bit for bit.

#include "ScriptAudioModuleTestHelpers.h"

#include "../../nodegraph/core/RealtimeFormsTable.h"

#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

namespace kobu::test
{

namespace
{
    /** A root chain with a sine generator and, unless it is the reference, a script FX that
        halves its channels.
    */
    struct Instance
    {
        enum class Kind { reference, halving, bypassed };

        explicit Instance (Kind k)
        {
            root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
            mc.setMainSynthChain (root.get());
            root->getHandler()->add (new SineSynth (&mc, "Sine", 8), nullptr);

            if (k == Kind::reference)
                return;

            fx = new JavascriptMasterEffect (&mc, "Script FX");
            root->getEffectChain()->getHandler()->add (fx, nullptr);
            fx->getSnippet (JavascriptMasterEffect::processBlockCallback)
              ->replaceContentWithoutUndo ("function processBlock(channels)\n{\n\tfor (c in channels)\n\t\tc *= 0.5;\n}\n");

            bool compiled = false;
            fx->compileScript ([&compiled] (const JavascriptProcessor::SnippetResult& r) { compiled = r.r.wasOk(); });
            EXPECT_TRUE (runMessageLoopUntil ("the compile to end", [&compiled] { return compiled; }));

            // Bypassed before it is prepared, the effect is out of the path from the first block.
            if (k == Kind::bypassed)
                fx->setBypassed (true, dispatch::dontDispatch);
        }

        ~Instance()
        {
            mc.getJavascriptThreadPool().cancelAndStop();
            mc.setMainSynthChain (nullptr);
            root.reset();
        }

        ControllerWithSettings mc;
        std::unique_ptr<ModulatorSynthChain> root;
        JavascriptMasterEffect* fx = nullptr;
    };
} // namespace

TEST (ScriptMasterEffectRealtime, HalvesTheNoteAtEveryBlockSizeAndRateWithoutTheHeap)
{
    HostAudioThread audioThread;

    for (const auto rate : vantra::realtime_table::rates)
    {
        Instance reference (Instance::Kind::reference), halving (Instance::Kind::halving), bypassed (Instance::Kind::bypassed);
        Instance* instances[] = { &reference, &halving, &bypassed };

        for (const auto blockSize : vantra::realtime_table::blockSizes)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize) + " samples");

            for (auto* i : instances)
                i->mc.prepareToPlay (rate, blockSize);

            const int numBlocks = juce::jmax (4, 4096 / blockSize);
            const int numWarmUpBlocks = juce::jmax (2, 1024 / blockSize);
            juce::AudioBuffer<float> buffers[3];
            juce::MidiBuffer midi[3];

            for (auto& b : buffers)
                b.setSize (2, blockSize);

            for (auto& m : midi)
                m.ensureSize (4096);

            int numHeapCalls = 0, numNonFinite = 0, numHalfMismatches = 0, numBypassMismatches = 0;
            float peak = 0.0f;

            for (int block = 0; block < numBlocks; ++block)
            {
                ASSERT_TRUE (audioThread.call ([&]
                {
                    for (int n = 0; n < 3; ++n)
                    {
                        midi[n].clear();

                        if (block == 0)
                            midi[n].addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);

                        buffers[n].clear();

                        // The first blocks register the thread, start the engine and make the
                        // script's per-thread records.
                        if (block < numWarmUpBlocks)
                        {
                            instances[n]->mc.getBlockRasterAdapter().processHostBlock (buffers[n], midi[n]);
                            continue;
                        }

                        ScopedAllocationCounter heapCalls;

                        {
                            ScopedRealtimeContext realtime;
                            instances[n]->mc.getBlockRasterAdapter().processHostBlock (buffers[n], midi[n]);
                        }

                        numHeapCalls += heapCalls.getCount();
                    }
                })) << "the block never ended";

                for (int c = 0; c < 2; ++c)
                {
                    const auto* r = buffers[0].getReadPointer (c);
                    const auto* h = buffers[1].getReadPointer (c);
                    const auto* b = buffers[2].getReadPointer (c);

                    for (int i = 0; i < blockSize; ++i)
                    {
                        if (! std::isfinite (h[i]) || ! std::isfinite (b[i]))
                            ++numNonFinite;

                        if (std::abs (h[i] - 0.5f * r[i]) > 1.0e-6f)
                            ++numHalfMismatches;

                        if (std::memcmp (b + i, r + i, sizeof (float)) != 0)
                            ++numBypassMismatches;

                        peak = juce::jmax (peak, std::abs (r[i]));
                    }
                }
            }

            EXPECT_GT (peak, 0.1f) << "the note sounds";
            EXPECT_EQ (numNonFinite, 0);
            EXPECT_EQ (numHalfMismatches, 0);
            EXPECT_EQ (numBypassMismatches, 0);
            EXPECT_TRUE (halving.fx->getLastResult().wasOk()) << halving.fx->getLastResult().getErrorMessage();

            if (ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (numHeapCalls, 0);
            }

            // The note ends with one more block, in every instance alike.
            ASSERT_TRUE (audioThread.call ([&]
            {
                for (int n = 0; n < 3; ++n)
                {
                    midi[n].clear();
                    instances[n]->mc.requestAllNotesOff();
                    instances[n]->mc.getBlockRasterAdapter().processHostBlock (buffers[n], midi[n]);
                }
            }));
        }
    }
}

} // namespace kobu::test
