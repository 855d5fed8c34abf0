#pragma once

#include <cstddef>

namespace kobu
{

/** Reads a regular expression in the ECMAScript grammar, the one that std::regex reads with
    std::regex::ECMAScript and its default flags (ECMA-262's patterns, with the POSIX bracket
    names "[[:alpha:]]", "[[.hyphen.]]" and "[[=a=]]"), and writes a PCRE2 pattern that finds
    the same texts, for the bounded matcher of PatternSearch.

    What the grammar refuses is refused: "(?i)", "(?#...)", "(?<=...)", named groups,
    possessive or doubled quantifiers ("a*+", "a**"), a quantifier on an assertion, "a{,3}" or
    a "{" that starts no quantifier, a back-reference past the last group, "\c" without a
    letter, "\x" and "\u" without their two and four hex digits. An escaped letter that the
    grammar gives no meaning is the letter itself, as in std::regex: "\h" finds "h", "\A" and
    "\z" find "A" and "z", and "\Q...\E" quotes nothing.

    The meanings are ECMAScript's, over characters: "." is any character but a line
    terminator (LF, CR, U+2028, U+2029), "\s" ECMAScript's white space and line terminators
    (U+00A0, U+FEFF and the Unicode spaces among them), "\d", "\w" and "\b" ASCII, "[]" no
    character and "[^]" any, "$" only the end of the text, "\v" the vertical tab, "\0" the
    null character. A "\u" escape of a lone surrogate matches nothing (a text holds whole
    characters); a pair of them is the one character they encode.

    Reads and writes bytes only: it allocates nothing and may run on the audio thread.
*/
class ECMAScriptPattern
{
public:
    /** What toPcre2() made of a pattern. */
    struct Translation
    {
        bool valid = false;     ///< false: the grammar refuses the pattern
        size_t length = 0;      ///< the bytes of the PCRE2 pattern (also when they did not fit)
    };

    /** Writes the PCRE2 form of the UTF-8 pattern into out, at most capacity bytes (out may
        be null, to measure). The result is not null-terminated.
    */
    static Translation toPcre2 (const char* utf8, size_t numBytes, char* out, size_t capacity) noexcept;

    /** Groups nested deeper than this are refused (PCRE2's own limit). */
    static constexpr int maxNesting = 250;
};

} // namespace kobu
