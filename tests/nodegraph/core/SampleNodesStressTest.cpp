// The sample nodes and the neural node while another thread changes what they read: the
// granulator's frames and the stretch player's blocks while the slot's file is replaced (as its
// holder does, under the write side of the data lock) and its pitch changes, and the neural node
// while its network is switched back and forth (each switch makes, swaps and frees a copy).
// Also what the nodes over a slot do while other threads only read the slot's data (a second
// node binding it, an editor, a script) or the recorder's buffer (its hand-over): readers share
// the lock, so no lookup, note or block may fail beside them. Run under ThreadSanitizer in the stress leg.

#include "NodeTestBuffer.h"
#include "SampleNodeTestData.h"

#include "support/ReadersBeside.h"

#include "update/events/KobuEvent.h"
#include "complexdata/Table.h"
#include "nodegraph/core/file_player.h"
#include "nodegraph/core/granulator.h"
#include "nodegraph/core/recorder.h"
#include "nodegraph/core/stretch_player.h"
#include "nodegraph/core/table.h"
#include "nodegraph/math/complex_data_lut.h"
#include "nodegraph/math/neural.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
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

//==============================================================================
namespace slot_readers_beside
{
    /** One kind of attempt that reads a slot's data: what other threads read beside it, and
        the attempt itself, which says whether it was lost (nothing found, nothing played or
        recorded, the block left as it came).
    */
    struct SlotReadAttempt
    {
        std::function<void()> readBeside;
        std::function<bool()> attemptIsLost;
        std::shared_ptr<void> fixture;
    };

    /** Each reader describes the slot as a node, an editor or a script handle does when it
        binds it: under the read side of the data lock.
    */
    std::function<void()> describes (kobu::ComplexDataUIBase* data)
    {
        return [data] { juce::ignoreUnused (brel::ExternalData (data)); };
    }

    kobu::KobuEvent noteOn64()
    {
        kobu::KobuEvent e (kobu::KobuEvent::Type::NoteOn, 1, 64, 100);
        e.setEventId (1);
        return e;
    }

    bool isSilent (NodeTestBuffer& b)
    {
        for (auto& c : b.samples)
            if (std::any_of (c.begin(), c.end(), [] (float x) { return x != 0.0f; }))
                return false;

        return true;
    }

    SlotReadAttempt lookupOfANote()
    {
        auto file = std::make_shared<RampFile> (1000, 44100.0, 2);
        return { describes (file->buffer.get()), [file]
        {
            brel::EventSample s;
            return ! file->data().getEventSample (s, 64.0, 100) || s.left.isEmpty();
        }, file };
    }

    struct PlayerFixture
    {
        explicit PlayerFixture (double mode)
        {
            player.setExternalData (file.data(), 0);
            player.prepare ({ 44100.0, 32, 2 });
            player.setParameter<0> (mode);
        }

        NodePropertyRegistry::ScopedReference registry;
        RampFile file { 1000, 44100.0, 2 };
        core::file_player<1> player;
    };

    SlotReadAttempt filePlayerNoteOn()
    {
        auto f = std::make_shared<PlayerFixture> (2.0);
        return { describes (f->file.buffer.get()), [f]
        {
            // A plain file plays at its own pitch for every note; the fall-back for a lookup
            // that failed plays note 64 a fourth low (0.749).
            auto e = noteOn64();
            f->player.handleKobuEvent (e);
            return f->player.getPlaybackState (0).increment != 1.0;
        }, f };
    }

    SlotReadAttempt filePlayerBlock()
    {
        auto f = std::make_shared<PlayerFixture> (0.0);
        return { describes (f->file.buffer.get()), [f]
        {
            NodeTestBuffer b (2, 32);
            return isSilent (b.processWith (f->player));
        }, f };
    }

