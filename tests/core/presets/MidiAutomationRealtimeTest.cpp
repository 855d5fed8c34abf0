// MIDI controllers that change what a module holds, through the audio callback: a controller
// learned onto an LFO's step count, and one learned onto a macro that drives a harmonic
// filter's band count; a controller learned onto a send effect's send index, and one learned
// onto a macro that drives it. The audio thread only asks for the new count or container (no
// heap call; in the build with RealtimeSanitizer no allocation, lock or system call); the
// pack is resized, and the send connected, on the message thread.

#include "PresetTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/effects/SendContainer.h"
#include "core/effects/SendEffect.h"
#include "frontend/controller/BlockRasterAdapter.h"
#include "modules/effects/HarmonicFilter.h"
#include "modules/modulators/LfoModulator.h"
#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

#include <atomic>
#include <functional>

namespace kobu::test
{

namespace
{
    /** Counts the count changes of a pack, and those that did not arrive on the message
        thread.
    */
    struct CountWatcher : public SliderPackData::Listener
    {
        void sliderValuesChanged (SliderPackData*, int) override {}

        void sliderCountChanged (SliderPackData*) override
        {
            // Atomic, since a wrong call from the audio thread would otherwise race with the test
            // reading the counts.
            ++numChanges;

            if (! EngineLocks::isMessageThread())
                ++numOffMessageThread;
        }

        std::atomic<int> numChanges { 0 }, numOffMessageThread { 0 };
    };
} // namespace

class MidiAutomationRealtime : public PresetTest
{
protected:
    void SetUp() override
    {
        // Set before the base setup runs, so that it applies there.
        withInterface = false;
        PresetTest::SetUp();

        lfo = new LfoModulator (&mc, "LFO", Modulation::Gain);
        sine->getGainChain()->getHandler()->add (lfo, nullptr);

        harmonic = new HarmonicFilter (&mc, "Harmonic", 8);
        sine->getEffectChain()->getHandler()->add (harmonic, nullptr);

        // Comes after both modules are in place, so they are prepared with this rate and block
        // size as well.
        mc.prepareToPlay (48000.0, blockSize);
    }

    void TearDown() override
    {
        // Drops the mappings first, while the modules they point to still exist.
        midiAutomation().clear();
        PresetTest::TearDown();
    }

    static constexpr int blockSize = 256;

    LfoModulator* lfo = nullptr;
    HarmonicFilter* harmonic = nullptr;
};

TEST_F (MidiAutomationRealtime, AControllerThatResizesASliderPackLeavesTheResizeToTheMessageThread)
{
    struct Case
    {
        const char* what;
        int controller;
        Processor* module;
        SliderPackData* pack;
        // Learns the mapping. It is kept as a function so that it runs in the loop, just before
        // its own case. An ASSERT that fails inside leaves only the function, not the test.
        std::function<void (int controller)> map;
        // The number of sliders in the pack at the end. It need not equal the attribute: the
        // harmonic filter's attribute becomes 5, while its pack gets the band count belonging to
        // that choice.
        int expected;
        int attribute;
        float expectedAttribute;
    };

    const Case cases[] = {
        { "the LFO's step count, learned", 1,
          lfo, lfo->getSliderPack (0),
          [this] (int cc)
          {
              // The controller's 127 is the top of this range, so the LFO is asked for 32 steps.
              midiAutomation().setPendingLearnTarget (lfo, LfoModulator::NumSteps, { 1.0, 32.0, 1.0 });
              ASSERT_TRUE (midiAutomation().completeMidiLearn ({ -1, (int16_t) cc }));
          },
          32, LfoModulator::NumSteps, 32.0f },
        { "the harmonic filter's band count, through a learned macro", 2,
          harmonic, harmonic->getSliderPack (0),
          [this] (int cc)
          {
              // Two stages: the controller moves the macro to 127, and the macro takes the filter
              // to the top of 1 ... 5. The attribute counts from 1 and getNumBandsForPosition from
              // 0, so 5 there is position 4 here.
              root->getMacroControlData (0)->addParameter (harmonic, BaseHarmonicFilter::NumFilterBands, "NumFilterBands", {},
                                                            { 1.0, 5.0, 1.0 }, false, false, juce::dontSendNotification);
              // The target is macro 0, given by the last argument, so the attribute is -1.
              midiAutomation().setPendingLearnTarget (root.get(), -1, { 0.0, 127.0 }, {}, 0);
              ASSERT_TRUE (midiAutomation().completeMidiLearn ({ -1, (int16_t) cc }));
          },
          BaseHarmonicFilter::getNumBandsForPosition (4), BaseHarmonicFilter::NumFilterBands, 5.0f },
    };

    HostAudioThread audioThread;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Reserves the room now, so that adding an event inside the counted block needs no heap call.
    midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);

