#pragma once

// The fixture of the preset browser tests: the module tree of the preset tests (an interface
// with "Knob1"), real preset files written by the user preset handler in the user preset
// folder of the test's own home, and synthesised clicks on list rows and buttons.

#include "../../core/presets/PresetTestHelpers.h"

#include "core/presets/PresetFileHelpers.h"
#include "core/presets/TagCache.h"
#include "resources/handlers/FrontendHandler.h"
#include "support/MessageLoop.h"
#include "ui/presetbrowser/PresetBrowser.h"
#include "ui/presetbrowser/PresetBrowserModalWindow.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kobu::test
{

/** A folder tree as folderTree() lists it. */
using Tree = std::vector<std::string>;

class PresetBrowserTest : public PresetTest
{
protected:
    void SetUp() override
    {
        PresetTest::SetUp();
        presetRoot = FrontendHandler::getUserPresetDirectory();
        presetRoot.deleteRecursively();
        ASSERT_TRUE (presetRoot.createDirectory().wasOk());
    }

    void TearDown() override
    {
        browser.reset();
        PresetTest::TearDown();
    }

    /** A preset written by the handler from the current state, with the knob at the value. */
    juce::File writePreset (const juce::String& relativePath, double knobValue = 0.5)
    {
        const auto f = presetRoot.getChildFile (relativePath);
        EXPECT_TRUE (f.getParentDirectory().createDirectory().wasOk());
        setKnob (knobValue);
        EXPECT_TRUE (UserPresetHelpers::writeUserPreset (root.get(), f, false).wasOk()) << relativePath;
        return f;
    }

    PresetBrowser& makeBrowser()
    {
        browser = std::make_unique<PresetBrowser> (&mc);
        browser->setSize (810, 500);
        return *browser;
    }

    /** Every file and folder below the preset root, relative, sorted ("Bank/", "Bank/A.preset"). */
    std::vector<std::string> folderTree() const
    {
        std::vector<std::string> result;

        for (const auto& f : presetRoot.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, true, "*"))
            result.push_back ((f.getRelativePathFrom (presetRoot) + (f.isDirectory() ? "/" : "")).toStdString());

        std::sort (result.begin(), result.end());
        return result;
    }

    /** The file names (without extension) that a column lists now. */
    static std::vector<std::string> namesIn (PresetBrowserColumn& c)
    {
        c.getListBox().updateContent();
        std::vector<std::string> names;

        for (const auto& f : c.getModel().getEntries())
            names.push_back (f.getFileNameWithoutExtension().toStdString());

        return names;
    }

    /** A left click on a row of a column, through the list box's row component. */
    static void clickRow (PresetBrowserColumn& c, int row)
    {
        auto& list = c.getListBox();
        list.updateContent();
        juce::Component* rowComponent = nullptr;

        // The list's own row component (getComponentForRowNumber() gives a row's custom one).
        if (auto* content = list.getViewport()->getViewedComponent())
            for (auto* child : content->getChildren())
                if (child->isVisible() && list.getRowNumberOfComponent (child) == row)
                    rowComponent = child;

        ASSERT_NE (rowComponent, nullptr) << "no row " << row;

        const juce::Point<float> pos (10.0f, 5.0f);
        const auto e = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos,
                                         juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                                         juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                         juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                                         rowComponent, rowComponent, juce::Time::getCurrentTime(), pos,
                                         juce::Time::getCurrentTime(), 1, false);
        rowComponent->mouseDown (e);
        rowComponent->mouseUp (e.withNewPosition (pos));
    }

    /** The row of the entry with the name in a column, -1 when it is not listed. */
    static int rowOf (PresetBrowserColumn& c, const juce::String& name)
    {
        c.getListBox().updateContent();
        const auto& entries = c.getModel().getEntries();

        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].getFileNameWithoutExtension() == name)
                return i;

        return -1;
    }

    void clickEntry (int columnIndex, const juce::String& name)
    {
        auto* c = browser->getColumn (columnIndex);
        ASSERT_NE (c, nullptr);
        const int row = rowOf (*c, name);
        ASSERT_GE (row, 0) << name.toStdString() << " is not listed";
        clickRow (*c, row);
    }

    /** Answers the modal window's question with OK or Cancel (a real click). */
    void answer (bool ok)
    {
        auto& modal = browser->getModalWindow();
        (ok ? modal.getOkButton() : modal.getCancelButton()).triggerClick();   // delivered as a message
        dispatchPendingMessages();
    }

    juce::File presetRoot;
    std::unique_ptr<PresetBrowser> browser;
};

} // namespace kobu::test
