#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

/** Turns a script value into a tree of the given type.

    An object becomes a tree of the type: each member, in member order, an array as a child
    list named after the member (see addArrayAsChildList()), an object as a child tree of the
    member's name filled the same way (an object that has no members of its own, as a native
    script object, gives an empty child), anything else as a property of that name. An array
    becomes the list itself: a tree of the type with one child of the type per element. Any
    other value gives an empty tree of the type.
*/
juce::ValueTree scriptObjectToValueTree (const juce::var& value, const juce::Identifier& type);

/** Fills a script value from a tree.

    A tree without properties whose children look like a list (one child of the tree's own
    type, or two or more children of one type) makes the target an array, one element per
    child: a child that holds exactly one property, "value", gives that value, any other child
    a new object filled by these same rules (which may itself become an array). Otherwise,
    when the target holds an object, every property becomes a member of it, then every child
    a member named after the child's type holding a new object filled from the child (a later
    child of the same type replaces the earlier one). A target that holds no object is left
    as it is: callers that want an object pass a new empty one.

    Every property value read goes through parseNumericText().
*/
void valueTreeToScriptObject (juce::var& target, const juce::ValueTree& tree);

/** Writes the members of an object into the tree, as scriptObjectToValueTree() does (the
    properties are set without undo; listeners hear of them). A value that holds no object
    writes nothing.
*/
void writeObjectToValueTree (juce::ValueTree& tree, const juce::var& object);

/** Appends to the parent one list of the type: a child tree with one child of the same type
    per element, in order. An array element is itself such a list (so that a list of lists
    reads back with the same depth), an object element a child filled with its members, and
    any other element a child with the single property "value".
*/
void addArrayAsChildList (juce::ValueTree& parent, const juce::Identifier& type, const juce::var& array);

/** A property value as the reading direction sees it: a tree that went through a text file
    holds texts only, so a text of decimal digits and minus signs becomes an integer (64 bits
    when its magnitude is 2^31 or more), such a text with one "." a double, and any other value
    stays as it is ("1.2.3", "1e5", "0x10" and " 5" stay texts). The numbers are read as
    juce::String reads them: leading digits, and a minus sign inside ends the number.
*/
juce::var parseNumericText (const juce::var& value);

namespace ValueTreeHelpers
{
    /** A flat tree of the type from an array: one child of the child type per element, in
        order, holding the element's members as properties (names and values as they are, in
        member order); an element that is no object gives an empty child, and anything other
        than an array no child at all. Never invalid; no undo.

        @code
        // [{ "FileName": "a.wav", "Root": 60 }, 3] -> <samplemap><sample FileName="a.wav" Root="60"/><sample/></samplemap>
        auto map = ValueTreeHelpers::createFlatTreeFromArray (list, "samplemap", "sample");
        @endcode
    */
    juce::ValueTree createFlatTreeFromArray (const juce::var& list, const juce::Identifier& treeType,
                                             const juce::Identifier& childType);
}

} // namespace kobu
