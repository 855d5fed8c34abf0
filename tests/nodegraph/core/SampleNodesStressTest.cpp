// The sample nodes and the neural node while another thread changes what they read: the
// granulator's frames and the stretch player's blocks while the slot's file is replaced (as its
// holder does, under the write side of the data lock) and its pitch changes, and the neural node
// while its network is switched back and forth (each switch makes, swaps and frees a copy).
// Run under ThreadSanitizer in the stress leg.

#include "NodeTestBuffer.h"
#include "SampleNodeTestData.h"

#include "update/events/KobuEvent.h"
#include "nodegraph/core/granulator.h"
#include "nodegraph/core/stretch_player.h"
#include "nodegraph/math/neural.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vantra::node_tests
{

namespace
{
    constexpr int numChanges = 200;

    /** Runs audio on a thread of its own until the changes are done (at least one pass). */
    template <typename Audio, typename Change>
    void runWhileChanging (Audio&& audio, Change&& change)
    {
        std::atomic<bool> done { false };
        std::atomic<int> passes { 0 };

        std::thread audioThread ([&]
        {
            while (! done.load() || passes.load() == 0)
            {
                audio();
                passes.fetch_add (1);
            }
        });

        for (int i = 0; i < numChanges; ++i)
            change (i);

        done.store (true);
        audioThread.join();
        EXPECT_GT (passes.load(), 0);
    }

    /** Replaces the slot's content the way its holder does: load, then hand the node the new
        block under the write side of the data lock.
    */
    template <typename Node>
    void replaceFile (RampFile& file, Node& node, int length)
    {
        file.buffer->fromBase64String (juce::String (length) + ":44100:2");
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (file.buffer->getDataLock());
        node.setExternalData (brel::ExternalData (file.buffer.get()), 0);
    }
} // namespace

TEST (SampleNodesStress, GranulatorFramesWhileTheFileIsReplaced)
{
    RampFile file (20000, 44100.0, 2);
    core::granulator g;
    g.setExternalData (file.data(), 0);
    g.prepare ({ 44100.0, 64, 2 });
    g.setGrainSize (20.0);
    g.setDensity (0.99);

    kobu::KobuEvent on (kobu::KobuEvent::Type::NoteOn, 1, 64, 100);
    g.handleKobuEvent (on);

    runWhileChanging ([&]
    {
        for (int i = 0; i < 256; ++i)
        {
            span<2> frame { 0.0f, 0.0f };
            g.processFrame (frame);
        }
    },
    [&] (int i)
    {
        replaceFile (file, g, 2000 + (i % 7) * 1000);

        // A new source forgets the held notes: press one again on the audio side's behalf.
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (file.buffer->getDataLock());
        g.handleKobuEvent (on);
    });
}

TEST (SampleNodesStress, StretchPlayerBlocksWhilePitchAndFileChange)
{
    NodePropertyRegistry::ScopedReference registry;
    RampFile file (20000, 44100.0, 2);
    core::stretch_player<1> player;
    player.setParameter<4> (0.0);
    player.setExternalData (file.data(), 0);
    player.prepare ({ 44100.0, 128, 2 });

    runWhileChanging ([&]
    {
        NodeTestBuffer b (2, 128);
        b.processWith (player);
    },
    [&] (int i)
    {
        player.setParameter<2> ((double) (i % 25) - 12.0);

        if (i % 10 == 0)
            replaceFile (file, player, 5000 + i * 10);
    });
}

TEST (SampleNodesStress, NeuralBlocksWhileTheNetworkIsSwitched)
{
    NodePropertyRegistry::ScopedReference registry;
    kobu::NeuralNetwork::Ptr a (new kobu::NeuralNetwork ("a", nullptr)), b (new kobu::NeuralNetwork ("b", nullptr));
    math::neural<1> obj;
    obj.prepare ({ 44100.0, 64, 2 });

    runWhileChanging ([&]
    {
        NodeTestBuffer block (2, 64, 0.5f);
        block.processWith (obj);
        obj.reset();
    },
    [&] (int i)
    {
        auto& next = i % 2 == 0 ? *a : *b;
        obj.wantedHash = next.getRuntimeHash();
        obj.connect (&next, nullptr);
    });
}

} // namespace vantra::node_tests
