// The event data nodes on the instance's event table, and the routing matrix node with its
// stored "EmbeddedData".

#include "RoutingTestNetwork.h"

#include "core/effects/dynamic_matrix.h"
#include "update/events/KobuEvent.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "nodegraph/routing/event_data.h"

namespace vantra::routing_tests::eventdata
{

// Builds event data writers and readers by hand and inside networks, and runs the matrix node on
// short ramps of audio. A note-on goes first through the writer, which stores its value in the
// manager's table, and then through the reader, which hands that value out as modulation. The
// nodes are not given the manager itself: the table reaches them through the tempo syncer in the
// PrepareSpecs, or through the controller that a network belongs to. The matrix tests change
// connections on the node's matrix object and compare audio, meters or the text stored in the
// EmbeddedData property.
kobu::KobuEvent noteOn (juce::uint16 eventId)
{
    kobu::KobuEvent e (kobu::KobuEvent::Type::NoteOn, 1, 60, 100);
    e.setEventId (eventId);
    return e;
}

TEST (EventDataNodes, AWriterStoresPerNoteAndAReaderReadsItBack)
{
    NodePropertyRegistry::ScopedReference registry;
    routing::GlobalRoutingManager manager;
    brel::Types::DllBoundaryTempoSyncer syncer;
    // The binding comes before prepare, because the specs carry the syncer and through it the
    // table.
    syncer.setEventDataStorage (&manager.getEventDataStorage());

    for (const bool poly : { false, true })
    {
        SCOPED_TRACE (poly ? "256 voices" : "one voice");
        brel::Types::PolyHandler voice { true };
        // Voice 2 stands for a sounding voice in the 256-voice pass. In the other pass the specs
        // carry a null handler.
        voice.setVoiceIndex (poly ? 2 : -1);
        OpaqueNode writer, reader;

        if (poly)
        {
            writer.create<routing::event_data_writer<256>>();
            reader.create<routing::event_data_reader<256>>();
        }
        else
        {
            writer.create<routing::event_data_writer<1>>();
            reader.create<routing::event_data_reader<1>>();
        }

        PrepareSpecs specs { 48000.0, 64, 2, poly ? &voice : nullptr, &syncer };
        writer.prepare (specs);
        reader.prepare (specs);
        // For both nodes parameter 0 selects the slot, so writer and reader must agree on 3.
        // Parameter 1 differs between them: on the writer it is the value to store, on the reader
        // it turns on the static mode used further down.
        writer.setParameter (0, 3.0);
        writer.setParameter (1, 0.25);
        reader.setParameter (0, 3.0);

        auto e = noteOn (1029);
        writer.handleKobuEvent (e);
        reader.handleKobuEvent (e);

        // Event id 1029 lands in row 5, which is 1029 - 1024, and the slot gives column 3. The
        // entry keeps the full id, so that events sharing a row can be told apart.
        const auto& entry = manager.getEventDataStorage().table[5][3];
        EXPECT_EQ (entry.eventId, 1029);
        EXPECT_EQ (entry.value, 0.25);

        // Outside the static mode the reader reports the value again on each call, without a new
        // event.
        for (int block = 0; block < 3; ++block)
        {
            double v = -1.0;
            EXPECT_TRUE (reader.handleModulation (v));
            EXPECT_EQ (v, 0.25);
        }

        // Static: read once at the note-on and handed out once.
        reader.setParameter (1, 1.0);
        // The same note-on is sent again, since the earlier one came before the mode was switched.
        reader.handleKobuEvent (e);
        double v = 0.0;
        EXPECT_TRUE (reader.handleModulation (v));
        EXPECT_FALSE (reader.handleModulation (v));

        // Both passes use the same event id, slot and value, so an entry left by the first would
        // let the second succeed without its writer storing anything.
        manager.getEventDataStorage() = {};
    }

    // The fraction is cut off, so 2.9 gives 2. A negative value is not raised to 0 but gives 16,
    // the same index as 16.0.
    EXPECT_EQ (routing::event_data_base::toSlotIndex (2.9), 2);
    EXPECT_EQ (routing::event_data_base::toSlotIndex (16.0), 16);
    EXPECT_EQ (routing::event_data_base::toSlotIndex (-1.0), 16);
}

TEST (EventDataNodes, PreparingWithoutAManagerFails)
{
    NodePropertyRegistry::ScopedReference registry;
    // Without a controller holder the network has no manager to take a table from.
    RoutingTestNetwork n (true);
    auto* reader = n.add ("routing.event_data_reader", "r");
    n.prepare (48000.0, 64, 2);

    // A failed prepare does not throw here. It leaves an error on the node, where it can be read
    // afterwards.
    const auto errors = n.network.getErrors (reader);
    ASSERT_EQ (errors.size(), 1);
    EXPECT_EQ (errors[0].toString(), "No global routing manager present.");
}

TEST (EventDataNodes, NetworksOfAnInstanceWithAManagerBindToItsTable)
{
    ControllerHolder holder;
    NodePropertyRegistry::ScopedReference registry;
    auto manager = routing::GlobalRoutingManager::getOrCreate (holder.mc);
    RoutingTestNetwork n (true, &holder);
    auto* writer = n.add ("routing.event_data_writer", "w");
    n.prepare (48000.0, 64, 2);
    EXPECT_TRUE (n.network.getErrors (writer).isEmpty());

    // This network shares the holder, so a manager is present. The error below therefore concerns
    // the writer's place in a network that is not polyphonic.
    RoutingTestNetwork mono (false, &holder, "mono");
    auto* outside = mono.add ("routing.event_data_writer", "w");
    mono.prepare (48000.0, 64, 2);
    ASSERT_EQ (mono.network.getErrors (outside).size(), 1);
    EXPECT_EQ (mono.network.getErrors (outside)[0].toString(), "Can't find suitable parent node");
}

//==============================================================================
struct MatrixNetwork
{
    MatrixNetwork (int numChannels)
    {
        // The type is registered before add, which looks the node up by its name.
        routing::dynamic_matrix::registerNodeType();
        node = n.add ("routing.matrix", "m");
        n.prepare (48000.0, 16, numChannels);
    }

