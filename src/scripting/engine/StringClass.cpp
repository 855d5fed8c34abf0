/*
 * Builds the table of methods that scripts call on texts, together with the text algorithms behind
 * it. The registered lambdas turn the this-value and the arguments into juce types through small
 * converters, pass them to a helper or to juce::String, and return the result as a var. Where a
 * result could outgrow its limit, GrowthLimits is asked, mostly before the memory is taken, and
 * its exception ends the method. encrypt() and decrypt() share the key setup and the byte order of
 * the words, so a change to either affects both directions and every text enciphered before.
 */
#include "scripting/engine/StringClass.h"
#include "complexdata/ComplexDataBase64.h"

#include "scripting/engine/GrowthLimits.h"
#include "update/UnicodeCharacters.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>


namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

namespace stringmethods
{
    using StringArgs = juce::var::NativeFunctionArgs;

    // The bounds test keeps a call with too few arguments from reading behind the array. The void
    // it gives instead converts to "" in textOf() and to 0 in intOf().
    inline juce::var stringArgument (const StringArgs& a, int index)
    {
        return index < a.numArguments ? a.arguments[index] : juce::var();
    }

    inline juce::String thisText (const StringArgs& a)                      { return a.thisObject.toString(); }
    inline juce::String textOf (const StringArgs& a, int index)         { return stringArgument (a, index).toString(); }
    inline int intOf (const StringArgs& a, int index)                   { return (int) stringArgument (a, index); }

    /** The code point at a character index; 0 outside the text (also at its length). */
    juce::juce_wchar codePointAt (const juce::String& s, int index) noexcept
    {
        if (index < 0)
            return 0;

        auto p = s.getCharPointer();

        for (int i = 0; i < index; ++i)
        {
            // Tested before each step, so the pointer never moves past the terminator. For "ab",
            // index 2 ends the loop on the terminator and reads 0 there, while index 3 returns
            // here.
            if (p.isEmpty())
                return 0;

            ++p;
        }

        return *p;
    }

