// The tag cache of the preset files: one per process, shared by every instance, rebuilt only
// when forced or dirty.

#include "core/presets/PresetFileHelpers.h"
#include "core/presets/TagCache.h"
#include "core/presets/UserPresetHandler.h"
#include "frontend/controller/MainController.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::test
{

namespace
{
    using TagCache = MainController::UserPresetHandler::TagCache;

    juce::File writeTagCachePreset (const juce::File& file, const juce::String& rootAttributes)
    {
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset Version=\"1.0.0\" "
                                           + rootAttributes + "/>\n"));
        return file;
    }

    juce::StringArray tagCacheTagsOf (const TagCache& cache, const juce::File& f)
    {
        juce::StringArray names;

        if (auto* e = cache.getEntryForFile (f))
            for (const auto& id : e->tags)
                names.add (id.toString());
        else
            names.add ("<no entry>");

        return names;
    }
} // namespace

class TagCacheTest : public ::testing::Test
{
protected:
    TemporaryFolder temporary;
    juce::File presets { createUniqueFolder (temporary.getFolder(), "presets") };
};

TEST_F (TagCacheTest, ThePathHashWrapsAroundIn64BitsOverCodePoints)
{
    EXPECT_EQ (TagCache::getPathHash ("ab"), 97 * 101 + 98);
    EXPECT_EQ (TagCache::getPathHash (""), 0);

    // A character outside the basic plane counts as one code point, not as its UTF-8 bytes.
    EXPECT_EQ (TagCache::getPathHash (juce::String::charToString ((juce::juce_wchar) 0x1F600)), 0x1F600);

    // 300 characters overflow 64 bits many times over; the result is the wrapped product.
    juce::uint64 expected = 0;
    juce::String longPath;

    for (int i = 0; i < 300; ++i)
    {
        longPath << "z";
        expected = expected * 101u + (juce::uint64) 'z';
    }

    EXPECT_EQ (TagCache::getPathHash (longPath), (juce::int64) expected);
}

TEST_F (TagCacheTest, ARebuildReadsTheTagsOfEveryVisiblePresetBelowTheRoot)
{
    const auto tagged = writeTagCachePreset (presets.getChildFile ("Bank/Lead.preset"), "Tags=\"Bright;Lead;\"");
    const auto untagged = writeTagCachePreset (presets.getChildFile ("Plain.preset"), "Notes=\"no tags here\"");
    const auto needsExpansion = writeTagCachePreset (presets.getChildFile ("Pack.preset"),
                                                     "Tags=\"Pad\" RequiredExpansions=\"NotInstalled\"");
    const auto hidden = writeTagCachePreset (presets.getChildFile (".Hidden.preset"), "Tags=\"Secret\"");
    writeTagCachePreset (presets.getChildFile ("Other.xml"), "Tags=\"Other\"");

    MainController mc;
    auto& cache = mc.getUserPresetHandler().getTagCache();
    cache.setRootFolder (presets);
    cache.setDirty();
    cache.rebuild (false);

    EXPECT_FALSE (cache.isDirty());
    EXPECT_EQ (cache.getEntries().size(), 3);
    EXPECT_EQ (tagCacheTagsOf (cache, tagged), juce::StringArray ("Bright", "Lead"));
    EXPECT_EQ (tagCacheTagsOf (cache, untagged), juce::StringArray());

    // Without a controller to ask, a preset that needs an expansion stays; hidden files go.
    EXPECT_EQ (tagCacheTagsOf (cache, needsExpansion), juce::StringArray ("Pad"));
    EXPECT_EQ (tagCacheTagsOf (cache, hidden), juce::StringArray ("<no entry>"));

    for (const auto& e : cache.getEntries())
        EXPECT_FALSE (e.shouldShow);
}

TEST_F (TagCacheTest, OnlyAForcedOrDirtyRebuildSeesChangedFiles)
{
    const auto preset = writeTagCachePreset (presets.getChildFile ("A.preset"), "Tags=\"Old\"");

    MainController mc;
    auto& cache = mc.getUserPresetHandler().getTagCache();
    cache.setRootFolder (presets);
    cache.rebuild (true);
    ASSERT_EQ (tagCacheTagsOf (cache, preset), juce::StringArray ("Old"));

    writeTagCachePreset (preset, "Tags=\"New\"");
    const auto added = writeTagCachePreset (presets.getChildFile ("B.preset"), "Tags=\"Added\"");

    cache.rebuild (false);
    EXPECT_EQ (tagCacheTagsOf (cache, preset), juce::StringArray ("Old"));
    EXPECT_EQ (cache.getEntryForFile (added), nullptr);

    cache.setDirty();
    cache.rebuild (false);
    EXPECT_EQ (tagCacheTagsOf (cache, preset), juce::StringArray ("New"));
    EXPECT_EQ (tagCacheTagsOf (cache, added), juce::StringArray ("Added"));

    // A forced rebuild of an emptied folder leaves an empty, clean cache.
    presets.deleteRecursively();
    cache.rebuild (true);
    EXPECT_TRUE (cache.getEntries().isEmpty());
    EXPECT_FALSE (cache.isDirty());
}

TEST_F (TagCacheTest, InstancesShareOneCacheThatGoesWithTheLastOfThem)
{
    const auto preset = writeTagCachePreset (presets.getChildFile ("A.preset"), "Tags=\"Shared\"");

    auto first = std::make_unique<MainController>();
    auto second = std::make_unique<MainController>();

    auto& cache = first->getUserPresetHandler().getTagCache();
    EXPECT_EQ (&cache, &second->getUserPresetHandler().getTagCache());
    EXPECT_TRUE (cache.isDirty());

    cache.setRootFolder (presets);
    cache.tagList.add ("kept");
    cache.rebuild (false);

    first.reset();
    auto& stillThere = second->getUserPresetHandler().getTagCache();
    EXPECT_EQ (stillThere.getRootFolder(), presets);
    EXPECT_EQ (tagCacheTagsOf (stillThere, preset), juce::StringArray ("Shared"));
    EXPECT_EQ (stillThere.tagList, juce::StringArray ("kept"));

    second.reset();

    // Every handler is gone: the next one starts with a new cache.
    MainController third;
    auto& fresh = third.getUserPresetHandler().getTagCache();
    EXPECT_TRUE (fresh.isDirty());
    EXPECT_EQ (fresh.getRootFolder(), juce::File());
    EXPECT_TRUE (fresh.getEntries().isEmpty());
    EXPECT_TRUE (fresh.tagList.isEmpty());
}

} // namespace kobu::test
