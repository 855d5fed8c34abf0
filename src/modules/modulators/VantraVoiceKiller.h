#pragma once

#include "core/modulation/Modulator.h"
#include "nodegraph/core/VoiceResetter.h"

namespace kobu
{

/** "VantraVoiceKiller": ends a voice when a node network of its sound generator says so.

    It sits in the gain chain of a sound generator that renders its voices through networks
    and gives exactly 1 for every voice, so it changes no gain. A voice counts as playing from
    its start until the network resets it (an envelope node's gate closing for it ends in
    onVoiceReset()); note-offs change nothing. Once every envelope of the gain chain reports a
    voice as ended, the sound generator ends it. It has no attributes ("Monophonic" and
    "Retrigger" read 0 and change nothing) and is always a gain modulator.

    300 ms after it is made (when the module tree around it stands) it looks, once, on the
    message thread, for the sound generator whose gain chain holds it and becomes the voice
    resetter of that generator's networks. In any other place it is never connected; a killer
    deleted before then does nothing.

    The voice flags are atomic: the audio thread starts voices while a network may reset them.
*/
class VantraVoiceKiller : public EnvelopeModulator,
                          public brel::Types::VoiceResetter
{
public:
    /** The state of one voice: started and not reset since. */
    struct State : public ModulatorState
    {
        using ModulatorState::ModulatorState;

        std::atomic<bool> active { false };
    };

    VantraVoiceKiller (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~VantraVoiceKiller() override;

    juce::Identifier getType() const override               { return "VantraVoiceKiller"; }
    juce::String getName() const override                   { return "Vantra Voice Killer"; }
    juce::String getDescription() const override            { return "kills the voices from a vantra envelope's gate output"; }

    float getAttribute (int) const override                 { return 0.0f; }
    float getDefaultValue (int) const override              { return 0.0f; }
    void setInternalAttribute (int, float) override         {}

    //==============================================================================
    ModulatorState* createVoiceState (int voiceIndex) const override { return new State (voiceIndex); }

    float startVoice (int voiceIndex) override;
    void stopVoice (int) override                           {}
    void reset (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override;
    void handleKobuEvent (const KobuEvent&) override        {}
    void calculateBlock (int startIndex, int numValues) override;

    //==============================================================================
    /** Ends one voice (or every voice with allVoices). */
    void onVoiceReset (bool allVoices, int voiceIndex) override;

    /** The number of voices started and not reset since. */
    int getNumActiveVoices() const override;

    bool usesVoiceResets() const override                   { return true; }

    //==============================================================================
    /** The delayed look-up (see the class); nothing once the killer is connected or gave up. */
    void connectToVoiceResetter();

    /** True once the killer is connected, or gave up because it sits in the wrong chain. */
    bool isConnected() const noexcept                       { return connected; }

    /** The delay of the look-up after construction. */
    static constexpr int connectDelayMilliseconds = 300;

private:
    State* getState (int voiceIndex) const noexcept;

    bool connected = false;

    JUCE_DECLARE_NON_COPYABLE (VantraVoiceKiller)
};

} // namespace kobu
