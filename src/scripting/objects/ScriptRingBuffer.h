#pragma once

#include "complexdata/SimpleRingBuffer.h"
#include "scripting/objects/ScriptComplexDataReferenceBase.h"

namespace kobu::ScriptingObjects
{

/** The script reference "DisplayBuffer" to a display buffer (kobu::SimpleRingBuffer) of a
    holder: reads its data into script buffers, draws it as a path, changes its properties and
    switches it on and off, and stores or restores the state of its property object.

    It reads the ring's read buffer, the copy in time order that the ring refreshes at each of
    its display ticks, never the samples the audio thread is writing. A buffer that refers to
    the read buffer keeps its values alive when a resize replaces them or the ring goes. Without its ring (the holder went, or there is none at the index) the methods
    do nothing and answer void, an empty buffer, an empty path or "".
*/
class ScriptRingBuffer : public ScriptComplexDataReferenceBase
{
public:
    ScriptRingBuffer (ProcessorWithScriptingContent* processor, int index, brel::ExternalDataHolder* holder = nullptr);

    juce::Identifier getObjectName() const override     { return "DisplayBuffer"; }

    SimpleRingBuffer* getRingBuffer() const noexcept    { return dynamic_cast<SimpleRingBuffer*> (getDataObject()); }

    /** A buffer over the read buffer's first channel (not a copy: it changes at each display
        tick), or void without a ring.
    */
    juce::var getReadBuffer() const;

    /** The first channel at another length: every sample at ratios below 2, else the middle of
        the lowest and highest sample of each stretch (see the class). Always numValues long;
        at the ring's own length the buffer over the channel that getReadBuffer() gives.
    */
    juce::var getResizedBuffer (int numValues) const;

    /** The data drawn into the target area: the samples of the source range's third number on,
        values from max (first number, -1) to min (second number, 1), closed at startValue.
    */
    juce::var createPath (const juce::var& targetArea, const juce::var& sourceRange, const juce::var& startValue) const;

    /** Passes each property of the object to the ring's property object. */
    void setRingBufferProperties (const juce::var& properties);

    /** Copies the read buffer into a buffer of its length (the first channel) or into an array of one
        buffer per channel; buffers of another length are skipped.
    */
    void copyReadBuffer (const juce::var& target);

    void setActive (bool shouldBeActive);

    /** The state of the ring's property object as text (empty for the display kinds that keep
        none, or without a ring).
    */
    juce::String toBase64() const;

    /** Restores the property object's state from a text, as one transaction of the main
        controller's undo manager when asked (undo restores the state the object had before).
        Kinds that keep no state ignore the text.
    */
    void fromBase64 (const juce::String& text, bool useUndoManager);

private:
    struct B64Action;

    /** A buffer over the read buffer's first channel (empty for an empty ring); call it under
        the ring's read lock.
    */
    static juce::var viewOfFirstChannel (const SimpleRingBuffer& ring);
};

} // namespace kobu::ScriptingObjects
