#pragma once

#include "scripting/objects/ScriptingModuleHandle.h"

namespace kobu
{
class MultiChannelAudioBuffer;
}

namespace kobu::ScriptingObjects
{

/** The script object "AudioSampleProcessor": the handle to a module that plays or processes
    one loaded audio file (the audio-loop generator, the convolution reverb, any module whose
    first audio-file slot holds the file).

    Besides the attribute and bypass methods of every module handle it loads a file
    ("setFile", a pool reference), reads the file's reference ("getFilename") and length
    ("getTotalLengthInSamples"), sets and reads the played sample range ("setSampleRange",
    "getSampleRange", "getSampleStart", "getSampleLength") and reads the loop clipped to that
    range ("getLoopRange", absolute or relative to the range's start). "getAudioFile" hands out
    an "AudioFile" object for one of the module's audio-file slots.

    The constants are the module's attribute ids (no "ScriptParameters"). The buffer is asked
    for anew at every call; a module that is gone, or that has no audio-file slot, makes the
    methods return their neutral results without a script error. The buffer guards its data
    with its own lock.
*/
class ScriptingAudioSampleProcessor : public ScriptingModuleHandle
{
public:
    ScriptingAudioSampleProcessor (ProcessorWithScriptingContent* processor, Processor* module);
    ~ScriptingAudioSampleProcessor() override;

    juce::Identifier getObjectName() const override     { return "AudioSampleProcessor"; }

    int getSampleLength() const;
    void setSampleRange (int start, int end);
    juce::var getSampleRange() const;
    juce::var getTotalLengthInSamples() const;
    juce::var getLoopRange (bool relativeToRange) const;
    void setFile (const juce::String& reference);
    juce::var getAudioFile (int slotIndex);
    juce::String getFilename() const;
    int getSampleStart() const;

    /** The loop of a buffer clipped to its sample range: the range itself when the loop is
        empty or starts at or past the range's end; relative subtracts the range's start.
    */
    static juce::Range<int> getClippedLoop (juce::Range<int> sampleRange, juce::Range<int> loopRange, bool relative) noexcept;

private:
    /** The module's first audio file, or null. */
    MultiChannelAudioBuffer* getBuffer() const;

    JUCE_DECLARE_NON_COPYABLE (ScriptingAudioSampleProcessor)
};

} // namespace kobu::ScriptingObjects
