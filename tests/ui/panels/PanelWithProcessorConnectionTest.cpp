// The connection of a panel to a module: what a new panel writes, a connection restored from
// its JSON and undone, the title it shows, the module's deletion, panels that need an index,
// the state a panel keeps with its undo steps, and the workspace switch.

#include "ProcessorPanelTestHelpers.h"

#include "modules/modulators/LfoModulator.h"
#include "ui/tiles/PanelWithProcessorConnection.h"

namespace kobu::test
{

namespace
{
    /** A panel showing a label with the module's id and the index; the extra undo state is
        a number the test sets.
    */
    class LabelPanelForConnectionTest : public PanelWithProcessorConnection
    {
    public:
        LabelPanelForConnectionTest (MainController* mc, bool needsIndex)
            : PanelWithProcessorConnection (mc, nullptr), subIndex (needsIndex)
        {
        }

        juce::Identifier getTypeId() const override         { return "LabelPanel"; }
        juce::Identifier getProcessorTypeId() const override { return "LFO"; }
        bool hasSubIndex() const override                   { return subIndex; }

        juce::Component* createContentComponent (int index) override
        {
            return new juce::Label ({}, getConnectedProcessor()->getId() + "/" + juce::String (index));
        }

        void fillModuleList (juce::StringArray& list) override { fillModuleListWithType<LfoModulator> (list); }

        juce::var getExtraUndoState() const override        { return extraState; }
        void restoreExtraUndoState (const juce::var& v) override { restoredState = v; }

        juce::String shownText() const
        {
            auto* label = dynamic_cast<juce::Label*> (getContentComponent());
            return label != nullptr ? label->getText() : juce::String ("none");
        }

        const bool subIndex;
        juce::var extraState, restoredState;
    };
} // namespace

class PanelWithProcessorConnectionTest : public ProcessorPanelTest
{
protected:
    void SetUp() override
    {
        ProcessorPanelTest::SetUp();
        first = new LfoModulator (&mc, "LFO 1", Modulation::Gain);
        second = new LfoModulator (&mc, "LFO 2", Modulation::Gain);
        sine->getGainChain()->getHandler()->add (first, nullptr);
        sine->getGainChain()->getHandler()->add (second, nullptr);
        mc.getControlUndoManager()->clearUndoHistory();
    }

    juce::UndoManager& undo()                               { return *mc.getControlUndoManager(); }

