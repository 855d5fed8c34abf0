// The documentation database: items from folders of pages, their weights, order and stored
// forms, the search index, links and navigation, and the holder's rebuild.

#include "markdown/ui/MarkdownContentProcessor.h"
#include "markdown/ui/MarkdownDataBase.h"
#include "markdown/ui/MarkdownDatabaseHolder.h"
#include "support/TemporaryFolder.h"

#include "DocumentationFolder.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace markdownDataBaseTests
{
    using Item = MarkdownDataBase::Item;

    // The default index of -1 is what an item has when its front matter gives none, so such an
    // item sorts by its title.
    Item titled (const juce::String& title, int index = -1)
    {
        Item i;
        i.tocString = title;
        i.index = index;
        return i;
    }

    // Scans a folder with the generator alone, without a holder. The root is returned by value
    // while the database and the generator end with this function, so tests work on an item tree
    // that stands by itself. White is the colour handed to the generator, and a folder without a
    // usable colour of its own ends up with it.
    Item scanned (const juce::File& root)
    {
        MarkdownDataBase db;
        db.rootDirectory = root;
        MarkdownDataBase::DirectoryItemGenerator generator (root, juce::Colours::white);
        return generator.createRootItem (db);
    }

    // Searches depth first, an item before its children, and returns the first match. The pointer
    // leads into the tree passed in, so that tree has to be kept in a variable for as long as the
    // result is used.
    const Item* findTitled (const Item& item, const juce::String& title)
    {
        if (item.tocString == title)
            return &item;

        for (const auto& c : item.children)
            if (auto* f = findTitled (c, title))
                return f;

        return nullptr;
    }

    // Counts the two notifications a holder sends, so a test can tell how often a processor was
    // told of new resolvers and of a finished rebuild.
    struct CountingProcessor : public MarkdownContentProcessor
    {
        using MarkdownContentProcessor::MarkdownContentProcessor;
        void resolversUpdated() override   { ++numUpdates; }
        void databaseWasRebuild() override { ++numRebuilds; }
        int numUpdates = 0, numRebuilds = 0;
    };
} // namespace markdownDataBaseTests

using namespace markdownDataBaseTests;

TEST (MarkdownDataBase, WeightsFromTheFrontMatterAndInheritance)
{
    struct Case { const char* value; int absolute; int delta; };

    // A "!" after the number makes the weight absolute, and text behind it is ignored; a leading
    // sign makes it a delta. A plain "80" is neither and leaves both fields at their defaults,
    // where -1 means no absolute weight.
    for (const auto& c : { Case { "80!", 80, 0 }, Case { "+5", -1, 5 }, Case { "-5", -1, -5 }, Case { "80", -1, 0 },
                           Case { " 30! extra", 30, 0 }, Case { "", -1, 0 } })
    {
        Item item;
        item.applyWeightFromHeader (MarkdownYamlHeader::fromText (juce::String ("---\nweight: ") + c.value + "\n---\n"));
        EXPECT_EQ (item.absoluteWeight, c.absolute) << c.value;
        EXPECT_EQ (item.deltaWeight, c.delta) << c.value;
    }

    // Each level starts 10 below the weight of the one above. The parent weighs 100 + 5 = 105, the
    // child's base is 105 - 10 = 95, and the grandchild weighs 95 - 10 = 85.
    Item parent;
    parent.deltaWeight = 5;
    parent.addChild (titled ("child"));
    parent.children[0].addChild (titled ("grandchild"));
    parent.setBaseWeight (100);

    EXPECT_EQ (parent.getWeight(), 105);
    EXPECT_EQ (parent.children[0].baseWeight, 95);
    EXPECT_EQ (parent.children[0].children[0].getWeight(), 85);

    // An absolute weight replaces the base but not the delta: the parent now weighs 50 + 5 = 55
    // and the child 45. The base is set again because children hold their own base weight, which
    // has to be passed down after a change.
    parent.absoluteWeight = 50;
    parent.setBaseWeight (100);
    EXPECT_EQ (parent.children[0].getWeight(), 45);
}

