#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

/**
    Reads value trees from XML that came from outside (a preset, a settings or pool file, a
    script's text) without trusting the binary blocks in it.

    JUCE stores a binary property as an attribute "base64:name" whose text is the block's size,
    a dot and the encoded bytes; ValueTree::fromXml reserves whatever size the text names before
    it decodes anything, so a damaged or hostile size ("3000000000.abc") throws std::bad_alloc
    or takes gigabytes. A block whose size is negative, not a whole number, or larger than its
    encoded bytes can fill is damaged: it is left out of the tree (the tree keeps everything
    else), and the document itself is not changed.
*/
struct ValueTreeXmlValidator
{
    /** True when the attribute (name and text) is a binary block that JUCE cannot read safely. */
    static bool isDamagedBinaryAttribute (const juce::String& name, const juce::String& text);

    /** True when no element of the document holds a damaged binary block. */
    static bool isSafeToRead (const juce::XmlElement& document);

    /** The document's value tree (ValueTree::fromXml), without its damaged binary blocks. */
    static juce::ValueTree readSafely (const juce::XmlElement& document);
};

} // namespace kobu
