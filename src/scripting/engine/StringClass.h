#pragma once

#include "scripting/engine/RootObject.h"

namespace kobu
{

/** The methods that scripts call on texts ("abc".substring (1, 2), s.split (",") and so on):
    the root's "String" class object.

    A method works on the text of its this-value (a number as its decimal text, void as the
    empty text) and never changes it. Positions, lengths and counts are in characters, not in
    bytes. A missing argument reads as void. An index outside the text, a code that is no
    character or a text that does not parse gives a neutral result ("", 0, -1 or void); a
    method fails only when its result would pass a growth limit (a text longer than
    GrowthLimits::maxTextBytes, an array of more than GrowthLimits::maxArrayLength elements),
    and it throws the error text then.

    The object has no state besides its method properties, so any thread may call them.
*/
class KobuJavascriptEngine::RootObject::StringClass : public juce::DynamicObject
{
public:
    StringClass();

    /** The text's UTF-8 bytes and a zero byte, padded and enciphered block by block with the
        key, as the text form of a memory block ("size." and base 64).
    */
    static juce::String encrypt (const juce::String& text, const juce::String& key);

    /** The text that encrypt() made with the same key; a text that no key made gives
        whatever bytes it decodes to, up to the first zero byte.
    */
    static juce::String decrypt (const juce::String& encrypted, const juce::String& key);

    /** The words of an identifier: a run of digits or of capitals starts a word. */
    static juce::var splitCamelCase (const juce::String& text);

    /** The text parsed as JSON, or void when it does not parse or nests deeper than
        KobuJavascriptEngine::maxNestingDepth levels (reading it would recurse once per level).
        A text that would make an array longer than GrowthLimits::maxArrayLength throws the
        error text before it is read.
    */
    static juce::var parseAsJSON (const juce::String& text);

    /** h = h * 101 + character over the text, wrapping at 64 bits. */
    static juce::int64 hash (const juce::String& text) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE (StringClass)
};

} // namespace kobu
