// Link resolvers: their order, web links and anchors, files, folders and "content.dat".

#include "markdown/ui/DatabaseCrawler.h"
#include "markdown/ui/MarkdownParser.h"
#include "resources/zstd/ZCompressor.h"
#include "support/FakeOpener.h"
#include "support/TemporaryFolder.h"
#include "update/SystemOpener.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace linkResolverTests
{
    /** Serves nothing and notes when it is asked. */
    struct Recorder : public MarkdownParser::LinkResolver
    {
        // Keeps a reference to the caller's list, so that several recorders can write into one
        // sequence; that list has to exist for as long as the recorders can be asked.
        Recorder (juce::String idToUse, int priorityToUse, juce::StringArray& askedToUse)
            : id (idToUse), priority (priorityToUse), asked (askedToUse) {}

        // The empty answer is what keeps the search going: a resolver that returned text would end
        // it, and those of lower priority would never show up in the list.
        juce::String getContent (const MarkdownLink&) override  { asked.add (id); return {}; }
        juce::Identifier getId() const override                 { return id; }
        int getPriority() const override                        { return priority; }

        juce::String id;
        int priority;
        juce::StringArray& asked;
    };

    // An ASSERT in a helper ends the helper alone, and the test that called it runs on. The text
    // goes out as raw UTF-8 bytes, so that line ends such as the "\r\n" of the Readme case reach
    // the file unchanged.
    void writeFile (const juce::File& f, const juce::String& text)
    {
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        ASSERT_TRUE (f.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    // Packs the tree the way a "content.dat" is read back by DatabaseCrawler::Resolver: one frame,
    // compressed without a dictionary. The folder must exist already.
    void writeContentFile (const juce::File& folder, const juce::ValueTree& tree)
    {
        juce::MemoryBlock frame;
        zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
        ASSERT_TRUE (compressor.compress (tree, frame).wasOk());
        ASSERT_TRUE (folder.getChildFile ("content.dat").replaceWithData (frame.getData(), frame.getSize()));
    }

    // One node of the content tree. setProperty() returns the tree itself, which lets the three
    // calls be chained; the null arguments mean that no undo manager is involved.
    juce::ValueTree page (const juce::String& url, const juce::String& content, int type)
    {
        juce::ValueTree t ("Page");
        t.setProperty ("URL", url, nullptr).setProperty ("Content", content, nullptr).setProperty ("LinkType", type, nullptr);
        return t;
    }
} // namespace linkResolverTests

TEST (MarkdownLinkResolver, AskedInDescendingPriorityAndOneOfEachId)
{
    using linkResolverTests::Recorder;

    struct Case { std::vector<std::pair<const char*, int>> added; const char* expectedOrder; };

    const Case cases[] = {
        { { { "a", 1 }, { "b", 4 }, { "c", 3 } }, "b c a" },
        { { { "a", 1 }, { "b", 1 }, { "c", 1 } }, "a c b" },     // after the first equal one the search meets
        { { { "a", 4 }, { "b", 1 }, { "c", 1 }, { "d", 1 } }, "a b c d" },
        { { { "a", 2 }, { "a", 9 } }, "a" },                     // the same id again is dropped
    };

    for (const auto& c : cases)
    {
        // Declared before the parser and therefore destroyed after it, because the recorders given
        // to the parser write into this list by reference.
        juce::StringArray asked;
        MarkdownParser parser ({});

        // Resolvers are added in the order of the row, which matters for equal priorities. In the
        // last row both have the id "a", so a single "a" in the list shows that just one of them
        // was asked.
        for (const auto& [id, priority] : c.added)
            parser.setLinkResolver (new Recorder (id, priority, asked));

        parser.gotoLink (MarkdownLink ({}, "/somewhere"));
        EXPECT_EQ (asked.joinIntoString (" "), c.expectedOrder);
    }
}

TEST (MarkdownLinkResolver, WebLinksGoToTheDesktopAndTheTextStays)
{
    juce::StringArray opened;
    // Takes the place of the real launch while it is in scope. Joining the arguments with "|"
    // makes their borders visible: the program and the whole address, with its query and anchor,
    // must be exactly two arguments.
    SystemOpener::ScopedLaunch record ([&opened] (const juce::StringArray& argv) { opened.add (argv.joinIntoString ("|")); return true; });

    MarkdownParser parser ("# Page\n");
    parser.parse();

    EXPECT_TRUE (parser.gotoLink (MarkdownLink ({}, "https://example.com/a?b=1#c")));
    EXPECT_EQ (parser.getMarkdownCode(), "# Page\n");
    EXPECT_EQ (opened, juce::StringArray (SystemOpener::getOpenerProgram() + "|https://example.com/a?b=1#c"));
}

TEST (MarkdownLinkResolver, AWebLinkNeverReachesAShell)
{
    FakeOpener opener;
    MarkdownParser parser ("# Page\n");
    parser.parse();

    // The first function opens an address, the second tells what should arrive at the opener for
    // it. An empty string stands for the cases in which a page opens nothing.
    expectEveryCaseOpensAsOneArgument (opener, [&parser] (const juce::String& address)
    {
        parser.gotoLink (MarkdownLink ({}, address));
    },
    [] (const InjectionCase& c)
    {
        // Only a text that begins with "http" is a web link of a page.
        return c.opens && c.address.startsWith ("http") ? c.address : juce::String();
    });
}

TEST (MarkdownLinkResolver, AnAnchorMovesInsideTheCurrentPage)
{
    TemporaryFolder docs;
    linkResolverTests::writeFile (docs.getChildFile ("guide.md"), "# Guide\n\n## First Steps\n\nText\n");

    MarkdownParser parser ({});
    parser.setLinkResolver (new MarkdownParser::FileLinkResolver (docs.getFolder()));

    // The page has to be loaded first, since the later link "#first-steps" names no page of its
    // own and is completed from the current one. "/guide" has no extension and still finds
    // "guide.md".
    ASSERT_TRUE (parser.gotoLink (MarkdownLink (docs.getFolder(), "/guide")));
    const auto guide = parser.getMarkdownCode();
    ASSERT_TRUE (guide.startsWith ("# Guide"));

    ASSERT_TRUE (parser.gotoLink (MarkdownLink (docs.getFolder(), "#first-steps")));
    EXPECT_EQ (parser.getMarkdownCode(), guide);
    // The last link joins the page that was open with the new anchor, while the text stays the
    // same. The anchor is the headline "First Steps" in lower case with a hyphen for the blank.
    EXPECT_EQ (parser.getLastLink().toString (MarkdownLink::UrlWithAnchor), "/guide#first-steps");
}

TEST (MarkdownLinkResolver, FilesAndFolders)
{
    TemporaryFolder docs;
    const auto root = docs.getFolder();
    linkResolverTests::writeFile (root.getChildFile ("with-readme/Readme.md"), "# Readme\r\nof the folder\n");
    linkResolverTests::writeFile (root.getChildFile ("pages/Beta Page.md"), "b");
    linkResolverTests::writeFile (root.getChildFile ("pages/alpha.md"), "a");
    linkResolverTests::writeFile (root.getChildFile ("pages/README.txt"), "left out");
    linkResolverTests::writeFile (root.getChildFile ("pages/Readme/inner.md"), "left out");
    ASSERT_TRUE (root.getChildFile ("empty").createDirectory());

    // Both resolvers are asked directly, without a parser, so that an empty answer is visible here
    // instead of being passed on to the next resolver.
    MarkdownParser::FileLinkResolver files (root);
    MarkdownParser::FolderTocCreator folders (root);

    EXPECT_EQ (files.getContent (MarkdownLink (root, "/pages/alpha")), "a");
    EXPECT_EQ (files.getContent (MarkdownLink (root, "/pages/missing")), "");

    EXPECT_EQ (folders.getContent (MarkdownLink (root, "/with-readme")), "# Readme\r\nof the folder\n");
    EXPECT_EQ (folders.getContent (MarkdownLink (root, "/empty")), "## Content of Empty  \n");
    EXPECT_EQ (folders.getContent (MarkdownLink (root, "/pages/alpha")), "") << "not a folder";

    const auto toc = folders.getContent (MarkdownLink (root, "/pages"));
    juce::StringArray lines;
    lines.addLines (toc);
    lines.removeEmptyStrings();

    // One headline and two pages. "alpha" comes before "Beta Page", which an order by character
    // code would reverse, as capitals sort before small letters there.
    ASSERT_EQ (lines.size(), 3) << toc;
    EXPECT_EQ (lines[0], "## Content of Pages  ");
    EXPECT_TRUE (lines[1].containsIgnoreCase ("alpha")) << lines[1];
    EXPECT_TRUE (lines[2].containsIgnoreCase ("beta")) << lines[2];
    EXPECT_FALSE (toc.containsIgnoreCase ("readme"));
}

TEST (MarkdownLinkResolver, CompressedDatabasePagesAndLinkTypes)
{
    using namespace linkResolverTests;

    juce::ValueTree tree ("Content");
    juce::ValueTree section = page ("/docs", "# Docs\n", MarkdownLink::PageFolder);
    // An empty text of the path lets a later node of the same path answer.
    section.appendChild (page ("/docs/intro", "", MarkdownLink::PageFile), nullptr);
    tree.appendChild (page ("/other", "", MarkdownLink::PageFile), nullptr);
    tree.appendChild (section, nullptr);
    tree.appendChild (page ("/docs/intro", "# Intro\n", MarkdownLink::PageFile), nullptr);

    TemporaryFolder docs;
    writeContentFile (docs.getFolder(), tree);

    DatabaseCrawler::Resolver resolver (docs.getFolder());
    ASSERT_TRUE (resolver.getTree().isValid());

    // The children of a node of the path are not searched: "/docs" answers for itself.
    EXPECT_EQ (resolver.getContent (MarkdownLink ({}, "/docs")), "# Docs\n");
    EXPECT_EQ (resolver.getContent (MarkdownLink ({}, "/docs/intro")), "# Intro\n");
    EXPECT_EQ (resolver.getContent (MarkdownLink ({}, "/missing")), "");

    MarkdownParser parser ({});
    // The parser gets a copy of its own, as it gets a new object elsewhere; the resolver on the
    // stack stays with the test.
    parser.setLinkResolver (resolver.clone (&parser));
    EXPECT_EQ (parser.resolveLinkType (MarkdownLink ({}, "/docs/intro")).getType(), MarkdownLink::PageFile);
    EXPECT_EQ (parser.resolveLinkType (MarkdownLink ({}, "/docs")).getType(), MarkdownLink::PageFolder);
    EXPECT_EQ (parser.resolveLinkType (MarkdownLink ({}, "/missing")).getType(), MarkdownLink::UnresolvedPage);

    ASSERT_TRUE (parser.gotoLink (MarkdownLink ({}, "/docs/intro")));
    EXPECT_EQ (parser.getMarkdownCode(), "# Intro\n");
}

TEST (MarkdownLinkResolver, ADamagedContentFileServesNothing)
{
    TemporaryFolder docs;
    ASSERT_TRUE (docs.getChildFile ("content.dat").replaceWithText ("damaged"));

    // Damaged data must not stop the construction. The resolver then has an invalid tree and
    // answers as it does for a page that is missing: empty text and an unresolved link.
    DatabaseCrawler::Resolver resolver (docs.getFolder());
    EXPECT_FALSE (resolver.getTree().isValid());
    EXPECT_EQ (resolver.getContent (MarkdownLink ({}, "/docs")), "");
    EXPECT_EQ (resolver.resolveLinkType (MarkdownLink ({}, "/docs")).getType(), MarkdownLink::UnresolvedPage);
}

} // namespace kobu::test
