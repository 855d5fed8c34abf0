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
#include "support/RenderDifference.h"

#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/KillStateHandler.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

    /** Renders numBlocks blocks offline on an export thread of its own (the host's), a note
        coming with noteOnBlock; the export thread calls atChange before it renders changeBlock
        and afterChange once it has. Returns the render.
    */
    juce::AudioBuffer<float> renderOffline (FrontendProcessor& fp, const std::function<void()>& atChange,
                                            const std::function<void()>& afterChange = {})
    {
        fp.setNonRealtime (true);
        fp.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> audio (2, numBlocks * blockSize);
        audio.clear();
        std::atomic<bool> done { false };

        std::thread exportThread ([&]
        {
            juce::AudioBuffer<float> buffer (juce::jmax (2, fp.getTotalNumOutputChannels()), blockSize);
            juce::MidiBuffer midi;

            for (int b = 0; b < numBlocks; ++b)
            {
                buffer.clear();
                midi.clear();

                if (b == changeBlock && atChange)
                    atChange();

                if (b == noteOnBlock)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);

                {
                    const juce::ScopedLock sl (fp.getCallbackLock());
                    fp.processBlock (buffer, midi);
                }

                if (b == changeBlock && afterChange)
                    afterChange();

                for (int c = 0; c < 2; ++c)
                    audio.copyFrom (c, b * blockSize, buffer, c, 0, blockSize);
            }

            done.store (true);
        });

        EXPECT_TRUE (runMessageLoopUntil ("the offline render to end", [&done] { return done.load(); }, 60000));
        exportThread.join();
        return audio;
    }

    /** Whether two renders are the same (within 1.0e-4), else where they differ most. */
    ::testing::AssertionResult sameRender (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        const auto [largest, where] = findLargestDifference (a, b);

        if (largest <= 1.0e-4f)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "the renders differ by " << largest << " at sample " << where << " (block "
                                             << where / blockSize << "; the change comes with block " << changeBlock << ")";
    }

    /** Renders the change of slot 1 to the effect (an index of effectNames) offline; with
        holdScriptThread the script thread is busy with a task of the test's for
        holdMilliseconds when the host sets the value.
    */
    Render render (FrontendProcessor& fp, int effect, bool holdScriptThread)
    {
        Render result;
        auto* parameter = findParameter (fp, "Slot 1 Effect");
        auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (&fp);

        if (parameter == nullptr || interface == nullptr)
        {
            ADD_FAILURE() << "the product has its interface and the slot's parameter";
            return result;
        }

        std::atomic<bool> held { false };

        result.audio = renderOffline (fp, [&]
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
        });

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
    EXPECT_TRUE (oec::sameRender (a.audio, b.audio));
}

INSTANTIATE_TEST_SUITE_P (Effects, OfflineEffectChange, ::testing::Values (5, 4),
                          [] (const auto& info) { return std::string (offlineEffectChange::effectNames[info.param]); });

//==============================================================================
// A bounce whose automation sets every parameter in one block, each slot's effect among them:
// the block waits until the script thread has applied every value and handed each slot the
// network it chose, so the block plays them all from its start, as a host that waited itself
// until its values were applied before it rendered the block hears them. Before, the block
// waited only until the first network waited for it: it came back at once with the other
// values still waiting, and the slots took the networks one by one in the blocks after.
namespace offlineBlockValues
{
    /** The values of the change: far from the start's, each slot on another effect. */
    using offlineEffectChange::effectNames;

    std::vector<std::pair<juce::AudioProcessorParameter*, float>> makeChange (juce::AudioProcessor& p)
    {
        std::vector<std::pair<juce::AudioProcessorParameter*, float>> change;
        juce::Random random (0x55);

        for (auto* parameter : p.getParameters())
        {
            const auto name = parameter->getName (100);
            const auto now = parameter->getValue();
            auto v = now >= 0.5f ? random.nextFloat() * 0.1f : 0.9f + random.nextFloat() * 0.1f;

            if (name.endsWith (" Effect"))
                v = std::round (v * 8.0f) / 8.0f;

            if (name.startsWith ("Slot "))
                change.emplace_back (parameter, v);
        }

        return change;
    }

    struct Render
    {
        juce::AudioBuffer<float> audio;
        int waitingAfterTheBlock = -1;

        /** Where a slot's network is not the one its value chose once the render is done. */
        juce::StringArray wrongNetworks;
    };

    /** Renders offline with a note, the change coming with changeBlock; with hostWaits the
        export thread waits after it set the values, before it renders the block, until the
        plug-in has applied them all.
    */
    Render render (FrontendProcessor& fp, bool hostWaits)
    {
        Render result;
        const auto change = makeChange (fp);
        EXPECT_EQ (change.size(), (size_t) 54);

        result.audio = offlineEffectChange::renderOffline (fp, [&]
        {
            for (const auto& [parameter, value] : change)
                parameter->setValue (value);

            if (hostWaits)
            {
                EXPECT_TRUE (waitUntil ("the plug-in to apply the host's values", [&fp] { return fp.getNumHostValuesAwaitingScript() == 0; }));
            }
        },
        [&] { result.waitingAfterTheBlock = fp.getNumHostValuesAwaitingScript(); });

        for (const auto& [parameter, value] : change)
        {
            const auto name = parameter->getName (100);

            if (! name.endsWith (" Effect"))
                continue;

            const auto slot = "Effect Slot " + name.fromFirstOccurrenceOf ("Slot ", false, false).upToFirstOccurrenceOf (" ", false, false);
            const juce::String chosen (effectNames[juce::roundToInt (value * 8.0f)]);
            auto* fx = dynamic_cast<HardcodedMasterFX*> (ProcessorHelpers::getFirstProcessorWithId (fp.getMainSynthChain(), slot));

            if (fx == nullptr || fx->getCurrentEffectId() != chosen)
                result.wrongNetworks.add (slot + " holds " + (fx != nullptr ? fx->getCurrentEffectId() : juce::String ("nothing")) + ", not " + chosen);
        }

        fp.releaseResources();
        return result;
    }
} // namespace offlineBlockValues

class OfflineBlockValues : public ProductHomeTest
{
};

TEST_F (OfflineBlockValues, ABlockPlaysEveryValueThatCameWithIt)
{
    namespace oec = offlineEffectChange;
    namespace obv = offlineBlockValues;

    auto waited = createProduct();
    auto automated = createProduct();
    ASSERT_NE (waited, nullptr);
    ASSERT_NE (automated, nullptr);

    const auto expected = obv::render (*waited, true);
    const auto actual = obv::render (*automated, false);

    EXPECT_TRUE (actual.wrongNetworks.isEmpty()) << actual.wrongNetworks.joinIntoString (", ");
    EXPECT_EQ (actual.waitingAfterTheBlock, 0) << "values that came with the block still waited when it had been rendered";
    ASSERT_GT (expected.audio.getMagnitude (oec::changeBlock * oec::blockSize, oec::blockSize), 1.0e-3f) << "the note sounds at the change";
    EXPECT_TRUE (oec::sameRender (expected.audio, actual.audio));
}

} // namespace kobu::test
