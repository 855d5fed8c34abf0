#pragma once

#include <juce_core/juce_core.h>

/*  The names that routing matrices and the send modules add to the module state tree. They are
    a file format (module states of the host state, of user presets and of the embedded module
    tree): never change a text.
*/

namespace kobu::RoutingMatrixIds
{
    const juce::Identifier RoutingMatrix ("RoutingMatrix");
    const juce::Identifier NumSourceChannels ("NumSourceChannels");

    /** The prefix of a source channel's audio connection: "Channel0", "Channel1", ... */
    const juce::String channelPrefix ("Channel");

    /** The prefix of a source channel's send connection: "Send0", "Send1", ... */
    const juce::String sendPrefix ("Send");
} // namespace kobu::RoutingMatrixIds

namespace kobu::SendEffectIds
{
    const juce::Identifier Gain ("Gain");
    const juce::Identifier ChannelOffset ("ChannelOffset");
    const juce::Identifier SendIndex ("SendIndex");
    const juce::Identifier Smoothing ("Smoothing");
} // namespace kobu::SendEffectIds