    /** A one-character text, or "" for 0 and for values that are no code point. */
    juce::String fromCodePoint (int code)
    {
        if (code <= 0 || code > 0x10ffff)
            return {};

        // Four bytes are the longest encoding, so the zeroed fifth one always terminates the text.
        // Code 0x20ac takes the three-byte branch and becomes e2 82 ac.
        char bytes[5] = {};
        const auto c = (juce::uint32) code;

        if (c < 0x80)
        {
            bytes[0] = (char) c;
        }
        else if (c < 0x800)
        {
            bytes[0] = (char) (0xc0 | (c >> 6));
            bytes[1] = (char) (0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            bytes[0] = (char) (0xe0 | (c >> 12));
            bytes[1] = (char) (0x80 | ((c >> 6) & 0x3f));
            bytes[2] = (char) (0x80 | (c & 0x3f));
        }
        else
        {
            bytes[0] = (char) (0xf0 | (c >> 18));
            bytes[1] = (char) (0x80 | ((c >> 12) & 0x3f));
            bytes[2] = (char) (0x80 | ((c >> 6) & 0x3f));
            bytes[3] = (char) (0x80 | (c & 0x3f));
        }

        return juce::String (juce::CharPointer_UTF8 (bytes));
    }

    juce::String replaceAll (const juce::String& s, const juce::String& from, const juce::String& to)
    {
        // An empty pattern is found at every position and has no length to step over, so the loops
        // below would never advance.
        if (from.isEmpty())
            return s;

        // The search goes on behind each replaced occurrence, so the inserted text is never
        // searched again. In well-formed UTF-8 a byte search finds exactly the character
        // matches, and the length of the result is known before it is built.
        const std::string_view text (s.toRawUTF8(), s.getNumBytesAsUTF8());
        const std::string_view pattern (from.toRawUTF8(), from.getNumBytesAsUTF8());
        const std::string_view replacement (to.toRawUTF8(), to.getNumBytesAsUTF8());

        juce::int64 numFound = 0;

        for (auto i = text.find (pattern); i != std::string_view::npos; i = text.find (pattern, i + pattern.size()))
            ++numFound;

        if (numFound == 0)
            return s;

        // The difference is signed because a replacement may be shorter than the pattern.
        // Replacing "," by "--" in "a,b,c" gives 5 + 2 * (2 - 1) = 7 bytes.
        const auto numBytes = (juce::int64) text.size() + numFound * ((juce::int64) replacement.size() - (juce::int64) pattern.size());
        RootObject::GrowthLimits::checkTextBytes (numBytes);

        juce::MemoryOutputStream result;
        result.preallocate ((size_t) numBytes);
        // The first source byte not yet copied. Each pass writes the gap before the match and then
        // the replacement; what follows the last match is written after the loop.
        size_t start = 0;

        for (auto i = text.find (pattern); i != std::string_view::npos; i = text.find (pattern, start))
        {
            result.write (text.data() + start, i - start);
            result.write (replacement.data(), replacement.size());
            start = i + pattern.size();
        }

        result.write (text.data() + start, text.size() - start);
        return result.toUTF8();
    }

    juce::var split (const juce::String& s, const juce::String& separator)
    {
        juce::Array<juce::var> pieces;

        const auto addPiece = [&pieces] (juce::String piece)
        {
            // Checked before the piece is added, so the array never grows past the limit; the
            // exception discards the pieces collected so far.
            RootObject::GrowthLimits::checkArrayLength ((juce::int64) pieces.size() + 1);
            pieces.add (std::move (piece));
        };

        if (separator.isEmpty())
        {
            for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
                addPiece (juce::String::charToString (*p));
        }
        else if (s.isNotEmpty())
        {
            // Only the first character of the separator counts: "a, b" split at ", " gives "a" and
            // " b".
            const auto c = separator[0];
            auto start = s.getCharPointer();

            for (auto p = start;; ++p)
            {
                // The terminator closes a piece just as a separator does, so "a," gives "a" and
                // "", and a text without the separator comes back as one piece.
                if (p.isEmpty() || *p == c)
                {
                    addPiece (juce::String (start, p));

                    if (p.isEmpty())
                        break;

                    start = p + 1;
                }
            }
        }

        // Only an empty text gets here without pieces, and it gives void, not an empty array.
        if (pieces.isEmpty())
            return {};

        return juce::var (std::move (pieces));
    }

    /** A character in upper or lower case, the same whatever the process's locale is. */
    juce::juce_wchar withCase (juce::juce_wchar c, bool upper) noexcept
    {
        return upper ? UnicodeCharacters::toUpperCase (c) : UnicodeCharacters::toLowerCase (c);
    }

    /** The text with each character mapped, in one pass and one allocation of the result. */
    template <typename MapFunction>
    juce::String mapCharacters (const juce::String& s, MapFunction&& map)
    {
        // Collected as UTF-32 so that a mapped character may need more or fewer UTF-8 bytes than
        // its source. The extra element is for the terminator, which is how the String constructor
        // finds the end.
        std::vector<juce::juce_wchar> mapped;
        mapped.reserve ((size_t) s.length() + 1);

        for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
            mapped.push_back (map (*p));

        mapped.push_back (0);
        return juce::String (juce::CharPointer_UTF32 (mapped.data()));
    }

    juce::String withCase (const juce::String& s, bool upper)
    {
        return mapCharacters (s, [upper] (juce::juce_wchar c) { return withCase (c, upper); });
    }

    juce::String capitalize (const juce::String& s)
    {
        // Carried from one character to the next, which relies on mapCharacters() calling the
        // function in text order. Only a space starts a new word, and the other letters keep their
        // case: "fOO bar" becomes "FOO Bar".
        bool atWordStart = true;

        return mapCharacters (s, [&atWordStart] (juce::juce_wchar c)
        {
            const auto mapped = atWordStart ? withCase (c, true) : c;
            atWordStart = c == ' ';
            return mapped;
        });
    }

    int trailingIntValue (const juce::String& s) noexcept
    {
        // Digits are read from the end backwards, each weighted by scale: "Knob12" gives 2 * 1 + 1
        // * 10 = 12, and "12a" gives 0. Unsigned arithmetic makes a number that is too long wrap,
        // where a signed overflow would be undefined.
        juce::uint32 value = 0, scale = 1;
        auto end = s.getCharPointer().findTerminatingNull();
        const auto start = s.getCharPointer();

        while (end != start)
        {
            --end;
            const auto c = *end;

            // A minus directly before the digits is taken as their sign, even inside a name:
            // "Range1-12" gives -12.
            if (c == '-')
                return (int) (0u - value);

            if (c < '0' || c > '9')
                break;

            value += scale * (juce::uint32) (c - '0');
            scale *= 10u;
        }

        return (int) value;
    }

    // Reads from the start of the text and stops at the first character that does not fit: "12ab"
    // gives 12, and a text that starts with no number gives 0.
    juce::int64 intValue (const juce::String& s) noexcept
    {
        // As atoll reads it, but a number beyond 64 bits saturates instead of being undefined.
        return (juce::int64) std::strtoll (s.toRawUTF8(), nullptr, 10);
    }

    /** What reading a JSON text would make, found without reading it: the deepest nesting
        of brackets outside string literals (counted up to one level beyond the limit), and
        the most elements that one array would get (the commas between its brackets, plus one).
    */
    struct JSONShape
    {
        int deepest = 0;
        juce::int64 longestArray = 0;
    };

    JSONShape scanJSON (const juce::String& s) noexcept
    {
        constexpr int maxDepth = KobuJavascriptEngine::maxNestingDepth;

        JSONShape shape;
        // Both arrays are indexed by depth, so each open bracket has its own kind and comma count.
        // Level 0, outside all brackets, stays unused.
        bool isArray[maxDepth + 1] = {};
        juce::int64 numCommas[maxDepth + 1] = {};
        int depth = 0;
        bool inString = false;

        // Going byte by byte is enough: every byte of a multi-byte UTF-8 character is 0x80 or
        // above and cannot be mistaken for a bracket, a quote or a comma.
        for (auto p = s.toRawUTF8(); *p != 0; ++p)
        {
            const auto c = *p;

            if (inString)
            {
                // The byte after a backslash is skipped so that an escaped quote does not end the
                // string. The test for zero keeps a trailing backslash from carrying the loop past
                // the terminator.
                if (c == '\\' && p[1] != 0)
                    ++p;
                else if (c == '"')
                    inString = false;
            }
            else if (c == '"')
            {
                inString = true;
            }
            else if (c == '[' || c == '{')
            {
                shape.deepest = juce::jmax (shape.deepest, ++depth);

                // Must come before the arrays are written, since maxDepth is their last index. The
                // commas behind this point are not counted, so longestArray means something only
                // when deepest is within the limit.
                if (depth > maxDepth)
                    return shape;

                if (depth > 0)
                {
                    isArray[depth] = c == '[';
                    numCommas[depth] = 0;
                }
            }
            else if (c == ']' || c == '}')
            {
                // Surplus closing brackets take the depth below zero, which is why the array
                // accesses are guarded by depth > 0.
                --depth;
            }
            else if (c == ',' && depth > 0 && isArray[depth])
            {
                // Commas of an object do not count, even one inside an array. "[1,2,3]" has two
                // commas and gives 3; an array without a comma leaves the value as it was.
                shape.longestArray = juce::jmax (shape.longestArray, ++numCommas[depth] + 1);
            }
        }

        return shape;
    }

    /** The key bytes of a cipher: as many UTF-8 bytes as the key has characters, at most 72;
        an empty key is one zero byte.
    */
    juce::BlowFish makeCipher (const juce::String& key)
    {
        static constexpr int maxKeyBytes = 72;
        // The count is in characters though the key is passed as bytes, so a key with multi-byte
        // characters is cut short: "éa" has three bytes, of which two are used. Counting bytes
        // here would make another cipher for such keys, and texts enciphered before would no
        // longer decrypt.
        const auto numBytes = juce::jmin (key.length(), maxKeyBytes);

        if (numBytes == 0)
        {
            const char zero = 0;
            return juce::BlowFish (&zero, 1);
        }

        return juce::BlowFish (key.toRawUTF8(), numBytes);
    }

    inline juce::uint32 readWord (const juce::uint8* p) noexcept
    {
        // Assembled by shifts with the lowest byte first, so the result depends neither on the
        // machine's byte order nor on alignment: 01 02 00 00 reads as 513. writeWord() is the
        // exact inverse.
        return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24);
    }

