#pragma once

#include "core/effects/RoutableProcessor.h"
#include "nodegraph/NodeProperty.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"

#include <array>
#include <atomic>

namespace vantra
{
class NodeBase;
}

namespace vantra::routing
{

/** "matrix": routes its channels through a channel-routing matrix. Each source channel feeds
    at most one destination channel and one further send destination; a destination reached
    by several sources carries their sum, one reached by none is silent. Blocks of more than
    8 channels pass unchanged (their peaks are still metered).

    The matrix's state is kept as text in the node property "EmbeddedData" (the matrix tree
    in JUCE's value-tree stream form, gzip-compressed, as memory-block base-64 text). Stored
    text is checked before it is decoded (see decodeEmbeddedData()); text that does not pass
    changes nothing.

    The class lives beside the modules' routing matrix, which node code cannot include: what
    builds networks hands its creator to the routing family once (registerNodeType()), the
    main controller in the plug-in, the network tool's holder outside it.

    Threads: the tables are rebuilt on the thread that changes the matrix and read by the
    audio thread; each source channel's destination and send are one atomic word, so a
    channel never sees half of an update.
*/
class dynamic_matrix : public kobu::RoutableProcessor
{
public:
    dynamic_matrix();
    ~dynamic_matrix() override;

    /** Gives the routing family the creator of "matrix" nodes (once is enough). */
    static void registerNodeType();

    static constexpr bool isPolyphonic()                    { return false; }
    static juce::String getDescription()                    { return "A dynamic routing matrix for any arbitrary channel routing"; }

    void initialise (void* ownerNode);
    void prepare (const PrepareSpecs& specs);
    void reset() noexcept                                   {}

    void process (ProcessData& d) noexcept;

    template <typename FrameType>
    void processFrame (FrameType& frame) noexcept
    {
        constexpr int n = (int) std::tuple_size_v<FrameType>;
        routeFrame (frame.data(), n);
    }

    void numSourceChannelsChanged() override                { updateFromMatrix(); }
    void numDestinationChannelsChanged() override           { updateFromMatrix(); }
    void connectionChanged() override                       { updateFromMatrix(); }

    /** Writes the matrix into "EmbeddedData" and rebuilds the routing tables. */
    void updateFromMatrix();

    /** Restores the matrix from "EmbeddedData" text (nothing for empty or refused text). */
    void updateData (const juce::Identifier& id, const juce::var& newValue);

    /** The destination and the send of a source channel (-1 for none). */
    int getDestination (int source) const noexcept          { return juce::isPositiveAndBelow (source, 16) ? unpackDestination (routes[(size_t) source].load()) : -1; }
    int getSend (int source) const noexcept                 { return juce::isPositiveAndBelow (source, 16) ? unpackSend (routes[(size_t) source].load()) : -1; }

    juce::String getEmbeddedData() const                    { return embeddedData.getValue(); }

    /** The text form of a matrix tree. */
    static juce::String encodeEmbeddedData (const juce::ValueTree& matrixTree);

    /** The matrix tree of a text, after checking it: at most 64 KiB of text, valid base-64
        whose byte count agrees, gzip data that inflates to at most 64 KiB, and a stream that
        holds one "RoutingMatrix" tree without children whose at most 64 properties are plain
        numbers or texts. Anything else gives an invalid tree.
    */
    static juce::ValueTree decodeEmbeddedData (const juce::String& text);

private:
    static int unpackDestination (juce::uint32 packed) noexcept { return (int) (juce::int8) (packed & 0xFF); }
    static int unpackSend (juce::uint32 packed) noexcept        { return (int) (juce::int8) ((packed >> 8) & 0xFF); }
    static juce::uint32 pack (int destination, int send) noexcept
    {
        return (juce::uint32) (juce::uint8) (juce::int8) destination | ((juce::uint32) (juce::uint8) (juce::int8) send << 8);
    }

    /** The routes of the first channels as plain numbers, with routes to channels beyond
        them dropped.
    */
    struct RouteTable
    {
        int destination[8] {};
        int send[8] {};
        int numChannels = 0;
        bool identity = false;
    };

    RouteTable takeRoutes (int numChannels) const noexcept;
    void routeFrame (float* frame, int numChannels) noexcept;

    juce::HeapBlock<float> scratch;
    int scratchSize = 0;
    bool updating = false;
    juce::UndoManager* undoManager = nullptr;
    std::array<std::atomic<juce::uint32>, 16> routes;
    NodePropertyT<juce::String> embeddedData { "EmbeddedData", juce::String() };
    NodeBase* wrappingNode = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (dynamic_matrix)
};

} // namespace vantra::routing
