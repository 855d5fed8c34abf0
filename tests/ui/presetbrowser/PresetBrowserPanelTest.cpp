// The floating-tile panel of the preset browser: its properties and what reaches the browser.

#include "PresetBrowserTestHelpers.h"

#include "ui/presetbrowser/PresetBrowserPanel.h"
#include "ui/tiles/FloatingTile.h"

namespace kobu::test
{

class PresetBrowserPanelTest : public PresetBrowserTest
{
protected:
    std::unique_ptr<FloatingTile> makeTile (const juce::String& layout)
    {
        PresetBrowserPanel::installCreator();
        auto tile = std::make_unique<FloatingTile> (&mc, nullptr, juce::JSON::parse (layout));
        tile->setSize (810, 500);
        return tile;
    }

    static juce::StringArray keysOf (const juce::var& v)
    {
        juce::StringArray keys;

        if (auto* o = v.getDynamicObject())
            for (const auto& p : o->getProperties())
                keys.add (p.name.toString());

        return keys;
    }
};

TEST_F (PresetBrowserPanelTest, ATypeAloneWritesAllKeysAtTheirDefaults)
{
    auto tile = makeTile (R"({"Type": "PresetBrowser"})");
    auto* panel = dynamic_cast<PresetBrowserPanel*> (tile->getCurrentContent());
    ASSERT_NE (panel, nullptr);

    const auto written = panel->toDynamicObject();
    auto keys = keysOf (written);
    const juce::StringArray panelKeys { "ShowSaveButton", "ShowExpansionsAsColumn", "ShowFolderButton", "ShowNotes",
                                        "ShowEditButtons", "EditButtonOffset", "ShowAddButton", "ShowRenameButton",
                                        "ShowDeleteButton", "ShowSearchBar", "FavoriteIconOffset", "ShowFavoriteIcon",
                                        "FullPathFavorites", "ButtonsInsideBorder", "NumColumns", "ColumnWidthRatio",
                                        "ListAreaOffset", "ColumnRowPadding", "SearchBarBounds", "MoreButtonBounds",
                                        "SaveButtonBounds", "FavoriteButtonBounds" };

    // The panel's keys follow the base's, in their order.
    ASSERT_GE (keys.size(), panelKeys.size());
    keys.removeRange (0, keys.size() - panelKeys.size());
    EXPECT_EQ (keys, panelKeys);

    EXPECT_EQ (juce::JSON::toString (written["ColumnWidthRatio"], true),
               juce::JSON::toString (juce::var (juce::Array<juce::var> { 1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0 }), true));
    EXPECT_EQ (juce::JSON::toString (written["ListAreaOffset"], true), "[0, 0, 0, 0]");
    EXPECT_EQ (juce::JSON::toString (written["ColumnRowPadding"], true), "[0, 0, 0, 0]");
    EXPECT_EQ ((int) written["NumColumns"], 3);
}

TEST_F (PresetBrowserPanelTest, StoredValuesAreKeptAsWrittenWhileTheBrowserClampsThem)
{
    writePreset ("Bank/Cat/A.preset");

    auto tile = makeTile (R"({"Type": "PresetBrowser", "NumColumns": 7, "ShowFolderButton": false,
                              "ColumnWidthRatio": [0.2, 0.3, 0.5]})");
    auto* panel = dynamic_cast<PresetBrowserPanel*> (tile->getCurrentContent());
    ASSERT_NE (panel, nullptr);
    auto& b = panel->getPresetBrowser();

    EXPECT_EQ ((int) panel->toDynamicObject()["NumColumns"], 7);
    EXPECT_EQ (b.getNumColumns(), 3);
    EXPECT_TRUE (b.getColumn (0)->isVisible());
    EXPECT_TRUE (b.getColumn (1)->isVisible());
    EXPECT_FALSE (b.getMoreButton().isVisible());
    EXPECT_TRUE (b.getSaveButton().isVisible());

    // The three ratios give the three columns their shares of the width.
    EXPECT_NEAR (b.getColumn (0)->getWidth(), 0.2 * b.getWidth() - 4, 1.0);
    EXPECT_NEAR (b.getColumn (1)->getWidth(), 0.3 * b.getWidth() - 4, 1.0);

    // A value that is not a list leaves the list as it was.
    panel->fromDynamicObject (juce::JSON::parse (R"({"Type": "PresetBrowser", "ColumnWidthRatio": 0.5})"));
    EXPECT_EQ (juce::JSON::toString (panel->toDynamicObject()["ColumnWidthRatio"], true), "[0.2, 0.3, 0.5]");
}

TEST_F (PresetBrowserPanelTest, ColumnCountsAreClampedToOneToThree)
{
    struct Case { int stored; int shown; bool bankVisible; bool categoryVisible; };

    for (auto c : { Case { -2, 1, false, false }, Case { 0, 1, false, false }, Case { 1, 1, false, false },
                    Case { 2, 2, true, false }, Case { 3, 3, true, true }, Case { 9, 3, true, true } })
    {
        SCOPED_TRACE (c.stored);
        PresetBrowser::Options o;
        o.numColumns = c.stored;
        auto& b = makeBrowser();
        b.setOptions (o);

        EXPECT_EQ (b.getNumColumns(), c.shown);
        EXPECT_EQ (b.getColumn (0)->isVisible(), c.bankVisible);
        EXPECT_EQ (b.getColumn (1)->isVisible(), c.categoryVisible);
        EXPECT_TRUE (b.getColumn (2)->isVisible());
    }
}

TEST_F (PresetBrowserPanelTest, TheBackgroundAlphaDecidesWhetherTheBrowserIsOpaque)
{
    auto tile = makeTile (R"({"Type": "PresetBrowser"})");
    auto* panel = dynamic_cast<PresetBrowserPanel*> (tile->getCurrentContent());
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (panel->getPresetBrowser().isOpaque());

    panel->fromDynamicObject (juce::JSON::parse (R"({"Type": "PresetBrowser", "ColourData": {"bgColour": "ff102030"}})"));
    EXPECT_TRUE (panel->getPresetBrowser().isOpaque());
    EXPECT_EQ (panel->getPresetBrowser().getPresetBrowserLookAndFeel().backgroundColour, juce::Colour (0xff102030));
}

} // namespace kobu::test