TEST (MarkdownDataBase, IndexFromTheFrontMatter)
{
    struct Case { const char* text; int index; };

    // The number is read from the start of the value, so "-2x" gives -2. A value without a number
    // gives 0, which differs from the -1 of a missing key.
    for (const auto& c : { Case { "---\nindex: 3\n---\n", 3 }, Case { "---\nindex:  -2x\n---\n", -2 },
                           Case { "---\nindex: abc\n---\n", 0 }, Case { "---\nkeywords: x\n---\n", -1 } })
    {
        Item item;
        item.applyIndexFromHeader (MarkdownYamlHeader::fromText (c.text));
        EXPECT_EQ (item.index, c.index) << c.text;
    }
}

TEST (MarkdownDataBase, ItemOrderPutsIndexedItemsFirstThenTitlesNaturally)
{
    Item root;

    // Added out of order on purpose. The indexed items come first by number (y, x), then the
    // others by title. Comparing character by character without regard to case would put b10
    // before B9, as "1" sorts before "9"; natural order compares 9 with 10.
    for (const auto& i : { titled ("x", 2), titled ("b10"), titled ("y", 1), titled ("B9") })
        root.addChild (i);

    root.sortChildren();

    juce::StringArray order;

    for (const auto& c : root.children)
    {
        order.add (c.tocString);
        // Sorting moves the items within the array, so the parent pointers are checked after it.
        EXPECT_EQ (c.parent, &root);
    }

    EXPECT_EQ (order.joinIntoString (","), "y,x,B9,b10");
}

TEST (MarkdownDataBase, CopiesPointTheirChildrenAtTheCopy)
{
    Item a = titled ("a");
    a.addChild (titled ("b"));
    a.children[0].addChild (titled ("c"));

    // Children refer to their parent by address. A plain memberwise copy would leave the copy's
    // children pointing at the source item, so both levels are checked, after construction and
    // after assignment.
    const Item copy (a);
    EXPECT_EQ (copy.children[0].parent, &copy);
    EXPECT_EQ (copy.children[0].children[0].parent, &copy.children[0]);

    Item assigned;
    assigned = a;
    EXPECT_EQ (assigned.children[0].parent, &assigned);

    for (int i = 0; i < 20; ++i)    // growing the children array moves them
        assigned.addChild (titled (juce::String (i)));

    for (const auto& c : assigned.children)
        EXPECT_EQ (c.parent, &assigned);

    // The grandchild is the harder case: its parent is itself an element of the array that grew,
    // so that parent's address may have changed although nothing was added below it.
    EXPECT_EQ (assigned.children[0].children[0].parent, &assigned.children[0]);
}

TEST (MarkdownDataBase, FolderReadmeGivesTheFolderItsValuesAndHeadlines)
{
    TemporaryFolder docs;
    // The first keyword becomes the folder's title, while the whole list stays in its keywords.
    // The two second-level headlines become child items of the folder.
    writeDocFile (docs.getFolder(), "start/Readme.md",
                  "---\nkeywords:\n- Intro\n- Start\nsummary: About\ncolour: #FF336699\n---\n\n## One\n\nText\n\n## Two\n\nText\n");
    writeDocFile (docs.getFolder(), "start/README.MD.md", "---\nkeywords: Odd\n---\n");
    writeDocFile (docs.getFolder(), "start/notes.txt", "not a page");
    writeDocFile (docs.getFolder(), "plain/Readme.md", "---\nkeywords: Plain\ncolour: #336699\n---\n\nText\n");
    writeDocFile (docs.getFolder(), ".hidden/page.md", "---\nkeywords: Hidden page\n---\n");

    const auto root = scanned (docs.getFolder());
    const auto* folder = findTitled (root, "Intro");
    ASSERT_NE (folder, nullptr);

    EXPECT_EQ (folder->keywords.joinIntoString (","), "Intro,Start");
    EXPECT_EQ (folder->description, "About");
    EXPECT_EQ (folder->colour, juce::Colour (0xFF336699));
    EXPECT_EQ (folder->url.getType(), MarkdownLink::PageFolder);

    juce::StringArray headlines;

    // Headline items carry index 0, which tells them from the page "Odd": its front matter has no
    // index, so it keeps -1.
    for (const auto& c : folder->children)
        if (c.index == 0)
            headlines.add (c.tocString + "=" + c.url.toString (MarkdownLink::UrlWithAnchor));

    EXPECT_EQ (headlines.joinIntoString (" "), "One=/start#one Two=/start#two");
    EXPECT_EQ (findTitled (root, "Odd") != nullptr, true);  // only "readme.md" itself is the folder's
    // The three are the headlines One and Two and the page "Odd".
    EXPECT_EQ (folder->children.size(), 3u);                 // no page item for the readme, no text file

    // Six hex digits carry no alpha: the folder takes the colour of its parent.
    const auto* plain = findTitled (root, "Plain");
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (plain->colour, juce::Colours::white);

    // A folder whose name begins with a dot is scanned like the others.
    EXPECT_NE (findTitled (root, "Hidden page"), nullptr);
}