    routing::dynamic_matrix& matrix()
    {
        // Neither cast is checked, so this relies on the node being the matrix that the
        // constructor added.
        return *static_cast<routing::dynamic_matrix*> (static_cast<WrapperNode*> (node)->getObjectPtr());
    }

    // Declared ahead of the network, the registry reference is taken first and released last.
    NodePropertyRegistry::ScopedReference registry;
    RoutingTestNetwork n;
    NodeBase* node = nullptr;
};

// Channel c holds (c + 1) * 0.01 * (i + 1) at sample i. At one sample position the channels all
// differ, for example 0.04 and 0.08 at i = 3, so a swapped or missing channel shows up.
std::vector<std::vector<float>> rampChannels (int numChannels)
{
    std::vector<std::vector<float>> audio ((size_t) numChannels, std::vector<float> (16));

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < 16; ++i)
            audio[(size_t) c][(size_t) i] = (float) (c + 1) * 0.01f * (float) (i + 1);

    return audio;
}

TEST (RoutingMatrixNode, RoutesSumsAndPassesWideBlocks)
{
    {
        MatrixNetwork m (2);
        ASSERT_NE (m.node, nullptr);
        auto audio = rampChannels (2);
        const auto input = audio;
        m.n.process (audio, 16);
        EXPECT_EQ (audio, input) << "the default matrix passes";

        m.matrix().getMatrix().addConnection (0, 1);
        m.matrix().getMatrix().addConnection (1, 1);
        // The first pass left the audio equal to the input, so this second pass can still be
        // compared with it.
        m.n.process (audio, 16);

        for (int i = 0; i < 16; ++i)
        {
            // Source 0 has a single destination: connecting it to 1 replaced its default route to
            // 0, which leaves output 0 silent. At i = 3 output 1 is 0.04 + 0.08 = 0.12.
            EXPECT_EQ (audio[0][(size_t) i], 0.0f);
            EXPECT_FLOAT_EQ (audio[1][(size_t) i], input[0][(size_t) i] + input[1][(size_t) i]);
        }
    }

    MatrixNetwork wide (10);
    wide.matrix().getMatrix().addMeterWatcher (0);
    auto audio = rampChannels (10);
    const auto input = audio;
    wide.n.process (audio, 16);
    EXPECT_EQ (audio, input);
    EXPECT_GT (wide.matrix().getMatrix().getSourcePeak (0), 0.0f) << "watched channels are still metered";
    wide.matrix().getMatrix().removeMeterWatcher (0);
}

TEST (RoutingMatrixNode, EmbeddedDataRestoresAndRefusesBadText)
{
    MatrixNetwork m (2);
    auto& matrix = m.matrix();
    const auto defaultText = matrix.getEmbeddedData();
    EXPECT_TRUE (routing::dynamic_matrix::decodeEmbeddedData (defaultText).isValid());

    matrix.getMatrix().addConnection (0, 1);
    const auto crossed = matrix.getEmbeddedData();
    EXPECT_NE (crossed, defaultText);
    EXPECT_EQ (matrix.getDestination (0), 1);

    // Setting the property is enough to load the matrix, with no further call.
    m.node->setNodeProperty ("EmbeddedData", defaultText);
    EXPECT_EQ (matrix.getDestination (0), 0);

    // Text that is no matrix changes nothing.
    juce::MemoryOutputStream deep;
    {
        // The stream sits in its own scope because the compressor writes its last bytes when it is
        // destroyed. Reading the memory block earlier would give a cut-off text, refused for the
        // wrong reason.
        juce::GZIPCompressorOutputStream zip (deep, 9);
        juce::ValueTree outer ("RoutingMatrix");
        outer.appendChild (juce::ValueTree ("Child"), nullptr);
        outer.writeToStream (zip);
    }

    for (const auto& bad : { juce::String ("12.abc"), juce::String ("999999999.AAAA"), juce::String ("nonsense"),
                             deep.getMemoryBlock().toBase64Encoding() })
    {
        // Each round starts from the crossed matrix, whose destination 1 differs from the default
        // 0. A refusal that fell back to the default would be noticed.
        m.node->setNodeProperty ("EmbeddedData", crossed);
        m.node->setNodeProperty ("EmbeddedData", bad);
        EXPECT_EQ (matrix.getDestination (0), 1) << bad;
    }
}

} // namespace vantra::routing_tests::eventdata
