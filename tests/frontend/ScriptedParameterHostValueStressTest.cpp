// Host values that wait for the script thread while the host goes on setting others, as a host
// does whose threads automate many parameters at once while it plays (a validator's parameter
// thread test among them). The script thread applies the waiting values in the order the host
// set them, while the host's threads renumber them: the order is taken once per pass, so that
// the sort sees numbers that hold still (the live numbers, read by the sort's comparisons,
// changed their order within one sort, which then read past the start of its buffer).
// And states that the host takes on its message thread while its audio thread sets values: each
// state holds every value that the host had set before the save began.

#include "ScriptedParameterTestHelpers.h"

#include "support/HostAudioThread.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace kobu::test
{

namespace
{
    constexpr int numKnobs = 24;

    /** An interface of 24 knobs, each a plug-in parameter from 0 to 1. */
    juce::String getKnobsDescription()
    {
        juce::String components;

        for (int i = 0; i < numKnobs; ++i)
            components << "    <Component type=\"ScriptSlider\" id=\"Knob" << i << "\" x=\"0\" y=\"" << (i * 10)
                       << "\" min=\"0\" max=\"1\" stepSize=\"0\" isPluginParameter=\"1\"/>\n";

        return "<UIData>\n  <ContentProperties DeviceType=\"Desktop\">\n" + components + "  </ContentProperties>\n</UIData>";
    }
} // namespace

/** An instance whose interface has the 24 knobs, compiled, and the knobs' host parameters. */
class ScriptedParameterHostValueStress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fp = makeProcessor (scriptedParameterTest::makeTree (scriptedParameterTest::getScript(), getKnobsDescription()));
        interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
        ASSERT_NE (interface, nullptr);
        ASSERT_TRUE (interface->isCompiledOK());

        for (int i = 0; i < numKnobs; ++i)
            knobs.push_back (&scriptedParameterTest::findParameter (*fp, "Knob" + juce::String (i)));
    }

    std::unique_ptr<FrontendProcessor> fp;
    JavascriptMidiProcessor* interface = nullptr;
    std::vector<ScriptedControlAudioParameter*> knobs;
};

TEST_F (ScriptedParameterHostValueStress, ManyHostThreadsSetValuesWhileTheScriptThreadAppliesThemInOrder)
{
    constexpr int blockSize = 256, numSetters = 3, setsPerSetter = 20000;

    fp->prepareToPlay (48000.0, blockSize);

    // The host plays all along: its other threads' values wait for the script thread.
    std::atomic<bool> stop { false };
    std::atomic<int> numBlocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        while (! stop.load())
        {
            buffer.clear();
            fp->processBlock (buffer, midi);
            numBlocks.fetch_add (1);
            std::this_thread::yield();
        }
    });

    ASSERT_TRUE (runMessageLoopUntil ("the host to play", [&] { return numBlocks.load() > 4; }));

    std::vector<std::thread> setters;

    for (int t = 0; t < numSetters; ++t)
    {
        setters.emplace_back ([&, t]
        {
            juce::Random random (t + 1);

            for (int i = 0; i < setsPerSetter; ++i)
                knobs[(size_t) random.nextInt (numKnobs)]->setValue (random.nextFloat());
        });
    }

    for (auto& s : setters)
        s.join();

    // Each knob's last value: one more set of every knob, from one thread, in turn.
    for (int i = 0; i < numKnobs; ++i)
        knobs[(size_t) i]->setValue ((float) (i + 1) / (float) (numKnobs + 1));

    EXPECT_TRUE (runMessageLoopUntil ("the last host values to reach the controls", [&]
    {
        for (int i = 0; i < numKnobs; ++i)
            if (knobs[(size_t) i]->hasPendingHostValue()
                || std::abs (interface->getAttribute (knobs[(size_t) i]->getComponentIndex()) - (float) (i + 1) / (float) (numKnobs + 1)) > 1.0e-5f)
                return false;

        return true;
    }));

    stop.store (true);
    audio.join();
}

TEST_F (ScriptedParameterHostValueStress, EachStateTheHostTakesWhileItsAudioThreadSetsValuesHoldsThoseSetBefore)
{
    constexpr int blockSize = 256, numSteps = 400, numSaves = 60;

    fp->prepareToPlay (48000.0, blockSize);

    // Each knob rises step by step: a later value of a knob is a larger one.
    const auto valueOfStep = [] (int step) { return (float) step / (float) (numSteps + 1); };
    std::array<std::atomic<int>, numKnobs> latestStep {};
    std::atomic<bool> playing { false }, stop { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; ! stop.load(); ++block)
        {
            // The first blocks make this thread the host's audio thread, then it sets values
            // for every block, as an automation lane does.
            if (block > 4 && block <= 4 + numSteps)
            {
                for (int k = 0; k < numKnobs; ++k)
                {
                    knobs[(size_t) k]->setValue (valueOfStep (block - 4));
                    latestStep[(size_t) k].store (block - 4);
                }
            }

            buffer.clear();
            fp->processBlock (buffer, midi);
            playing.store (block > 4);
            std::this_thread::yield();
        }
    });

    ASSERT_TRUE (runMessageLoopUntil ("the host to play", [&] { return playing.load(); }));

    // Saves all the while the host sets values, and a few more.
    for (int save = 0; save < numSaves || latestStep.back().load() < numSteps; ++save)
    {
        std::array<int, numKnobs> setBefore {};

        for (int k = 0; k < numKnobs; ++k)
            setBefore[(size_t) k] = latestStep[(size_t) k].load();

        juce::MemoryBlock state;
        fp->getStateInformation (state);
        const auto content = juce::ValueTree::readFromData (state.getData(), state.getSize())
                                 .getChildWithName ("InterfaceData").getChild (0);
        ASSERT_TRUE (content.isValid());

        for (int k = 0; k < numKnobs; ++k)
        {
            const auto stored = (float) (double) content.getChildWithProperty ("id", "Knob" + juce::String (k)).getProperty ("value");
            ASSERT_GE (stored, valueOfStep (setBefore[(size_t) k]) - 1.0e-6f)
                << "save " << save << ", Knob" << k << ": the state holds an older value than the host had set";
        }

        dispatchPendingMessages();
    }

    stop.store (true);
    audio.join();
}

} // namespace kobu::test