    LfoModulator* first = nullptr;
    LfoModulator* second = nullptr;
};

TEST_F (PanelWithProcessorConnectionTest, NewPanelWritesItsThreeConnectionProperties)
{
    LabelPanelForConnectionTest panel (&mc, false);
    const auto saved = panel.toDynamicObject();

    EXPECT_EQ (panel.getNumDefaultableProperties(), 10);
    EXPECT_TRUE (saved.hasProperty ("ProcessorId"));
    EXPECT_EQ (saved["ProcessorId"].toString(), "");
    EXPECT_EQ ((int) saved["Index"], -1);
    EXPECT_TRUE (saved["FollowWorkspace"].isBool());
    EXPECT_FALSE ((bool) saved["FollowWorkspace"]);
    EXPECT_EQ (panel.getDefaultablePropertyId (7).toString(), "ProcessorId");
    EXPECT_EQ (panel.getDefaultablePropertyId (9).toString(), "FollowWorkspace");
    EXPECT_EQ (panel.getContentComponent(), nullptr);
    EXPECT_TRUE (panel.wantsTitleBar());
}

TEST_F (PanelWithProcessorConnectionTest, RestoredConnectionIsOneUndoStepThatCannotUndoToNoModule)
{
    LabelPanelForConnectionTest panel (&mc, false);
    panel.fromDynamicObject (connection ("LFO 1", 2));

    EXPECT_EQ (panel.getConnectedProcessor(), first);
    EXPECT_EQ (panel.getCurrentIndex(), 2);
    EXPECT_EQ (panel.shownText(), "LFO 1/2");
    EXPECT_TRUE (undo().canUndo());

    // There was no module before: the undo fails (the undo manager then drops its history)
    // and the panel stays connected.
    undo().undo();
    EXPECT_FALSE (undo().canUndo());
    EXPECT_EQ (panel.getConnectedProcessor(), first);
    EXPECT_EQ (panel.shownText(), "LFO 1/2");

    // After a second connection, undo goes back to the first module and its index; redo
    // connects the second one again.
    undo().beginNewTransaction();
    panel.setContentWithUndo (first, 2);
    undo().beginNewTransaction();
    panel.setContentWithUndo (second, 5);
    EXPECT_EQ (panel.shownText(), "LFO 2/5");

    ASSERT_TRUE (undo().undo());
    EXPECT_EQ (panel.getConnectedProcessor(), first);
    EXPECT_EQ (panel.getCurrentIndex(), 2);
    EXPECT_EQ (panel.shownText(), "LFO 1/2");

    ASSERT_TRUE (undo().redo());
    EXPECT_EQ (panel.shownText(), "LFO 2/5");

    // -1 keeps the index; the JSON names the connected module.
    undo().beginNewTransaction();
    panel.setContentWithUndo (first, -1);
    EXPECT_EQ (panel.shownText(), "LFO 1/5");
    const auto saved = panel.toDynamicObject();
    EXPECT_EQ (saved["ProcessorId"].toString(), "LFO 1");
    EXPECT_EQ ((int) saved["Index"], 5);
}

TEST_F (PanelWithProcessorConnectionTest, UnknownIdLeavesThePanelUnconnectedWithoutUndoStep)
{
    LabelPanelForConnectionTest panel (&mc, false);
    panel.fromDynamicObject (connection ("No such module", 1));

    EXPECT_EQ (panel.getConnectedProcessor(), nullptr);
    EXPECT_EQ (panel.getContentComponent(), nullptr);
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (PanelWithProcessorConnectionTest, TitleNamesTheModuleUnlessTheLayoutGivesOne)
{
    LabelPanelForConnectionTest panel (&mc, false);
    panel.fromDynamicObject (connection ("LFO 1", 0));
    EXPECT_EQ (panel.getDisplayTitle(), "LabelPanel: LFO 1");

    // The module goes: no content, and the title falls back to the panel's own.
    first->sendDeleteNotification();
    EXPECT_EQ (panel.getConnectedProcessor(), nullptr);
    EXPECT_EQ (panel.getContentComponent(), nullptr);
    EXPECT_EQ (panel.getDisplayTitle(), "LabelPanel");
    EXPECT_EQ ((int) panel.toDynamicObject()["Index"], 0);
    EXPECT_EQ (panel.toDynamicObject()["ProcessorId"].toString(), "");

    LabelPanelForConnectionTest titled (&mc, false);
    auto layout = connection ("LFO 2", 0);
    layout.getDynamicObject()->setProperty ("Title", "My LFO");
    titled.fromDynamicObject (layout);
    EXPECT_EQ (titled.getDisplayTitle(), "My LFO");
}

TEST_F (PanelWithProcessorConnectionTest, TitleUsesThePanelsOwnTitleBeforeTheModuleId)
{
    // A panel class that names itself (as the analyser panel does) shows that name, not its
    // type id, in front of the module's id.
    struct NamedPanel : public LabelPanelForConnectionTest
    {
        using LabelPanelForConnectionTest::LabelPanelForConnectionTest;
        juce::String getTitle() const override              { return "Labels"; }
    };

    NamedPanel panel (&mc, false);
    panel.fromDynamicObject (connection ("LFO 1", 0));
    EXPECT_EQ (panel.getDisplayTitle(), "Labels: LFO 1");

    first->sendDeleteNotification();
    EXPECT_EQ (panel.getDisplayTitle(), "Labels");
}

TEST_F (PanelWithProcessorConnectionTest, PanelWithSubItemsShowsNothingWithoutIndex)
{
    LabelPanelForConnectionTest panel (&mc, true);
    panel.fromDynamicObject (connection ("LFO 1", -1));

    EXPECT_EQ (panel.getConnectedProcessor(), first);
    EXPECT_EQ (panel.getContentComponent(), nullptr);

    undo().beginNewTransaction();
    panel.setContentWithUndo (first, 1);
    EXPECT_EQ (panel.shownText(), "LFO 1/1");
}

TEST_F (PanelWithProcessorConnectionTest, UndoGivesBackThePanelsOwnStateOfThatStep)
{
    LabelPanelForConnectionTest panel (&mc, false);
    panel.setContentWithUndo (first, 0);

    undo().beginNewTransaction();
    panel.extraState = "zoomed in";
    panel.setContentWithUndo (second, 0);
    panel.extraState = "zoomed out";

    ASSERT_TRUE (undo().undo());
    EXPECT_EQ (panel.restoredState.toString(), "zoomed in");
}

TEST_F (PanelWithProcessorConnectionTest, WorkspaceSwitchIsStoredAndMatchesTheModuleType)
{
    LabelPanelForConnectionTest panel (&mc, false);
    EXPECT_FALSE (panel.shouldFollowWorkspace (first, "LFO"));

    auto layout = connection ("LFO 1", 0);
    layout.getDynamicObject()->setProperty ("FollowWorkspace", true);
    panel.fromDynamicObject (layout);

    EXPECT_TRUE ((bool) panel.toDynamicObject()["FollowWorkspace"]);
    EXPECT_TRUE (panel.shouldFollowWorkspace (first, "LFO"));
    EXPECT_TRUE (panel.shouldFollowWorkspace (nullptr, "LFO")) << "the module is not looked at";
    EXPECT_FALSE (panel.shouldFollowWorkspace (first, "AHDSR"));

    // The button is never shown, and the content covers the panel.
    panel.setSize (200, 100);
    EXPECT_FALSE (panel.getFollowWorkspaceButton().isVisible());
    ASSERT_NE (panel.getContentComponent(), nullptr);
    EXPECT_EQ (panel.getContentComponent()->getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
}

} // namespace kobu::test
