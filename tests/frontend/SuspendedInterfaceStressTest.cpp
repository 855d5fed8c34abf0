// The host's suspension of the interface while a note sounds: the host callback renders the
// product's sampler on an audio thread while the message thread suspends and resumes the
// modules' timers (the sampler's sample-change poll, the script processors' timers) over and
// over, and the sampler's sounds queue changes for that poll meanwhile. Run under
// ThreadSanitizer in the stress leg.

#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynthChain.h"
#include "plugin/FrontendProcessor.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/SampleMap.h"

#include "FrontendTestHelpers.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace kobu::test
{

TEST (SuspendedInterfaceStress, TheInterfaceIsSuspendedAndResumedWhileANoteSounds)
{
    auto fp = makeProductProcessor();
    constexpr int blockSize = 256;
    fp->prepareToPlay (48000.0, blockSize);

    auto* sampler = dynamic_cast<ModulatorSampler*> (ProcessorHelpers::getFirstProcessorWithId (fp->getRootChain(), "Sampler"));
    ASSERT_NE (sampler, nullptr);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        for (int i = 0; running.load(); ++i)
        {
            midi.clear();

            // A note that keeps sounding, struck again now and then.
            if (i % 200 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

            buffer.clear();
            fp->processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    });

    auto waitForBlocks = [&blocks] (int n)
    {
        const auto target = blocks.load() + n;
        return runMessageLoopUntil ("the audio thread to render " + std::to_string (n) + " more blocks",
                                    [&blocks, target] { return blocks.load() >= target; });
    };

    for (int round = 0; round < 40; ++round)
    {
        if (round % 2 == 0)
        {
            fp->editorWasDestroyed();
            fp->updateSuspendedState();
        }
        else
        {
            fp->editorWasCreated();
        }

        // A light-weight sample change for the map's notifier, whichever state it is in.
        sampler->getSampleMap()->getNotifier().triggerLightWeightUpdate();

        ASSERT_TRUE (waitForBlocks (2)) << round;
    }

    running.store (false);
    audio.join();

    EXPECT_TRUE (fp->areTimersSuspended() == sampler->getSampleMap()->getNotifier().isSuspended());
}

} // namespace kobu::test
