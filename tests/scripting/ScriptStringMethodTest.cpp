// The methods of texts: each case is an expression on a text value and the value it must give,
// kind included (positions are ints, hash and getIntValue 64-bit integers).

#include "ScriptTestHelpers.h"

#include "update/json/JSONWriter.h"
#include "scripting/engine/StringClass.h"

#include <clocale>

namespace kobu::test
{

namespace
{
    // One row of a table test. The expression is script source in UTF-8, and the expected value
    // counts with its kind: 12 and (juce::int64) 12 are different expectations, which is why some
    // tables cast their numbers.
    struct StringCase
    {
        const char* expression;
        // Plain literals convert to juce::var only while they are ASCII; texts with other
        // characters must go through juce::String::fromUTF8, as the rows with accents do.
        juce::var expected;
    };

    // Arrays are compared as their JSON text, which shows the order, the empty pieces and the
    // escaped quotes in a single string.
    juce::String oneLineJSON (const juce::var& v)
    {
        return JSONWriter::toString (v, true);
    }
}

class ScriptStringMethodTest : public ScriptTest
{
protected:
    // The size is passed in because an array parameter decays to a pointer. EXPECT rather than
    // ASSERT lets the remaining rows run after a mismatch, and the message names the expression,
    // since the reported line is the same for all rows.
    void expectValues (const StringCase* cases, size_t numCases)
    {
        for (size_t i = 0; i < numCases; ++i)
        {
            const auto& c = cases[i];
            const auto result = evaluate (juce::String::fromUTF8 (c.expression));
            EXPECT_TRUE (isSameValue (result, c.expected))
                << c.expression << " gave " << describe (result) << ", expected " << describe (c.expected);
        }
    }

