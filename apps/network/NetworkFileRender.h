#pragma once

#include "NetworkRender.h"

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
    /** Loads the file, prepares its network for "CompileChannelAmount" channels and renders the
        input through it as NetworkRender::render() does (the network's id becomes the
        settings' id; "--set" names its root parameters). Fails, naming the file or the valid
        choices, for a damaged file, an unknown root parameter or a value outside its range,
        and a network that holds errors once prepared.
    */
    static juce::Result render (const juce::File& file, NetworkRender::Settings& settings,
                                const juce::AudioBuffer<float>& input, NetworkRender::Result& result);

    /** Loads the file, prepares its network (48 kHz, 512 samples) and processes one block of
        silence; json is then one line with "network" (the id) and "errors" (each with its
        "node" and "message"). Fails only for a file that cannot be loaded.
    */
    static juce::Result check (const juce::File& file, juce::String& json);
};

} // namespace quillmere::network
