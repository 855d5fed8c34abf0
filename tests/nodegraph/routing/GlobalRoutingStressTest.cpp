// OSC input, audio through a global send and receive, cable values from the audio thread and
// edits of the cables' target lists and of the nodes' connections, all at once: the OSC
// receiver thread sets a cable that the audio thread also sets while the test thread adds,
// removes and replaces its targets and moves the receive between slots. Run under
// ThreadSanitizer in the stress leg. Skips itself when the loopback address cannot be bound.

#include "RoutingTestNetwork.h"

#include "nodegraph/routing/GlobalCableNode.h"
#include "nodegraph/routing/GlobalReceiveNode.h"
#include "scripting/api/GlobalCableReference.h"
#include "scripting/api/GlobalRoutingManagerReference.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace vantra::routing_tests::stress_global
{

using Manager = routing::GlobalRoutingManager;

// A cable target that counts its values and remembers a bad one. The fields are atomic because
// values can arrive on the audio thread or the OSC receiver thread while the test thread reads
// them.
struct CountingTarget : public Manager::CableTargetBase
{
    // Every instance gives the same id, so the removal further down tells targets apart by type
    // and address.
    juce::String getTargetId() const override       { return "counter"; }

    void sendValue (double v) override
    {
        // Both sources stay inside 0 to 1: the audio thread sends 0.00 to 0.99 and the OSC thread
        // 0.0 to 0.9. NaN needs the isfinite test because it fails both comparisons.
        if (! std::isfinite (v) || v < 0.0 || v > 1.0)
            bad.store (true);

        calls.fetch_add (1);
    }

    std::atomic<int> calls { 0 };
    std::atomic<bool> bad { false };
};

TEST (GlobalRoutingStress, OSCInputAudioSendsAndTargetEditsAtOnce)
{
    int port = 0;

    {
        // Port 0 lets the system pick a free port. The inner scope closes the probe, so the number
        // is released before the receiver binds it; a failed bind leaves port at 0, which skips
        // the test.
        juce::DatagramSocket probe (false);

        if (probe.bindToPort (0, "127.0.0.1"))
            port = probe.getBoundPort();
    }

    if (port == 0)
        GTEST_SKIP() << "the loopback address cannot be bound here";

    ControllerHolder holder;
    NodePropertyRegistry::ScopedReference registry;
    // Both networks share one holder and so one main controller, which is how the send in a and
    // the receive in b meet on the same bus.
    RoutingTestNetwork a (false, &holder, "a"), b (false, &holder, "b");

    auto* send = a.add ("routing.global_send", "s");
    auto* cableNode = a.add ("routing.global_cable", "c");
    auto* receive = b.add ("routing.global_receive", "r");
    auto* listener = b.add ("routing.global_cable", "l");
    send->setNodeProperty ("Connection", "bus");
    receive->setNodeProperty ("Connection", "bus");
    cableNode->setNodeProperty ("Connection", "/value");
    listener->setNodeProperty ("Connection", "/value");
    a.prepare (48000.0, 64, 2);
    b.prepare (48000.0, 64, 2);

    kobu::ScriptingObjects::GlobalRoutingManagerReference ref (holder.mc);
    auto connection = juce::var (new juce::DynamicObject());
    connection.getDynamicObject()->setProperty ("SourcePort", port);
    connection.getDynamicObject()->setProperty ("TargetPort", port);   // values go out and come back
    ASSERT_TRUE (ref.connectToOSC (connection, nullptr));

    auto cableRef = ref.getCable ("/value");
    auto* cable = cableRef->getCable();

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 }, messages { 0 };
    std::atomic<bool> audioFinite { true };

    std::thread audio ([&]
    {
        auto sendAudio = std::vector<std::vector<float>> (2, std::vector<float> (64, 0.5f));
        auto receiveAudio = sendAudio;
        auto* valueParameter = cableNode->getParameter (0);

        while (! done.load())
        {
            a.process (sendAudio, 64);
            b.process (receiveAudio, 64);
            // A ramp taken from the block count: after 250 blocks it sends 50 / 100 = 0.5.
            valueParameter->setValueAsync ((double) (blocks.load() % 100) / 100.0);

            for (auto& c : receiveAudio)
                for (auto& s : c)
                {
                    // Only this thread stores the flag, so a separate load and store lose nothing,
                    // and one bad sample keeps it false to the end.
                    audioFinite.store (audioFinite.load() && std::isfinite (s));
                    // From the second block on the input is silent, so what is checked comes from
                    // the nodes.
                    s = 0.0f;
                }

            blocks.fetch_add (1);
        }
    });

    std::thread osc ([&]
    {
        juce::OSCSender sender;

        if (! sender.connect ("127.0.0.1", port))
            return;

        for (int i = 0; ! done.load(); ++i)
        {
            sender.send (juce::OSCMessage (juce::OSCAddressPattern ("/kobu_osc_receiver/value"), (float) (i % 10) / 10.0f));
            messages.fetch_add (1);
            std::this_thread::yield();
        }
    });

    CountingTarget kept;
    // The cable gets a plain pointer to a stack object, so kept has to be removed before the
    // function ends.
    cable->addTarget (&kept);

    for (int i = 0; i < 300; ++i)
    {
        CountingTarget passing;
        cable->addTarget (&passing);
        cable->addOwnedTarget (std::make_unique<CountingTarget>());
        // Takes out passing and the owned counter together. The cast spares targets of other types
        // on the cable and the address test spares kept. passing has to leave the list here, as it
        // is destroyed at the end of the round.
        cable->removeTargetsIf ([&] (Manager::CableTargetBase& t) { return &t != &kept && dynamic_cast<CountingTarget*> (&t) != nullptr; });
        EXPECT_FALSE (passing.bad.load());

        receive->setNodeProperty ("Connection", i % 2 == 0 ? "bus2" : "bus");

        // Rounds 0, 50, 100, 150, 200 and 250 connect again while the other threads run.
        if (i % 50 == 0)
        {
            ASSERT_TRUE (ref.connectToOSC (connection, nullptr));
        }
    }

    // The 300 rounds can be over before the threads have done much, so their progress is awaited
    // before they are stopped.
    EXPECT_TRUE (kobu::test::waitUntil ("audio blocks and OSC messages", [&] { return blocks.load() > 10 && messages.load() > 10; }));
    EXPECT_TRUE (kobu::test::waitUntil ("values on the kept target", [&] { return kept.calls.load() > 10; }));

    done.store (true);
    audio.join();
    osc.join();

    // Late messages may still come in through the receiver after the joins, so kept leaves the
    // cable before its flag is read.
    cable->removeTarget (&kept);
    EXPECT_FALSE (kept.bad.load());
    EXPECT_TRUE (audioFinite.load());
}

} // namespace vantra::routing_tests::stress_global