    inline void writeWord (juce::uint8* p, juce::uint32 w) noexcept
    {
        p[0] = (juce::uint8) w;
        p[1] = (juce::uint8) (w >> 8);
        p[2] = (juce::uint8) (w >> 16);
        p[3] = (juce::uint8) (w >> 24);
    }

    /** A case change keeps the number of characters, but some characters take more bytes
        in one case than in the other: the result is checked once it is made (at most half as
        long again as its source).
    */
    juce::String checkedCaseChange (juce::String result)
    {
        RootObject::GrowthLimits::checkTextBytes (RootObject::GrowthLimits::bytesOf (result));
        return result;
    }

    /** The length of the text that encrypt() makes of the text: "size." and six bits a
        character of the padded block.
    */
    juce::int64 getEncryptedLength (const juce::String& s)
    {
        // Repeats the padding arithmetic of encrypt() and must change with it. A text of 3 bytes
        // becomes 4 with the zero byte and 8 when padded, which makes "8." and (64 + 5) / 6 = 11
        // characters, 13 in all.
        const auto numTextBytes = RootObject::GrowthLimits::bytesOf (s) + 1;
        const auto numBlockBytes = numTextBytes + 8 - (numTextBytes % 8);
        return juce::String (numBlockBytes).length() + 1 + (numBlockBytes * 8 + 5) / 6;
    }
}

