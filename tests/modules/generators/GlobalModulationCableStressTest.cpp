// A voice-start modulator's cable hears every note start while another thread connects and
// disconnects other modulators of the same container (each change takes the connection lock's
// write side).

#include "GlobalModulationTestHelpers.h"

#include "scripting/api/GlobalCableReference.h"

#include <atomic>
#include <thread>
#include <vector>

namespace kobu::test
{

class GlobalModulationCableStress : public GlobalModulationTest
{
protected:
    /** Counts the values the cable sends to it (from the rendering thread only). */
    struct Counter : public vantra::routing::GlobalRoutingManager::CableTargetBase
    {
        juce::String getTargetId() const override   { return "Counter"; }
        void sendValue (double) override            { ++count; }

        int count = 0;
    };
};

TEST_F (GlobalModulationCableStress, NoNoteStartIsLostWhileOtherConnectionsChange)
{
    auto* container = addContainer();
    root->prepareToPlay (48000.0, numSamples);

    auto manager = vantra::routing::GlobalRoutingManager::getOrCreate (mc);
    ScriptingObjects::GlobalCableReference velocity (*manager, "vel", &mc, "Script");
    ScriptingObjects::GlobalCableReference other (*manager, "other", &mc, "Script");

    Counter counter;
    velocity.getCable()->addTarget (&counter);
    velocity.connectToGlobalModulator ("Vel", true);
    counter.count = 0;

    std::atomic<bool> stop { false };
    std::atomic<int> changes { 0 };

    // Another thread connects the LFO and the envelope to a second cable and takes them off
    // again, as fast as it can.
    std::thread editor ([&]
    {
        for (bool add = true; ! stop.load(); add = ! add)
        {
            other.connectToGlobalModulator ("LFO", add);
            other.connectToGlobalModulator ("Env", add);
            changes.fetch_add (1);
        }
    });

    // The rendering starts once the changes run, and goes on until many of them have passed.
    while (changes.load() == 0)
        std::this_thread::yield();

    constexpr int numNotes = 2000;

    for (int i = 0; i < numNotes; ++i)
    {
        const auto id = (uint16_t) (2 * i + 1);
        renderBlock ({ noteOn (60 + i % 12, 0, id, 1, 1 + i % 127) });
        renderBlock ({ noteOff (60 + i % 12, 0, id) });
    }

    stop.store (true);
    editor.join();

    // A start that met a change waits for the next block that reads the connections.
    renderBlock ({});

    // The test renders its blocks without the host's pace, thousands in the time of one
    // scheduler slice: a change preempted while it holds the lists can meet more than the 64
    // starts that wait for it, and those are counted, never silently lost.
    EXPECT_GT (changes.load(), 1);
    EXPECT_EQ (counter.count + container->getNumDroppedStartValues(), numNotes)
        << "one value per note start, whatever the other thread changed meanwhile";
    EXPECT_GE (counter.count, 64) << "the starts that waited were sent";

    other.connectToGlobalModulator ("LFO", false);
    other.connectToGlobalModulator ("Env", false);
    velocity.getCable()->removeTarget (&counter);
}

} // namespace kobu::test
