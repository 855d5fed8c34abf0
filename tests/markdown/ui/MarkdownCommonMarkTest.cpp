// The parser's block structure beside libcmark's, in the part of the syntax that the
// framework's dialect shares with CommonMark: blank lines between blocks, "# " headings up to
// level 4, one-line list items, closed fences, single ">" lines, rulers and image-only
// paragraphs. A second table holds the places where the dialect reads a text differently on
// purpose.

#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/MarkdownParser.h"

#include <cmark.h>
#include <gtest/gtest.h>

namespace kobu::test
{

namespace markdownCommonMarkTests
{
    using P = MarkdownParser;

    // Gives the word that follows the fence in the source, so that the result can be compared with
    // the fence info that cmark reports.
    juce::String languageName (P::CodeLanguage l)
    {
        switch (l)
        {
            case P::Cpp:                    return "cpp";
            case P::Javascript:             return "javascript";
            case P::Css:                    return "css";
            case P::Xml:                    return "xml";
            case P::Snippet:                return "snippet";
            // A fence without a language has an empty info string in cmark, so both sides write
            // "code[]plain code" for the plain block of the corpus.
            default:                        return {};
        }
    }

    /** The blocks as parsed here, one word each. */
    juce::StringArray ourBlocks (const juce::String& text)
    {
        MarkdownParser p ({});
        p.setText (text);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a failure the blocks parsed so far are still listed.
        EXPECT_TRUE (p.getParseResult().wasOk()) << p.getParseResult().getErrorMessage();
        juce::StringArray blocks;

        for (auto* e : p.getElements())
        {
            // The first cast that fits names the block, so a type derived from another one in this
            // chain has to be tested before its base. Lists carry their row count: three bullets
            // give "bullet3".
            if (auto* h = dynamic_cast<P::Headline*> (e))                 blocks.add ("heading" + juce::String (h->level));
            else if (auto* n = dynamic_cast<P::EnumerationList*> (e))     blocks.add ("ordered" + juce::String (n->rows.size()));
            else if (auto* b = dynamic_cast<P::BulletPointList*> (e))     blocks.add ("bullet" + juce::String (b->rows.size()));
            else if (auto* c = dynamic_cast<P::CodeBlock*> (e))           blocks.add ("code[" + languageName (c->language) + "]" + c->code);
            else if (dynamic_cast<P::HorizontalRuler*> (e) != nullptr)    blocks.add ("ruler");
            else if (dynamic_cast<P::Comment*> (e) != nullptr)            blocks.add ("quote");
            else if (dynamic_cast<P::ImageElement*> (e) != nullptr)       blocks.add ("image");
            else if (dynamic_cast<P::ActionButton*> (e) != nullptr)       blocks.add ("button");
            else if (dynamic_cast<P::TextBlock*> (e) != nullptr)          blocks.add ("paragraph");
            else                                                          blocks.add ("other");
        }

        return blocks;
    }