using namespace stringmethods;

RootObject::StringClass::StringClass()
{
    setMethod ("substring", [] (const StringArgs& a) -> juce::var
    {
        // A negative start counts as 0. An end that is missing reads as 0 and so gives "".
        return thisText (a).substring (juce::jmax (0, intOf (a, 0)), intOf (a, 1));
    });

    setMethod ("indexOf", [] (const StringArgs& a) -> juce::var
    {
        return thisText (a).indexOf (textOf (a, 0));
    });

    setMethod ("charAt", [] (const StringArgs& a) -> juce::var
    {
        const auto index = intOf (a, 0);

        // The largest int is turned away because index + 1 would overflow. Both cases return an
        // empty text, not void.
        if (index < 0 || index == std::numeric_limits<int>::max())
            return juce::String();

        return thisText (a).substring (index, index + 1);
    });

    setMethod ("charCodeAt", [] (const StringArgs& a) -> juce::var
    {
        return (int) codePointAt (thisText (a), intOf (a, 0));
    });

    setMethod ("fromCharCode", [] (const StringArgs& a) -> juce::var
    {
        return fromCodePoint (intOf (a, 0));
    });

    setMethod ("replace", [] (const StringArgs& a) -> juce::var
    {
        return replaceAll (thisText (a), textOf (a, 0), textOf (a, 1));
    });

    setMethod ("split", [] (const StringArgs& a) -> juce::var
    {
        return split (thisText (a), textOf (a, 0));
    });

    setMethod ("splitCamelCase", [] (const StringArgs& a) -> juce::var
    {
        return splitCamelCase (thisText (a));
    });

    setMethod ("lastIndexOf", [] (const StringArgs& a) -> juce::var
    {
        return thisText (a).lastIndexOf (textOf (a, 0));
    });

    setMethod ("toLowerCase", [] (const StringArgs& a) -> juce::var
    {
        return checkedCaseChange (withCase (thisText (a), false));
    });

    setMethod ("toUpperCase", [] (const StringArgs& a) -> juce::var
    {
        return checkedCaseChange (withCase (thisText (a), true));
    });

    setMethod ("capitalize", [] (const StringArgs& a) -> juce::var
    {
        return checkedCaseChange (capitalize (thisText (a)));
    });

    setMethod ("parseAsJSON", [] (const StringArgs& a) -> juce::var
    {
        return parseAsJSON (thisText (a));
    });

    setMethod ("trim", [] (const StringArgs& a) -> juce::var
    {
        return thisText (a).trim();
    });

    setMethod ("concat", [] (const StringArgs& a) -> juce::var
    {
        auto result = thisText (a);
        // The running total is checked before each piece is appended, so a text over the limit is
        // never built.
        auto numBytes = GrowthLimits::bytesOf (result);

        for (int i = 0; i < a.numArguments; ++i)
        {
            const auto piece = a.arguments[i].toString();
            numBytes += GrowthLimits::bytesOf (piece);
            GrowthLimits::checkTextBytes (numBytes);
            result += piece;
        }

        return result;
    });

    setMethod ("encrypt", [] (const StringArgs& a) -> juce::var
    {
        const auto text = thisText (a);
        // The static encrypt() checks no limit itself, so the length is worked out and tested
        // before any work is done.
        GrowthLimits::checkTextBytes (getEncryptedLength (text));
        return encrypt (text, textOf (a, 0));
    });

    setMethod ("decrypt", [] (const StringArgs& a) -> juce::var
    {
        return decrypt (thisText (a), textOf (a, 0));
    });

    setMethod ("contains", [] (const StringArgs& a) -> juce::var
    {
        return thisText (a).contains (textOf (a, 0));
    });

    setMethod ("getTrailingIntValue", [] (const StringArgs& a) -> juce::var
    {
        return trailingIntValue (thisText (a));
    });

    setMethod ("getIntValue", [] (const StringArgs& a) -> juce::var
    {
        return intValue (thisText (a));
    });

    setMethod ("hash", [] (const StringArgs& a) -> juce::var
    {
        return hash (thisText (a));
    });

    setMethod ("fromFirstOccurrenceOf", [] (const StringArgs& a) -> juce::var
    {
        // The two flags leave the searched text out of the result and make the search
        // case-sensitive; the three methods below pass the same. Without a match this one gives
        // "", while the other three give the whole text.
        return thisText (a).fromFirstOccurrenceOf (textOf (a, 0), false, false);
    });

    setMethod ("fromLastOccurrenceOf", [] (const StringArgs& a) -> juce::var
    {
        return thisText (a).fromLastOccurrenceOf (textOf (a, 0), false, false);
    });

    setMethod ("upToFirstOccurrenceOf", [] (const StringArgs& a) -> juce::var
    {
        return thisText (a).upToFirstOccurrenceOf (textOf (a, 0), false, false);
    });

    setMethod ("upToLastOccurrenceOf", [] (const StringArgs& a) -> juce::var
    {
        return thisText (a).upToLastOccurrenceOf (textOf (a, 0), false, false);
    });
}

