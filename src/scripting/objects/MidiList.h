#pragma once

#include "scripting/api/AssignableObject.h"
#include "scripting/api/ConstScriptingObject.h"

#include <cstdint>

namespace kobu::ScriptingObjects
{

/** The script object "MidiList" ("Engine.createMidiList()"): 128 integers, one per note or
    controller number, where -1 means "not set". Scripts use it on the audio thread as a
    table per key (the velocity a key was played with, the id of the note that sounds there).

    The list keeps the number of values that are set (not -1) with every change:
    "getNumSetValues", "isEmpty", and the shortcuts of "getValueAmount" and "getIndex" read
    it. `list[i]` reads value i (-1 outside 0 to 127) and `list[i] = v` writes it (nothing
    outside).

    "setRange" (start, end, value) sets the values from start up to but not including end,
    both limited to the list. "getBase64String" gives the 512 bytes of the values (each a
    little-endian 32-bit integer, value 0 first) in standard Base64 with padding, 684
    characters; "restoreFromBase64String" reads such a text back into the values: a text that
    is no Base64 changes nothing, one that decodes to fewer bytes changes only those, and
    bytes beyond the 512 are not read.

    Only the two Base64 methods allocate; the others work on the audio thread.
*/
class MidiList : public ConstScriptingObject,
                 public AssignableObject
{
public:
    static constexpr int numValues = 128;
    static constexpr int numBytes = numValues * 4;

    explicit MidiList (ProcessorWithScriptingContent* processor);
    ~MidiList() override;

    juce::Identifier getObjectName() const override;

    //==============================================================================
    void fill (int value) noexcept;
    void clear() noexcept;
    int getValue (int index) const noexcept;
    int getValueAmount (int value) const noexcept;
    int getIndex (int value) const noexcept;
    bool isEmpty() const noexcept                                   { return numSet == 0; }
    void setRange (int start, int end, int value) noexcept;
    int getNumSetValues() const noexcept                            { return numSet; }
    void setValue (int index, int value) noexcept;

    /** The numValues values, -1 where none is set. */
    const int32_t* getRawValues() const noexcept                    { return values; }

    /** Decodes the text into the values; false (and nothing changed) for a text that is no
        Base64.
    */
    bool restoreFromBase64String (const juce::String& text);
    juce::String getBase64String() const;

    //==============================================================================
    void assign (int index, juce::var newValue) override            { setValue (index, (int) newValue); }
    juce::var getAssignedValue (int index) const override           { return getValue (index); }
    int getCachedIndex (const juce::var& indexExpression) const override { return (int) indexExpression; }

    int getNumChildElements() const override                        { return numValues; }
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

private:
    int32_t values[numValues];
    int numSet = 0;

    JUCE_DECLARE_NON_COPYABLE (MidiList)
};

} // namespace kobu::ScriptingObjects
