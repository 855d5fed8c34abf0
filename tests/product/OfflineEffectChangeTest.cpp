// An offline render (a host's bounce) of a host's change of a slot's effect under a note is the
// same whatever the script thread's speed. The host sets "Slot 1 Effect" on its export thread
// with a block; that block waits for the script thread, which loads the network and hands it to
// the block, which fades from the old network to it. Here the script thread is held, before it
// takes the host's value, for longer than the engine's audio stall time-out (a busy machine can
// keep it that long): the waiting block is the host's callback in progress all the while, so
// the load still hands its network to that block and the render is the one the same change
// makes with a free script thread. Before, the load took a block that waited that long for a
// host that had stopped rendering and exchanged the networks itself, without the fade: the
// change's block jumped from the old network's sound to the new one's (the Gate's differed by
// 0.1 there).

#include "ProductHomeTest.h"

#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/KillStateHandler.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace kobu::test
{

namespace offlineEffectChange
{
    const char* const effectNames[] = { "Wobble", "Width", "Tone", "Saturation", "Reverb", "Gate", "Filter", "Delay", "Chorus" };

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int noteOnBlock = 8;
    constexpr int changeBlock = 20;
    constexpr int numBlocks = 40;

    /** How long the script thread is held: past the time after which the engine takes a host
        whose callback has not come as one that stopped rendering.
    */
    constexpr int holdMilliseconds = (int) KillStateHandler::audioStallTimeoutMs + 500;

    struct Render
    {
        juce::AudioBuffer<float> audio;
        juce::String network;
    };

    juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& p, const juce::String& name)
    {
        for (auto* parameter : p.getParameters())
            if (parameter->getName (100) == name)
                return parameter;

        return nullptr;
    }

    /** Renders the change of slot 1 to the effect (an index of effectNames) offline on an export
        thread of its own; with holdScriptThread the script thread is busy with a task of the
        test's for holdMilliseconds when the host sets the value.
    */
    Render render (FrontendProcessor& fp, int effect, bool holdScriptThread)
    {
        Render result;
        fp.setNonRealtime (true);
        fp.prepareToPlay (sampleRate, blockSize);

        auto* parameter = findParameter (fp, "Slot 1 Effect");
        auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (&fp);

        if (parameter == nullptr || interface == nullptr)
        {
            ADD_FAILURE() << "the product has its interface and the slot's parameter";
            return result;
        }

        result.audio.setSize (2, numBlocks * blockSize);
        result.audio.clear();
        std::atomic<bool> done { false }, held { false };

        std::thread exportThread ([&]
        {
            juce::AudioBuffer<float> buffer (juce::jmax (2, fp.getTotalNumOutputChannels()), blockSize);
            juce::MidiBuffer midi;

            for (int b = 0; b < numBlocks; ++b)
            {
                buffer.clear();
                midi.clear();

                if (b == changeBlock)
                {
                    if (holdScriptThread)
                    {
                        fp.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, interface,
                                                              [&held] (Processor*)
                        {
                            held.store (true);
                            std::this_thread::sleep_for (std::chrono::milliseconds (holdMilliseconds));
                            return juce::Result::ok();
                        });

                        EXPECT_TRUE (waitUntil ("the script thread to be held", [&held] { return held.load(); }));
                    }

                    parameter->setValue ((float) effect / 8.0f);
                }

                if (b == noteOnBlock)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);

                {
                    const juce::ScopedLock sl (fp.getCallbackLock());
                    fp.processBlock (buffer, midi);
                }

                for (int c = 0; c < 2; ++c)
                    result.audio.copyFrom (c, b * blockSize, buffer, c, 0, blockSize);
            }

            done.store (true);
        });

        EXPECT_TRUE (runMessageLoopUntil ("the offline render to end", [&done] { return done.load(); }, 30000));
        exportThread.join();

        if (auto* fx = dynamic_cast<HardcodedMasterFX*> (ProcessorHelpers::getFirstProcessorWithId (fp.getMainSynthChain(), "Effect Slot 1")))
            result.network = fx->getCurrentEffectId();

        fp.releaseResources();
        return result;
    }
} // namespace offlineEffectChange

class OfflineEffectChange : public ProductHomeTest,
                            public ::testing::WithParamInterface<int>
{
};

TEST_P (OfflineEffectChange, TheRenderIsTheSameWhenTheScriptThreadIsLateBeyondTheAudioStallTime)
{
    namespace oec = offlineEffectChange;
    const auto effect = GetParam();

    auto prompt = createProduct();
    auto late = createProduct();
    ASSERT_NE (prompt, nullptr);
    ASSERT_NE (late, nullptr);

    const auto a = oec::render (*prompt, effect, false);
    const auto b = oec::render (*late, effect, true);

    ASSERT_EQ (a.network, juce::String (oec::effectNames[effect]));
    ASSERT_EQ (b.network, juce::String (oec::effectNames[effect]));
    ASSERT_GT (a.audio.getMagnitude (oec::changeBlock * oec::blockSize, oec::blockSize), 1.0e-3f) << "the note sounds at the change";

    float largest = 0.0f;
    int where = -1;

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < a.audio.getNumSamples(); ++i)
        {
            if (const auto d = std::abs (a.audio.getSample (c, i) - b.audio.getSample (c, i)); d > largest)
            {
                largest = d;
                where = i;
            }
        }
    }

    EXPECT_LE (largest, 1.0e-4f) << "the renders differ by " << largest << " at sample " << where << " (block "
                                 << where / oec::blockSize << "; the change comes with block " << oec::changeBlock << ")";
}

INSTANTIATE_TEST_SUITE_P (Effects, OfflineEffectChange, ::testing::Values (5, 4),
                          [] (const auto& info) { return std::string (offlineEffectChange::effectNames[info.param]); });

} // namespace kobu::test
