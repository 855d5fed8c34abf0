#pragma once

// A root chain whose MIDI chain holds one built-in MIDI processor, made through the chain's
// factory from its type name, and a sine generator whose own MIDI chain records the events
// that reach it (what the root's chain let through and what the processor made). Blocks are
// rendered through the main controller's host callback.

#include "../processors/ScriptProcessorTestHelpers.h"

#include "core/midi/MidiProcessorFactoryType.h"
#include "core/modules/ModuleTestHelpers.h"
#include "frontend/controller/threading/RealtimeContext.h"
#include "support/AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace kobu::test
{

/** One event that left the MIDI chain, with its sample in the whole render. */
struct PassedEvent
{
    KobuEvent event;
    juce::int64 sample = 0;
};

struct HardcodedInstance
{
    /** The processor of that type in the sine's MIDI chain (null when the factory made none). */
    explicit HardcodedInstance (const juce::Identifier& type)
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
        mc.setMainSynthChain (root.get());
        sine = new SineSynth (&mc, "Sine", 16);
        root->getHandler()->add (sine, nullptr);

        auto* rootChain = root->getMidiProcessorChain();
        auto* factory = rootChain->getFactoryType();
        processor = dynamic_cast<MidiProcessor*> (factory->createProcessor (factory->getProcessorTypeIndex (type), "P"));

        if (processor != nullptr)
            rootChain->getHandler()->add (processor, nullptr);

        auto* chain = sine->getMidiProcessorChain();

        recorder = new TestMidiProcessor (&mc, "Recorder", "Recorder");
        recorder->setOwnerSynth (sine);
        recorder->onEvent = [this] (KobuEvent& e)
        {
            if (numPassed < passed.size())
                passed[numPassed++] = { e, blockStart + e.getTimestamp() };
        };

        chain->getHandler()->add (recorder, nullptr);
    }

    ~HardcodedInstance()
    {
        mc.getJavascriptThreadPool().shutdown();
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    template <typename T>
    T* as() const                                   { return dynamic_cast<T*> (processor); }

    /** Renders blocks until the sample lastSample, with the MIDI messages at their samples;
        the heap calls of the blocks (when counted, inside a real-time context) are added up.
    */
    int render (double rate, int blockSize, const std::vector<std::pair<juce::MidiMessage, juce::int64>>& messages,
                juce::int64 lastSample, bool count = false)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        int heapCalls = 0;

        for (juce::int64 start = 0; start < lastSample; start += blockSize)
        {
            midi.clear();
            buffer.clear();

            for (auto& [m, at] : messages)
                if (at >= start && at < start + blockSize)
                    midi.addEvent (m, (int) (at - start));

            blockStart = start;
            ScopedAllocationCounter counter;

            if (count)
            {
                ScopedRealtimeContext realtime;
                mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
            }
            else
            {
                mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
            }

            if (count)
                heapCalls += counter.getCount();
        }

        juce::ignoreUnused (rate);
        return heapCalls;
    }

    /** The passed events of one type, in order. */
    std::vector<PassedEvent> passedOfType (KobuEvent::Type t) const
    {
        std::vector<PassedEvent> r;

        for (size_t i = 0; i < numPassed; ++i)
            if (passed[i].event.getType() == t)
                r.push_back (passed[i]);

        return r;
    }

    void clearPassed() noexcept                     { numPassed = 0; }

    ControllerWithSettings mc;
    std::unique_ptr<ModulatorSynthChain> root;
    SineSynth* sine = nullptr;
    MidiProcessor* processor = nullptr;
    TestMidiProcessor* recorder = nullptr;

    std::array<PassedEvent, 4096> passed {};
    size_t numPassed = 0;
    juce::int64 blockStart = 0;
};

/** Runs one event through a processor's callback on the calling thread and returns it as it
    leaves (check isIgnored() for a dropped one).
*/
inline KobuEvent processOne (MidiProcessor& p, KobuEvent e)
{
    p.processKobuEvent (e);
    return e;
}

} // namespace kobu::test