TEST (MarkdownDataBase, ReadmesWithWindowsLineEndsGiveTheirFolderItsValues)
{
    TemporaryFolder docs;

    // Written as a Windows editor saves them: every line ends in "\r\n".
    auto writeCrlf = [&docs] (const juce::String& path, const juce::String& text)
    {
        const auto f = docs.getFolder().getChildFile (path);
        f.getParentDirectory().createDirectory();
        ASSERT_TRUE (f.replaceWithText (text.replace ("\n", "\r\n"), false, false, nullptr));
        ASSERT_TRUE (f.loadFileAsString().contains ("\r\n"));
    };

    writeCrlf ("Readme.md", "---\nkeywords: Docs\ncolour: #FF202020\n---\n\nWelcome.\n");
    // This page goes through the ordinary helper and has the higher index. By title Alpha would
    // come before Beta, so finding beta first below shows that the index was read from its "\r\n"
    // file.
    writeDocFile (docs.getFolder(), "alpha/Readme.md", "---\nkeywords: Alpha\nindex: 2\n---\n\nText.\n");
    writeCrlf ("beta/Readme.md", "---\nkeywords: Beta\nsummary: Second\ncolour: #FF336699\nindex: 1\nweight: 80!\n---\n\n## Usage\n\nText.\n");
    writeCrlf ("beta/page.md", "---\nkeywords: Beta page\nindex: 1\n---\n\nText.\n");

    TestDocHolder holder (docs.getFolder(), {});
    holder.rebuildDatabase();
    const auto& root = holder.getDatabase().rootItem;

    ASSERT_EQ (root.children.size(), 1);
    const auto& top = root.children[0];
    EXPECT_EQ (top.tocString, "Docs");
    EXPECT_EQ (top.colour, juce::Colour (0xFF202020));

    // The indexed folders in their order: beta (1) before alpha (2).
    ASSERT_EQ (top.children.size(), 2);
    const auto& beta = top.children[0];
    EXPECT_EQ (beta.tocString, "Beta");
    EXPECT_EQ (beta.description, "Second");
    EXPECT_EQ (beta.colour, juce::Colour (0xFF336699)) << "not the parent's colour";
    EXPECT_EQ (beta.index, 1);
    EXPECT_EQ (beta.absoluteWeight, 80);
    EXPECT_EQ (top.children[1].tocString, "Alpha");

    const auto* page = findTitled (beta, "Beta page");
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->index, 1);
    EXPECT_NE (findTitled (beta, "Usage"), nullptr);

    // The front-matter reader takes such lines, and lone carriage returns, as well.
    for (const auto* text : { "---\r\nkeywords: Beta\r\nindex: 3\r\n---\r\n", "---\rkeywords: Beta\rindex: 3\r---\r" })
    {
        // A carriage return left at the end of a line would make the title "Beta\r" and fail the
        // comparison.
        const auto header = MarkdownYamlHeader::fromText (text);
        EXPECT_EQ (header.getTitle(), "Beta");
        EXPECT_EQ (header.getFirstValue ("index"), "3");
    }
}

TEST (MarkdownDataBase, PageHeadlinesBecomeSubItems)
{
    TemporaryFolder docs;
    writeDocFile (docs.getFolder(), "page.md",
                  "---\nkeywords: Page\n---\n\n# Page\n\n## Usage\n\nx\n\n### Detail\n\ny\n");

    const auto root = scanned (docs.getFolder());
    const auto* page = findTitled (root, "Page");
    ASSERT_NE (page, nullptr);
    ASSERT_EQ (page->children.size(), 2u);   // the headline equal to the title gets none

    EXPECT_EQ (page->children[0].tocString, "Usage");
    EXPECT_EQ (page->children[0].url.toString (MarkdownLink::UrlWithAnchor), "/page#usage");
    EXPECT_EQ (page->children[0].url.getType(), MarkdownLink::PageFile);
    // A headline is one level below its page, hence 10 less.
    EXPECT_EQ (page->children[0].getWeight(), page->getWeight() - 10);
    // A third-level headline is still an item, but its text goes to the description and the title
    // stays empty.
    EXPECT_EQ (page->children[1].tocString, "");
    EXPECT_EQ (page->children[1].description, "Detail");
}

