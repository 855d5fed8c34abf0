// The audio path of the stock effects over every block size from 1 to 8192 at every rate from
// 22,050 to 192,000 Hz: once prepared, blocks and attribute changes give finite samples and
// never touch the heap (the heap-call counter in the ordinary build, RealtimeSanitizer in its
// build). A setting whose change needs the message thread, set on the audio thread, reaches
// its effect there.

#include "FakeMidiPlayer.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "update/RealtimeContext.h"
#include "modules/effects/AnalyserEffect.h"
#include "modules/effects/ConvolutionEffect.h"
#include "modules/effects/MidiMetronome.h"
#include "modules/effects/PolyshapeFX.h"
#include "modules/effects/ShapeFX.h"
#include "modules/effects/SlotFX.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"
#include "support/MessageLoop.h"

namespace kobu::test
{

namespace stockRealtime
{
    // Besides powers of two there are sizes that no power of two above 1 divides (1, 7 and 441),
    // for code that works in fixed chunks. With 5 rates and 12 rows the whole-buffer test builds
    // 420 effects.
    constexpr int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
    constexpr double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    // Three blocks are the fewest that show a change both ways: attributes are written at the end
    // of block 1, so two blocks run before the change and one after it.
    constexpr int numBlocks = 3;

    // Names an attribute by its id, which the test turns into an index on the effect, so one table
    // can serve effect types with different enumerations.
    struct Attribute
    {
        const char* id;
        float value;
    };

    /** An effect type with the settings that make it do all its work. */
    struct Row
    {
        const char* type;
        std::vector<Attribute> settings;
        // Read for slots only. Null means that nothing is loaded and the slot renders in the state
        // it was created in.
        const char* slotContent = nullptr;
    };

    std::vector<Row> rows()
    {
        // ShapeFX is listed twice for two modes with different gains, and SlotFX twice for a slot
        // with an effect loaded and one without.
        return {
            { "Delay", { { "TempoSync", 0.0f }, { "DelayTimeLeft", 120.0f }, { "DelayTimeRight", 900.0f },
                         { "FeedbackLeft", 0.8f }, { "Mix", 0.6f } } },
            { "Chorus", { { "Rate", 0.9f }, { "Width", 1.0f }, { "Feedback", 0.9f } } },
            { "Saturator", { { "Saturation", 0.8f }, { "PreGain", 12.0f }, { "WetAmount", 0.7f } } },
            { "EmptyFX", {} },
            { "ShapeFX", { { "Mode", 6.0f }, { "Oversampling", 4.0f }, { "Gain", 18.0f }, { "Reduce", 6.0f },
                           { "BiasLeft", 0.2f }, { "HighPass", 80.0f }, { "LowPass", 18000.0f }, { "Mix", 0.7f } } },
            { "ShapeFX", { { "Mode", 32.0f }, { "Gain", -120.0f }, { "Reduce", 8.0f } } },
            { "SimpleReverb", { { "RoomSize", 0.95f }, { "WetLevel", 0.6f } } },
            { "Convolution", { { "DryGain", -6.0f }, { "Predelay", 20.0f }, { "HiCut", 6000.0f }, { "Damping", -12.0f } } },
            { "MidiMetronome", { { "Enabled", 1.0f }, { "Volume", 0.0f } } },
            { "Analyser", { { "PreviewType", 4.0f } } },
            { "SlotFX", {}, "ShapeFX" },
            { "SlotFX", {}, nullptr },
        };
    }

    /** Two channels of a swept sine, numBlocks blocks long. */
    juce::AudioBuffer<float> makeSignal (int blockSize)
    {
        juce::AudioBuffer<float> s (2, blockSize * numBlocks);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < s.getNumSamples(); ++i)
                s.setSample (c, i, 0.8f * (float) std::sin (0.0007 * (double) (i * i % 100000) / (1 + c) + c));

        return s;
    }
} // namespace stockRealtime

class StockEffectsRealtime : public BuiltInEffectTest
{
protected:
    void SetUp() override
    {
        // The owner keeps the player, and the tests hold only a plain pointer for the metronome to
        // connect to.
        player = owner->add (new FakeMidiPlayer (&mc, "Player"));
        player->position = 0.3;
    }

    /** Sets each attribute to the value it reads, as a host automating it would: on the
        audio thread.
    */
    static void touchAttributes (Processor& p)
    {
        // Writing back the value just read keeps each attribute at a setting the effect already
        // holds, so no ranges need to be known here.
        for (int i = 0; i < p.getNumAttributes(); ++i)
            p.setInternalAttribute (i, p.getAttribute (i));
    }

    FakeMidiPlayer* player = nullptr;
};

