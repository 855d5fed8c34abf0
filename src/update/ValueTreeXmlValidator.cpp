/*
 * Screens binary attributes before an XML document becomes a value tree. One per-attribute test
 * serves two recursive walks: a read-only one that stops at the first damaged block, and a
 * removing one that runs only if the first finds damage. The removal edits a deep copy, so an
 * intact document is converted without duplication.
 */
#include "update/ValueTreeXmlValidator.h"

namespace kobu
{

namespace
{
    const juce::String binaryPrefix ("base64:");

    /** Removes the damaged blocks of the element and of every element below it. */
    void removeDamagedBinaryAttributes (juce::XmlElement& e)
    {
        // Counts down because removing an attribute shifts later ones to lower indexes.
        for (int i = e.getNumAttributes(); --i >= 0;)
            if (ValueTreeXmlValidator::isDamagedBinaryAttribute (e.getAttributeName (i), e.getAttributeValue (i)))
                e.removeAttribute (e.getAttributeName (i));

        for (auto* child : e.getChildIterator())
            removeDamagedBinaryAttributes (*child);
    }
} // namespace

bool ValueTreeXmlValidator::isDamagedBinaryAttribute (const juce::String& name, const juce::String& text)
{
    if (! name.startsWith (binaryPrefix))
        return false;

    const auto dot = text.indexOfChar ('.');

    // Without a dot JUCE keeps the attribute as a text property.
    if (dot < 0)
        return false;

    const auto sizeText = text.substring (0, dot);

    // Ten digits fit in int64, so the conversion below cannot overflow; longer sizes count as
    // damaged, even with leading zeros.
    if (sizeText.isEmpty() || ! sizeText.containsOnly ("0123456789") || sizeText.length() > 10)
        return true;

    // Each encoded character carries six bits.
    const auto size = sizeText.getLargeIntValue();
    const auto numEncodedChars = (juce::int64) (text.length() - dot - 1);
    // Rounds up to whole bytes: "3.abcd" has 4 characters, (24 + 7) / 8 = 3, so size 3 passes and
    // 4 is damaged.
    return size > (juce::int64) std::numeric_limits<int>::max() || size > (numEncodedChars * 6 + 7) / 8;
}

bool ValueTreeXmlValidator::isSafeToRead (const juce::XmlElement& document)
{
    for (int i = 0; i < document.getNumAttributes(); ++i)
        if (isDamagedBinaryAttribute (document.getAttributeName (i), document.getAttributeValue (i)))
            return false;

    for (auto* child : document.getChildIterator())
        if (! isSafeToRead (*child))
            return false;

    return true;
}

juce::ValueTree ValueTreeXmlValidator::readSafely (const juce::XmlElement& document)
{
    if (isSafeToRead (document))
        return juce::ValueTree::fromXml (document);

    juce::XmlElement copy (document);
    removeDamagedBinaryAttributes (copy);
    return juce::ValueTree::fromXml (copy);
}

} // namespace kobu
