#pragma once

#include <juce_core/juce_core.h>

namespace brel::Types
{

/** What a hosted network ends voices through: a polyphonic host (or the voice-killer
    envelope) registers itself with the voice handler of the networks it runs, and the
    network's voice-management nodes send their resets to it through that handler.

    The current voice index names the voice that the host is starting in its network right
    now (-1 when none): a reset that the network sends for that voice while it is reset for
    the new note is not the end of the voice and is not passed on. It is set and read on the
    audio thread only.

    onVoiceReset() and getNumActiveVoices() may be called on the audio thread and on the
    message thread at the same time: implementations keep their voice flags atomic and never
    allocate, lock or wait in them.
*/
class VoiceResetter
{
public:
    /** Handlers that still hold the resetter read it as gone from now on. */
    virtual ~VoiceResetter()                            { masterReference.clear(); }

    /** Ends one voice, or every voice. */
    virtual void onVoiceReset (bool allVoices, int voiceIndex) = 0;

    /** The number of voices that sound now. */
    virtual int getNumActiveVoices() const = 0;

    /** Whether the host ends its voices through these resets (and not on its own). */
    virtual bool usesVoiceResets() const                { return false; }

    int currentVoiceIndex = -1;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (VoiceResetter)
};

} // namespace brel::Types