juce::var RootObject::StringClass::splitCamelCase (const juce::String& s)
{
    const auto isDigit = [] (juce::juce_wchar c) { return c >= '0' && c <= '9'; };
    const auto isCapital = [] (juce::juce_wchar c) { return c >= 'A' && c <= 'Z'; };

    // White space is dropped first and therefore separates nothing: "my value" becomes the single
    // word "myvalue".
    const auto compact = s.removeCharacters (" \t\n\r");
    juce::Array<juce::var> words;
    juce::String word;

    for (auto p = compact.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = *p;

        if (isDigit (c) || isCapital (c))
        {
            // The unary plus turns each lambda into a plain function pointer, which gives both
            // branches of the conditional one common type.
            const auto isSameRun = isDigit (c) ? +isDigit : +isCapital;

            if (word.isNotEmpty())
            {
                GrowthLimits::checkArrayLength ((juce::int64) words.size() + 1);
                // Hands over the finished word and leaves an empty one for the run that starts
                // here. Characters that are neither digits nor A to Z only extend the current
                // word, so "myValue12dB" gives "my", "Value", "12d" and "B".
                words.add (std::exchange (word, {}));
            }

            const auto start = p;

            while (! p.isEmpty() && isSameRun (*p))
                ++p;

            word += juce::String (start, p);
            continue;
        }

        word += juce::String::charToString (c);
        ++p;
    }

    // The loop stores a word only when the next one starts, so the last is still pending. An empty
    // text has none and gives an empty array, unlike split().
    if (word.isNotEmpty())
    {
        GrowthLimits::checkArrayLength ((juce::int64) words.size() + 1);
        words.add (word);
    }

    return juce::var (std::move (words));
}

