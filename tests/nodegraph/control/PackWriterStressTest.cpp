// A pack writer on the audio thread writes while another thread resizes its pack in a loop.
// The writer used to register as a reader and then take the read side again inside the
// pack's setValue; a resize that took the lock's flag in between waited for the writer's
// count while the writer waited for the flag, and both hung. Each write now takes the read
// side once.
//
// Readers of the pack (an editor, a node that reads it) take the lock's flag for a moment
// each time they register. A write that met one of them used to be held back until the next
// write, so the last value of a gesture could stay unwritten; now only a writer of the pack
// holds a value back (until the hand-over that follows the write).

#include "CableDataNodesNetwork.h"
#include "ControlNodesINetwork.h"

#include "support/HostAudioThread.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <thread>
#include <vector>

namespace vantra::control
{

using namespace controltest;

TEST (PackWriterStress, WritesWhileAnotherThreadResizesThePackFinish)
{
    ControlNodesINetwork n (networkXml (nodeXml ("w", "control.pack4_writer")));
    auto* node = n.node ("w");
    ASSERT_NE (node, nullptr);

    auto* pack = packOf<PackWriterNode<4>> (node);
    ASSERT_NE (pack, nullptr);

    std::atomic<bool> writing { true };
    std::atomic<int> resizes { 0 };

    std::thread resizer ([&]
    {
        for (int i = 0; writing.load(); ++i)
        {
            pack->setNumSliders ((i % 2) == 0 ? 8 : 2);
            resizes.fetch_add (1);
        }
    });

    kobu::test::HostAudioThread audio;
    const bool finished = audio.call ([&]
    {
        auto& opaque = dynamic_cast<InterpretedCableNode&> (*node).getOpaqueNode();

        for (int round = 0; round < 20000 || resizes.load() < 200; ++round)
            opaque.setParameter (round % 4, (double) (round % 100) * 0.01);
    });

    writing = false;
    resizer.join();

    EXPECT_TRUE (finished) << "the writes hung";
    EXPECT_GE (resizes.load(), 200);
    EXPECT_EQ (pack->getNumSliders(), 4) << "every resize was set back to 4";

    // The last writes that met a resize are made with the next write.
    node->getParameter (0)->setValueSync (0.5);
    EXPECT_EQ (pack->getValue (0), 0.5f);
}

TEST (PackWriterStress, EveryWriteIsInThePackWhenItReturnsWhileOthersRead)
{
    ControlNodesINetwork n (networkXml (nodeXml ("w", "control.pack4_writer")));
    auto* node = n.node ("w");
    ASSERT_NE (node, nullptr);

    auto* pack = packOf<PackWriterNode<4>> (node);
    ASSERT_NE (pack, nullptr);

    std::atomic<bool> reading { true };
    std::atomic<int> reads { 0 };
    std::vector<std::thread> readers;

    for (int r = 0; r < 2; ++r)
    {
        readers.emplace_back ([&]
        {
            while (reading.load())
            {
                juce::ignoreUnused (pack->getValue (3));
                reads.fetch_add (1, std::memory_order_relaxed);
            }
        });
    }

    int numHeldBack = 0, firstHeldBack = -1;
    kobu::test::HostAudioThread audio;

    const bool finished = audio.call ([&]
    {
        auto& opaque = dynamic_cast<InterpretedCableNode&> (*node).getOpaqueNode();

        for (int round = 0; round < 400000 || reads.load() < 100000; ++round)
        {
            const auto value = (float) (round % 1000) * 0.001f;
            opaque.setParameter (round % 4, (double) value);

            if (pack->getValue (round % 4) != value && numHeldBack++ == 0)
                firstHeldBack = round;
        }
    });

    reading = false;

    for (auto& t : readers)
        t.join();

    EXPECT_TRUE (finished) << "the writes hung";
    EXPECT_EQ (numHeldBack, 0) << "first held back at write " << firstHeldBack;
}

} // namespace vantra::control
