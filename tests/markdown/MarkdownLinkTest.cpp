// Markdown links: how a web address is split into the address and its extra text.

#include "markdown/MarkdownLink.h"

#include <gtest/gtest.h>

namespace kobu::test
{

// Builds each link from literal text with an empty first argument and compares its normalised
// forms with the expected ones. The web cases ask one link for its type, its plain URL and its
// extra text; the page cases ask for the URL with its anchor.
TEST (MarkdownLink, WebAddressKeepsItsPortAndLosesOnlyTheSize)
{
    struct Case { const char* text; const char* url; const char* extra; };

    // A colon starts a port only when digits alone follow it up to the next slash or the end: 8080
    // stays in the address, while 300px, which also begins with digits, becomes the extra text.
    for (const auto& c : { Case { "https://example.com/img/a.png", "https://example.com/img/a.png", "" },
                           Case { "https://example.com/img/a.png:300px", "https://example.com/img/a.png", "300px" },
                           Case { "http://127.0.0.1:8080/a.png", "http://127.0.0.1:8080/a.png", "" },
                           Case { "http://127.0.0.1:8080/a.png:50%", "http://127.0.0.1:8080/a.png", "50%" },
                           Case { "http://localhost:8080", "http://localhost:8080", "" },
                           // Not a port: the text after the host's ":" is the extra text, as before.
                           Case { "http://example.com:300px", "http://example.com", "300px" },
                           Case { "http://example.com:/a.png", "http://example.com", "/a.png" } })
    {
        const MarkdownLink link ({}, c.text);
        EXPECT_EQ (link.getType(), MarkdownLink::WebLink) << c.text;
        EXPECT_EQ (link.toString (MarkdownLink::PlainUrl), c.url) << c.text;
        EXPECT_EQ (link.getExtraString(), c.extra) << c.text;
    }
}

TEST (MarkdownLink, PagePathsBecomeLowerCaseUrlsWithoutTheExtension)
{
    struct Case { const char* text; const char* url; };

    // Path and anchor are normalised alike: "First Steps" becomes "first-steps". The last text
    // already has the final form and must come out unchanged.
    for (const auto& c : { Case { "/Docs/My Page.md", "/docs/my-page" },
                           Case { "/Docs/My Page.md#First Steps", "/docs/my-page#first-steps" },
                           Case { "/docs/my-page", "/docs/my-page" } })
    {
        const MarkdownLink link ({}, c.text);
        EXPECT_EQ (link.toString (MarkdownLink::UrlWithAnchor), c.url) << c.text;
    }
}

} // namespace kobu::test