    void expectJSON (const std::pair<const char*, const char*>* cases, size_t numCases)
    {
        for (size_t i = 0; i < numCases; ++i)
            EXPECT_EQ (oneLineJSON (evaluate (juce::String::fromUTF8 (cases[i].first))), juce::String::fromUTF8 (cases[i].second))
                << cases[i].first;
    }
};

// Positions are characters, not UTF-8 bytes: the accented letter in front of 'x' takes two bytes,
// yet indexOf gives 1.
TEST_F (ScriptStringMethodTest, PositionsAndSearchesCountCharacters)
{
    // Ranges are clipped to the text: substring(-2, 2) reads from 0 and substring(3, 99) ends at
    // 5, while a missing end gives the empty text. The searches differ when nothing is found:
    // fromFirstOccurrenceOf gives the empty text, but fromLastOccurrenceOf and both upTo methods
    // give the whole text. An empty search text is found at 0 by indexOf and not at all by
    // lastIndexOf.
    const StringCase cases[] = {
        { "'hello'.substring(1, 3)",            "el" },
        { "'hello'.substring(1)",               "" },
        { "'hello'.substring()",                "" },
        { "'hello'.substring(-2, 2)",           "he" },
        { "'hello'.substring(3, 99)",           "lo" },
        { "'hello'.substring(9, 12)",           "" },
        { "'h\xc3\xa9llo'.substring(1, 3)",     juce::String::fromUTF8 ("\xc3\xa9l") },
        { "'hello'.charAt(1)",                  "e" },
        { "'hello'.charAt(5)",                  "" },
        { "'hello'.charAt(-1)",                 "" },
        { "'hello'.indexOf('l')",               2 },
        { "'hello'.indexOf('x')",               -1 },
        { "'hello'.indexOf('')",                0 },
        { "'\xc3\xa9x'.indexOf('x')",           1 },
        { "'hello'.lastIndexOf('l')",           3 },
        { "'hello'.lastIndexOf('')",            -1 },
        { "'hello'.contains('ell')",            true },
        { "'hello'.contains('')",               true },
        { "'hello'.contains('L')",              false },
        { "'a.b.c'.fromFirstOccurrenceOf('.')", "b.c" },
        { "'abc'.fromFirstOccurrenceOf('x')",   "" },
        { "'a.b.c'.fromLastOccurrenceOf('.')",  "c" },
        { "'abc'.fromLastOccurrenceOf('x')",    "abc" },
        { "'a.b.c'.upToFirstOccurrenceOf('.')", "a" },
        { "'abc'.upToFirstOccurrenceOf('x')",   "abc" },
        { "'a.b.c'.upToLastOccurrenceOf('.')",  "a.b" },
        { "'abc'.upToLastOccurrenceOf('x')",    "abc" },
    };

    expectValues (cases, std::size (cases));
}

TEST_F (ScriptStringMethodTest, CharacterCodesStayInsideTheText)
{
    // Index 5 is the length of 'hello', where the terminator stands; 6 and 100000 lie behind it
    // and must give 0 without being read. In the other direction 1114111 is the highest Unicode
    // code point and still makes one character, while 1114112, 0 and negative codes make the empty
    // text. The text that fromCharCode is called on plays no part in the result.
    const StringCase cases[] = {
        { "'hello'.charCodeAt(0)",              104 },
        { "'hello'.charCodeAt(5)",              0 },
        { "'hello'.charCodeAt(6)",              0 },
        { "'hello'.charCodeAt(100000)",         0 },
        { "'hello'.charCodeAt(-1)",             0 },
        { "''.charCodeAt(0)",                   0 },
        { "'\xc3\xa9'.charCodeAt(0)",           233 },
        { "'a\xe2\x82\xac'.charCodeAt(1)",      8364 },
        { "''.fromCharCode(65)",                "A" },
        { "''.fromCharCode(233)",               juce::String::fromUTF8 ("\xc3\xa9") },
        { "''.fromCharCode(8364)",              juce::String::fromUTF8 ("\xe2\x82\xac") },
        { "''.fromCharCode(128512)",            juce::String::fromUTF8 ("\xf0\x9f\x98\x80") },
        { "'ignored'.fromCharCode(66)",         "B" },
        { "''.fromCharCode(0)",                 "" },
        { "''.fromCharCode(-1)",                "" },
        { "''.fromCharCode(1114112)",           "" },
        { "''.fromCharCode(1114111).length",    1 },
    };

    expectValues (cases, std::size (cases));
}

// The search resumes after what was put in, never inside it. 'aaaa' becomes "aa" from two separate
// matches; starting over from the front would shrink it to "a", and with 'b' to 'bb' starting over
// would never end.
TEST_F (ScriptStringMethodTest, ReplaceGoesOnBehindTheInsertedText)
{
    // An empty search text leaves the text as it is, and a missing replacement removes the match.
    const StringCase cases[] = {
        { "'aaaa'.replace('aa', 'a')",          "aa" },
        { "'abab'.replace('b', 'bb')",          "abbabb" },
        { "'abc'.replace('', 'x')",             "abc" },
        { "'abc'.replace('b')",                 "ac" },
        { "'Abc'.replace('a', 'x')",            "Abc" },
    };

    expectValues (cases, std::size (cases));
}

TEST_F (ScriptStringMethodTest, SplittingCutsAtTheFirstSeparatorCharacter)
{
    // With '--' only the first '-' separates, so 'a--b' has an empty piece in the middle. An empty
    // separator cuts between characters, and quotes protect nothing. In splitCamelCase a run of
    // capitals stays with the letters after it ("XMLParser"), and a digit after a letter starts a
    // piece, but a small letter after digits does not: 'x12ab' gives "x" and "12ab".
    const std::pair<const char*, const char*> cases[] = {
        { "'a,b'.split(',')",                   "[\"a\", \"b\"]" },
        { "'a,,b,'.split(',')",                 "[\"a\", \"\", \"b\", \"\"]" },
        { "'a--b'.split('--')",                 "[\"a\", \"\", \"b\"]" },
        { "'ab'.split('')",                     "[\"a\", \"b\"]" },
        { "'\"a,b\"'.split(',')",               "[\"\\\"a\", \"b\\\"\"]" },
        { "'helloWorld'.splitCamelCase()",      "[\"hello\", \"World\"]" },
        { "'myXMLParser'.splitCamelCase()",     "[\"my\", \"XMLParser\"]" },
        { "'osc2Gain'.splitCamelCase()",        "[\"osc\", \"2\", \"Gain\"]" },
        { "'x12ab'.splitCamelCase()",           "[\"x\", \"12ab\"]" },
        { "'my Var Name'.splitCamelCase()",     "[\"my\", \"Var\", \"Name\"]" },
        { "'ABC'.splitCamelCase()",             "[\"ABC\"]" },
        { "''.splitCamelCase()",                "[]" },
    };

    expectJSON (cases, std::size (cases));

    // No pieces at all is void, not an empty array.
    EXPECT_TRUE (evaluate ("''.split(',')").isVoid());
    EXPECT_TRUE (evaluate ("''.split('')").isVoid());
}

TEST_F (ScriptStringMethodTest, CaseTrimAndConcatenation)
{
    // capitalize raises only the first letter of a word and leaves the others, so 'wORLD' becomes
    // "WORLD", and the double space survives. The doubled backslashes in the trim row leave the
    // escapes for the script's own parser to read.
    const StringCase cases[] = {
        { "'Hello'.toLowerCase()",              "hello" },
        { "'Hello'.toUpperCase()",              "HELLO" },
        { "'hello world'.capitalize()",         "Hello World" },
        { "'hello  wORLD'.capitalize()",        "Hello  WORLD" },
        { "''.capitalize()",                    "" },
        { "' \\t a b \\n'.trim()",              "a b" },
        { "'a'.concat()",                       "a" },
        // Values become text as juce::var writes them: a boolean as 1 or 0.
        { "'a'.concat(1, true)",                "a11" },
        { "'a'.concat('b', 'c')",               "abc" },
        { "'{\"a\": [1, 2]}'.parseAsJSON().a[1]", 2 },
    };

    expectValues (cases, std::size (cases));

    // Text that is not valid JSON gives void, not a partly filled object.
    EXPECT_TRUE (evaluate ("'{not json'.parseAsJSON()").isVoid());
}

// The C library maps letters by the process's locale, which the host sets, or leaves at "C",
// where only A to Z have a case: a script gets the same text in every host.
TEST_F (ScriptStringMethodTest, CaseChangesMapEveryLetterWhateverLocaleTheHostSet)
{
    const StringCase cases[] = {
        { "'\u00c9COLE \u00dcBER'.toLowerCase()",   juce::String::fromUTF8 ("\u00e9cole \u00fcber") },
        { "'\u00e9t\u00e9 \u03c3'.toUpperCase()",   juce::String::fromUTF8 ("\u00c9T\u00c9 \u03a3") },
        { "'\u00e9t\u00e9 \u00f6l a'.capitalize()", juce::String::fromUTF8 ("\u00c9t\u00e9 \u00d6l A") },
        { "'Stra\u00dfe 12'.toUpperCase()",           juce::String::fromUTF8 ("STRA\u00dfE 12") },
    };

    for (const char* locale : { "C", "C.UTF-8" })
    {
        // Copied into a std::string because a later setlocale call may overwrite the buffer behind
        // the returned pointer.
        const std::string previous (std::setlocale (LC_ALL, nullptr));

        // A null result means the system lacks this locale and nothing was changed, so there is
        // nothing to restore before going on.
        if (std::setlocale (LC_ALL, locale) == nullptr)
            continue;

        // Adds the locale to failure messages, which otherwise name just the expression.
        SCOPED_TRACE (locale);
        expectValues (cases, std::size (cases));
        // The locale belongs to the whole process; left changed, it would reach the tests that run
        // afterwards.
        std::setlocale (LC_ALL, previous.c_str());
    }
}

TEST_F (ScriptStringMethodTest, NumbersAndHashesReadFromTheText)
{
    // getTrailingIntValue needs the digits at the very end and takes a minus sign in front of
    // them; getIntValue skips leading spaces, stops at the first other character and clamps to the
    // largest 64-bit value. The hash starts at 0 and takes h * 101 + c per character: 'ab' gives
    // 97 * 101 + 98 = 9895.
    const StringCase cases[] = {
        { "'take12'.getTrailingIntValue()",     12 },
        { "'a-12'.getTrailingIntValue()",       -12 },
        { "'12a'.getTrailingIntValue()",        0 },
        { "''.getTrailingIntValue()",           0 },
        { "'  -42px'.getIntValue()",            (juce::int64) -42 },
        { "'9000000000'.getIntValue()",         (juce::int64) 9000000000LL },
        { "'px'.getIntValue()",                 (juce::int64) 0 },
        { "'99999999999999999999'.getIntValue()", (juce::int64) std::numeric_limits<juce::int64>::max() },
        { "''.hash()",                          (juce::int64) 0 },
        { "'a'.hash()",                         (juce::int64) 97 },
        { "'ab'.hash()",                        (juce::int64) 9895 },
    };

    expectValues (cases, std::size (cases));

    // A number as the this-value is worked on as its text.
    RootObject::StringClass strings;
    // Kept in a named variable because NativeFunctionArgs refers to the this-value and the
    // arguments without copying them.
    const juce::var number (12);
    // The characters '1' and '2' have the codes 49 and 50, so the hash is 4999, not anything
    // computed from the number 12.
    EXPECT_EQ ((juce::int64) strings.invokeMethod ("hash", juce::var::NativeFunctionArgs (number, nullptr, 0)), 49 * 101 + 50);
    EXPECT_EQ ((juce::int64) strings.invokeMethod ("getIntValue", juce::var::NativeFunctionArgs (number, nullptr, 0)), 12);
    // The number serves as both this-value and key, and both must be read as the text "12".
    EXPECT_EQ (strings.invokeMethod ("encrypt", juce::var::NativeFunctionArgs (number, &number, 1)).toString(),
               RootObject::StringClass::encrypt ("12", "12"));

    // h * 101 + c wraps at 64 bits.
    juce::uint64 expected = 0;

    // Computed unsigned, where wrapping is defined; signed overflow would be undefined behaviour.
    // The cast to int64 comes only at the comparison.
    for (auto c : juce::String ("a fairly long text that overflows 64 bits"))
        expected = expected * 101u + (juce::uint64) c;

    EXPECT_EQ ((juce::int64) evaluate ("'a fairly long text that overflows 64 bits'.hash()"), (juce::int64) expected);
}

TEST_F (ScriptStringMethodTest, EncryptionRoundTripsForEveryKindOfKey)
{
    // A round trip alone would still pass if both directions changed together; the fixed text
    // holds the stored format itself, so that existing encrypted texts stay readable.
    EXPECT_EQ (evaluate ("'hello'.encrypt('secret')").toString(), "8.lMiynUPcCkN");
    EXPECT_EQ (evaluate ("'8.lMiynUPcCkN'.decrypt('secret')").toString(), "hello");

    // The empty text is one block: the zero byte and seven bytes of 7.
    const auto empty = evaluate ("''.encrypt('k')").toString();
    EXPECT_TRUE (empty.startsWith ("8.")) << empty;
    // Two characters for "8." and eleven for the block: 64 bits at 6 bits per character round up
    // to 11.
    EXPECT_EQ (empty.length(), 2 + 11) << empty;

    const juce::String longKey = juce::String::repeatedString ("k", 72);

    // The lengths sit around the 8-byte block: "seven b" fills one block exactly together with its
    // zero byte, and "exactly8" runs into a second. The accented rows have more bytes than
    // characters in both text and key.
    const std::pair<juce::String, juce::String> texts[] = {
        { "hello",                                   "secret" },
        { "",                                        "secret" },
        { "exactly8",                                "key" },
        { "seven b",                                 "key" },
        { juce::String::fromUTF8 ("gr\xc3\xbc\xc3\x9f \xe2\x82\xac"), juce::String::fromUTF8 ("k\xc3\xa9y") },
        { "any text",                                "" },
        { "any text",                                longKey },
    };

    for (const auto& [text, key] : texts)
    {
        const auto encrypted = RootObject::StringClass::encrypt (text, key);
        EXPECT_EQ (RootObject::StringClass::decrypt (encrypted, key), text) << text << " / " << key;

        // The 72-byte key is left out because an added "x" would lie past the bytes that count,
        // and decryption would rightly succeed.
        if (key.length() < 72)
        {
            EXPECT_NE (RootObject::StringClass::decrypt (encrypted, key + "x"), text) << text << " / " << key;
        }
    }

    // Only the first 72 bytes of a key count.
    EXPECT_EQ (RootObject::StringClass::encrypt ("text", longKey),
               RootObject::StringClass::encrypt ("text", longKey + "beyond"));
}

TEST_F (ScriptStringMethodTest, DecryptingDamagedTextStaysInsideItsBytes)
{
    // Texts that no encrypt() made: a size that the digits do not carry, a negative or missing
    // size, an odd number of bytes, characters outside the alphabet. Each decodes to at most
    // what its characters hold and never allocates what its size claims.
    const char* damaged[] = {
        "2000000000.abc", "-8.lMiynUPcCkN", ".lMiynUPcCkN", "lMiynUPcCkN", "5.abcdefg", "8.!!!!!!!!!!!", "8.", "",
        "99999999999999999999999.a",
    };

    // A digit carries 6 bits, so the decoded bytes can never outnumber the characters. "5.abcdefg"
    // and the row of exclamation marks are held to this bound alone: their size fits their
    // character count, so they are not among the texts that must read as empty.
    for (auto* text : damaged)
        EXPECT_LE (RootObject::StringClass::decrypt (text, "secret").getNumBytesAsUTF8(), std::strlen (text)) << text;

    // Those not in the form at all (no plain size, or one the characters do not carry) read as
    // no bytes: nothing of them is decrypted.
    for (auto* text : { "2000000000.abc", "-8.lMiynUPcCkN", ".lMiynUPcCkN", "lMiynUPcCkN", "8.", "", "99999999999999999999999.a" })
        EXPECT_EQ (RootObject::StringClass::decrypt (text, "secret"), juce::String()) << text;
}

TEST_F (ScriptStringMethodTest, JSONNestedTooDeeplyIsNotRead)
{
    // Builds arrays nested to the given depth: 3 gives "[[[]]]".
    const auto nested = [] (int depth)
    {
        return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth);
    };

    // The limit is inclusive: exactly maxNestingDepth levels are read, and one more gives void.
    EXPECT_TRUE (RootObject::StringClass::parseAsJSON (nested (KobuJavascriptEngine::maxNestingDepth)).isArray());
    EXPECT_TRUE (RootObject::StringClass::parseAsJSON (nested (KobuJavascriptEngine::maxNestingDepth + 1)).isVoid());
    // Far past the limit the reader must give up early; descending a million levels by recursion
    // would exhaust the stack.
    EXPECT_TRUE (RootObject::StringClass::parseAsJSON (nested (1000000)).isVoid());

    // Brackets inside texts do not count.
    EXPECT_EQ (RootObject::StringClass::parseAsJSON ("[\"" + juce::String::repeatedString ("[", 1000) + "\"]")[0].toString().length(), 1000);
}

} // namespace kobu::test