TEST (MarkdownDataBase, ValueTreeFormKeepsEveryStoredField)
{
    Item item;
    item.tocString = "Title";
    item.url = MarkdownLink ({}, "/guide/page#part");
    // The empty keyword in the middle checks that joining with ";" and splitting again keeps empty
    // entries, and so the positions of the others.
    item.keywords = juce::StringArray { "a", "", "b" };
    item.description = "About";
    item.alwaysOpen = true;
    item.colour = juce::Colour (0xFF336699);
    item.icon = "/images/icon_x";
    item.index = 3;
    item.deltaWeight = 4;
    item.absoluteWeight = 60;

    Item child = titled ("child");
    child.url = MarkdownLink ({}, "/guide/other");
    item.addChild (child);

    auto tree = item.createValueTree();
    // The tree stores the colour as ARGB hex without a "#". The child's default colour,
    // transparent black, is stored as "0" and has to load as the default colour again.
    EXPECT_EQ (tree["Colour"].toString(), "ff336699");
    EXPECT_EQ (tree["Keywords"].toString(), "a;;b");
    EXPECT_EQ (tree.getChild (0)["Colour"].toString(), "0");

    // The tree is changed between storing and loading: the parent is given a type and the child
    // loses its own, so PageFolder can reach the child only through its parent.
    tree.setProperty ("LinkType", (int) MarkdownLink::PageFolder, nullptr);
    tree.getChild (0).removeProperty ("LinkType", nullptr);

    Item loaded;
    loaded.loadFromValueTree (tree);

    EXPECT_EQ (loaded.tocString, "Title");
    EXPECT_EQ (loaded.url.toString (MarkdownLink::Complete), "/guide/page#part");
    EXPECT_EQ (loaded.keywords.joinIntoString ("|"), "a||b");
    EXPECT_EQ (loaded.description, "About");
    EXPECT_TRUE (loaded.alwaysOpen);
    EXPECT_EQ (loaded.colour, item.colour);
    EXPECT_EQ (loaded.icon, item.icon);
    EXPECT_EQ (loaded.index, 3);
    EXPECT_EQ (loaded.deltaWeight, 4);
    EXPECT_EQ (loaded.absoluteWeight, 60);

    ASSERT_EQ (loaded.children.size(), 1u);
    EXPECT_EQ (loaded.children[0].parent, &loaded);
    EXPECT_EQ (loaded.children[0].url.getType(), MarkdownLink::PageFolder);   // unresolved takes the parent's
    // The parent's 60 + 4 = 64, less 10 for the level.
    EXPECT_EQ (loaded.children[0].getWeight(), 54);
    EXPECT_EQ (loaded.children[0].colour, juce::Colour());

    // JSON form of the table of contents.
    const auto json = item.toJSONObject();
    // The JSON form is a web colour: it has a "#" and drops the alpha that the tree form keeps.
    EXPECT_EQ (json["Colour"].toString(), "#336699");
    EXPECT_EQ (json["Title"].toString(), "Title");
    EXPECT_EQ (json["Children"].size(), 1);
    EXPECT_EQ (json["Children"][0]["Children"].size(), 0);
}

