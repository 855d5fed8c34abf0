/*
 * Writes a small documentation tree to disk and provides a holder that reads it back as a Markdown
 * database. makeDocFolder lays out the pages and images under a root, and the holder takes that
 * root as its source, so the folder has to be written before the database is built from it. The
 * holder wires a content processor either to the cache or to the source files, and describeTree
 * turns an item tree into plain lines by which two trees can be compared.
 */
#pragma once

// A documentation holder of the tests' own and a generated documentation folder.

#include "markdown/ui/DatabaseCrawler.h"
#include "markdown/ui/MarkdownDatabaseHolder.h"

namespace kobu::test
{

/** Sources in one folder, the cached files in another; the generators run whenever the
    cached file cannot be used.
*/
struct TestDocHolder : public MarkdownDatabaseHolder
{
    TestDocHolder (const juce::File& sourceToUse, const juce::File& cacheToUse)
        : source (sourceToUse), cache (cacheToUse) {}

    void setupContentProcessor (MarkdownContentProcessor& p) override
    {
        // Counted ahead of the branch, so cached and uncached setups both add to it.
        ++numSetups;

        // One call adds one set of resolvers: the cached branch works from the cache folder and
        // leaves the source alone, the other reads the source files directly.
        if (useCachedDatabase())
        {
            p.addLinkResolver (new DatabaseCrawler::Resolver (cache));
            p.addImageProvider (new DatabaseCrawler::Provider (cache, nullptr));
        }
        else
        {
            p.addLinkResolver (new MarkdownParser::FolderTocCreator (source));
            p.addLinkResolver (new MarkdownParser::FileLinkResolver (source));
            p.addImageProvider (new MarkdownParser::FileBasedImageProvider (nullptr, source));
        }
    }

    void addItemGenerators() override
    {
        // A source that is missing or is a plain file adds no generator, so no items come from it.
        if (source.isDirectory())
            db.itemGenerators.add (new MarkdownDataBase::DirectoryItemGenerator (source, juce::Colours::white));
    }

    juce::File getCacheFolder() const override  { return cache; }
    juce::File getSourceFolder() const override { return source; }

    juce::File source, cache;
    int numSetups = 0;
};

inline void writeDocFile (const juce::File& root, const juce::String& path, const juce::String& text)
{
    const auto f = root.getChildFile (path);
    // The parent comes first, because a file cannot be written into a folder that does not exist:
    // "guide/intro.md" creates "guide" on the way. The fixed line ending keeps the bytes the same
    // on Windows as elsewhere.
    f.getParentDirectory().createDirectory();
    f.replaceWithText (text, false, false, "\n");
}

inline juce::MemoryBlock redPng (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

inline const char* testSvgText()
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\"><rect width=\"20\" height=\"10\" fill=\"blue\"/></svg>";
}

/** Two sections, "guide" (a readme with two headlines and two pages that link to each other
    and show a PNG and an SVG image) and "scripting" (one page), and an images folder.
*/
inline void makeDocFolder (const juce::File& root)
{
    writeDocFile (root, "Readme.md", "---\nkeywords: Documentation\nsummary: All of it\n---\n\nWelcome.\n");
    writeDocFile (root, "guide/Readme.md",
                  "---\nkeywords: Guide\nsummary: The guide\ncolour: #FF336699\nindex: 1\n---\n\n"
                  "## Getting around\n\nText.\n\n## Next steps\n\nMore text.\n");
    writeDocFile (root, "guide/intro.md",
                  "---\nkeywords: Intro\nsummary: First page\nindex: 1\n---\n\n# Intro\n\nSee [the setup](/guide/setup).\n\n"
                  "## Details\n\n![](/images/pic.png)\n\n### Small print\n\nFine.\n");
    writeDocFile (root, "guide/setup.md",
                  "---\nkeywords: Setup\nsummary: Second page\nindex: 2\n---\n\nBack to [the intro](/guide/intro).\n\n"
                  "![](/images/pic.png)\n\n![](/images/logo.svg)\n");
    writeDocFile (root, "scripting/Readme.md", "---\nkeywords: Scripting\nsummary: Scripts\nindex: 2\n---\n\nAbout scripts.\n");
    writeDocFile (root, "scripting/engine.md", "---\nkeywords: Engine\nsummary: The engine object\n---\n\nSee [the guide](/guide).\n");

    const auto png = redPng (40, 20);
    // The PNG is binary and does not go through writeDocFile, so its folder has to be made here
    // before the write.
    root.getChildFile ("images").createDirectory();
    root.getChildFile ("images/pic.png").replaceWithData (png.getData(), png.getSize());
    root.getChildFile ("images/logo.svg").replaceWithText (testSvgText());
}

/** The items of a tree as lines "depth title url weight", for comparisons. */
inline juce::StringArray describeTree (const MarkdownDataBase::Item& item, int depth = 0)
{
    juce::StringArray lines;
    // A line also carries the link type, the colour and the keywords, so a difference in those
    // shows up too. The indent is one space per level: an item at depth 2 starts with two.
    lines.add (juce::String::repeatedString (" ", depth) + item.tocString + " " + item.url.toString (MarkdownLink::Complete)
               + " " + juce::String ((int) item.url.getType()) + " " + juce::String (item.getWeight())
               + " " + item.colour.toString() + " " + item.keywords.joinIntoString (","));

    // A parent comes before its children and the children keep their order, so a moved item
    // changes the result.
    for (const auto& c : item.children)
        lines.addArray (describeTree (c, depth + 1));

    return lines;
}

} // namespace kobu::test
