// The CSS fuzz target over a corpus of damaged texts: every prefix of a sheet that uses the
// whole syntax, random mutations of it, and hostile texts (unclosed comments, quotes and
// parentheses, deep nesting, self-referring variables, numbers that are no numbers, bytes that
// are no UTF-8). Each must end within a time limit without a crash (and, in the sanitizer
// build, without a memory error).

#include "CssTestHelpers.h"

#include <cstring>

namespace kobu::fuzz
{
// Feeds CSS texts to the fuzz target's entry function, which takes raw bytes and must return 0.
// The tests differ in where the input comes from: cut-off versions of one full sheet, random edits
// of it, and texts written by hand for one kind of trouble each. All of them go through run() or
// runBytes(), which set a time limit around the call, so an endless loop ends the process with a
// message naming the input. Nothing is checked about the parsed result.
int runCssInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::simple_css::test
{

namespace cssFuzzTests
{
    void run (const juce::String& text, const std::string& what)
    {
        // The limit has to be a named variable declared first: its destructor calls off the watch
        // thread, so it must live until the call below has returned.
        const ScopedTimeLimit limit ("the CSS input " + what);
        // The string owns the bytes that the next line points to, so it has to stay alive during
        // the call.
        const auto utf8 = text.toStdString();
        EXPECT_EQ (fuzz::runCssInput (reinterpret_cast<const std::uint8_t*> (utf8.data()), utf8.size()), 0);
    }

    // Takes the bytes as they are, without going through juce::String, so that damaged UTF-8 and
    // zero bytes reach the target unchanged.
    void runBytes (const char* bytes, std::size_t size, const std::string& what)
    {
        const ScopedTimeLimit limit ("the CSS bytes " + what);
        EXPECT_EQ (fuzz::runCssInput (reinterpret_cast<const std::uint8_t*> (bytes), size), 0);
    }

    const char* const fullSheet = R"css(
/* every part of the syntax */
@import 'theme.css';
@font-face { font-family: Mine; src: url('mine.ttf'); }
* { color: red; --gap: 4px; --c: #80ff0000; }
body, div .panel > p, #main:hover::before, .a.b:active:focus {
  margin: 1px 2px 3px 4px; padding: 5% 1em; border: 1px solid var(--c);
  border-radius: 4px 8px 2px 1px; background: linear-gradient(45deg, red 10%, rgba(0, 0, 255, 0.5) 90%);
  background-size: 50%; background-position: 10%; box-shadow: 2px 2px 4px red, inset 1px 1px blue;
  transform: rotate(45deg) scale(2); transition: all 0.5s ease-in-out 100ms; opacity: 50%;
  width: calc(100% - var(--gap) * 2 + 3px); height: clamp(10px, 50%, 100px); left: min(1px, 2px, max(3px, 4px));
  font-family: 'Lato'; font-size: 2em; font-weight: bold; letter-spacing: 0.1em; font-stretch: 150%;
  content: 'a b'; text-transform: uppercase; text-align: center; vertical-align: top;
  background-color: color-mix(in srgb, red 40%, blue); color: hsl(85, 255, 128) !important;
}
element(abc)::after2 { transition: color 1s steps(4, jump-end); color: inherit; }
.x:hover { color: var(--c); transition: color 200ms cubic-bezier(0.1, 2, 0.9, -1); }
)css";
} // namespace cssFuzzTests

TEST (CssFuzz, EveryPrefixOfAFullSheet)
{
    const juce::String text (cssFuzzTests::fullSheet);

    // Cuts fall at every third character (0, 3, 6 and so on), starting with the empty text. They
    // are counted in characters, not bytes.
    for (int length = 0; length <= text.length(); length += 3)
        cssFuzzTests::run (text.substring (0, length), "of length " + std::to_string (length));
}

TEST (CssFuzz, MutationsOfAFullSheet)
{
    const std::string text (cssFuzzTests::fullSheet);
    // The last three bytes break UTF-8: 0x80 is a continuation byte without a start, 0xc3 a start
    // byte that needs a follower, and 0xff occurs in no valid text.
    const char alphabet[] = "{}();:,.#@*!'\"/- \n\t%0123456789abcdefghpx~|\\\x80\xc3\xff";
    // A fixed seed gives the same 300 mutations on every run, so the number in a failure message
    // is enough to repeat the case.
    juce::Random random (6401);

    for (int i = 0; i < 300; ++i)
    {
        auto mutated = text;

        // Makes 1 to 8 edits. The count is lowered before the test, so a start of 3 runs with 2, 1
        // and 0, which is three edits.
        for (int edits = 1 + random.nextInt (8); --edits >= 0;)
        {
            // The position may equal the size, which lets an insertion append at the end. The + 1
            // also keeps the range above zero if the text has become empty.
            const auto at = (size_t) random.nextInt ((int) mutated.size() + 1);

            switch (random.nextInt (3))
            {
                // The - 1 leaves out the literal's closing zero, so no zero byte is inserted.
                case 0:  mutated.insert (at, 1, alphabet[random.nextInt ((int) sizeof (alphabet) - 1)]); break;
                // Erasing and replacing need an existing character, hence the test of the
                // position. An erase that reaches past the end is cut short by std::string.
                case 1:  if (at < mutated.size()) mutated.erase (at, 1 + (size_t) random.nextInt (20)); break;
                default: if (at < mutated.size()) mutated[at] = alphabet[random.nextInt ((int) sizeof (alphabet) - 1)]; break;
            }
        }

        cssFuzzTests::runBytes (mutated.data(), mutated.size(), "mutation " + std::to_string (i));
    }
}

TEST (CssFuzz, HostileTexts)
{
    // 20000 open calls deep, enough to use up the stack of a parser or evaluator that recurses
    // without a limit.
    const auto deep = juce::String::repeatedString ("calc(", 20000);
    const auto many = juce::String::repeatedString ("a, ", 3000) + "b { color: red; }";
    const auto longName = juce::String::repeatedString ("x", 60000);

    // Each text aims at one weak spot: open constructs, variables that refer to themselves or each
    // other, and numbers beyond the range of their type. For example, 1e38 * 1e38 is too large for
    // a float and is then divided by 0, and 2147483647 is the largest 32-bit int.
    const juce::String texts[] = {
        "/* never closed",
        "p { content: 'never closed",
        "p { width: calc(1px + (2px; }",
        "p { width: " + deep + "1px; }",
        "p { --a: var(--a) var(--a); width: var(--a); height: calc(var(--a) + 1px); }",
        "p { --a: var(--b); --b: var(--a); width: 1px var(--a); }",
        "p { width: 1px var(--gap; color: var(--; }",
        "p { width: 1e999px; height: -1e999px; left: nanpx; top: infpx; opacity: nan; font-size: 1e38em; }",
        "p { width: calc(1e38px * 1e38px / 0); letter-spacing: 1e38px; font-stretch: -1e38; }",
        "p { transition: all 1e308s steps(2147483647) -1e308s; }",
        "p { transition: color 1s cubic-bezier(1e30, -1e30, -1e30, 1e30); }",
        "p { background: linear-gradient(1e10deg, red 1e10%, blue -5%); }",
        "p { background: linear-gradient(to, ,, ); border-radius: ; }",
        "p { color: rgb(99999999999999999999, -9999999999, 1e99, 1e308); }",
        "p { color: #; background: 0x; border-color: #f; }",
        many,
        "." + longName + " { " + longName + ": " + longName + "; }",
        "p::before2::after2::before:hover:active:focus:disabled:hidden:checked:empty:root:first-child:last-child { x: 1; }",
        "@import ;",
        "@font-face { src: url(; }",
        "element(",
        "}}}}{{{{",
        ";;;;",
        juce::String::repeatedString ("p { x: y; }\n", 2000),
    };

    for (int i = 0; i < (int) std::size (texts); ++i)
        cssFuzzTests::run (texts[i], "hostile text " + std::to_string (i));

    // Bytes that are no UTF-8, and a zero byte inside the text.
    const char bytes[] = "p { color: \xff\xfe\x80; width: 1px\0; } q { color: \xc3; }";
    // sizeof counts past the zero byte in the middle, where strlen would stop; the - 1 removes
    // only the closing zero.
    cssFuzzTests::runBytes (bytes, sizeof (bytes) - 1, "with damaged UTF-8");
}

} // namespace kobu::simple_css::test