TEST_F (StockEffectsRealtime, WholeBufferEffectsRenderWithoutTheHeap)
{
    using namespace stockRealtime;

    juce::AudioBuffer<float> impulse (2, 3000);
    impulse.clear();

    // A click every 37 samples. As 37 is odd, the clicks alternate between the channels: 0 goes
    // left, 37 right, 74 left.
    for (int i = 0; i < 3000; i += 37)
        impulse.setSample (i % 2, i, std::exp (-0.002f * (float) i));

    for (const auto& row : rows())
    {
        for (const double rate : rates)
        {
            for (const int blockSize : blockSizes)
            {
                SCOPED_TRACE (juce::String (row.type) + " " + (row.slotContent != nullptr ? row.slotContent : "")
                              + " at " + juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));

                // A new effect for each combination, so no tail or buffer size from an earlier
                // rate or block size can hide an allocation.
                auto fx = create<MasterEffectProcessor> (row.type);

                for (const auto& s : row.settings)
                    fx->setAttribute (fx->getAttributeIndex (s.id), s.value, dispatch::dontDispatch);

                // The casts pick out the types that need more than attributes before they have
                // work to do: an impulse, a player or a loaded effect. The impulse stays at 44100
                // Hz whatever the playback rate is.
                if (auto* convolution = dynamic_cast<ConvolutionEffect*> (fx.get()))
                    convolution->getAudioFile (0)->setFromAudioBuffer (impulse, 44100.0, {});

                if (auto* metronome = dynamic_cast<MidiMetronome*> (fx.get()))
                    metronome->connectToPlayer (player);

                if (auto* slot = dynamic_cast<SlotFX*> (fx.get()); slot != nullptr && row.slotContent != nullptr)
                {
                    ASSERT_TRUE (slot->setEffect (row.slotContent, false));
                }

                // The last call that may allocate for this rate and block size. The effect's
                // settings and content are in place before it.
                fx->prepareToPlay (rate, blockSize);

                auto signal = makeSignal (blockSize);
                // Counting starts after the signal is built, since makeSignal allocates its
                // buffer.
                ScopedAllocationCounter allocations;

                {
                    // The inner scope ends the realtime context before the checks below, which are
                    // free to allocate when they report a failure.
                    ScopedRealtimeContext realtime;

                    for (int b = 0; b < numBlocks; ++b)
                    {
                        float* channels[2] = { signal.getWritePointer (0, b * blockSize), signal.getWritePointer (1, b * blockSize) };
                        // The block refers to the signal's own memory. Nothing is copied, JUCE
                        // needs no heap for a channel list this short, and the output stays in the
                        // signal for the check of finite samples.
                        juce::AudioBuffer<float> block (channels, 2, blockSize);

                        // Both entry points are called because an effect may do its work in either
                        // one. The second gets the output of the first.
                        fx->renderNextBlock (block, 0, blockSize);
                        fx->renderWholeBuffer (block);

                        if (b == 1)
                        {
                            touchAttributes (*fx);

                            // The loop over the slot's attributes does not reach those of the
                            // effect inside it. The pointer is used unchecked, so the row without
                            // content relies on a slot having a current effect from the start.
                            if (auto* slot = dynamic_cast<SlotFX*> (fx.get()))
                                touchAttributes (*slot->getCurrentEffect());
                        }
                    }
                }

                EXPECT_EQ (allocations.getCount(), 0);
                ASSERT_TRUE (allFinite (signal));
            }
        }
    }
}

TEST_F (StockEffectsRealtime, PolyshapeVoicesRenderWithoutTheHeap)
{
    using namespace stockRealtime;

    for (const bool oversampling : { false, true })
    {
        for (const double rate : rates)
        {
            for (const int blockSize : blockSizes)
            {
                SCOPED_TRACE (juce::String (oversampling ? "oversampled" : "plain") + " at " + juce::String (rate)
                              + " Hz, blocks of " + juce::String (blockSize));

                auto poly = create<PolyshapeFX> ("PolyshapeFX");
                poly->setAttribute (PolyshapeFX::Mode, 33.0f, dispatch::dontDispatch);
                poly->setAttribute (PolyshapeFX::Drive, 24.0f, dispatch::dontDispatch);
                poly->setAttribute (PolyshapeFX::Bias, 0.3f, dispatch::dontDispatch);
                poly->setAttribute (PolyshapeFX::Oversampling, oversampling ? 1.0f : 0.0f, dispatch::dontDispatch);
                poly->prepareToPlay (rate, blockSize);

                // One voice with an oversampler, one beyond those that have one.
                const int voices[] = { 0, poly->getNumOversampledVoices() };

                // The voices start before the counter exists, so the test measures rendering and
                // attribute changes, not the start of a note.
                for (const int v : voices)
                    poly->startVoice (v, KobuEvent (KobuEvent::Type::NoteOn, 1, 64, 100));

                auto signal = makeSignal (blockSize);
                ScopedAllocationCounter allocations;

                {
                    ScopedRealtimeContext realtime;

                    for (int b = 0; b < numBlocks; ++b)
                    {
                        float* channels[2] = { signal.getWritePointer (0, b * blockSize), signal.getWritePointer (1, b * blockSize) };
                        juce::AudioBuffer<float> block (channels, 2, blockSize);

                        // Called once per block and before the voices, which share its result.
                        poly->renderModulationSpan (0, blockSize);

                        // Both voices work on the same block in turn, so the second shapes the
                        // output of the first. That is harmless here, as only finite samples and
                        // heap calls are checked.
                        for (const int v : voices)
                            poly->renderVoice (v, block, 0, blockSize);

                        if (b == 1)
                            touchAttributes (*poly);
                    }
                }

                EXPECT_EQ (allocations.getCount(), 0);
                ASSERT_TRUE (allFinite (signal));
            }
        }
    }
}

