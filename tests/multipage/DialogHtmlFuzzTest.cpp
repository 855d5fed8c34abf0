// The HTML and server-answer fuzz target over a corpus: well-formed pages with every tag and
// attribute, damaged and truncated markup, hostile head contents, and server answers that are
// text, JSON, damaged JSON and markup. Each must end without a crash (and, in the sanitizer
// build, without a memory error).

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kobu::fuzz
{
int runDialogHtmlInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::multipage::test
{

namespace dialogHtmlFuzzTests
{
    int run (std::uint8_t switches, const std::string& text)
    {
        std::string bytes (1, (char) switches);
        bytes += text;
        return fuzz::runDialogHtmlInput (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size());
    }

    const char* pages[] = {
        R"~(<div id="box" class="big"><p>Hello</p><button onclick="go()">OK</button></div>)~",
        R"~(<html><head><style>.a { color: red; } p { padding: 4px }</style><script>state.x = 1;</script><link rel="stylesheet" href="${none}"/></head><body><div class="a"><p>x</p><span>y</span><img src="${img}"/><select><option>A</option></select><input disabled="1" placeholder="p"/><textarea/><li items="a,b"/><table><tr><td>N</td></tr><tr><td>1</td><td>2</td></tr></table></div></body></html>)~",
        R"~(<html><head><style>p { color red</style></head><body><p>x</p></body></html>)~",
        R"~(<html><head><script>document.navigate(0); document.getElementById('target').innerHTML = '<p>again</p>';</script></head><body><p/></body></html>)~",
        R"~(<div><p>unclosed</div>)~",
        R"~(<div><p>truncated)~",
        R"~(<div><div><div><div><div><div><div><div><div><div><p>deep</p></div></div></div></div></div></div></div></div></div></div>)~",
        R"~(<?xml version="1.0"?><!DOCTYPE html><div><![CDATA[<p>]]><!-- c --></div>)~",
        R"~(<div id="" class="" style="color:" onclick=""/>)~",
        R"~(<table><tr/><tr/><tr></tr></table>)~",
        R"~(<div>&amp;&lt;&#x41;&#999999999;&bogus;</div>)~",
        "<",
        "",
        "\xff\xfe<\x00p>",
    };
}

TEST (MultipageDialogHtmlFuzz, PagesAndInnerHtmlEndCleanly)
{
    using namespace dialogHtmlFuzzTests;

    for (const auto* page : pages)
    {
        const std::string text (page);

        for (std::uint8_t switches : { 0, 2 })
        {
            EXPECT_EQ (run (switches, text), 0) << text;

            // Every prefix of the longer pages, as a truncated download would leave them.
            if (text.size() > 40 && switches == 0)
            {
                for (std::size_t n = 1; n < text.size(); n += 13)
                {
                    EXPECT_EQ (run (switches, text.substr (0, n)), 0) << text.substr (0, n);
                }
            }
        }
    }
}

TEST (MultipageDialogHtmlFuzz, ServerAnswersEndCleanly)
{
    using namespace dialogHtmlFuzzTests;

    const char* answers[] = {
        "plain text",
        R"~({"text": "from the server", "list": [1, 2, 3]})~",
        R"~({"text": "<p>markup</p>"})~",
        R"~({"text": )~",
        R"~([{"a": {"b": {"c": [[[[[]]]]]}}}])~",
        R"~("a string")~",
        "null",
        "<p>markup as an answer</p>",
        "\x01\x02\x03",
        "",
    };

    for (const auto* a : answers)
    {
        for (std::uint8_t switches : { 1, 3 })
        {
            EXPECT_EQ (run (switches, a), 0) << a;
        }
    }
}

} // namespace kobu::multipage::test
