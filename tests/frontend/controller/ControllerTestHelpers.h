#pragma once

// A root sound generator whose output is a running sample counter, so that the continuity of
// the rendered signal and the positions of events can be read off the host buffer; its
// "voices" are a flag whose fade-out takes a chosen number of blocks. An audio thread that
// renders a controller, a gate that holds the sample-loading thread, and a fixture with a
// main controller that renders the generator.

#include "core/synth/ModulatorSynth.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "streaming/loader/SampleThreadPool.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kobu::test
{

class RampSynth : public ModulatorSynth
{
public:
    explicit RampSynth (MainController* mc)
        : ModulatorSynth (mc, "Ramp", 1)
    {
        finaliseModChains();
    }

    juce::Identifier getType() const override                   { return "RampSynth"; }
    juce::String getDescription() const override                { return "a ramp test generator"; }
    bool requiresEnvelope() const override                      { return false; }

    /** Adds the running sample counter to every channel and records the block's events. */
    void renderWithModulators (juce::AudioBuffer<float>& output, KobuEventBuffer& events) override
    {
        const auto numSamples = output.getNumSamples();
        const auto start = renderedSamples.load();

        // A note asked for from another thread starts only while voices take notes, as it
        // would through the module's events.
        if (noteRequested.exchange (false) && getMainController()->voicesTakeNoteEvents())
            sounding.store (true);

        for (const auto& e : events)
            if (numRecorded < (int) std::size (recorded))
                recorded[numRecorded++] = { e, start, numSamples };

        for (int c = 0; c < output.getNumChannels(); ++c)
            for (int s = 0; s < numSamples; ++s)
                output.getWritePointer (c)[s] += (float) (start + s) + (float) c * channelOffset;

        lastBlockLength.store (numSamples);
        renderedSamples.store (start + numSamples);
        numRenderCalls.fetch_add (1);

        if (fadeBlocksLeft.load() > 0)
            fadeBlocksLeft.fetch_sub (1);
    }

    void killAllVoices() override
    {
        numKills.fetch_add (1);

        if (sounding.exchange (false))
            fadeBlocksLeft.store (fadeLength);
    }

    void resetAllVoices() override
    {
        numResets.fetch_add (1);
        sounding.store (false);
        fadeBlocksLeft.store (0);
    }

    bool areVoicesActive() const override
    {
        return stuck.load() || sounding.load() || fadeBlocksLeft.load() > 0;
    }

    struct Record
    {
        KobuEvent event;
        int blockStart = 0;     ///< the rendered samples before the block
        int blockLength = 0;
    };

    Record recorded[512];
    int numRecorded = 0;

    float channelOffset = 0.0f;           ///< added per channel index, to tell channels apart
    int fadeLength = 2;                   ///< blocks that a killed note takes to fade out

    std::atomic<bool> sounding { false }; ///< a note plays until the voices are killed
    std::atomic<bool> noteRequested { false }; ///< starts a note in the next block that takes notes
    std::atomic<bool> stuck { false };    ///< voices that never stop sounding
    std::atomic<int> fadeBlocksLeft { 0 };
    std::atomic<int> renderedSamples { 0 };
    std::atomic<int> lastBlockLength { 0 };
    std::atomic<int> numRenderCalls { 0 };
    std::atomic<int> numKills { 0 };
    std::atomic<int> numResets { 0 };
};

/** Renders blocks of the controller on a thread of its own, as a host's audio thread does,
    until it is stopped or destroyed. It counts the blocks and the silent ones.
*/
class AudioThread
{
public:
    explicit AudioThread (MainController& controller, int blockSize = 64)
        : mc (controller),
          thread ([this, blockSize] { run (blockSize); })
    {
    }

    ~AudioThread()                              { stop(); }

    void stop()
    {
        shouldStop.store (true);

        if (thread.joinable())
            thread.join();
    }

    /** Waits until the thread has rendered the given number of whole blocks that began after
        the call; a block that is under way at the call does not count. Check the result with
        ASSERT_TRUE: it fails when the blocks do not come.
    */
    [[nodiscard]] ::testing::AssertionResult waitForBlocks (int numBlocks) const
    {
        const auto target = blocks.load() + numBlocks + 1;

        // Appended rather than summed: GCC 12 reports a false out-of-bounds copy for a literal
        // added to a temporary string wherever this is inlined.
        std::string what ("the audio thread to render ");
        what.append (std::to_string (numBlocks)).append (" more blocks");

        return waitUntil (what, [this, target] { return blocks.load() >= target; });
    }

    std::atomic<int> blocks { 0 }, silentBlocks { 0 };
    std::atomic<juce::Thread::ThreadID> id { nullptr };

private:
    void run (int blockSize)
    {
        id.store (juce::Thread::getCurrentThreadId());
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);

        while (! shouldStop.load())
        {
            buffer.clear();
            midi.clear();
            mc.processAudioBlock (buffer, midi);

            if (buffer.getMagnitude (0, blockSize) == 0.0f)
                silentBlocks.fetch_add (1);

            blocks.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    }

    MainController& mc;
    std::atomic<bool> shouldStop { false };
    std::thread thread;
};

/** A job that holds the sample-loading thread until it is opened, so that the work queued
    behind it waits where a test can look at it, whatever the speed of the machine.

    @code
    LoadingThreadGate gate (mc);
    ASSERT_TRUE (gate.close());
    // ... queue work for the loading thread and look at the state before it runs ...
    gate.open();
    @endcode

    It opens when it is destroyed, and waits until the thread has left it.
*/
class LoadingThreadGate : public SampleThreadPool::Job
{
public:
    explicit LoadingThreadGate (MainController& mc)
        : Job ("Test gate"),
          pool (mc.getSampleManager().getGlobalSampleThreadPool())
    {
    }

    ~LoadingThreadGate() override
    {
        open();
        EXPECT_TRUE (waitUntil ("the loading thread to leave the gate", [this] { return ! isRunning(); }));
    }

    /** Queues the gate and waits until the loading thread is held in it. */
    [[nodiscard]] ::testing::AssertionResult close()
    {
        pool.addJob (this);
        return waitUntil ("the loading thread to enter the gate", [this] { return isRunning(); });
    }

    /** Lets the loading thread go on. */
    void open() noexcept                        { opened.store (true); }

    JobStatus run() override
    {
        EXPECT_TRUE (waitUntil ("the test to open the gate of the loading thread", [this] { return opened.load(); }));
        return jobHasFinished;
    }

private:
    SampleThreadPool& pool;
    std::atomic<bool> opened { false };
};

/** A main controller that renders a ramp generator, prepared at 44.1 kHz with 512 samples. */
class ControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        synth = std::make_unique<RampSynth> (&mc);
        mc.setMainSynthChain (synth.get());
        mc.prepareToPlay (44100.0, 512);
    }

    void TearDown() override
    {
        mc.setMainSynthChain (nullptr);
        synth.reset();
    }

    /** One host block of the length through the block raster adapter; returns channel 0. */
    std::vector<float> renderHostBlock (int numSamples, juce::MidiBuffer& midi, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + numSamples };
    }

    std::vector<float> renderHostBlock (int numSamples)
    {
        juce::MidiBuffer midi;
        return renderHostBlock (numSamples, midi);
    }

    /** One engine block straight through the callback. */
    juce::AudioBuffer<float> renderEngineBlock (int numSamples, juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);
        mc.processAudioBlock (buffer, midi);
        return buffer;
    }

    juce::AudioBuffer<float> renderEngineBlock (int numSamples = 512)
    {
        juce::MidiBuffer midi;
        return renderEngineBlock (numSamples, midi);
    }

    MainController mc;
    std::unique_ptr<RampSynth> synth;
};

//==============================================================================
/** A root chain with two ramp generators, "First" and "Second", as the main synth chain,
    prepared at 44.1 kHz with 512 samples.
*/
class TwoSynthTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 256);
        mc.setMainSynthChain (root.get());

        for (auto* id : { "First", "Second" })
        {
            auto* child = new RampSynth (&mc);
            child->setId (id);
            root->getHandler()->add (child, nullptr);
            children.push_back (child);
        }

        mc.prepareToPlay (44100.0, 512);
    }

    void TearDown() override
    {
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    /** The generators added at the start (valid until they are removed). */
    RampSynth& child (int index) const      { return *children[(size_t) index]; }

    MainController mc;
    std::unique_ptr<ModulatorSynthChain> root;
    std::vector<RampSynth*> children;
};

} // namespace kobu::test