    // Renders one block with a single controller event at its first sample. It comes on MIDI
    // channel 1, which the mappings accept because they were learned with channel -1.
    auto renderBlock = [&] (int controller, int value)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
        buffer.clear();
        mc.processAudioBlock (buffer, midi);
    };

    for (const auto& c : cases)
    {
        auto* pack = c.pack;
        ASSERT_NE (pack, nullptr) << c.what;
        c.map (c.controller);

        CountWatcher watcher;
        watcher.setSliderPack (pack);
        const int before = pack->getNumSliders();
        // If the pack already had the expected size, the wait below would succeed without a
        // resize.
        ASSERT_NE (before, c.expected) << c.what;

        // Starts at -1, so a count that was never taken cannot pass as 0.
        int numHeapCalls = -1;

        ASSERT_TRUE (audioThread.call ([&]
        {
            // The thread's first blocks may make what the callback keeps per thread.
            renderBlock (9, 0);
            // No case maps controller 9, so these blocks warm up the thread without asking for a
            // resize.
            renderBlock (9, 1);

            // Counting starts after the warm-up and is read on this same thread, once the inner
            // scope has ended the realtime section.
            ScopedAllocationCounter heapCalls;

            {
                ScopedRealtimeContext realtime;
                renderBlock (c.controller, 127);
            }

            numHeapCalls = heapCalls.getCount();
        })) << c.what;

        if (ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (numHeapCalls, 0) << c.what;
        }

        // The message loop has not run since the block was rendered, so the pack must still have
        // its old size while the attribute is already new.
        EXPECT_EQ (pack->getNumSliders(), before) << c.what << ": the audio thread only asks";
        EXPECT_EQ (c.module->getAttribute (c.attribute), c.expectedAttribute) << c.what << ": the attribute shows the new count at once";

        // Runs the message loop until the pack is resized; the watcher is then asked on which
        // thread it heard of it.
        EXPECT_TRUE (runMessageLoopUntil (c.what, [&] { return pack->getNumSliders() == c.expected; }));
        EXPECT_GE (watcher.numChanges.load(), 1) << c.what;
        EXPECT_EQ (watcher.numOffMessageThread.load(), 0) << c.what << ": the editors heard of it on the message thread";

        // The watcher goes out of scope with this pass, while the pack lives on, so it has to be
        // taken off.
        watcher.setSliderPack (nullptr);
    }
}

TEST_F (MidiAutomationRealtime, AControllerThatChoosesASendContainerLeavesTheConnectionToTheMessageThread)
{
    auto* first = new SendContainer (&mc, "Bus 1");
    root->getHandler()->add (first, nullptr);
    auto* second = new SendContainer (&mc, "Bus 2");
    root->getHandler()->add (second, nullptr);
    auto* send = new SendEffect (&mc, "Send");
    sine->getEffectChain()->getHandler()->add (send, nullptr);
    // The containers and the send were added after SetUp had prepared the chain, so it is prepared
    // again.
    mc.prepareToPlay (48000.0, blockSize);

    // Set from the test's own thread, the index connects at once. Index 1 is the first container,
    // 2 the second, and 0 means none.
    send->setAttribute (SendEffect::SendIndex, 1.0f, dispatch::dontDispatch);
    ASSERT_EQ (send->getConnectedContainer(), first);

    struct Case
    {
        const char* what;
        int controller, value;
        std::function<void (int controller)> map;
        int expectedIndex;
        SendContainer* expected;
    };

    // Each case starts where the one before it ended.
    const Case cases[] = {
        { "the send index, learned", 3, 127,
          [&] (int cc)
          {
              // The value 127 gives 2, the top of the range, and so the second container.
              midiAutomation().setPendingLearnTarget (send, SendEffect::SendIndex, { 0.0, 2.0, 1.0 });
              ASSERT_TRUE (midiAutomation().completeMidiLearn ({ -1, (int16_t) cc }));
          },
          2, second },
        { "the send index, through a learned macro", 4, 64,
          [&] (int cc)
          {
              // The value 64 passes through the macro as 2 * 64 / 127 = 1.008, and the step of 1
              // makes it 1, the first container. The last case maps nothing: controller 3 still
              // has the mapping of the first case, and 0 selects no container.
              root->getMacroControlData (1)->addParameter (send, SendEffect::SendIndex, "SendIndex", {},
                                                            { 0.0, 2.0, 1.0 }, false, false, juce::dontSendNotification);
              midiAutomation().setPendingLearnTarget (root.get(), -1, { 0.0, 127.0 }, {}, 1);
              ASSERT_TRUE (midiAutomation().completeMidiLearn ({ -1, (int16_t) cc }));
          },
          1, first },
        { "no container, learned", 3, 0, [] (int) {}, 0, nullptr },
    };

    HostAudioThread audioThread;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);

    auto renderBlock = [&] (int controller, int value)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
        buffer.clear();
        mc.processAudioBlock (buffer, midi);
    };

    for (const auto& c : cases)
    {
        c.map (c.controller);
        // Read after mapping, which must not move the connection. It has to differ from the
        // expected one, or the wait below would prove nothing.
        auto* before = send->getConnectedContainer();
        ASSERT_NE (before, c.expected) << c.what;

        int numHeapCalls = -1;

        ASSERT_TRUE (audioThread.call ([&]
        {
            // The thread's first blocks may make what the callback keeps per thread.
            renderBlock (9, 0);
            renderBlock (9, 1);

            ScopedAllocationCounter heapCalls;

            {
                ScopedRealtimeContext realtime;
                renderBlock (c.controller, c.value);
            }

            numHeapCalls = heapCalls.getCount();
        })) << c.what;

        if (ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (numHeapCalls, 0) << c.what;
        }

        EXPECT_EQ (send->getAttribute (SendEffect::SendIndex), (float) c.expectedIndex) << c.what << ": the index shows at once";
        // Only the index has changed so far; audio still goes to the old container until the
        // message loop runs.
        EXPECT_EQ (send->getConnectedContainer(), before) << c.what << ": the audio thread only asks";

        EXPECT_TRUE (runMessageLoopUntil (c.what, [&] { return send->getConnectedContainer() == c.expected; }));
        // Making the connection must not write a different index back.
        EXPECT_EQ (send->getAttribute (SendEffect::SendIndex), (float) c.expectedIndex) << c.what;
    }
}

} // namespace kobu::test