TEST (MarkdownDataBase, SearchDumpKeysApiMembersAsCalls)
{
    MarkdownDataBase db;

    Item parent = titled ("Parent");
    Item withAnchor = titled ("Child");
    // The call form "Parent.Child()" needs both a page of the scripting API and an anchor. The
    // next two items each lack one of these and get the "Parent: Child" form.
    withAnchor.url = MarkdownLink ({}, "/scripting/scripting-api/parent#child");
    withAnchor.colour = juce::Colour (0xFF112233);
    Item withoutAnchor = titled ("Child");
    withoutAnchor.url = MarkdownLink ({}, "/scripting/scripting-api/parent");
    Item elsewhere = titled ("Other");
    elsewhere.url = MarkdownLink ({}, "/guide/page#other");
    parent.addChild (withAnchor);
    parent.addChild (withoutAnchor);
    parent.addChild (elsewhere);
    parent.addChild (titled (""));

    // An item without a title is left out together with everything below it, so "Lost" never
    // reaches the dump although it has a title.
    Item untitled;
    untitled.addChild (titled ("Lost"));

    db.rootItem.addChild (parent);
    db.rootItem.addChild (untitled);
    db.rootItem.setBaseWeight (100);

    const auto dump = db.getHtmlSearchDatabaseDump();
    ASSERT_TRUE (dump.isArray());
    // The three entries are the titled children of Parent. Parent itself, its child with the empty
    // title and the untitled branch add none.
    ASSERT_EQ (dump.size(), 3);

    EXPECT_EQ (dump[0]["key"].toString(), "Parent.Child()");
    EXPECT_EQ (dump[0]["url"].toString(), "scripting/scripting-api/parent#child");
    // The root's 100 less 10 for Parent and 10 for the child.
    EXPECT_EQ ((int) dump[0]["weight"], 80);
    EXPECT_EQ (dump[0]["color"].toString(), "#112233");
    EXPECT_EQ (dump[1]["key"].toString(), "Parent: Child");
    EXPECT_EQ (dump[2]["key"].toString(), "Parent: Other");
}

TEST (MarkdownDataBase, LinksAndNavigation)
{
    TemporaryFolder docs;
    makeDocFolder (docs.getFolder());
    TestDocHolder holder (docs.getFolder(), {});
    holder.rebuildDatabase();
    auto& db = holder.getDatabase();

    EXPECT_EQ (db.getLink ("#anchor").getType(), MarkdownLink::Anchor);
    EXPECT_EQ (db.getLink ("https://example.com/x").getType(), MarkdownLink::WebLink);

    // A page the database does not hold is reported by its type and an empty root, while a known
    // page carries the documentation folder as its root.
    const auto unknown = db.getLink ("/no/such/page");
    EXPECT_EQ (unknown.getType(), MarkdownLink::UnresolvedPage);
    EXPECT_EQ (unknown.getRoot(), juce::File());

    const auto known = db.getLink ("/guide/setup");
    EXPECT_EQ (known.getType(), MarkdownLink::PageFile);
    EXPECT_EQ (known.getRoot(), docs.getFolder());

    struct Case { const char* page; const char* next; const char* nextTitle; };

    // The next page is the next one in reading order, not the next headline: an anchor on the
    // current page makes no difference. A folder leads to its first page, and the last page of a
    // section leads to the following folder.
    for (const auto& c : { Case { "/guide/intro#details", "/guide/setup", "Setup" },
                           Case { "/guide", "/guide/intro", "Intro" },
                           Case { "/scripting/engine", "/images", "" },   // a folder without readme has no title
                           Case { "/images", "", "" },                    // the last page
                           Case { "/not/in/the/database", "", "" } })
    {
        MarkdownParser parser ("text");
        // The navigation function is static and receives nothing but the parser, so the holder and
        // the current link have to be set on it beforehand.
        parser.databaseHolder = &holder;
        parser.setLinkResolver (new MarkdownParser::FileLinkResolver (docs.getFolder()));
        parser.gotoLink (MarkdownLink (docs.getFolder(), c.page));

        const auto links = MarkdownDataBase::getNavigationLinks (parser);
        EXPECT_EQ (links.next.toString (MarkdownLink::UrlWithAnchor), c.next) << c.page;
        EXPECT_EQ (links.nextTitle, c.nextTitle) << c.page;

        if (juce::String (c.next).isEmpty())
        {
            EXPECT_EQ (links.next.getType(), MarkdownLink::Invalid) << c.page;
        }
    }
}

