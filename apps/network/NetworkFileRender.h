#pragma once

#include "NetworkRender.h"

#include <juce_data_structures/juce_data_structures.h>

namespace vantra { class DspNetwork; }

namespace quillmere::network
{

/** Renders and checks a network file (a stored "Network" tree, XML or binary) through the
    interpreted network model, as a script module's network runs it.

    @code
    NetworkRender::Settings s;
    NetworkRender::Result r;
    auto ok = NetworkFileRender::render (juce::File ("Tone.xml"), s, input, r);   // s.networkId: the file's
    @endcode
*/
struct NetworkFileRender
{
    /** Loads the file, settles its network (settle()), sets the root parameters that the
        settings name ("--set"), prepares the network for "CompileChannelAmount" channels,
        settles it again and renders the input through it as NetworkRender::render() does (the
        network's id becomes the settings' id); a container setting that a node drove during a
        block is applied before the next one (DspNetwork::applyPendingSetupChanges()). The values are set before the network is
        prepared and reset, as a slot loaded with start values takes them, so that the render
        starts from them. Fails, naming the file or the valid
        choices, for a damaged file, an unknown root parameter or a value outside its range,
        settings or a render size that NetworkRender refuses, and a network with a node that
        could not be made or a node error once prepared (a stored parameter list that differs,
        which check() reports, is completed and rendered).
    */
    static juce::Result render (const juce::File& file, NetworkRender::Settings& settings,
                                const juce::AudioBuffer<float>& input, NetworkRender::Result& result);

    /** What check() found: the network's id and its errors, each with the id of its node. */
    struct CheckReport
    {
        juce::String networkId;
        juce::Array<std::pair<juce::String, juce::String>> errors;

        /** One line of JSON: "network" (the id) and "errors" (each with its "node" and
            "message").
        */
        juce::String toJson() const;
    };

    /** Loads the file and checks its network (check() of a tree). Fails only for a file that
        cannot be loaded (NetworkFile::readFile()).
    */
    static juce::Result check (const juce::File& file, CheckReport& report);

    /** Builds the network of a tree that passed NetworkFile (the network writes into the tree,
        as a loaded network does), settles it, prepares it (48 kHz, 512 samples), settles it
        again and processes one block of silence, then reports every error: the problems of the
        stored trees (nodes and a root that could not be made, stored parameter lists that
        differ from their nodes' definitions) and the nodes' errors.
    */
    static CheckReport check (const juce::ValueTree& networkTree);

    /** Does for a network what the product's message thread does for it once it is built and
        once it is prepared: delivers the messages that its nodes posted (the asynchronous
        listeners through which local cables find their peers, say) and runs its pending
        callbacks (connections that wait for nodes made later), in turns until a turn has
        neither a message to deliver nor a pending callback that completes; never more than
        maxSettleTurns turns. Call it on the message thread, which must have existed before the
        network was built (a message posted without a message manager is dropped).
    */
    static void settle (vantra::DspNetwork& network);

    static constexpr int maxSettleTurns = 64;
};

} // namespace quillmere::network
