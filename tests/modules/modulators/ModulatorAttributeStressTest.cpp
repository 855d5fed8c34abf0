// Attributes of the built-in modulators set from another thread while the audio thread
// renders their voices: the output stays finite and, under ThreadSanitizer, the values reach
// the audio thread without a data race.

#include "ModulatedSineTestHelpers.h"

#include <atomic>
#include <map>
#include <thread>

namespace kobu::test
{

class ModulatorAttributeStressTest : public ModulatedSineTest
{
protected:
    /** The attributes each type's writer moves, within their ranges: index, lowest, highest.
        "Monophonic" (which rebuilds the chain's lists through the kill-state handler) and the
        macro connection are left alone.
    */
    struct Range { int index; float low, high; };

    static const std::map<juce::String, std::vector<Range>>& getRanges()
    {
        static const std::map<juce::String, std::vector<Range>> ranges {
            { "AHDSR", { { 1, 0, 1 }, { 2, 0, 200 }, { 3, -30, 0 }, { 4, 0, 50 }, { 5, 1, 500 }, { 6, -40, 0 },
                         { 7, 1, 300 }, { 8, 0, 1 }, { 9, 0, 1 } } },
            { "SimpleEnvelope", { { 1, 0, 1 }, { 2, 0, 100 }, { 3, 0, 200 }, { 4, 0, 1 } } },
            { "TableEnvelope", { { 1, 0, 1 }, { 2, 0, 200 }, { 3, 0, 200 } } },
            { "FlexAHDSR", { { 2, 0, 200 }, { 3, 0, 50 }, { 4, 0, 300 }, { 5, 0, 1 }, { 6, 0, 300 }, { 7, 0, 2 },
                             { 8, 0, 1 }, { 9, 0, 1 }, { 10, 0, 1 }, { 11, 0, 1 } } },
            { "EventDataEnvelope", { { 2, 0, 15 }, { 3, 0, 1 }, { 4, 0, 50 } } },
            { "MPEModulator", { { 2, 1, 5 }, { 3, 0, 300 }, { 4, 0, 1 }, { 5, 0, 1 } } },
            { "Velocity", { { 0, 0, 1 }, { 1, 0, 1 }, { 2, 0, 1 } } },
            { "Random", { { 0, 0, 1 } } },
            { "ArrayModulator", { { 40, 0, 1 }, { 60, 0, 1 } } },
            { "EventDataModulator", { { 0, 0, 15 }, { 1, 0, 1 } } },
            { "MidiController", { { 0, 0, 1 }, { 1, 0, 1 }, { 2, 0, 129 }, { 3, 0, 300 }, { 4, 0, 127 } } },
            { "PitchWheel", { { 0, 0, 1 }, { 1, 0, 1 }, { 2, 0, 300 } } },
            { "MacroModulator", { { 1, 0, 300 }, { 2, 0, 1 }, { 3, 0, 1 } } },
            { "LFO", { { 0, 0, 18 }, { 1, 0, 200 }, { 2, 1, 7 }, { 3, 0, 1 }, { 4, 0, 1 }, { 5, 0, 50 }, { 6, 1, 32 },
                       { 7, 0, 1 }, { 8, 0, 1 }, { 10, 0, 1 } } },
        };

        return ranges;
    }
};

TEST_F (ModulatorAttributeStressTest, AttributesChangeWhileVoicesRender)
{
    auto sine = makeModulatedSine();
    ASSERT_NE (sine, nullptr);
    sine->prepareToPlay (48000.0, 256);

    // Every modulator of the generator's chains with the ranges of its type.
    std::vector<std::pair<Processor*, const std::vector<Range>*>> targets;

    for (auto* chain : { sine->getGainChain(), sine->getPitchChain() })
        for (int i = 0; i < chain->getNumChildProcessors(); ++i)
            if (auto* p = chain->getChildProcessor (i))
                if (auto it = getRanges().find (p->getType().toString()); it != getRanges().end())
                    targets.push_back ({ p, &it->second });

    ASSERT_GE (targets.size(), 15u);

    std::atomic<bool> done { false };

    std::thread writer ([&]
    {
        juce::Random r (11);

        for (int round = 0; round < 300; ++round)
            for (auto& [p, ranges] : targets)
                for (const auto& range : *ranges)
                    p->setAttribute (range.index, range.low + r.nextFloat() * (range.high - range.low), dispatch::dontDispatch);

        done = true;
    });

    juce::AudioBuffer<float> out (2, 256);
    KobuEventBuffer events;
    int numBlocks = 0, numNotFinite = 0;

    while (! done.load() || numBlocks < 64)
    {
        fillEvents (events, numBlocks, 256);
        out.clear();
        sine->renderWithModulators (out, events);
        mc.advanceUptime (256.0 / 48000.0);

        // Counted rather than asserted here: the writer must be joined before the test ends.
        numNotFinite += countNotFinite (out);

        ++numBlocks;
    }

    writer.join();

    EXPECT_EQ (numNotFinite, 0);
    EXPECT_GE (numBlocks, 64);
    dispatchPendingMessages();
}

} // namespace kobu::test
