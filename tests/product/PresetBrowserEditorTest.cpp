// The product's editor under a display with a "PresetBrowser" panel in its root tile, over a
// user preset folder that holds two of the shipped presets: a click on the second row loads
// it as loadUserPresetFromFile() does, and the window matches its reference image.

#include "plugin/FrontendProcessor.h"
#include "plugin/ui/FrontendProcessorEditor.h"
#include "resources/handlers/FrontendHandler.h"
#include "ui/presetbrowser/PresetBrowserColumn.h"
#include "ui/presetbrowser/PresetBrowserPanel.h"
#include "ProductHomeTest.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

namespace kobu::test
{

class PresetBrowserEditor : public ProductHomeTest
{
protected:
    void SetUp() override
    {
        ProductHomeTest::SetUp();

        // An existing preset folder is left alone by the plug-in: it holds exactly these two.
        presetFolder = FrontendHandler::getUserPresetDirectory();
        ASSERT_TRUE (presetFolder.createDirectory().wasOk());

        for (auto name : { "Bright Hall", "Warm Echo" })
        {
            const auto source = juce::File (QUILLMERE_PRODUCT_DIR).getChildFile ("UserPresets").getChildFile (juce::String (name) + ".preset");
            ASSERT_TRUE (source.copyFileTo (presetFolder.getChildFile (source.getFileName()))) << source.getFullPathName();
        }
    }

    /** The host parameters' values, the effect choices among them. */
    static std::vector<float> parameterValues (juce::AudioProcessor& p)
    {
        std::vector<float> values;

        for (auto* param : p.getParameters())
            values.push_back (param->getValue());

        return values;
    }

    /** Waits until the instance has loaded the file and ended the load. */
    [[nodiscard]] static ::testing::AssertionResult waitForLoad (FrontendProcessor& fp, const juce::File& f)
    {
        return runMessageLoopUntil ("the preset " + f.getFileName().toStdString() + " to load", [&]
        {
            return fp.getUserPresetHandler().getCurrentlyLoadedFile() == f && fp.getKillStateHandler().getNumPendingTasks() == 0;
        });
    }

    /** A left click on a row through the list box's own row component. */
    static void clickRow (juce::ListBox& list, int row)
    {
        list.updateContent();
        juce::Component* rowComponent = nullptr;

        if (auto* content = list.getViewport()->getViewedComponent())
            for (auto* child : content->getChildren())
                if (child->isVisible() && list.getRowNumberOfComponent (child) == row)
                    rowComponent = child;

        ASSERT_NE (rowComponent, nullptr) << "no row " << row;

        const juce::Point<float> pos (10.0f, 5.0f);
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys::leftButtonModifier,
                                  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, rowComponent, rowComponent, now, pos, now, 1, false);
        rowComponent->mouseDown (e);
        rowComponent->mouseUp (e);
    }

    juce::File presetFolder;
};

TEST_F (PresetBrowserEditor, ClickingTheSecondPresetLoadsItAndTheWindowMatchesItsReference)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    auto fp = createProduct();
    ASSERT_NE (fp, nullptr);
    fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);

    const auto first = presetFolder.getChildFile ("Bright Hall.preset");
    const auto second = presetFolder.getChildFile ("Warm Echo.preset");

    // The state that loading the second preset from its file gives (after the first, so
    // that the click below changes something).
    ASSERT_TRUE (fp->getUserPresetHandler().loadUserPresetFromFile (second));
    ASSERT_TRUE (waitForLoad (*fp, second));
    dispatchPendingMessages();
    const auto expected = parameterValues (*fp);

    ASSERT_TRUE (fp->getUserPresetHandler().loadUserPresetFromFile (first));
    ASSERT_TRUE (waitForLoad (*fp, first));
    dispatchPendingMessages();
    ASSERT_NE (parameterValues (*fp), expected) << "the two presets must differ";

    {
        std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
        auto* editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);

        auto* tile = editor->getInterfaceTile();
        ASSERT_NE (tile, nullptr);
        tile->setContent (juce::JSON::parse (R"({"Type": "PresetBrowser", "NumColumns": 1, "ShowNotes": false})"));
        auto* panel = dynamic_cast<PresetBrowserPanel*> (tile->getCurrentContent());
        ASSERT_NE (panel, nullptr);

        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));

        auto& browser = panel->getPresetBrowser();
        auto* presets = browser.getColumn (2);
        ASSERT_NE (presets, nullptr);
        ASSERT_TRUE (runMessageLoopUntil ("the two presets to be listed", [&]
        {
            presets->getListBox().updateContent();
            return presets->getModel().getEntries().size() == 2;
        }));

        const auto& entries = presets->getModel().getEntries();
        EXPECT_EQ (entries[0], first);
        EXPECT_EQ (entries[1], second);

        clickRow (presets->getListBox(), 1);
        ASSERT_TRUE (waitForLoad (*fp, second));
        EXPECT_TRUE (runMessageLoopUntil ("the parameters of the second preset", [&] { return parameterValues (*fp) == expected; }));

        dispatchPendingMessages();
        juce::Component::unfocusAllComponents();

        const auto screenshot = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_EQ (screenshot.getBounds(), juce::Rectangle<int> (0, 0, 900, 600));
        EXPECT_TRUE (matchesReferenceImage (screenshot, "preset-browser-editor.png"));

        editor->removeFromDesktop();
    }

    fp.reset();
}

} // namespace kobu::test
