#pragma once

#include <juce_core/juce_core.h>

namespace vantra
{

class NodeBase;

/** Shared knowledge about the properties of node and parameter trees. */
struct PropertyHelpers
{
    /** The value a known property takes when a tree lacks it ("Comment" "", "NodeColour" 0,
        "SkewFactor" 1.0, "TextToValueConverter" "Undefined", ...); void for any other id.
        Whole numbers are int vars, the reals doubles, the flags bools and the texts strings.
    */
    static juce::var getDefaultValue (const juce::Identifier& id);

    /** A colour stored as a property ("NodeColour"): a whole number as it is, a text that
        starts with "0x" as hexadecimal and any other text as a decimal number (both cut to 32
        bits); anything else (a real number, a flag, nothing) is 0.
    */
    static juce::uint32 getColourFromVar (const juce::var& value);

    /** Sets the "Value" of the node's "Properties" entry whose "ID" is id, through the
        node's undo manager. A missing "Properties" child is added (undoably); an id without
        an entry sets nothing.
    */
    static void setNodePropertyValue (NodeBase* node, const juce::Identifier& id, const juce::var& value);

    /** The text after the last "." of an id (the whole text when it has none). */
    static juce::String getShortId (const juce::String& id);
};

} // namespace vantra
