#pragma once

#include "core/effects/RoutableProcessor.h"

/*  The start of the compiled-network hosts: the part that every host of a compiled node
    network shares. The node graph and the compiled networks are not part of this build yet,
    so a host never holds a network: it knows the channels it would render and leaves the audio
    as it is.
*/

namespace brel::Types
{

/** What a hosted network resets voices through: a polyphonic host hands it to the networks it
    loads.
*/
class VoiceResetter
{
public:
    virtual ~VoiceResetter() = default;

    /** Resets one voice, or every voice. */
    virtual void onVoiceReset (bool allVoices, int voiceIndex) = 0;

    /** The number of voices that sound now. */
    virtual int getNumActiveVoices() const = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (VoiceResetter)
};

} // namespace brel::Types

namespace kobu
{

class MainController;

/** The common part of the modules that host one compiled node network, chosen by name. */
class HardcodedSwappableEffect
{
public:
    HardcodedSwappableEffect (MainController* mc, bool isPolyphonic);
    virtual ~HardcodedSwappableEffect();

    bool isPolyphonicHost() const noexcept                      { return polyphonic; }

    /** The name of the hosted network; empty while none is loaded. */
    juce::String getCurrentEffectId() const                     { return currentNetworkId; }

    /** The channel count of the hosted network (0 while none is loaded). */
    int getNumNetworkChannels() const noexcept                  { return numChannels; }

    /** Rebuilds the list of rendered channels: for each source channel in order, the
        destination that the matrix connects it to when that lies below the destination count.
        Returns whether the list is as long as the hosted network's channel count (false while
        none is loaded), and keeps the answer.
    */
    bool updateRenderedChannels (const RoutableProcessor::MatrixData& matrix);

    const juce::Array<int>& getRenderedChannels() const noexcept { return renderedChannels; }
    bool channelCountMatches() const noexcept                   { return channelsMatch; }

    /** The voice resetter that hosted networks reset voices through (polyphonic hosts). */
    void setVoiceResetter (brel::Types::VoiceResetter* r)       { voiceResetter = r; }
    brel::Types::VoiceResetter* getVoiceResetter() const;

private:
    MainController* hostController;
    const bool polyphonic;
    juce::String currentNetworkId;
    int numChannels = 0;
    juce::Array<int> renderedChannels;
    bool channelsMatch = false;
    juce::WeakReference<brel::Types::VoiceResetter> voiceResetter;

    JUCE_DECLARE_NON_COPYABLE (HardcodedSwappableEffect)
};

} // namespace kobu