juce::var RootObject::StringClass::parseAsJSON (const juce::String& s)
{
    const auto shape = scanJSON (s);

    // The depth is judged before the array length, because the scan stops early on a text that
    // nests too deep.
    if (shape.deepest > KobuJavascriptEngine::maxNestingDepth)
        return {};

    GrowthLimits::checkArrayLength (shape.longestArray);

    juce::var result;

    if (juce::JSON::parse (s, result).failed())
        return {};

    return result;
}

juce::int64 RootObject::StringClass::hash (const juce::String& s) noexcept
{
    // Unsigned, so that the wrapping is well defined; the final cast may turn a large value
    // negative. It runs over characters, not bytes: "ab" gives 97 * 101 + 98 = 9895.
    juce::uint64 h = 0;

    for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
        h = h * 101u + (juce::uint64) *p;

    return (juce::int64) h;
}

juce::String RootObject::StringClass::encrypt (const juce::String& s, const juce::String& key)
{
    const auto numTextBytes = s.getNumBytesAsUTF8() + 1;
    // Between 1 and 8, never 0, so the last byte always holds a padding count for decrypt(). With
    // the zero byte, 4 bytes get 4 more, and 8 bytes get a whole block of 8.
    const auto padding = 8 - (numTextBytes % 8);

    juce::MemoryBlock block (numTextBytes + padding, true);
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    std::memcpy (bytes, s.toRawUTF8(), numTextBytes);
    std::memset (bytes + numTextBytes, (int) padding, padding);

    const auto cipher = makeCipher (key);

    for (size_t i = 0; i < block.getSize(); i += 8)
    {
        // The cipher changes both words in place. Their order and the byte order of readWord() and
        // writeWord() have to match the loop in decrypt().
        auto left = readWord (bytes + i), right = readWord (bytes + i + 4);
        cipher.encrypt (left, right);
        writeWord (bytes + i, left);
        writeWord (bytes + i + 4, right);
    }

    return block.toBase64Encoding();
}

juce::String RootObject::StringClass::decrypt (const juce::String& s, const juce::String& key)
{
    // A text that no encrypt() made (a size its characters do not carry, characters outside
    // the alphabet) decodes to nothing and decrypts to "".
    juce::MemoryBlock block;
    ComplexDataBase64::decode (s, block);
    auto size = block.getSize();
    auto* bytes = static_cast<juce::uint8*> (block.getData());

    // Only whole blocks can be deciphered; a block of any other size keeps its decoded bytes. The
    // test for zero also keeps bytes[size - 1] below inside the block.
    if (size % 8 == 0 && size > 0)
    {
        const auto cipher = makeCipher (key);

        for (size_t i = 0; i < size; i += 8)
        {
            auto left = readWord (bytes + i), right = readWord (bytes + i + 4);
            cipher.decrypt (left, right);
            writeWord (bytes + i, left);
            writeWord (bytes + i + 4, right);
        }

        // With a wrong key this byte can have any value, so it is taken as a padding count only
        // between 1 and 8; otherwise nothing is cut off.
        const auto padding = (size_t) bytes[size - 1];

        if (padding >= 1 && padding <= 8 && padding <= size)
            size -= padding;
    }

    // Stops at the zero byte that encrypt() stored behind the text, or at size when the block
    // holds none. For "abc" the padding cuts 8 bytes to 4, and the zero at index 3 leaves a length
    // of 3.
    size_t length = 0;

    while (length < size && bytes[length] != 0)
        ++length;

    return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) length);
}

} // namespace kobu