TEST (MarkdownDataBase, RebuildFromTheGeneratorsSortsAndTellsProcessors)
{
    TemporaryFolder docs;
    makeDocFolder (docs.getFolder());
    TestDocHolder holder (docs.getFolder(), docs.getChildFile ("no-cache"));

    // Starts at a value outside the range of progress, so the 1.0 checked later must have been
    // written by the rebuild.
    std::atomic<double> progress { -1.0 };
    holder.progress = &progress;

    CountingProcessor processor (holder);
    holder.addContentProcessor (&processor);
    holder.addContentProcessor (&processor);
    EXPECT_EQ (processor.linkResolvers.size(), 2);   // each registration clears first

    holder.rebuildDatabase();

    EXPECT_FALSE (holder.contentFileMissing);
    EXPECT_DOUBLE_EQ (progress.load(), 1.0);
    EXPECT_EQ (processor.numUpdates, 2);
    // The processor was added twice but is told of the rebuild once, so adding it again does not
    // list it a second time.
    EXPECT_EQ (processor.numRebuilds, 1);
    EXPECT_EQ (processor.linkResolvers.size(), 2);

    const auto& root = holder.getDatabase().rootItem;
    ASSERT_EQ (root.children.size(), 1u);   // one generator
    const auto& docsItem = root.children[0];
    EXPECT_EQ (docsItem.tocString, "Documentation");
    // One level below a root weight of 100.
    EXPECT_EQ (docsItem.getWeight(), 90);

    juce::StringArray sections;

    for (const auto& c : docsItem.children)
        sections.add (c.tocString);

    // The trailing comma stands for a third section with an empty title, the images folder without
    // a readme.
    EXPECT_EQ (sections.joinIntoString (","), "Guide,Scripting,");
    EXPECT_EQ (docsItem.children[0].colour, juce::Colour (0xFF336699));
    EXPECT_EQ (docsItem.children[1].colour, juce::Colours::white);

    // A removed processor hears nothing of later rebuilds, so the count stays at 2.
    holder.removeContentProcessor (&processor);
    holder.rebuildDatabase();
    EXPECT_EQ (processor.numUpdates, 2);
}

TEST (MarkdownDataBase, ForcedCacheWithoutTheFileRunsTheGenerators)
{
    // A holder that answers for its own sources (they are elsewhere than a local folder).
    struct SourcesElsewhere : public TestDocHolder
    {
        using TestDocHolder::TestDocHolder;
        // The flag can only hide the source folder; while it is true, the base class still
        // decides.
        bool sourceFolderExists() const override    { return sourcesThere && TestDocHolder::sourceFolderExists(); }
        bool sourcesThere = true;
    };

    // Each pass gives a single reason to use the cache: first the forcing flag with the sources
    // present, then missing sources without the flag.
    for (const bool forced : { true, false })
    {
        SCOPED_TRACE (forced ? "forced" : "the holder finds no sources");
        TemporaryFolder docs;
        makeDocFolder (docs.getFolder());
        SourcesElsewhere holder (docs.getFolder(), docs.getChildFile ("cache"));
        holder.forceCachedDatabase = forced;
        holder.sourcesThere = forced;
        EXPECT_TRUE (holder.useCachedDatabase());
        holder.rebuildDatabase();

        // The missing content file is reported, yet the tree is not left empty: its one child
        // comes from the generator that ran instead.
        EXPECT_TRUE (holder.contentFileMissing);
        EXPECT_EQ (holder.getDatabase().rootItem.tocString, "");
        EXPECT_EQ (holder.getDatabase().rootItem.children.size(), 1u);
    }
}

TEST (MarkdownDataBase, RebuildOnAThreadAskedToStopEndsEarly)
{
    TemporaryFolder docs;
    makeDocFolder (docs.getFolder());
    TestDocHolder holder (docs.getFolder(), {});
    CountingProcessor processor (holder);

    struct RebuildThread : public juce::Thread
    {
        explicit RebuildThread (TestDocHolder& h) : juce::Thread ("rebuild"), holder (h) {}
        void run() override
        {
            // The thread sets its own stop flag before it starts the rebuild, so the request is
            // there from the first check and the outcome does not depend on timing.
            signalThreadShouldExit();
            holder.rebuildDatabase();
        }
        TestDocHolder& holder;
    } thread (holder);

    thread.startThread();
    // The database is read only after the thread has ended, so the two threads do not touch it at
    // the same time. The limit is in milliseconds.
    ASSERT_TRUE (thread.waitForThreadToExit (30000));

    // A stopped rebuild leaves no partly filled tree behind.
    EXPECT_TRUE (holder.getDatabase().rootItem.children.empty());
    EXPECT_EQ (processor.numRebuilds, 0);
}

} // namespace kobu::test