    struct GranulatorFixture
    {
        GranulatorFixture()
        {
            g.setRandomSeed (3);
            g.setExternalData (file.data(), 0);
            g.prepare ({ 44100.0, 32, 2 });
            g.setGrainSize (20.0);
            g.setDensity (0.99);

            auto e = noteOn64();
            g.handleKobuEvent (e);

            for (int i = 0; i < 100 && g.getNumActiveGrains() == 0; ++i)
            {
                NodeTestBuffer b (2, 32);
                b.processWith (g);
            }

            EXPECT_GT (g.getNumActiveGrains(), 0) << "no grain started";
        }

        RampFile file { 20000, 44100.0, 2 };
        core::granulator g;
    };

    SlotReadAttempt granulatorBlock()
    {
        auto f = std::make_shared<GranulatorFixture>();
        return { describes (f->file.buffer.get()), [f]
        {
            // While a note is held grains follow each other (one every 400 samples, 882
            // long), so every block of 32 carries sound.
            NodeTestBuffer b (2, 32);
            return isSilent (b.processWith (f->g));
        }, f };
    }

    /** A node that shapes its input through a table of its own (the table shaper, the look-up
        table node): the table starts as the diagonal, so -0.5 never comes out as it went in.
    */
    template <typename Node>
    struct TableNodeFixture
    {
        TableNodeFixture()
        {
            node.prepare ({ 44100.0, 32, 1 });
            node.setExternalData (brel::ExternalData (table.get()), 0);
        }

        kobu::SampleLookupTable::Ptr table { new kobu::SampleLookupTable() };
        Node node;
    };

    template <typename Node>
    SlotReadAttempt tableNodeBlock()
    {
        auto f = std::make_shared<TableNodeFixture<Node>>();
        return { describes (f->table.get()), [f]
        {
            NodeTestBuffer b (1, 8, -0.5f);
            return b.processWith (f->node)[0][7] == -0.5f;
        }, f };
    }

    struct RecorderFixture
    {
        RecorderFixture()
        {
            slot->setGlobalUIUpdater (&updater);
            node.setExternalData (brel::ExternalData (slot.get()), 0);
            node.prepare ({ 44100.0, 32, 2 });
            node.setParameter<1> (10000.0);
            node.handleTimerTick();
            node.setParameter<0> (1.0);
        }

        kobu::PooledUIUpdater updater;
        kobu::MultiChannelAudioBuffer::Ptr slot { new kobu::MultiChannelAudioBuffer() };
        core::recorder node;
    };

    SlotReadAttempt recorderBlock()
    {
        auto f = std::make_shared<RecorderFixture>();

        // The hand-over of a recording reads the record buffer under the read side of its lock.
        return { [f] { kobu::ReadWriteSpinLock::ScopedReadLock sl (f->node.getBufferLock()); }, [f]
        {
            // A full recording starts again.
            if (f->node.getState() != core::recorder::State::Recording)
                f->node.setParameter<0> (1.0);

            const auto before = f->node.getWritePosition();
            NodeTestBuffer b (2, 8, 0.5f);
            b.processWith (f->node);
            return f->node.getWritePosition() == before;
        }, f };
    }
} // namespace slot_readers_beside

TEST (SampleNodesStress, NoLookupNoteOrBlockIsLostBesideOtherReadersOfTheSlot)
{
    using namespace slot_readers_beside;

    const struct { const char* what; SlotReadAttempt (*make)(); } cases[] = {
        { "the lookup of a note", lookupOfANote },
        { "a note-on of the file player in MIDI mode", filePlayerNoteOn },
        { "a block of the file player", filePlayerBlock },
        { "a block of the granulator", granulatorBlock },
        { "a block of the table shaper", tableNodeBlock<core::table> },
        { "a block of the look-up table node", tableNodeBlock<math::complex_data_lut<512>> },
        { "a block of the recorder", recorderBlock },
    };

    for (const auto& c : cases)
    {
        auto attempt = c.make();
        kobu::test::ReadersBeside readers (attempt.readBeside);

        const auto losses = readers.countLosses ([&] (int) { return attempt.attemptIsLost(); }, 200000, 200000);
        ASSERT_TRUE (losses.readersRan) << c.what << ": the readers did not run";
        EXPECT_EQ (losses.numLost, 0) << c.what << ": " << losses;
    }
}

} // namespace vantra::node_tests
