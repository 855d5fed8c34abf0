#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

class StreamingSamplerSound;

/** A sound that keeps its sample properties ("Root", "LoKey", "FileName", ...) and its streamed
    files itself, so that they can be reached on the sound alone: a script's sample object holds
    its sound and goes on reading and editing it after the sound's sampler went.

    The sampler's sounds mix it in; script code reaches them through it without a sampler
    header. An invalid id reads as void and writes nothing.
*/
class SamplePropertyHolder
{
public:
    virtual ~SamplePropertyHolder() = default;

    /** The value of a property: the stored one, or its default when none is stored. */
    virtual juce::var getSampleProperty (const juce::Identifier& id) const = 0;

    /** The range a new value of the property is clamped to, given the other properties. */
    virtual juce::Range<int> getPropertyRange (const juce::Identifier& id) const = 0;

    /** Writes a property (clamped, dependent properties adjusted), with undo when asked. */
    virtual void setSampleProperty (const juce::Identifier& id, const juce::var& newValue, bool useUndo) = 0;

    /** The text that editors and scripts show for a property. */
    virtual juce::String getPropertyAsText (const juce::Identifier& id) const = 0;

    /** The streamed file of the first microphone position (none when the sound has none). */
    virtual StreamingSamplerSound* getFirstMicrophoneSound() const noexcept = 0;
};

} // namespace kobu
