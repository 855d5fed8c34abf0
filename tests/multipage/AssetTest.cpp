// Assets: their type from a file name, their ids, their JSON form, and how an entry of a
// description finds its file (only inside the root folder when the name is relative).

#include "multipage/Asset.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace kobu::multipage::test
{

// The files under /tmp are never created here, so the type has to come from the name alone. A name
// with an unlisted extension and one with no extension both end as File.
TEST (MultipageAsset, TheTypeComesFromTheFileName)
{
    const struct { const char* name; Asset::Type type; } cases[] =
    {
        { "Logo.PNG", Asset::Type::Image },     // the image formats' own test ignores case
        { "photo.jpeg", Asset::Type::Image },
        { "anim.gif", Asset::Type::Image },
        { "Notes.TXT", Asset::Type::File },     // the other extensions are compared exactly
        { "readme.md", Asset::Type::Text },
        { "page.html", Asset::Type::Text },
        { "face.otf", Asset::Type::Font },
        { "look.css", Asset::Type::Stylesheet },
        { "bundle.zip", Asset::Type::Archive },
        { "data.bin", Asset::Type::File },
        { "noextension", Asset::Type::File },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Asset::getTypeForFile (juce::File ("/tmp").getChildFile (c.name)), c.type) << c.name;
}

TEST (MultipageAsset, IdsAndTheJsonForm)
{
    // No such file has to exist: the id is worked out from the path text, not from the contents.
    const juce::File file ("/a/b/c.png");
    const auto first = Asset::fromFile (file);
    const auto second = Asset::fromFile (file);

    // The expected id is computed here a second time. The first two characters, '/' (47) and 'a'
    // (97), give 47 * 101 + 97 = 4844. The tenth character takes the value past 64 bits, so the
    // type must stay unsigned, where the overflow wraps in a defined way.
    juce::uint64 hash = 0;

    for (auto ch : juce::String ("/a/b/c.png"))
        hash = hash * 101u + (juce::uint64) ch;

    EXPECT_EQ (first->id, "asset_" + juce::String (hash));
    EXPECT_EQ (first->id, second->id) << "the same path gives the same id";
    EXPECT_NE (Asset::fromFile (juce::File ("/a/b/d.png"))->id, first->id);

    // Set before toJSON, which then writes the path relative to the folder it is given: /a/b/c.png
    // under /a becomes b/c.png.
    first->useRelativePath = true;
    const auto json = first->toJSON (juce::File ("/a"));
    EXPECT_EQ (json["Filename"].toString(), "b/c.png");
    EXPECT_EQ ((int) json["Type"], (int) Asset::Type::Image);
    // The keys are compared in the order they were added, so moving, renaming or adding one fails
    // as well.
    EXPECT_EQ (juce::StringArray ({ "Type", "ID", "RelativePath", "OperatingSystem", "Filename" }),
               [&] { juce::StringArray keys; for (const auto& p : json.getDynamicObject()->getProperties()) keys.add (p.name.toString()); return keys; }());
}

TEST (MultipageAsset, AnEntryReadsItsFileOnlyInsideTheRootFolder)
{
    kobu::test::TemporaryFolder temp;
    const auto root = temp.getChildFile ("root");
    ASSERT_TRUE (root.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (root.getChildFile ("sub/notes.txt").replaceWithText ("inside"));
    // This file lies beside the root and really exists, so an empty result for it means that it
    // was refused, not that it was missing.
    ASSERT_TRUE (temp.getChildFile ("outside.txt").replaceWithText ("outside"));

    juce::MemoryBlock embedded ("embedded", 8);

    // What counts is where the path ends, not whether it contains "..": sub/../sub/notes.txt stays
    // inside and is read, while sub/../../outside.txt starts inside and still leaves the root.
    const struct { juce::String entry; juce::File rootToUse; const char* content; } cases[] =
    {
        { R"({"Type": 3, "ID": "n", "Filename": "sub/notes.txt", "RelativePath": true})", root, "inside" },
        { R"({"Type": 3, "ID": "n", "Filename": "sub/../sub/notes.txt", "RelativePath": true})", root, "inside" },
        { R"({"Type": 3, "ID": "n", "Filename": "../outside.txt", "RelativePath": true})", root, "" },
        { R"({"Type": 3, "ID": "n", "Filename": "sub/../../outside.txt", "RelativePath": true})", root, "" },
        { R"({"Type": 3, "ID": "n", "Filename": "sub", "RelativePath": true})", root, "" },                  // a folder
        { R"({"Type": 3, "ID": "n", "Filename": "/dev/zero"})", root, "" },                                  // never ends: not read
        { R"({"Type": 3, "ID": "n", "Filename": "sub/notes.txt", "Data": ")" + embedded.toBase64Encoding() + R"("})",
          juce::File(), "embedded" },                                                                        // no root: the data
    };

    for (const auto& c : cases)
    {
        // A refused file still gives an asset with its id; only the content is empty.
        const auto a = Asset::fromJSON (juce::JSON::parse (c.entry), c.rootToUse);
        ASSERT_NE (a, nullptr) << c.entry;
        EXPECT_EQ (a->toText(), c.content) << c.entry;
        EXPECT_EQ (a->id, "n") << c.entry;
    }
}

} // namespace kobu::multipage::test
