/*
 * Translates a regular expression in ECMAScript syntax into PCRE2 syntax, in one pass over UTF-8
 * bytes and without allocating. The main loop looks at the next byte, lets the helpers turn an
 * escape or a class into an Atom, and sends the PCRE2 text through a Writer that counts beyond the
 * end of its buffer. Reader and Writer carry the position and the length between the helpers, so
 * each helper must leave the Reader just behind what it handled. Wherever the two dialects read
 * the same text differently, the construct is spelled out in explicit characters. Anything outside
 * the grammar ends the translation at once, with the output possibly half written.
 */
#include "update/ECMAScriptPattern.h"

#include <cstdint>
#include <cstring>

namespace kobu
{

namespace
{
    using CodePoint = uint32_t;

    /** ECMAScript's white space and line terminators, as the items of a PCRE2 class. */
    constexpr const char* whiteSpaceItems = "\\t\\n\\x{b}\\x{c}\\r \\x{a0}\\x{1680}\\x{2000}-\\x{200a}"
                                            "\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}";

    /** Any character but a line terminator. */
    constexpr const char* anyButLineTerminator = "[^\\n\\r\\x{2028}\\x{2029}]";

    // Code points reserved for UTF-16 pairs. A pattern can name one through an escape, but valid
    // UTF-8 text holds none, so the writers treat them as unmatchable.
    bool isSurrogate (CodePoint c) noexcept      { return c >= 0xd800 && c <= 0xdfff; }
    // Plain range tests on ASCII, so the process's locale has no say in what counts as a digit or
    // a letter.
    bool isDigit (unsigned char c) noexcept      { return c >= '0' && c <= '9'; }
    bool isAsciiLetter (unsigned char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    // The digit's value from 0 to 15, or -1 for any other byte, including the 0 that byteAt()
    // gives past the end.
    int hexValue (unsigned char c) noexcept
    {
        if (isDigit (c))            return c - '0';
        if (c >= 'a' && c <= 'f')   return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')   return c - 'A' + 10;
        return -1;
    }

    //==============================================================================
    /** The pattern's bytes, read as code points. */
    struct Reader
    {
        // Borrowed and not null-terminated: all access goes by size, so a zero byte in the pattern
        // is an ordinary character. A copy of a Reader is an independent cursor over the same
        // bytes, which writeClass() uses to look ahead.
        const unsigned char* bytes;
        size_t size;
        size_t pos = 0;

        bool atEnd() const noexcept                              { return pos >= size; }
        bool at (char c, size_t ahead = 0) const noexcept        { return pos + ahead < size && bytes[pos + ahead] == (unsigned char) c; }
        // Gives 0 past the end, which no syntax character equals, so callers can look ahead
        // without a bounds check. A real zero byte looks the same, so atEnd() has to decide where
        // the two differ.
        unsigned char byteAt (size_t ahead) const noexcept       { return pos + ahead < size ? bytes[pos + ahead] : 0; }

        /** The next code point; false at the end or for bytes that are not UTF-8. */
        bool next (CodePoint& c) noexcept
        {
            // pos moves only on success; c may already hold a partial value when false is
            // returned.
            if (atEnd())
                return false;

            const auto first = bytes[pos];

            if (first < 0x80)
            {
                c = first;
                ++pos;
                return true;
            }

            int extra = 0;
            CodePoint minimum = 0;

            // The lead byte gives the number of continuation bytes and the top bits of the
            // character. For the bytes c3 a9, extra is 1 and c starts as 3; the loop below makes
            // it (3 << 6) | 0x29 = 0xe9. The minimum is the smallest value that needs this many
            // bytes.
            if ((first & 0xe0) == 0xc0)         { extra = 1; c = first & 0x1fu; minimum = 0x80; }
            else if ((first & 0xf0) == 0xe0)    { extra = 2; c = first & 0x0fu; minimum = 0x800; }
            else if ((first & 0xf8) == 0xf0)    { extra = 3; c = first & 0x07u; minimum = 0x10000; }
            else                                return false;

            // A sequence cut off by the end of the pattern is refused before its missing bytes are
            // read.
            if (pos + (size_t) extra >= size)
                return false;

            for (int i = 1; i <= extra; ++i)
            {
                const auto b = bytes[pos + (size_t) i];

                if ((b & 0xc0) != 0x80)
                    return false;

                c = (c << 6) | (b & 0x3fu);
            }

            // Refuses overlong forms (c0 80 would give 0, below the minimum 0x80), values beyond
            // Unicode and encoded surrogates.
            if (c < minimum || c > 0x10ffff || isSurrogate (c))
                return false;

            pos += (size_t) extra + 1;
            return true;
        }

        /** n hex digits as one number, or -1 (nothing is consumed then). */
        long readHex (int n) noexcept
        {
            // The digits are only looked at until all n are known to be there, so a failure leaves
            // pos where it was.
            long v = 0;

            for (int i = 0; i < n; ++i)
            {
                const auto d = hexValue (byteAt ((size_t) i));

                if (d < 0)
                    return -1;

                v = v * 16 + d;
            }

            pos += (size_t) n;
            return v;
        }

        /** A run of decimal digits (none: -1), saturated far beyond any limit. */
        long readNumber() noexcept
        {
            if (! isDigit (byteAt (0)))
                return -1;

            long v = 0;

            while (isDigit (byteAt (0)))
            {
                // Stops growing at eight digits but still consumes the rest: "123456789" reads as
                // 12345678. The result stays below 100000000 and so fits a 32-bit long.
                v = v < 10000000 ? v * 10 + (bytes[pos] - '0') : v;
                ++pos;
            }

            return v;
        }
    };

    //==============================================================================
    /** The PCRE2 text, written or only counted. */
    struct Writer
    {
        // Null when the text is only to be counted. No terminating zero is written.
        char* out;
        size_t capacity;
        // The length the whole text needs, which may exceed the capacity; comparing the two tells
        // whether the output was cut off.
        size_t length = 0;

        void put (char c) noexcept
        {
            if (out != nullptr && length < capacity)
                out[length] = c;

            // Counted even when nothing was stored, so one run with a null buffer gives the size
            // to allocate.
            ++length;
        }

        void put (const char* s) noexcept
        {
            while (*s != 0)
                put (*s++);
        }

        void number (unsigned long v) noexcept
        {
            // Digits come out lowest first and are put in reverse. The do loop makes 0 give one
            // digit, and 24 places hold any 64-bit value, which has at most 20 digits.
            char digits[24];
            int n = 0;

            do
            {
                digits[n++] = (char) ('0' + v % 10);
                v /= 10;
            }
            while (v > 0);

            while (n > 0)
                put (digits[--n]);
        }

        void hex (CodePoint c) noexcept
        {
            static constexpr char digits[] = "0123456789abcdef";
            // Eight hex digits cover all 32 bits of a CodePoint. Zero still gives one digit,
            // "\x{0}".
            char text[8];
            int n = 0;

            do
            {
                text[n++] = digits[c & 15];
                c >>= 4;
            }
            while (c > 0);

            put ("\\x{");

            while (n > 0)
                put (text[--n]);

            put ('}');
        }

        /** One character that stands for itself, inside or outside a class. */
        void literal (CodePoint c) noexcept
        {
            // Letters and digits must stay bare, because a backslash would turn many of them into
            // PCRE2 escapes such as \d. Other printable ASCII gets a backslash, which PCRE2 reads
            // as the plain character, so neither "]" nor "-" can act as syntax in a class.
            // Everything else goes out as hex: 0xe9 becomes "\x{e9}".
            if (c < 0x80 && (isAsciiLetter ((unsigned char) c) || isDigit ((unsigned char) c)))
                put ((char) c);
            else if (c >= 0x20 && c < 0x7f)
            {
                put ('\\');
                put ((char) c);
            }
            else
                hex (c);
        }
    };

    //==============================================================================
    /** What an escape or a class atom stands for. */
    struct Atom
    {
        // The kind decides where an atom may stand. Only a character can be the end of a range; an
        // equivalence matches like a character but cannot bound one. An assertion takes no
        // quantifier, and invalid makes the whole pattern fail.
        enum class Kind { character, set, nonSpace, equivalence, assertion, backReference, invalid };

        Kind kind = Kind::invalid;
        CodePoint character = 0;
        const char* text = nullptr;     // a set's items (inside a class) or an assertion
        // The form for use outside a class. Null means that the items in text need brackets around
        // them there.
        const char* outsideText = nullptr;
        // The number of the referenced group; used by back references only.
        long group = 0;

        static Atom of (CodePoint c) noexcept                   { Atom a; a.kind = Kind::character; a.character = c; return a; }
        static Atom set (const char* inside, const char* outside) noexcept
        {
            Atom a;
            a.kind = Kind::set;
            a.text = inside;
            a.outsideText = outside;
            return a;
        }
    };

    /** The escape after a backslash (which is consumed). */
    Atom readEscape (Reader& r, bool inClass) noexcept
    {
        using Kind = Atom::Kind;

        // A backslash as the last byte escapes nothing; the default Atom is invalid.
        if (r.atEnd())
            return {};

        const auto c = r.byteAt (0);

        switch (c)
        {
            // The same escape serves inside and outside a class. White space has no such short
            // form, since PCRE2's own \s covers a different set than ECMAScript's, so its items
            // are listed instead.
            case 'd': ++r.pos; return Atom::set ("\\d", "\\d");
            case 'D': ++r.pos; return Atom::set ("\\D", "\\D");
            case 'w': ++r.pos; return Atom::set ("\\w", "\\w");
            case 'W': ++r.pos; return Atom::set ("\\W", "\\W");
            case 's': ++r.pos; return Atom::set (whiteSpaceItems, nullptr);
            case 'S': { ++r.pos; Atom a; a.kind = Kind::nonSpace; return a; }

            case 'b':
            case 'B':
            {
                ++r.pos;

                // In a class there is no word boundary: "\b" is the backspace character there and
                // "\B" the letter B.
                if (inClass)
                    return Atom::of (c == 'b' ? 0x08 : 'B');

                Atom a;
                a.kind = Kind::assertion;
                a.text = c == 'b' ? "\\b" : "\\B";
                return a;
            }

            case 'f': ++r.pos; return Atom::of (0x0c);
            case 'n': ++r.pos; return Atom::of (0x0a);
            case 'r': ++r.pos; return Atom::of (0x0d);
            case 't': ++r.pos; return Atom::of (0x09);
            case 'v': ++r.pos; return Atom::of (0x0b);

            case 'c':
            {
                const auto letter = r.byteAt (1);

                // A control escape needs a letter after it; "\c1" is invalid rather than a
                // literal.
                if (! isAsciiLetter (letter))
                    return {};

                r.pos += 2;
                // Upper and lower case give the same control character: 'J' is 74 and 'j' is 106,
                // and both leave 10, the line feed.
                return Atom::of ((CodePoint) (letter % 32));
            }

            case 'x':
            {
                ++r.pos;
                const auto v = r.readHex (2);
                // Exactly two digits are required, so "\x4" at the end of a pattern is invalid and
                // does not mean the letter x.
                return v < 0 ? Atom() : Atom::of ((CodePoint) v);
            }

            case 'u':
            {
                ++r.pos;
                const auto v = r.readHex (4);

                if (v < 0)
                    return {};

                // A high and a low surrogate make the one character they encode.
                if (v >= 0xd800 && v <= 0xdbff && r.at ('\\') && r.at ('u', 1))
                {
                    // Remembers the place before the second escape, which is given back if it
                    // turns out not to be a low surrogate.
                    const auto save = r.pos;
                    r.pos += 2;
                    const auto low = r.readHex (4);

                    if (low >= 0xdc00 && low <= 0xdfff)
                        return Atom::of ((CodePoint) (0x10000 + ((v - 0xd800) << 10) + (low - 0xdc00)));

                    r.pos = save;
                }

                return Atom::of ((CodePoint) v);
            }

            case '0':
                ++r.pos;
                // "\0" is the zero character only when no digit follows, so "\012" is rejected and
                // not read as an octal number.
                return isDigit (r.byteAt (0)) ? Atom() : Atom::of (0);

            default:
                break;
        }

        if (isDigit (c))
        {
            // A class matches single characters, so a reference to a group's text has no meaning
            // in it.
            if (inClass)
                return {};

            Atom a;
            a.kind = Kind::backReference;
            // Takes all digits that follow: "\12" is group 12, not group 1 and the digit 2.
            // Whether the group exists is checked at the end of the translation.
            a.group = r.readNumber();
            return a;
        }

        // Any other character stands for itself.
        CodePoint identity = 0;
        // Covers escaped punctuation and also letters without a meaning of their own, so "\q" is
        // the letter q. A whole code point is read, so an escaped character may be longer than one
        // byte.
        return r.next (identity) ? Atom::of (identity) : Atom();
    }

    //==============================================================================
    struct NamedCharacter { const char* name; char character; };

    /** The collating names of the POSIX portable character set ("[[.hyphen.]]"). */
    constexpr NamedCharacter collatingNames[] =
    {
        { "NUL", 0 }, { "SOH", 1 }, { "STX", 2 }, { "ETX", 3 }, { "EOT", 4 }, { "ENQ", 5 }, { "ACK", 6 },
        { "alert", 7 }, { "BEL", 7 }, { "backspace", 8 }, { "BS", 8 }, { "tab", 9 }, { "HT", 9 },
        { "newline", 10 }, { "LF", 10 }, { "vertical-tab", 11 }, { "VT", 11 }, { "form-feed", 12 }, { "FF", 12 },
        { "carriage-return", 13 }, { "CR", 13 }, { "SO", 14 }, { "SI", 15 }, { "DLE", 16 }, { "DC1", 17 },
        { "DC2", 18 }, { "DC3", 19 }, { "DC4", 20 }, { "NAK", 21 }, { "SYN", 22 }, { "ETB", 23 }, { "CAN", 24 },
        { "EM", 25 }, { "SUB", 26 }, { "ESC", 27 }, { "IS4", 28 }, { "FS", 28 }, { "IS3", 29 }, { "GS", 29 },
        { "IS2", 30 }, { "RS", 30 }, { "IS1", 31 }, { "US", 31 }, { "space", ' ' }, { "exclamation-mark", '!' },
        { "quotation-mark", '"' }, { "number-sign", '#' }, { "dollar-sign", '$' }, { "percent-sign", '%' },
        { "ampersand", '&' }, { "apostrophe", '\'' }, { "left-parenthesis", '(' }, { "right-parenthesis", ')' },
        { "asterisk", '*' }, { "plus-sign", '+' }, { "comma", ',' }, { "hyphen", '-' }, { "hyphen-minus", '-' },
        { "period", '.' }, { "full-stop", '.' }, { "slash", '/' }, { "solidus", '/' }, { "zero", '0' },
        { "one", '1' }, { "two", '2' }, { "three", '3' }, { "four", '4' }, { "five", '5' }, { "six", '6' },
        { "seven", '7' }, { "eight", '8' }, { "nine", '9' }, { "colon", ':' }, { "semicolon", ';' },
        { "less-than-sign", '<' }, { "equals-sign", '=' }, { "greater-than-sign", '>' }, { "question-mark", '?' },
        { "commercial-at", '@' }, { "left-square-bracket", '[' }, { "backslash", '\\' }, { "reverse-solidus", '\\' },
        { "right-square-bracket", ']' }, { "circumflex", '^' }, { "circumflex-accent", '^' },
        { "underscore", '_' }, { "low-line", '_' }, { "grave-accent", '`' }, { "left-brace", '{' },
        { "left-curly-bracket", '{' }, { "vertical-line", '|' }, { "right-brace", '}' },
        { "right-curly-bracket", '}' }, { "tilde", '~' }, { "DEL", 127 },
    };

    /** The class names of "[[:name:]]", with their PCRE2 items. */
    constexpr struct { const char* name; const char* items; } classNames[] =
    {
        { "alnum", "[:alnum:]" }, { "alpha", "[:alpha:]" }, { "blank", "[:blank:]" }, { "cntrl", "[:cntrl:]" },
        { "digit", "[:digit:]" }, { "graph", "[:graph:]" }, { "lower", "[:lower:]" }, { "print", "[:print:]" },
        { "punct", "[:punct:]" }, { "space", whiteSpaceItems }, { "upper", "[:upper:]" }, { "xdigit", "[:xdigit:]" },
        { "d", "\\d" }, { "s", whiteSpaceItems }, { "w", "\\w" },
    };

    // Compares by length as well as by bytes, since the name is a slice of the pattern without a
    // terminator. Case matters: "Alpha" is not "alpha".
    bool nameIs (const unsigned char* name, size_t length, const char* candidate) noexcept
    {
        return std::strlen (candidate) == length && std::memcmp (name, candidate, length) == 0;
    }

    /** "[:name:]", "[.name.]" or "[=name=]" inside a class, the "[" consumed. */
    Atom readBracketName (Reader& r) noexcept
    {
        const auto kind = r.byteAt (0);
        // r stands on the ':', '.' or '=', and the name begins one byte later.
        const auto start = r.pos + 1;
        auto end = start;

        // Looks for the same mark followed by "]", so a lone "]" can be part of a name: "[.].]"
        // names the character "]".
        while (end + 1 < r.size && ! (r.bytes[end] == kind && r.bytes[end + 1] == ']'))
            ++end;

        // Neither a name without its closing mark nor an empty one such as "[::]" is accepted.
        if (end + 1 >= r.size || end == start)
            return {};

        const auto* name = r.bytes + start;
        const auto length = end - start;
        // Steps over the closing mark and its "]". The "]" that ends the surrounding class is
        // still to come.
        r.pos = end + 2;

        if (kind == ':')
        {
            for (const auto& c : classNames)
                if (nameIs (name, length, c.name))
                    return Atom::set (c.items, nullptr);

            return {};
        }

        // A collating element or an equivalence class: one character, or its name.
        Atom a;
        // A second Reader confined to the name decides whether it is exactly one character, which
        // may take several bytes. Only otherwise is it looked up in the table, and an unknown name
        // leaves the atom invalid.
        Reader single { name, length };
        CodePoint c = 0;

        if (single.next (c) && single.atEnd())
        {
            a = Atom::of (c);
        }
        else
        {
            for (const auto& n : collatingNames)
                if (nameIs (name, length, n.name))
                    a = Atom::of ((CodePoint) (unsigned char) n.character);
        }

        // Matches just the character itself, but the different kind keeps "[[=a=]-z]" from being
        // taken as a range.
        if (a.kind == Atom::Kind::character && kind == '=')
            a.kind = Atom::Kind::equivalence;

        return a;
    }

    /** One atom of a class (a character, a set, a bracket name). */
    Atom readClassAtom (Reader& r) noexcept
    {
        if (r.at ('\\'))
        {
            ++r.pos;
            return readEscape (r, true);
        }

        // Only these three pairs open a bracket name. Any other "[" in a class is a plain
        // character, so "[[a]" holds "[" and "a".
        if (r.at ('[') && (r.at (':', 1) || r.at ('.', 1) || r.at ('=', 1)))
        {
            ++r.pos;
            return readBracketName (r);
        }

        CodePoint c = 0;
        return r.next (c) ? Atom::of (c) : Atom();
    }

    //==============================================================================
    /** What a class holds, besides its items. */
    struct ClassContents
    {
        // Set only when the closing "]" has been reached; each early return therefore reports a
        // malformed class.
        bool valid = false;
        int numItems = 0;           // characters, ranges and sets written (surrogates are none)
        bool nonSpace = false;      // "\S", which a PCRE2 class cannot hold in its ECMAScript sense
    };

    // Splits the range around the surrogates, since PCRE2 accepts none in UTF mode. The range from
    // d000 to ffff becomes d000 to d7ff and e000 to ffff and counts as two items, while one wholly
    // inside the surrogates writes nothing and adds none.
    void writeRange (Writer& w, CodePoint low, CodePoint high, int& numItems) noexcept
    {
        const auto part = [&] (CodePoint a, CodePoint b)
        {
            // The split leaves one part empty for most ranges: for "a-z" the second part would run
            // from e000 down to "z".
            if (a > b)
                return;

            w.literal (a);

            if (b != a)
            {
                w.put ('-');
                w.literal (b);
            }

            ++numItems;
        };

        // A text holds whole characters, never a surrogate.
        part (low, high < 0xd7ff ? high : 0xd7ff);
        // Starts no lower than the first code point after the surrogates.
        part (low > 0xe000 ? low : 0xe000, high);
    }

    /** The class after its "[" and "^", up to and with its "]", writing its items. */
    ClassContents readClass (Reader& r, Writer& w) noexcept
    {
        using Kind = Atom::Kind;
        ClassContents contents;

        for (;;)
        {
            if (r.atEnd())
                return contents;

            // Tested before an atom is read, so a "]" directly after the "[" closes an empty
            // class, as ECMAScript has it, and is not a member.
            if (r.at (']'))
            {
                ++r.pos;
                contents.valid = true;
                return contents;
            }

            const auto a = readClassAtom (r);

            if (a.kind == Kind::invalid)
                return contents;

            // A "-" makes a range only between two atoms. At the start it is read as an atom
            // itself, and before the closing "]", as in "[a-]", it is left for the next turn as a
            // plain character.
            if (r.at ('-') && r.pos + 1 < r.size && ! r.at (']', 1))
            {
                ++r.pos;
                const auto b = readClassAtom (r);

                // Both ends must be single characters in rising order: "[z-a]", "[\d-x]" and
                // "[a-\w]" all fail here.
                if (a.kind != Kind::character || b.kind != Kind::character || a.character > b.character)
                    return contents;

                writeRange (w, a.character, b.character, contents.numItems);
                continue;
            }

            switch (a.kind)
            {
                case Kind::character:
                case Kind::equivalence:     writeRange (w, a.character, a.character, contents.numItems); break;
                case Kind::set:             w.put (a.text); ++contents.numItems; break;
                // Only noted, not written and not counted as an item; writeClass() builds the
                // alternative or the exclusion it needs.
                case Kind::nonSpace:        contents.nonSpace = true; break;
                case Kind::assertion:
                case Kind::backReference:
                case Kind::invalid:         return contents;
            }
        }
    }

    /** A class, its "[" consumed: the PCRE2 form of what it matches. */
    bool writeClass (Reader& r, Writer& w) noexcept
    {
        // Consumed before the Reader is copied, so both passes begin at the first atom of the
        // class.
        const auto negated = r.at ('^');

        if (negated)
            ++r.pos;

        // Read once without writing, to know what the class holds.
        auto ahead = r;
        // Throws the text away. The first pass has to be separate because the form of the opening
        // brackets depends on what stands further on in the class.
        Writer counter { nullptr, 0 };
        const auto contents = readClass (ahead, counter);

        if (! contents.valid)
            return false;

        // False for an empty class, but also for one that holds only surrogates or only "\S".
        const auto items = contents.numItems > 0;
        // Exactly one of these two must run in each branch below, because it is what moves r past
        // the closing "]".
        const auto writeItems = [&] { readClass (r, w); };
        const auto skipItems = [&] { readClass (r, counter); };

        if (! negated && ! contents.nonSpace)
        {
            // Without items, brackets cannot be used: PCRE2 by default takes a "]" right after "["
            // as a member. "(?!)" fails at every place, which is what an empty class must do.
            if (items)              { w.put ('['); writeItems(); w.put (']'); }
            else                    { skipItems(); w.put ("(?!)"); }
        }
        else if (! negated)
        {
            // "[\Sa]" becomes a choice between "[a]" and anything that is not white space. The
            // group keeps the "|" from splitting the pattern around it and lets a quantifier apply
            // to the whole.
            if (items)              { w.put ("(?:["); writeItems(); w.put ("]|[^"); w.put (whiteSpaceItems); w.put ("])"); }
            else                    { skipItems(); w.put ("[^"); w.put (whiteSpaceItems); w.put (']'); }
        }
        else if (! contents.nonSpace)
        {
            if (items)              { w.put ("[^"); writeItems(); w.put (']'); }
            else                    { skipItems(); w.put ("[\\s\\S]"); }
        }
        else
        {
            // Not a listed character and not a non-space: the white space that is not listed.
            if (items)              { w.put ("(?:(?!["); writeItems(); w.put ("])["); w.put (whiteSpaceItems); w.put ("])"); }
            else                    { skipItems(); w.put ('['); w.put (whiteSpaceItems); w.put (']'); }
        }

        return true;
    }

    /** "{n}", "{n,}" or "{n,m}", the "{" not yet consumed. */
    bool writeCountedQuantifier (Reader& r, Writer& w) noexcept
    {
        ++r.pos;
        const auto low = r.readNumber();

        // A minimum is required: "{,3}" is refused, as is a "{" meant as a plain character without
        // a backslash.
        if (low < 0)
            return false;

        long high = low;
        bool open = false;

        if (r.at (','))
        {
            ++r.pos;
            high = r.readNumber();
            // No digits after the comma means no upper limit: "{2,}" gives low 2 and open true.
            open = high < 0;
        }

        // Also catches trailing text such as "{2x}" and reversed limits such as "{3,2}".
        if (! r.at ('}') || (! open && high < low))
            return false;

        ++r.pos;
        w.put ('{');
        w.number ((unsigned long) low);

        // Equal limits shrink to one number: "{2,2}" is written as "{2}".
        if (open || high != low)
        {
            w.put (',');

            if (! open)
                w.number ((unsigned long) high);
        }

        w.put ('}');
        return true;
    }
} // namespace

//==============================================================================
ECMAScriptPattern::Translation ECMAScriptPattern::toPcre2 (const char* utf8, size_t numBytes, char* out, size_t capacity) noexcept
{
    using Kind = Atom::Kind;

    // A null pattern is read as an empty one, whatever numBytes says, and translates to an empty
    // text.
    Reader r { reinterpret_cast<const unsigned char*> (utf8 != nullptr ? utf8 : ""), utf8 != nullptr ? numBytes : 0 };
    Writer w { out, capacity };
    Translation result;

    // One entry per open group, telling its ")" whether it closes a lookahead. The fixed size is
    // what limits the nesting depth.
    bool isLookahead[maxNesting] = {};
    int depth = 0;
    // Plain "(" groups are counted in the order they open, which is also how PCRE2 numbers them.
    long numGroups = 0, highestReference = 0;

    // Whether the last item may take a quantifier: an atom, not an assertion, a lookahead or
    // a quantifier (the grammar has no "a**" and no possessive "a*+").
    bool canRepeat = false;

    while (! r.atEnd())
    {
        const auto c = r.byteAt (0);

        switch (c)
        {
            case '|':
                ++r.pos;
                w.put ('|');
                // An alternative starts with nothing to repeat, so "a|*" is refused.
                canRepeat = false;
                break;

            case '(':
            {
                ++r.pos;

                // Keeps the write to isLookahead below inside the array.
                if (depth >= maxNesting)
                    return result;

                bool lookahead = false;

                if (r.at ('?'))
                {
                    const auto kind = r.byteAt (1);

                    // Just "(?:", "(?=" and "(?!" are known. PCRE2's further forms, such as
                    // lookbehind, named groups and inline options, are turned away instead of
                    // passed through.
                    if (kind != ':' && kind != '=' && kind != '!')
                        return result;

                    r.pos += 2;
                    lookahead = kind != ':';
                    w.put ("(?");
                    w.put ((char) kind);
                }
                else
                {
                    ++numGroups;
                    w.put ('(');
                }

                isLookahead[depth++] = lookahead;
                canRepeat = false;
                break;
            }

            case ')':
                ++r.pos;

                if (depth == 0)
                    return result;

                w.put (')');
                // A closed group can be repeated, a lookahead cannot: "(?:a)*" passes and "(?=a)*"
                // fails.
                canRepeat = ! isLookahead[--depth];
                break;

            case '^':
            case '$':
                ++r.pos;
                // Passed on unchanged, so where they match also depends on the options PCRE2
                // compiles the result with.
                w.put ((char) c);
                canRepeat = false;
                break;

            case '*':
            case '+':
            case '?':
            case '{':
                if (! canRepeat)
                    return result;

                if (c == '{')
                {
                    if (! writeCountedQuantifier (r, w))
                        return result;
                }
                else
                {
                    ++r.pos;
                    w.put ((char) c);
                }

                // A "?" straight after a quantifier makes it lazy. It is taken here because
                // canRepeat is false afterwards, which would otherwise refuse it.
                if (r.at ('?'))
                {
                    ++r.pos;
                    w.put ('?');
                }

                canRepeat = false;
                break;

            case '.':
                ++r.pos;
                // Spelled out because the line ends that PCRE2's own dot excludes depend on its
                // newline setting.
                w.put (anyButLineTerminator);
                canRepeat = true;
                break;

            case '[':
                ++r.pos;

                if (! writeClass (r, w))
                    return result;

                canRepeat = true;
                break;

            case '\\':
            {
                ++r.pos;
                // The same reader as for classes, but here "\b" is an assertion and a digit starts
                // a back reference.
                const auto a = readEscape (r, false);

                switch (a.kind)
                {
                    case Kind::invalid:
                        return result;

                    case Kind::assertion:
                        w.put (a.text);
                        canRepeat = false;
                        break;

                    case Kind::backReference:
                        // Only the highest number is kept, since the groups may still follow:
                        // "\1(a)" is accepted once its group has been counted.
                        highestReference = a.group > highestReference ? a.group : highestReference;
                        // The braces mark where the number ends. For "\1\x30" the output is
                        // "\g{1}0"; without them it would read as group 10.
                        w.put ("\\g{");
                        w.number ((unsigned long) a.group);
                        w.put ('}');
                        canRepeat = true;
                        break;

                    case Kind::set:
                        // "\d" has an outside form and goes out as it is; "\s" has none and gets
                        // its item list in brackets.
                        if (a.outsideText != nullptr)
                            w.put (a.outsideText);
                        else
                        {
                            w.put ('[');
                            w.put (a.text);
                            w.put (']');
                        }

                        canRepeat = true;
                        break;

                    case Kind::nonSpace:
                        w.put ("[^");
                        w.put (whiteSpaceItems);
                        w.put (']');
                        canRepeat = true;
                        break;

                    case Kind::character:
                    case Kind::equivalence:
                        // A lone surrogate: no character of a text is one.
                        if (isSurrogate (a.character))
                            w.put ("(?!)");
                        else
                            w.literal (a.character);

                        canRepeat = true;
                        break;
                }

                break;
            }

            default:
            {
                // "]" and "}" stand for themselves, as std::regex reads them.
                CodePoint character = 0;

                // Fails on bytes that are not UTF-8, so these cannot reach the output.
                if (! r.next (character))
                    return result;

                w.literal (character);
                canRepeat = true;
                break;
            }
        }
    }

    // Groups left open, and references to groups the pattern does not have, can only be recognised
    // once everything has been read.
    if (depth != 0 || highestReference > numGroups)
        return result;

    result.valid = true;
    // The full length needed, even if the buffer was too small to hold it.
    result.length = w.length;
    return result;
}

} // namespace kobu
