#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

/** Turns a script value into a tree of the given type.

    An object's properties become properties of the tree, in the object's order, except that an
    object value becomes a child tree of the property's name (filled the same way) and an array
    value becomes a child tree of that name with one child per element, also of that name (an
    object element filled the same way, an array element handled as an array, anything else
    stored under "value"). An array itself gives one child per element. Any other value gives
    an empty tree of the type.
*/
juce::ValueTree scriptObjectToValueTree (const juce::var& value, const juce::Identifier& type);

/** Fills a script value from a tree: the tree's properties become properties of the object
    (read through parseNumericText()),
    and children become nested values. A child whose only content is a "value" property
    becomes that value; a child without properties whose children all share its type becomes
    an array; any other child becomes an object.

    When the value does not hold an object, a new one is made; the value holds it afterwards.
    With addTypeAsProperty, the object also gets "type" with the tree's type name.
*/
void valueTreeToScriptObject (juce::var& value, const juce::ValueTree& tree, bool addTypeAsProperty);

/** A property value as the reading direction sees it: a tree that went through a text file
    holds texts only, so a text of decimal digits and minus signs becomes an integer (64 bits
    from 2^31 on), such a text with one "." a double, and any other value stays as it is
    ("1.2.3", "1e5", "0x10" and " 5" stay texts).
*/
juce::var parseNumericText (const juce::var& value);

} // namespace kobu
