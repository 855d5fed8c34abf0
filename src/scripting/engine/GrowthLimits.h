#pragma once

#include "scripting/engine/RootObject.h"

#include <type_traits>

namespace kobu
{

/** The longest array and the longest text that scripts may make.

    Every way a script makes an array longer (a subscript write past the end, an array literal,
    push, pushIfNotAlreadyThere, insert, concat, reserve, map, filter, split, splitCamelCase,
    parseAsJSON) and every way it makes a text longer (+ and +=, concat, join, replace, encrypt,
    trace and JSON.stringify) asks here with the length its result would have, before it
    builds the result: a length past the limit is a script error at the statement that asked
    for it, and nothing is written. (The case methods keep the number of characters, but a
    character may take a byte more in the other case: their results are checked once made.)
    So no single value that a script makes takes more than a few tens of megabytes, whatever
    memory the process may have, and every length stays far inside the range of an int: a
    length is never negative.

    Texts are measured in the bytes of their UTF-8 form, which counting costs no more than
    finding their end; a text of plain ASCII has as many characters as bytes.

    The checks that take no location throw the error text, which the call node of a native
    method raises at the call.
*/
struct KobuJavascriptEngine::RootObject::GrowthLimits
{
    /** The most elements an array may hold. */
    static constexpr int maxArrayLength = 1 << 20;

    /** The most UTF-8 bytes a text may hold. */
    static constexpr int maxTextBytes = 1 << 25;

    /** Throws the error text when an array of that many elements would pass the limit. */
    static void checkArrayLength (juce::int64 numElements);

    /** Raises the script error at the location when an array of that many elements would
        pass the limit.
    */
    static void checkArrayLength (juce::int64 numElements, const ScriptLocation& location);

    /** Throws the error text when a text of that many bytes would pass the limit. */
    static void checkTextBytes (juce::int64 numBytes);

    /** Raises the script error at the location when a text of that many bytes would pass the
        limit.
    */
    static void checkTextBytes (juce::int64 numBytes, const ScriptLocation& location);

    /** The bytes of a text's UTF-8 form, without its terminating zero.

        Texts are stored as UTF-8, so this is the position of their end (a vectorised strlen):
        String::getNumBytesAsUTF8() would decode and re-encode every character, which made
        a loop of appends to one growing text many times slower than its copies.
    */
    static juce::int64 bytesOf (const juce::String& text) noexcept
    {
        static_assert (std::is_same_v<juce::String::CharPointerType, juce::CharPointer_UTF8>,
                       "texts are measured in their stored form");
        return (juce::int64) text.getCharPointer().sizeInBytes() - 1;
    }

    /** The two texts joined, or the script error at the location when the result would pass
        the limit. Each text is measured once and the result is built in one allocation of
        its final size (a + b would measure the left text a second time).
    */
    static juce::String joinTexts (const juce::String& a, const juce::String& b, const ScriptLocation& location);

    /** Appends the tail's text to the text that the target holds, as
        `target = joinTexts (target, tail)` does, with the same error at the location.

        The target's text is extended where it is held alone, with room to spare that grows
        by doubling (up to the limit), so a loop of appends to one variable copies each byte a
        bounded number of times instead of once per append. A text that others share is
        copied first, as a join would.
    */
    static void appendText (juce::var& target, const juce::var& tail, const ScriptLocation& location);

    static juce::String getArrayLimitMessage (juce::int64 numElements);
    static juce::String getTextLimitMessage (juce::int64 numBytes);
};

} // namespace kobu