// The host switches the convolution's tails to the background thread and back on its audio
// thread, between blocks: the call neither waits for the convolvers' lock nor starts the
// thread, and the convolvers move on the message thread.
TEST_F (StockEffectsRealtime, ConvolutionTailsSwitchedOnTheAudioThreadMoveToTheBackgroundThreadAndBack)
{
    using namespace stockRealtime;
    constexpr int blockSize = 512;

    auto* reverb = owner->add (new ConvolutionEffect (&mc, "Reverb"));
    owner->prepareToPlay (48000.0, blockSize);

    // 20000 samples are about 0.42 s at 48 kHz and span 39 blocks, so the impulse reaches far
    // beyond a single block.
    juce::AudioBuffer<float> impulse (2, 20000);
    impulse.clear();

    for (int i = 0; i < impulse.getNumSamples(); i += 37)
        impulse.setSample (i % 2, i, std::exp (-0.0002f * (float) i));

    // A finished build shows as a new convolver object. The old pointer is taken before the file
    // is set, because a build that finished sooner would otherwise go unnoticed. It is only
    // compared, never dereferenced.
    auto* built = reverb->getConvolver (0);
    reverb->getAudioFile (0)->setFromAudioBuffer (impulse, 48000.0, {});
    ASSERT_TRUE (runMessageLoopUntil ("the impulse to be built", [&] { return reverb->getConvolver (0) != built; }));

    // Both convolvers must agree with the expected state. While just one of them has moved, the
    // result is false for true and for false alike, so a half-finished move never ends a wait.
    const auto onWorker = [reverb] (bool expected)
    {
        return (reverb->getConvolver (0)->getBackgroundThread() != nullptr) == expected
            && (reverb->getConvolver (1)->getBackgroundThread() != nullptr) == expected;
    };

    // The loop below switches on first, so this start without a background thread is what makes
    // its first pass a real change.
    ASSERT_TRUE (onWorker (false));
    HostAudioThread audioThread;

    for (const bool useWorker : { true, false })
    {
        SCOPED_TRACE (useWorker ? "switched on" : "switched off");
        auto signal = makeSignal (blockSize);
        // A count is never negative, so -1 fails the check below if the blocks did not get as far
        // as storing their result.
        int numHeapCalls = -1;

        ASSERT_TRUE (audioThread.call ([&]
        {
            // Opened inside the call, so that handing the work to the audio thread is not counted.
            ScopedAllocationCounter heapCalls;

            {
                ScopedRealtimeContext realtime;

                for (int b = 0; b < numBlocks; ++b)
                {
                    float* channels[2] = { signal.getWritePointer (0, b * blockSize), signal.getWritePointer (1, b * blockSize) };
                    juce::AudioBuffer<float> block (channels, 2, blockSize);

                    // Block 0 runs with the old setting. The switch falls between two blocks, and
                    // blocks 1 and 2 render while the convolvers may still be where they were.
                    if (b == 1)
                        reverb->setInternalAttribute (ConvolutionEffect::UseBackgroundThread, useWorker ? 1.0f : 0.0f);

                    reverb->renderWholeBuffer (block);
                }
            }

            numHeapCalls = heapCalls.getCount();
        })) << "the blocks never ended";

        EXPECT_EQ (numHeapCalls, 0);
        // Read before the message loop runs again: the setting reports its new value at once,
        // while the convolvers follow only as messages are handled.
        EXPECT_EQ (reverb->isUsingBackgroundThread(), useWorker) << "the setting, at once";
        ASSERT_TRUE (runMessageLoopUntil ("the convolvers to move", [&] { return onWorker (useWorker); }));
        // Read again after the move, which must not have put the setting back.
        EXPECT_EQ (reverb->getAttribute (ConvolutionEffect::UseBackgroundThread), useWorker ? 1.0f : 0.0f);
        ASSERT_TRUE (allFinite (signal));
    }
}

} // namespace kobu::test
