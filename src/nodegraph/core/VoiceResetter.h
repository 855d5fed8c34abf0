#pragma once

#include <juce_core/juce_core.h>

namespace brel::Types
{

/** What a hosted network resets voices through: a polyphonic host (or a voice-killer module)
    implements it and registers it with the network's voice handler, whose
    sendVoiceResetMessage() the voice nodes call.

    onVoiceReset() and getNumActiveVoices() may be called on the audio thread and on the
    message thread at the same time: implementations keep their voice flags atomic and never
    allocate, lock or wait in them.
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
