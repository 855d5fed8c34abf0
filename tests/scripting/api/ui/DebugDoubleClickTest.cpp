// A double click on a row of the script watch table as the editor installs it: the row of an
// interface component selects that component for the editors of its processor, except inside
// a module's panel; a compile clears the selection.

#include "../../processors/ScriptProcessorTestHelpers.h"

#include "frontend/controller/ScriptComponentSelection.h"
#include "scripting/api/DebugInformation.h"
#include "ui/tiles/PanelWithProcessorConnection.h"
#include "update/SystemOpener.h"

namespace kobu::test
{

namespace
{
    /** An editor of one processor's interface: notes the names it was told. */
    struct InterfaceEditor : public ScriptComponentSelection::Listener
    {
        explicit InterfaceEditor (ProcessorWithScriptingContent* p) : processor (p) {}

        ProcessorWithScriptingContent* getSelectionProcessor() const override   { return processor; }

        void selectionChanged (const ScriptComponentSelection::Selection& selection) override
        {
            juce::StringArray names;

            for (auto* c : selection)
                names.add (c->getName().toString());

            told.add ("[" + names.joinIntoString (",") + "]");
        }

        ProcessorWithScriptingContent* processor;
        juce::StringArray told;
    };

    /** A module panel with nothing in it. */
    struct EmptyModulePanel : public PanelWithProcessorConnection
    {
        explicit EmptyModulePanel (MainController* mc) : PanelWithProcessorConnection (mc, nullptr) {}

        juce::Identifier getTypeId() const override                 { return "EmptyModulePanel"; }
        juce::Component* createContentComponent (int) override      { return nullptr; }
        void fillModuleList (juce::StringArray&) override           {}
    };
} // namespace

class DebugDoubleClickTest : public ScriptProcessorTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();
        DebugInformation::installPopupCreators();
    }

    void TearDown() override
    {
        DebugInformation::setPopupCreators ({});
        ScriptProcessorTest::TearDown();
    }

    /** The watch-table row of the script's variable. */
    DebugInformationBase::Ptr rowOf (const juce::String& name)
    {
        auto* engine = script->getScriptEngine();

        for (int i = 0; i < engine->getDebugEntryCount(); ++i)
            if (auto e = engine->getDebugEntry (i); e != nullptr && e->getTextForName() == name)
                return e;

        ADD_FAILURE() << "no row " << name;
        return nullptr;
    }

    static void doubleClick (DebugInformationBase& row, juce::Component& where)
    {
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &where, &where, juce::Time(), {}, juce::Time(), 2, false);
        row.performAction (e, &where);
    }
};

TEST_F (DebugDoubleClickTest, TheRowOfAComponentSelectsItForTheEditorsOfItsProcessor)
{
    auto* other = addScriptProcessor ("Other");
    setCallback (Callback::onInit, "const var Knob = Content.addKnob(\"Knob\", 0, 0);\nconst var level = 3;");
    ASSERT_TRUE (compile().r.wasOk());

    auto& selection = mc.getScriptComponentSelection();
    InterfaceEditor ofScript (script), ofOther (other);
    selection.addListener (&ofScript);
    selection.addListener (&ofOther);

    auto knobRow = rowOf ("Knob");
    auto levelRow = rowOf ("level");
    ASSERT_TRUE (knobRow != nullptr && levelRow != nullptr);

    // Inside a module's panel the row belongs to the panel: nothing is selected.
    EmptyModulePanel panel (&mc);
    juce::Component insidePanel;
    panel.addAndMakeVisible (insidePanel);
    doubleClick (*knobRow, insidePanel);
    EXPECT_TRUE (selection.getSelection().isEmpty());
    EXPECT_TRUE (ofScript.told.isEmpty());

    // In the watch table of the code editor.
    juce::Component watchTable;
    doubleClick (*levelRow, watchTable);
    EXPECT_TRUE (selection.getSelection().isEmpty()) << "a number is no component";

    doubleClick (*knobRow, watchTable);
    ASSERT_EQ (selection.getSelection().size(), 1);
    EXPECT_EQ (selection.getSelection()[0], content().getComponent ("Knob"));
    EXPECT_EQ (selection.getCurrentProcessor(), script);
    EXPECT_EQ (ofScript.told, juce::StringArray ("[Knob]"));
    EXPECT_TRUE (ofOther.told.isEmpty()) << "the editors of another processor are not told";

    // The next compile makes new components: the selection is let go and every editor told.
    ASSERT_TRUE (compile().r.wasOk());
    EXPECT_TRUE (selection.getSelection().isEmpty());
    EXPECT_EQ (ofScript.told[ofScript.told.size() - 1], "[]");
    EXPECT_EQ (ofOther.told, juce::StringArray ("[]"));

    selection.removeListener (&ofScript);
    selection.removeListener (&ofOther);
}

TEST_F (DebugDoubleClickTest, TheRowOfAFileShowsItsFileInTheFileBrowserAtOnce)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Shown");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    setCallback (Callback::onInit, "const var shown = FileSystem.fromAbsolutePath(\"" + folder.getFullPathName() + "\");\n"
                                   "const var level = 3;");
    ASSERT_TRUE (compile().r.wasOk());

    juce::StringArray opened;
    const SystemOpener::ScopedLaunch record ([&opened] (const juce::StringArray& argv) { opened.add (argv[argv.size() - 1]); return true; });

    auto fileRow = rowOf ("shown");
    auto levelRow = rowOf ("level");
    ASSERT_TRUE (fileRow != nullptr && levelRow != nullptr);

    juce::Component watchTable;
    doubleClick (*levelRow, watchTable);
    EXPECT_TRUE (opened.isEmpty()) << "a number shows nothing";

    // Without waiting for the message thread, as the row's own action.
    doubleClick (*fileRow, watchTable);
    EXPECT_EQ (opened, juce::StringArray (folder.getFullPathName()));
}

} // namespace kobu::test