    /** The blocks as libcmark parses them. */
    juce::StringArray cmarkBlocks (const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        // cmark takes the bytes with their length, and the tree it returns belongs to the caller,
        // who has to free it.
        auto* doc = cmark_parse_document (utf8.data(), utf8.size(), CMARK_OPT_DEFAULT);
        juce::StringArray blocks;

        // Only the top-level blocks are visited. What stands inside a quote or a list item is not
        // compared, apart from the number of items.
        for (auto* node = cmark_node_first_child (doc); node != nullptr; node = cmark_node_next (node))
        {
            switch (cmark_node_get_type (node))
            {
                case CMARK_NODE_HEADING:
                    blocks.add ("heading" + juce::String (cmark_node_get_heading_level (node)));
                    break;
                case CMARK_NODE_LIST:
                {
                    int items = 0;

                    // The node API offers no child count, so the items are walked one by one.
                    for (auto* i = cmark_node_first_child (node); i != nullptr; i = cmark_node_next (i))
                        ++items;

                    blocks.add ((cmark_node_get_list_type (node) == CMARK_ORDERED_LIST ? "ordered" : "bullet") + juce::String (items));
                    break;
                }
                case CMARK_NODE_CODE_BLOCK:
                    // The literal keeps the newline before the closing fence, and trimming drops
                    // it: the two-line C++ block becomes "code[cpp]int x = 1;", a newline and "int
                    // y = 2;".
                    blocks.add ("code[" + juce::String (cmark_node_get_fence_info (node)).trim() + "]"
                                + juce::String::fromUTF8 (cmark_node_get_literal (node)).trim());
                    break;
                case CMARK_NODE_THEMATIC_BREAK:
                    blocks.add ("ruler");
                    break;
                case CMARK_NODE_BLOCK_QUOTE:
                    blocks.add ("quote");
                    break;
                case CMARK_NODE_PARAGRAPH:
                {
                    // CommonMark has no image block: an image alone on its line is a paragraph
                    // whose single child is an image. Text beside it adds another child and makes
                    // the block a plain paragraph.
                    auto* child = cmark_node_first_child (node);
                    const bool imageOnly = child != nullptr && cmark_node_next (child) == nullptr
                                        && cmark_node_get_type (child) == CMARK_NODE_IMAGE;
                    blocks.add (imageOnly ? "image" : "paragraph");
                    break;
                }
                default:
                    blocks.add ("other");
                    break;
            }
        }

        // Frees the whole tree with its nodes. The entries in blocks are copies, so they stay
        // valid.
        cmark_node_free (doc);
        return blocks;
    }
} // namespace markdownCommonMarkTests

using namespace markdownCommonMarkTests;

TEST (MarkdownCommonMark, BlockStructureAgreesInTheSharedSyntax)
{
    // The longest text gives "heading1 | paragraph | bullet2 | code[css].a { color: red; } | quote
    // | ruler | ordered1" on both sides. A text belongs here only if the dialect and CommonMark
    // agree on it.
    const char* const corpus[] = {
        "# One\n\n## Two\n\n### Three\n\n#### Four\n",
        "Some text with **bold** and `code`.\n\nA second paragraph.\n",
        "- one\n- two\n- three\n\nAfter the list.\n",
        "1. first\n2. second\n\nText\n",
        "```cpp\nint x = 1;\nint y = 2;\n```\n\nText\n",
        "```\nplain code\n```\n",
        "```javascript\nvar a = 0;\n```\n",
        "Text\n\n***\n\nMore\n\n___\n",
        "> a quote\n\nText\n",
        "![picture](/images/a.png)\n\nText after\n",
        "# Title\n\nIntro\n\n- a\n- b\n\n```css\n.a { color: red; }\n```\n\n> note\n\n---\n\n1. x\n",
        "A [link](/docs/page) in a paragraph.\n",
    };

    for (const auto* text : corpus)
        EXPECT_EQ (ourBlocks (text).joinIntoString (" | "), cmarkBlocks (text).joinIntoString (" | ")) << text;
}

TEST (MarkdownCommonMark, TheDialectDiffersOnPurpose)
{
    struct Case { const char* text; const char* ours; const char* why; };

    const Case cases[] = {
        { "Text\n```\ncode\n```\n", "paragraph", "a line starting with a backtick continues a paragraph" },
        { "Text\n***\n", "paragraph", "a line starting with \"*\" continues a paragraph" },
        { "$[Go](x)\n", "button", "\"$[\" starts an action button" },
        { "#Title\n", "heading1", "\"#\" needs no blank before the headline text" },
        { "---\nkeywords: Page\n---\nText\n", "heading1 | paragraph", "front matter gives a title headline" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (ourBlocks (c.text).joinIntoString (" | "), juce::String (c.ours)) << c.why;
        // Makes sure that the case is a real difference; one on which cmark agrees belongs in the
        // corpus above. For the front matter cmark sees "ruler | heading2 | paragraph", as the
        // second "---" underlines the keywords line, while the dialect gives "heading1 |
        // paragraph".
        EXPECT_NE (cmarkBlocks (c.text).joinIntoString (" | "), juce::String (c.ours)) << c.why;
    }
}

} // namespace kobu::test
