#pragma once

#include "complexdata/MultiChannelAudioBuffer.h"
#include "scripting/objects/ScriptComplexDataReferenceBase.h"

namespace kobu::ScriptingObjects
{

/** The script reference "AudioFile" to an audio file of a holder: the loaded reference, the
    sample range and loop range, the samples of the range as buffers that show them, and
    loading from a reference text or from script buffers. Without its data every method does
    nothing and answers 0, "" or void.
*/
class ScriptAudioFile : public ScriptComplexDataReferenceBase
{
public:
    ScriptAudioFile (ProcessorWithScriptingContent* processor, int index, brel::ExternalDataHolder* holder = nullptr);

    juce::Identifier getObjectName() const override;

    MultiChannelAudioBuffer* getAudioFile() const noexcept  { return dynamic_cast<MultiChannelAudioBuffer*> (getDataObject()); }

    /** Limits the range to the loaded audio; an empty range (or nothing loaded) unloads it. */
    void setRange (int start, int end);

    /** The loop range inside the sample range, relative to its start when asked. */
    juce::var getLoopRange (bool relative) const;

    /** One buffer per channel of the range, showing the samples (not a copy). */
    juce::var getContent() const;

    /** Loads script buffers (one, or an array of up to 16 channels) at the sample rate. */
    void loadBuffer (const juce::var& bufferData, double sampleRate, const juce::var& loopRange);
};

} // namespace kobu::ScriptingObjects
