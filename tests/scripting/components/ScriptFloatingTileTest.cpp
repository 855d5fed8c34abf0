// The script floating tile: its properties and defaults, how the properties are mirrored into
// the panel description (the colour keys, the merged "Data" object) and what setContentData
// replaces and sends.

#include "ComponentTestHelpers.h"

#include "scripting/components/ScriptFloatingTile.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

using ScriptFloatingTile = ScriptingApi::Content::ScriptFloatingTile;

class ScriptFloatingTileTest : public ContentTest
{
protected:
    ScriptFloatingTile* tile (const char* name)         { return dynamic_cast<ScriptFloatingTile*> (component (name)); }

    static juce::String json (const juce::var& v)       { return juce::JSON::toString (v, true); }
};

TEST_F (ScriptFloatingTileTest, ANewTileShowsTheEmptyPanelAt200By100)
{
    runInit ("const var T = Content.addFloatingTile(\"T\", 10, 20);");
    auto* t = tile ("T");
    ASSERT_NE (t, nullptr);

    struct Expected { const char* id; juce::var value; };

    const Expected expected[] = {
        { "x", 10 }, { "y", 20 }, { "width", 200 }, { "height", 100 }, { "ContentType", "Empty" },
        { "Font", "Default" }, { "FontSize", 14.0 }, { "Data", "{\n}" }, { "itemColour3", 0 },
        { "updateAfterInit", true }, { "saveInPreset", false },
    };

    for (const auto& e : expected)
        EXPECT_EQ (t->getPropertyValue (e.id).toString(), e.value.toString()) << e.id;

    EXPECT_EQ (t->getIdFor (ScriptFloatingTile::Data), juce::Identifier ("Data"));
    EXPECT_EQ (t->getOptionsForProperty ("ContentType")[1], "PresetBrowser");
    EXPECT_FALSE (t->getContentData().isObject()) << "nothing is mirrored before a property is set";
}

TEST_F (ScriptFloatingTileTest, AJobQueuedForTheTileRunsOnTheMessageThread)
{
    runInit ("const var T = Content.addFloatingTile(\"T\", 0, 0);");
    auto* t = tile ("T");
    ASSERT_NE (t, nullptr);

    std::atomic<int> runs { 0 };
    std::atomic<bool> onMessageThread { false }, reachedTheTile { false };

    std::thread ([&]
    {
        mc.getLockFreeDispatcher().callOnMessageThread (t, [&] (Dispatchable* target)
        {
            reachedTheTile = target == static_cast<Dispatchable*> (t);
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            ++runs;
            return Dispatchable::Status::done;
        });
    }).join();

    ASSERT_TRUE (runMessageLoopUntil ("the job for the tile to run", [&] { return runs.load() > 0; }));
    EXPECT_TRUE (reachedTheTile.load());
    EXPECT_TRUE (onMessageThread.load());
}

TEST_F (ScriptFloatingTileTest, PropertiesAreMirroredIntoThePanelDescription)
{
    runInit ("const var T = Content.addFloatingTile(\"T\", 0, 0);\n"
             "T.set(\"ContentType\", \"Keyboard\");\nT.set(\"Font\", \"Lato\");\nT.set(\"FontSize\", 17);");
    auto* t = tile ("T");
    ASSERT_NE (t, nullptr);

    EXPECT_EQ (t->getContentData()["Type"].toString(), "Keyboard");
    EXPECT_EQ (t->getContentData()["Font"].toString(), "Lato");
    EXPECT_EQ ((int) t->getContentData()["FontSize"], 17);

    struct ColourCase { const char* property; const char* key; };

    // "itemColour" is the one colour stored under another name.
    const ColourCase colours[] = {
        { "bgColour", "bgColour" }, { "itemColour", "itemColour1" }, { "itemColour2", "itemColour2" },
        { "itemColour3", "itemColour3" }, { "textColour", "textColour" },
    };

    juce::int64 colour = 0xFF102030;

    for (const auto& c : colours)
    {
        ASSERT_TRUE (run ("T.set(\"" + juce::String (c.property) + "\", " + juce::String (colour) + ");").wasOk());
        const auto stored = t->getContentData()["ColourData"];
        ASSERT_TRUE (stored.isObject()) << c.property;
        EXPECT_EQ ((juce::int64) stored[c.key], colour) << c.property;
        ++colour;
    }

    EXPECT_FALSE (t->getContentData()["ColourData"].hasProperty ("itemColour"));

    struct DataCase { const char* text; const char* key; juce::var expected; };

    // An object's members are merged in (replacing those of the same name); anything else is ignored.
    const DataCase data[] = {
        { "{\"ShowKeys\": true, \"Font\": \"Serif\"}", "ShowKeys", true },
        { "{\"ShowKeys\": true, \"Font\": \"Serif\"}", "Font", "Serif" },
        { "[1, 2]", "Type", "Keyboard" },
        { "not json", "Type", "Keyboard" },
    };

    for (const auto& d : data)
    {
        t->setScriptObjectPropertyWithChangeMessage ("Data", d.text);
        EXPECT_EQ (t->getContentData()[d.key].toString(), d.expected.toString()) << d.text << " " << d.key;
    }
}

TEST_F (ScriptFloatingTileTest, SetContentDataReplacesTheDescriptionAndSendsItsTypeAgain)
{
    runInit ("const var T = Content.addFloatingTile(\"T\", 0, 0);\nT.set(\"ContentType\", \"Keyboard\");\n"
             "var d = { \"Type\": \"Keyboard\", \"LowKey\": 24 };");
    auto* t = tile ("T");
    ASSERT_NE (t, nullptr);

    int typeChanges = 0;
    PropertyChangeCounter counter (content().getPropertyTree());

    struct DataCase { const char* data; const char* contentType; bool sendsType; };

    const DataCase cases[] = {
        { "d", "Keyboard", true },                                   // the same type is sent again
        { "{ \"Type\": \"PresetBrowser\" }", "PresetBrowser", true },
        { "{ \"LowKey\": 12 }", "", true },                           // no type: the empty one
        { "5", "", false },                                           // kept, but no property changes
    };

    for (const auto& c : cases)
    {
        const auto before = counter.get ("ContentType");
        ASSERT_TRUE (run ("T.setContentData(" + juce::String (c.data) + ");").wasOk()) << c.data;
        EXPECT_EQ (t->getPropertyValue ("ContentType").toString(), c.contentType) << c.data;
        EXPECT_EQ (counter.get ("ContentType") > before, c.sendsType) << c.data;
        typeChanges += counter.get ("ContentType") > before ? 1 : 0;
    }

    EXPECT_EQ (typeChanges, 3);
    EXPECT_EQ ((int) t->getContentData(), 5);

    // The description is the script's own object, not a copy, and the properties do not touch it.
    ASSERT_TRUE (run ("T.setContentData(d); d.LowKey = 36;").wasOk());
    EXPECT_EQ ((int) t->getContentData()["LowKey"], 36);
}

} // namespace kobu::test
