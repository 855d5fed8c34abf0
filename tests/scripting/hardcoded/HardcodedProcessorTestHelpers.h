#pragma once

// A root chain whose MIDI chain holds one built-in MIDI processor, made through the chain's
// factory from its type name, after a recorder of the host's events; and a sine generator whose
// own MIDI chain records the events that reach it (what the root's chain let through and what
// the processor made). Blocks are rendered through the main controller's host callback; the
// samples of recorded events count the engine's blocks.

#include "../processors/ScriptProcessorTestHelpers.h"

#include "core/midi/MidiProcessorFactoryType.h"
#include "core/modules/ModuleTestHelpers.h"
#include "update/RealtimeContext.h"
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

/** Records the events that reach its chain, each with its sample counted in the engine's
    blocks (a whole-buffer processor hears of every block before its events).
*/
class EventRecorder : public MidiProcessor
{
public:
    EventRecorder (MainController* mc, const juce::String& id) : MidiProcessor (mc, id) {}

    juce::Identifier getType() const override                   { return "EventRecorder"; }
    juce::String getDescription() const override                { return "records the events of its chain"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    bool isProcessingWholeBuffer() const override               { return true; }

    void processWholeBuffer (KobuEventBuffer&, int numSamples) override
    {
        blockStart = nextBlockStart;
        nextBlockStart += numSamples;
    }

    void processKobuEvent (KobuEvent& e) override
    {
        if (numEvents < events.size())
            events[numEvents++] = { e, blockStart + e.getTimestamp() };
    }

    /** The recorded events of one type, in order. */
    std::vector<PassedEvent> ofType (KobuEvent::Type t) const
    {
        std::vector<PassedEvent> r;

        for (size_t i = 0; i < numEvents; ++i)
            if (events[i].event.getType() == t)
                r.push_back (events[i]);

        return r;
    }

    std::array<PassedEvent, 4096> events {};
    size_t numEvents = 0;
    juce::int64 blockStart = 0, nextBlockStart = 0;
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
        input = new EventRecorder (&mc, "Input");
        input->setOwnerSynth (root.get());
        rootChain->getHandler()->add (input, nullptr);

        auto* factory = rootChain->getFactoryType();
        processor = dynamic_cast<MidiProcessor*> (factory->createProcessor (factory->getProcessorTypeIndex (type), "P"));

        if (processor != nullptr)
            rootChain->getHandler()->add (processor, nullptr);

        auto* chain = sine->getMidiProcessorChain();

        recorder = new EventRecorder (&mc, "Recorder");
        recorder->setOwnerSynth (sine);
        chain->getHandler()->add (recorder, nullptr);
    }

    ~HardcodedInstance()
    {
        mc.getJavascriptThreadPool().cancelAndStop();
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

    /** The events of one type that reached the sound generator, in order. */
    std::vector<PassedEvent> passedOfType (KobuEvent::Type t) const     { return recorder->ofType (t); }

    /** The host's events of one type as they entered the root's MIDI chain. */
    std::vector<PassedEvent> inputOfType (KobuEvent::Type t) const      { return input->ofType (t); }

    /** Forgets the recorded events (the sample count runs on). */
    void clearPassed() noexcept                     { recorder->numEvents = 0; input->numEvents = 0; }

    size_t getNumPassed() const noexcept            { return recorder->numEvents; }
    const PassedEvent& getPassed (size_t i) const   { return recorder->events[i]; }

    ControllerWithSettings mc;
    std::unique_ptr<ModulatorSynthChain> root;
    SineSynth* sine = nullptr;
    MidiProcessor* processor = nullptr;
    EventRecorder* input = nullptr;
    EventRecorder* recorder = nullptr;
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
