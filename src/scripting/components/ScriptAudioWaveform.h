#pragma once

#include "complexdata/MultiChannelAudioBuffer.h"
#include "scripting/components/ComplexDataScriptComponent.h"

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    A waveform of a script interface ("ScriptAudioWaveform", "Content.addAudioWaveform"),
    showing an audio file with its sample range and a playback position: its own file, a
    module's ("processorId" and "sampleIndex") or a data reference's (see
    ComplexDataScriptComponent).

    A new waveform is 200 x 100 with an empty file of its own. Its saved state is the file's
    reference ("data") and the range in samples ("rangeStart", "rangeEnd"); a state of the
    older form with only "fileName" loads that; a state without either leaves the file as it
    is (it may be a module's), an empty text unloads it.

    "opaque", "showLines", "showFileName", "enableRange" and "loadWithLeftClick" say how the
    display draws and what the mouse does there; "itemColour3" is stored only.

    The script methods: "referToData", "getRangeStart", "getRangeEnd", "setDefaultFolder",
    "registerAtParent", "setPlaybackPosition".
*/
class Content::ScriptAudioWaveform : public Content::ComplexDataScriptComponent
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptAudioWaveform>;

    ScriptAudioWaveform (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);
    ~ScriptAudioWaveform() override;

    static juce::Identifier getStaticObjectName()           { static const juce::Identifier name ("ScriptAudioWaveform"); return name; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }
    juce::Identifier getIndexPropertyId() const override    { return "sampleIndex"; }

    using ComplexDataScriptComponent::getAudioFile;

    /** The audio file shown (the own one while nothing else resolves), or null when the
        linked holder has none at "sampleIndex". Any thread.
    */
    MultiChannelAudioBuffer* getAudioFile() const noexcept;

    /** The range of the file shown, in samples; 0 without a file. */
    int getRangeStart() const noexcept;
    int getRangeEnd() const noexcept;

    /** Shows a playback position: the normalised position within the current range becomes
        the file's display position, as a sample offset from the range start (0.5 of a range
        from 1000 to 3000 shows 1000). Nothing without a file.
    */
    void setPlaybackPosition (double normalisedPosition);

    /** Where the file browser of the displays opens, for a script File object; anything else,
        or a file whose loader has no such folder, changes nothing.
    */
    void setDefaultFolder (const juce::var& folder);

    /** For "processorId": the modules with audio files, then every sampler below the sound
        generator that holds the script processor, in tree order.
    */
    juce::StringArray getOptionsForProperty (const juce::Identifier& id) const override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** Unloads the own file; a module's or a reference's file stays as it is. */
    void resetValueToDefault() override;

protected:
    void deactivateDefaultProperties() override;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptAudioWaveform)
    JUCE_DECLARE_NON_COPYABLE (ScriptAudioWaveform)
};

} // namespace kobu::ScriptingApi
