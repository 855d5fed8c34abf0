// A container's own parameters in the editor: the toolbar that makes them (a taken name is
// refused with a message and asked again), what a made parameter holds, the strip's height,
// layout and rebuild rules, and the container parameter knob's range warning, edit mode and
// removal.

#include "../network/NetworkModelHelpers.h"
#include "GraphGestureTestHelpers.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "identifiers/StaticTypefaces.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/ConnectionEditor.h"
#include "nodegraph/ui/ContainerParameterComponent.h"
#include "nodegraph/ui/ContainerToolbars.h"
#include "nodegraph/ui/MacroParameterSlider.h"
#include "nodegraph/ui/MacroToolbar.h"
#include "nodegraph/ui/NodeBoxLayout.h"
#include "nodegraph/ui/ParameterSlider.h"
#include "support/MessageLoop.h"
#include "support/RecordingGraphics.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantra
{

using namespace modeltest;
using namespace gesturetest;

namespace
{
    // chain1 has four parameters; Mix drives filter1.Value.
    const char* stripNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="chain1" FactoryPath="container.chain">
        <Parameters>
          <Parameter ID="Mix" MinValue="0.0" MaxValue="1.0" Value="0.25">
            <Connections><Connection NodeId="filter1" ParameterId="Value"/></Connections>
          </Parameter>
          <Parameter ID="Gain" MinValue="0.0" MaxValue="1.0" Value="0.5"/>
          <Parameter ID="Pan" MinValue="0.0" MaxValue="1.0" Value="0.5"/>
          <Parameter ID="Width" MinValue="0.0" MaxValue="1.0" Value="0.5"/>
        </Parameters>
        <Nodes>
          <Node ID="filter1" FactoryPath="math.mul">
            <Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.5" Automated="1"/></Parameters>
          </Node>
          <Node ID="other" FactoryPath="math.add"/>
        </Nodes>
      </Node>
      <Node ID="empty" FactoryPath="container.chain"/>
      <Node ID="clone" FactoryPath="container.clone">
        <Parameters>
          <Parameter ID="NumClones" MinValue="1.0" MaxValue="1.0" StepSize="1.0" Value="1.0"/>
          <Parameter ID="SplitSignal" MinValue="0.0" MaxValue="2.0" StepSize="1.0" Value="0.0"/>
        </Parameters>
        <Nodes><Node ID="c0" FactoryPath="container.chain"/></Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    /** The interface's toolbar creators for the test's lifetime (the ones before come back). */
    struct ScopedToolbarCreators
    {
        // The member initialiser of before runs ahead of this constructor's body, so the map is
        // copied first and the interface's creators are registered second. Copying after the
        // registration would make the destructor restore the wrong set.
        ScopedToolbarCreators()                             { ContainerToolbars::registerCreators(); }
        ~ScopedToolbarCreators()                            { NodeContainer::setToolbarCreators (before); }

        std::map<juce::String, NodeContainer::ToolbarCreator> before = NodeContainer::getToolbarCreators();
    };

    // The network from stripNetwork with everything it needs around it, built afresh wherever a
    // test needs untouched parameters. Tests reach nodes by ID and change the value trees
    // directly, without an undo manager.
    struct StripNetwork
    {
        StripNetwork() : network (parseNetwork (stripNetwork), nullptr) {}

        // An unknown ID throws instead of returning null, so a mistyped name ends the test with
        // that name in the message, and callers can use the reference without a check.
        NodeBase& node (const char* id)
        {
            auto* n = network.getNodeWithId (id);

            if (n == nullptr)
                throw std::runtime_error (juce::String ("no node " + juce::String (id)).toStdString());

            return *n;
        }

        // A ValueTree is a handle to shared data, so a change made through the returned tree is a
        // change to the node's own parameters, and its listeners hear of it.
        juce::ValueTree parameters (const char* id)         { return node (id).getValueTree().getChildWithName ("Parameters"); }

        // Assigns the names by position: the first goes to parameter 0, the second to parameter 1
        // and so on. An empty list changes nothing, and a list must not be longer than the node's
        // parameter list. Passing "SubGroup" as the property fills that one instead of the page.
        void setPages (const char* id, std::initializer_list<const char*> pages, const char* property = "Page")
        {
            int i = 0;

            for (const auto* page : pages)
                parameters (id).getChild (i++).setProperty (property, page, nullptr);
        }

        // The order of these three matters. Members are built from top to bottom and destroyed in
        // reverse, so the creators and the property registry are in place before the network is
        // parsed and stay until it is gone.
        ScopedToolbarCreators toolbars;
        NodePropertyRegistry::ScopedReference registry;
        DspNetwork network;
    };

    juce::var parameterData (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        // The object is reference counted and the returned var takes the first reference, so
        // nobody has to delete it.
        auto* d = new juce::DynamicObject();

        for (const auto& [id, value] : properties)
            d->setProperty (id, value);

        return juce::var (d);
    }
} // namespace

//==============================================================================
TEST (MacroToolbar, ATakenNameShowsAMessageAndIsAskedForAgain)
{
    StripNetwork net;
    RecordedMessages messages;
    // The answers are used in order: "Mix" is already a parameter of chain1 and is refused,
    // "Drive" is free and is accepted.
    ScriptedTextAnswers answers ({ "Mix", "Drive" });

    MacroToolbar toolbar (net.node ("chain1"));
    toolbar.getAddButton().triggerClick();
    // triggerClick only posts the click, so nothing has happened when it returns. The message loop
    // has to run until the whole exchange of two questions is over and the parameter exists.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the new parameter", [&] { return net.node ("chain1").getParameter ("Drive") != nullptr; }));

    ASSERT_EQ (answers.asked.size(), 2u);
    EXPECT_EQ (answers.asked[0].message, "Enter the parameter name");
    EXPECT_EQ (answers.asked[0].proposal, "Parameter");
    EXPECT_EQ (answers.asked[1].message, "Enter a new parameter name");

    // One message for two answers: only the refused name produces one.
    ASSERT_EQ (messages.messages.size(), 1u);
    EXPECT_EQ (messages.messages[0].title, "Already there");
    EXPECT_EQ (messages.messages[0].text, "The parameter Mix already exists. You need to be more creative.");

    // What the toolbar's parameter holds: the default range and the property defaults, no value.
    const auto tree = net.parameters ("chain1").getChildWithProperty ("ID", "Drive");
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ ((double) tree["MinValue"], 0.0);
    EXPECT_EQ ((double) tree["MaxValue"], 1.0);
    // For the step, the skew, the page and the subgroup the test asks only that the property is
    // present, not what it holds.
    EXPECT_TRUE (tree.hasProperty ("StepSize"));
    EXPECT_TRUE (tree.hasProperty ("SkewFactor"));
    EXPECT_EQ ((int) tree["ModColour"], 0);
    EXPECT_EQ (tree["ExternalModulation"].toString(), "Disabled");
    EXPECT_TRUE (tree.hasProperty ("Page"));
    EXPECT_TRUE (tree.hasProperty ("SubGroup"));
    EXPECT_FALSE (tree.hasProperty ("Value"));
    EXPECT_FALSE (tree.hasProperty ("DefaultValue"));
    // The four parameters of the XML plus "Drive"; the refused "Mix" must not have left a second
    // entry.
    EXPECT_EQ (net.parameters ("chain1").getNumChildren(), 5);
}

TEST (MacroToolbar, ANameThatCannotBeAnIdShowsAMessageAndIsAskedForAgain)
{
    StripNetwork net;
    RecordedMessages messages;
    // The first answer has a space in it, which an ID can't contain, while the second is the same
    // name without it. The refusal takes the same path as a taken name: a message, then the second
    // wording of the question.
    ScriptedTextAnswers answers ({ "Cut Off", "CutOff" });

    MacroToolbar toolbar (net.node ("chain1"));
    toolbar.getAddButton().triggerClick();
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the new parameter", [&] { return net.node ("chain1").getParameter ("CutOff") != nullptr; }));

    ASSERT_EQ (answers.asked.size(), 2u);
    EXPECT_EQ (answers.asked[1].message, "Enter a new parameter name");

    ASSERT_EQ (messages.messages.size(), 1u);
    EXPECT_EQ (messages.messages[0].title, "Not a parameter name");
    EXPECT_TRUE (messages.messages[0].text.contains ("Cut Off")) << messages.messages[0].text;
    // The refused name must not have been stored as typed on the way to the accepted one.
    EXPECT_EQ (net.node ("chain1").getParameter ("Cut Off"), nullptr);
    EXPECT_EQ (net.parameters ("chain1").getNumChildren(), 5);
}

TEST (MacroToolbar, ACancelledQuestionMakesNothing)
{
    StripNetwork net;
    RecordedMessages messages;
    ScriptedTextAnswers answers ({ "Mix", "" });

    MacroToolbar toolbar (net.node ("chain1"));
    toolbar.getAddButton().triggerClick();
    // Nothing is made here, so there is no parameter to wait for. The number of questions asked is
    // the sign that the exchange has reached its end.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("both questions", [&] { return answers.asked.size() == 2u; }));

    EXPECT_EQ (net.parameters ("chain1").getNumChildren(), 4);
    // The single message belongs to the taken name "Mix"; giving up on the second question adds
    // none.
    EXPECT_EQ (messages.messages.size(), 1u);
}

TEST (MacroToolbar, TheTabsButtonStoresTheFirstPageAndTheEditButtonSwitchesOnlyContainerKnobs)
{
    StripNetwork net;
    auto tree = net.node ("chain1").getValueTree();
    // With -1 pages are not in use, which is what makes the tabs button visible. It also gives the
    // wait below its meaning: a missing property would read as 0 when cast to int, and the wait
    // would end before the click had stored anything.
    tree.setProperty ("CurrentPageIndex", -1, nullptr);

    {
        MacroToolbar toolbar (net.node ("chain1"));
        EXPECT_TRUE (toolbar.getTabsButton().isVisible()) << "pages not in use";
        toolbar.getTabsButton().triggerClick();
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the click", [&] { return (int) tree["CurrentPageIndex"] == 0; }));

        // The page index is now 0, so a toolbar built from this state starts with the button
        // hidden.
        MacroToolbar again (net.node ("chain1"));
        EXPECT_FALSE (again.getTabsButton().isVisible());
    }

    ContainerParameterComponent strip (net.node ("chain1"));
    auto* toolbar = dynamic_cast<MacroToolbar*> (strip.getToolbar());
    ASSERT_NE (toolbar, nullptr);
    ASSERT_EQ (strip.getSliders().size(), 4);

    toolbar->getEditButton().triggerClick();
    // The click is posted here too. Once the button shows its toggled state, the loop below
    // expects every knob of the strip to have followed: the value slider is locked and the delete
    // button appears.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("edit mode", [&] { return toolbar->getEditButton().getToggleState(); }));

    for (auto* s : strip.getSliders())
    {
        auto* macro = dynamic_cast<MacroParameterSlider*> (s);
        ASSERT_NE (macro, nullptr);
        EXPECT_TRUE (macro->isInConnectionEditMode());
        EXPECT_FALSE (macro->getSlider().isEnabled());
        EXPECT_TRUE (macro->getDeleteButton().isVisible());
    }

    // A rebuilt strip comes back in the mode its parameters keep.
    ContainerParameterComponent rebuilt (net.node ("chain1"));
    auto* rebuiltFirst = dynamic_cast<MacroParameterSlider*> (rebuilt.getSliders().getFirst());
    ASSERT_NE (rebuiltFirst, nullptr);
    EXPECT_TRUE (rebuiltFirst->isInConnectionEditMode());

    // A container whose type defines its parameters gets plain knobs and no add or edit button.
    ContainerParameterComponent cloneStrip (net.node ("clone"));
    // Both casts are needed. The first alone would also give null if there were no slider at all;
    // the second proves there is one and that it is the plain kind.
    EXPECT_EQ (dynamic_cast<MacroParameterSlider*> (cloneStrip.getSliders()[0]), nullptr);
    EXPECT_NE (dynamic_cast<ParameterSlider*> (cloneStrip.getSliders()[0]), nullptr);
}

//==============================================================================
TEST (ContainerParameterCreation, AnExistingIdIsFoundAndADefaultIsClampedIntoTheRange)
{
    // An existing ID wins over the data passed: Mix keeps its 0.25 although 0.9 is offered. For
    // new parameters the default is brought into the range: 5.0 in 0 to 2 becomes 2.0, NaN becomes
    // the lower end 1.0, and 3.4 with a step of 1 becomes 3.0. The cases also show that the
    // default is accepted under both spellings, "defaultValue" and "DefaultValue".
    const struct
    {
        const char* name;
        juce::var data;
        bool made;
        double value;
    } cases[] = {
        { "an existing id", parameterData ({ { "ID", "Mix" }, { "defaultValue", 0.9 } }), false, 0.25 },
        { "a default above the range", parameterData ({ { "ID", "A" }, { "MinValue", 0.0 }, { "MaxValue", 2.0 }, { "defaultValue", 5.0 } }), true, 2.0 },
        { "a NaN default", parameterData ({ { "ID", "B" }, { "MinValue", 1.0 }, { "MaxValue", 2.0 }, { "DefaultValue", std::nan ("") } }), true, 1.0 },
        { "a default on the step", parameterData ({ { "ID", "C" }, { "MinValue", 0.0 }, { "MaxValue", 10.0 }, { "StepSize", 1.0 }, { "DefaultValue", 3.4 } }), true, 3.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets its own network, so a parameter made by one case can't change the count
        // or the lookup of the next.
        StripNetwork net;
        auto& chain = net.node ("chain1");
        const auto before = net.parameters ("chain1").getNumChildren();

        // The call goes through the script interface, as a script would make it. The result must
        // stay in scope while p is used, since p is only a raw pointer into it.
        auto result = chain.getScriptMethods().call ("getOrCreateParameter", { c.data });
        auto* p = dynamic_cast<Parameter*> (result.getObject());
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (net.parameters ("chain1").getNumChildren(), before + (c.made ? 1 : 0));
        EXPECT_DOUBLE_EQ ((double) p->getTreeWithValue()["Value"], c.value);

        // Only a new parameter is checked for its stored default: Mix is found, not made, and its
        // XML has no DefaultValue.
        if (c.made)
        {
            EXPECT_DOUBLE_EQ ((double) p->getTreeWithValue()["DefaultValue"], c.value);
        }
    }

    StripNetwork net;
    // A node that is no container answers with void and, as the next check shows, leaves its own
    // parameters alone.
    EXPECT_TRUE (net.node ("other").getScriptMethods().call ("getOrCreateParameter", { parameterData ({ { "ID", "New" } }) }).isVoid()) << "only containers";
    EXPECT_FALSE (net.node ("other").getValueTree().getChildWithName ("Parameters").getChildWithProperty ("ID", "New").isValid());
}

//==============================================================================
TEST (ContainerParameterStrip, ItsHeightFollowsPagesSubgroupsAndThePageIndex)
{
    // The heights add up from the parts: a knob is 91 high and starts at 15, which gives 106. Page
    // tabs or subgroup titles take another 20, so with subgroups the knobs start at 35 and 35 + 91
    // = 126. A page index of -1 expands everything into the plain row, and the extra 20 goes away
    // even though pages or subgroups are set.
    const struct
    {
        const char* name;
        std::initializer_list<const char*> pages, subGroups;
        juce::var pageIndex;
        int height;
        bool pageTabs;
        // A value of -1 means the position isn't compared; the number of tabs is checked instead.
        int sliderTop;
    } cases[] = {
        { "not grouped", {}, {}, juce::var(), 106, false, 15 },
        { "two pages", { "A", "", "B", "" }, {}, 0, 126, true, -1 },
        { "two pages, expanded", { "A", "", "B", "" }, {}, -1, 106, false, 15 },
        { "subgroups on one page", {}, { "X", "", "Y", "" }, 0, 126, false, 35 },
        { "subgroups, expanded", {}, { "X", "", "Y", "" }, -1, 106, false, 15 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StripNetwork net;
        net.setPages ("chain1", c.pages);
        net.setPages ("chain1", c.subGroups, "SubGroup");

        // A void index leaves the property unset, which is a different starting state from 0. All
        // properties are in place before the strip is built, so the first layout is the one being
        // measured.
        if (! c.pageIndex.isVoid())
            net.node ("chain1").getValueTree().setProperty ("CurrentPageIndex", c.pageIndex, nullptr);

        ContainerParameterComponent strip (net.node ("chain1"));
        EXPECT_EQ (strip.getHeight(), c.height);
        EXPECT_EQ (NodeBoxLayout::getParameterStripHeight (net.node ("chain1")), c.height) << "the container box reserves as much";
        EXPECT_EQ (strip.getPageTabs() != nullptr, c.pageTabs);
        ASSERT_EQ (strip.getSliders().size(), 4);

        auto* first = strip.getSliders().getFirst();
        ASSERT_NE (first, nullptr);

        if (c.sliderTop >= 0)
        {
            EXPECT_EQ (first->getY(), c.sliderTop);
            EXPECT_EQ (first->getParentComponent(), &strip) << "one row";
        }
        else if (auto* tabs = strip.getPageTabs())
        {
            // Four parameters but only two named pages, so two tabs.
            EXPECT_EQ (tabs->getNumTabs(), 2);
        }
    }
}

TEST (ContainerParameterStrip, TheToolbarAndTheKnobsSitInOneRow)
{
    StripNetwork net;
    ContainerParameterComponent strip (net.node ("chain1"));
    // The width leaves room to spare: the toolbar's 32 and four knobs of 100 need 432, so no knob
    // is squeezed.
    strip.setSize (500, strip.getHeight());

    ASSERT_NE (strip.getToolbar(), nullptr);
    EXPECT_EQ (strip.getToolbar()->getBounds(), juce::Rectangle<int> (0, 15, 32, 91));

    // The toolbar is 32 wide and each knob 100, so knob i starts at 32 + 100 * i.
    const int xs[] = { 32, 132, 232, 332 };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (strip.getSliders().getUnchecked (i)->getBounds(), juce::Rectangle<int> (xs[i], 15, 100, 91)) << i;

    ContainerParameterComponent empty (net.node ("empty"));
    EXPECT_TRUE (empty.getSliders().isEmpty()) << "only the toolbar and \"No parameters\"";
    EXPECT_NE (empty.getToolbar(), nullptr);
}

TEST (ContainerParameterStrip, ParametersRebuildItLaterRenamesAtOnceAndConnectionsNever)
{
    StripNetwork net;
    ContainerParameterComponent strip (net.node ("chain1"));
    // The checks below compare with this count rather than with a fixed number, so they don't
    // depend on whether building the strip counts as a rebuild.
    const auto first = strip.getNumRebuilds();

    // A new connection under a parameter: no rebuild.
    net.parameters ("chain1").getChild (1).getOrCreateChildWithName ("Connections", nullptr)
        .appendChild (juce::ValueTree ("Connection", { { "NodeId", "other" }, { "ParameterId", "Value" } }), nullptr);
    // A rebuild may be posted rather than run at once, so the loop gets time to deliver one before
    // the count is compared. Without this wait the check would pass even if a rebuild were on its
    // way.
    kobu::test::runMessageLoopFor (50);
    EXPECT_EQ (strip.getNumRebuilds(), first);

    // A new parameter: one rebuild, later.
    net.node ("chain1").getScriptMethods().call ("getOrCreateParameter", { parameterData ({ { "ID", "Extra" } }) });
    EXPECT_EQ (strip.getNumRebuilds(), first) << "not at once";
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the rebuild", [&] { return strip.getNumRebuilds() == first + 1; }));
    EXPECT_EQ (strip.getSliders().size(), 5);
    // The wait above ends at the first rebuild. Running on for a while would reveal a second one
    // for the same change.
    kobu::test::runMessageLoopFor (50);
    EXPECT_EQ (strip.getNumRebuilds(), first + 1) << "once";

    // A renamed parameter: at once.
    net.parameters ("chain1").getChild (4).setProperty ("ID", "Renamed", nullptr);
    // No message loop runs between the rename and this check, so the rebuild must have happened
    // inside setProperty. Child 4 is "Extra", the fifth parameter added above.
    EXPECT_EQ (strip.getNumRebuilds(), first + 2);

    // A container whose type defines its parameters ignores child changes.
    ContainerParameterComponent cloneStrip (net.node ("clone"));
    const auto cloneFirst = cloneStrip.getNumRebuilds();
    net.parameters ("clone").appendChild (juce::ValueTree ("Parameter", { { "ID", "Stray" } }), nullptr);
    kobu::test::runMessageLoopFor (50);
    EXPECT_EQ (cloneStrip.getNumRebuilds(), cloneFirst);
}

//==============================================================================
TEST (MacroParameterSlider, WarnsWhileAConnectedTargetHasAnotherRange)
{
    // The range counts as different when either end differs, and the order of the ends matters
    // too: 1 to 0 has the same numbers as 0 to 1 but still gives the warning.
    const struct
    {
        const char* name;
        std::initializer_list<std::pair<const char*, juce::var>> targetRange;
        bool warning;
    } cases[] = {
        { "the same range", {}, false },
        { "another end", { { "MaxValue", 2.0 } }, true },
        { "the same numbers inverted", { { "MinValue", 1.0 }, { "MaxValue", 0.0 } }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StripNetwork net;
        // This is filter1.Value, the target Mix is connected to in the XML. Its range is changed
        // before the slider exists, so the slider's first check already sees it.
        auto target = net.node ("filter1").getParameterTree (0);

        for (const auto& [id, value] : c.targetRange)
            target.setProperty (id, value, nullptr);

        MacroParameterSlider slider (&net.node ("chain1"), 0);
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the first check", [&] { return slider.getWarningButton().isVisible() == c.warning; }));
        // The wait above can end before the check has run if the button already has the expected
        // state. Running on and comparing again catches a warning that changes afterwards.
        kobu::test::runMessageLoopFor (50);
        EXPECT_EQ (slider.getWarningButton().isVisible(), c.warning);
    }

    // A parameter without connections shows no warning; a change of a non-target leaves it.
    StripNetwork net;
    MacroParameterSlider unconnected (&net.node ("chain1"), 1);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the first check", [&] { return ! unconnected.getWarningButton().isVisible(); }));

    MacroParameterSlider mix (&net.node ("chain1"), 0);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the first check", [&] { return ! mix.getWarningButton().isVisible(); }));
    // Mix is connected to filter1 only, so a new range on "other" must not reach its warning.
    net.node ("other").getParameterTree (0).setProperty ("MaxValue", 4.0, nullptr);
    kobu::test::runMessageLoopFor (50);
    EXPECT_FALSE (mix.getWarningButton().isVisible());
}

TEST (MacroParameterSlider, CopiesTheFirstTargetsRangeOnYes)
{
    StripNetwork net;
    RecordedMessages messages;
    net.node ("filter1").getParameterTree (0).setProperty ("MaxValue", 2.0, nullptr);

    MacroParameterSlider slider (&net.node ("chain1"), 0);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the warning", [&] { return slider.getWarningButton().isVisible(); }));

    slider.getWarningButton().triggerClick();
    // The button disappears because the ranges agree again: Mix now runs from 0 to 2, like its
    // target.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the warning to go", [&] { return ! slider.getWarningButton().isVisible(); }));

    ASSERT_EQ (messages.questions.size(), 1u);
    EXPECT_EQ (messages.questions[0].title, "Range mismatch");
    EXPECT_TRUE (messages.questions[0].text.startsWith ("Do you want to copy the range of the first target to this parameter?"));
    // The copy goes from the target to the container's parameter: the end of Mix moves from 1.0 to
    // 2.0.
    EXPECT_EQ ((double) net.parameters ("chain1").getChild (0)["MaxValue"], 2.0);
}

TEST (MacroParameterSlider, DeleteRemovesTheParameterLaterAndTheLayoutKeepsTheHandleBelow)
{
    StripNetwork net;
    // Held by a pointer so that the knob can be destroyed further down while its removal is still
    // waiting in the message queue.
    auto slider = std::make_unique<MacroParameterSlider> (&net.node ("chain1"), 1);

    // The handle takes the bottom 20 of the 30 pixels and leaves 10 for the slider. Both buttons
    // are 18 wide and lie over the slider's row, delete at the left edge and the warning at 100 -
    // 18 = 82.
    slider->setSize (100, 30);
    EXPECT_EQ (slider->getDragger().getBounds(), juce::Rectangle<int> (0, 10, 100, 20));
    EXPECT_EQ (slider->getSlider().getBounds(), juce::Rectangle<int> (0, 0, 100, 10));
    EXPECT_EQ (slider->getWarningButton().getBounds(), juce::Rectangle<int> (82, 0, 18, 10));
    EXPECT_EQ (slider->getDeleteButton().getBounds(), juce::Rectangle<int> (0, 0, 18, 10));
    EXPECT_DOUBLE_EQ ((double) slider->getSlider().getProperties()["circleOffsetY"], 12.0);

    const auto description = slider->getDragger().getDragDescription();
    EXPECT_FALSE ((bool) description["Automated"]);
    EXPECT_EQ (description["ID"].toString(), "chain1");
    EXPECT_EQ (description["ParameterId"].toString(), "Gain");

    // With shift held, neither delete nor F11 is handled, so these keys stay free for other
    // components; only the plain delete key removes the parameter.
    EXPECT_FALSE (slider->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (slider->keyPressed (juce::KeyPress (juce::KeyPress::F11Key, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (slider->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (net.parameters ("chain1").getNumChildren(), 4) << "posted, not at once";

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the removal", [&] { return net.parameters ("chain1").getNumChildren() == 3; }));
    EXPECT_FALSE (net.parameters ("chain1").getChildWithProperty ("ID", "Gain").isValid());

    // The posted removal may outlive the knob.
    slider = std::make_unique<MacroParameterSlider> (&net.node ("chain1"), 1);
    slider->removeParameter();
    slider = nullptr;
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the second removal", [&] { return net.parameters ("chain1").getNumChildren() == 2; }));
    EXPECT_FALSE (net.parameters ("chain1").getChildWithProperty ("ID", "Pan").isValid());
}

TEST (MacroParameterSlider, TheStickerShowsTheRootParametersExternalModulation)
{
    // The slot is the parameter's index as long as it is below sixteen; index 16 gets -1 and the
    // warning even though it is connected. Without a warning, the colour of a connected parameter
    // is the NodeColour of its target. In the disabled case only the mode is compared, so its
    // other columns are placeholders.
    const struct
    {
        const char* name;
        const char* mode;
        bool connected;
        int parameterIndex;
        juce::uint8 expectedMode;
        bool warning;
        int slot;
        juce::uint32 colour;
    } cases[] = {
        { "disabled: nothing", "Disabled", false, 0, 0, false, -1, 0xFF808080 },
        { "a mode without a connection: the warning", "Gain", false, 0, 2, true, 0, 0xFFBB3434 },
        { "a connected mode: the target's colour", "Combined", true, 0, 1, false, 0, 0xFF2266AA },
        { "beyond the sixteen slots: the warning with no slot", "Gain", true, 16, 2, true, -1, 0xFFBB3434 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The root has seventeen parameters; the container's knob of the same index shows the
        // root parameter's state.
        juce::String xml ("<Network ID=\"n\"><Node ID=\"n\" FactoryPath=\"container.chain\"><Parameters>");

        // Seventeen parameters give the indices 0 to 16, and 16 is the first one past the slots.
        // Only the parameter under test gets a modulation mode and, if the case asks for it, a
        // connection.
        for (int i = 0; i < 17; ++i)
        {
            xml << "<Parameter ID=\"R" << i << "\" MinValue=\"0.0\" MaxValue=\"1.0\" Value=\"0.0\"";
            xml << (i == c.parameterIndex ? juce::String (" ExternalModulation=\"") + c.mode + "\"" : juce::String());
            xml << (i == c.parameterIndex && c.connected ? "><Connections><Connection NodeId=\"target\" ParameterId=\"Value\"/></Connections></Parameter>" : "/>");
        }

        xml << "</Parameters><Nodes><Node ID=\"target\" FactoryPath=\"math.mul\" NodeColour=\"0xFF2266AA\"/>"
               "<Node ID=\"box\" FactoryPath=\"container.chain\"><Parameters>";

        // The container needs as many parameters as the root, because the knob is looked up by the
        // same index.
        for (int i = 0; i < 17; ++i)
            xml << "<Parameter ID=\"B" << i << "\" MinValue=\"0.0\" MaxValue=\"1.0\" Value=\"0.0\"/>";

        xml << "</Parameters></Node></Nodes></Node></Network>";

        NodePropertyRegistry::ScopedReference registry;
        DspNetwork network (parseNetwork (xml.toRawUTF8()), nullptr);
        auto* box = network.getNodeWithId ("box");
        ASSERT_NE (box, nullptr);

        MacroParameterSlider slider (box, c.parameterIndex);
        auto& sticker = slider.getSticker();
        EXPECT_EQ (sticker.mode, c.expectedMode);

        if (c.expectedMode != 0)
        {
            EXPECT_EQ (sticker.warning, c.warning);
            EXPECT_EQ (sticker.slot, c.slot);
            EXPECT_EQ (sticker.colour.getARGB(), c.colour);
        }
    }
}

TEST (MacroParameterSlider, PostedRemovalsThatOutliveTheNetworkDoNothing)
{
    auto net = std::make_unique<StripNetwork>();
    // These handles share the data with the network's trees and keep it alive after the network is
    // destroyed, so the result can still be inspected at the end.
    auto parameters = net->parameters ("chain1");
    auto connections = parameters.getChild (0).getChildWithName ("Connections");

    {
        MacroParameterSlider slider (&net->node ("chain1"), 1);
        slider.removeParameter();

        // A second kind of posted removal: the delete button of a connection row. The handler is
        // called directly, so the removal is already pending when the block ends and both
        // components are destroyed.
        MacroPropertyEditor::ConnectionEditor row (&net->node ("chain1"), connections.getChild (0), false);
        row.buttonClicked (&row.getDeleteButton());
    }

    // The graph and the network close before the posted calls run.
    net = nullptr;
    // The posted calls get their chance to run now, with their components and the network gone.
    // All four parameters and the one connection of Mix must still be there.
    kobu::test::runMessageLoopFor (50);

    EXPECT_EQ (parameters.getNumChildren(), 4);
    EXPECT_EQ (connections.getNumChildren(), 1);
}

TEST (ContainerParameterStrip, AnEmptyStripSaysSoAndSubgroupsGetTitledFrames)
{
    StripNetwork net;

    ContainerParameterComponent empty (net.node ("empty"));
    empty.setSize (300, empty.getHeight());
    kobu::test::RecordingGraphics g (300, empty.getHeight());
    empty.paint (g.get());

    ASSERT_FALSE (g.getFills().empty());
    EXPECT_EQ (g.getFills().front().getFirstColour(), juce::Colours::black.withAlpha ((juce::uint8) 0x1a));
    // The background starts 10 below the top and reaches the bottom of the strip: 10 + 96 = 106,
    // the height without pages or subgroups.
    EXPECT_EQ (g.getFills().front().path.getBounds(), juce::Rectangle<float> (0.0f, 10.0f, 300.0f, 96.0f));

    int glyphs = 0;

    for (const auto& f : g.getFills())
    {
        if (f.kind != kobu::test::RecordedFill::Kind::glyph)
            continue;

        ++glyphs;
        EXPECT_EQ (f.getFirstColour(), juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
        EXPECT_EQ (f.font.getTypefaceName(), kobu::StaticTypefaces::getDefaultFont (14.0f).getTypefaceName());
    }

    // A space draws no glyph, so the 13 characters of the text leave 12 fills.
    EXPECT_EQ (glyphs, juce::String ("No parameters").removeCharacters (" ").length());

    // Subgroups on one page: a group per subgroup title, each holding its sliders, drawn as
    // a band above them.
    net.setPages ("chain1", { "X", "X", "Y", "Y" }, "SubGroup");
    // Grouping needs a page index other than -1, which would expand the strip into a plain row
    // without titles.
    net.node ("chain1").getValueTree().setProperty ("CurrentPageIndex", 0, nullptr);
    ContainerParameterComponent grouped (net.node ("chain1"));
    grouped.setSize (500, grouped.getHeight());

    const auto& groups = grouped.getGroups();
    ASSERT_EQ (groups.size(), 2);
    EXPECT_EQ (groups.getReference (0).title, "X");
    EXPECT_EQ (groups.getReference (1).title, "Y");
    ASSERT_EQ (groups.getReference (1).components.size(), 2);
    // The third slider opens the second group, as the first two belong to "X".
    EXPECT_EQ (groups.getReference (1).components.getFirst().getComponent(), grouped.getSliders()[2]);

    kobu::test::RecordingGraphics framed (500, grouped.getHeight());
    grouped.paint (framed.get());
    const auto band = juce::Colour (0x1affffff);
    std::vector<juce::Rectangle<float>> bands;

    for (const auto& f : framed.getFills())
        if (f.getFirstColour() == band)
            bands.push_back (f.path.getBounds());

    ASSERT_EQ (bands.size(), 2u);
    // Each band covers the sliders of its group, inset by 2 on every side: two knobs from x = 32
    // are 200 wide and the title row is 20 high from y = 15, which gives 34, 17, 196 and 16. The
    // second group starts two knobs further on, at 234.
    EXPECT_EQ (bands[0], juce::Rectangle<float> (34.0f, 17.0f, 196.0f, 16.0f)) << "above the first two sliders";
    EXPECT_EQ (bands[1], juce::Rectangle<float> (234.0f, 17.0f, 196.0f, 16.0f));
    EXPECT_FALSE (framed.usedColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c))) << "no \"No parameters\"";
}

//==============================================================================
TEST (ContainerParameterStrip, LooksAsBeforeWithAWarningInEditMode)
{
    StripNetwork net;
    // The different range makes the first knob show its warning, which the image has to contain.
    net.node ("filter1").getParameterTree (0).setProperty ("MaxValue", 2.0, nullptr);

    struct Background : public juce::Component
    {
        void paint (juce::Graphics& g) override    { g.fillAll (juce::Colour (0xff353535)); }
    } view;

    // Declared after the view, so it is destroyed first and takes itself out of its parent; adding
    // a child gives the view no ownership of it.
    ContainerParameterComponent strip (net.node ("chain1"));
    view.setSize (500, strip.getHeight());
    view.addAndMakeVisible (strip);
    strip.setBounds (view.getLocalBounds());

    auto* first = dynamic_cast<MacroParameterSlider*> (strip.getSliders().getFirst());
    ASSERT_NE (first, nullptr);
    // The range check arrives through the message loop. Taking the image before it has run could
    // miss the warning.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the warning", [&] { return first->getWarningButton().isVisible(); }));
    // Going into edit mode and back must leave the first knob looking normal. The image then shows
    // both states side by side: the first knob with its warning, the second in edit mode.
    first->setConnectionEditMode (true);
    first->setConnectionEditMode (false);

    auto* second = dynamic_cast<MacroParameterSlider*> (strip.getSliders()[1]);
    ASSERT_NE (second, nullptr);
    second->setConnectionEditMode (true);
    kobu::test::dispatchPendingMessages();

    EXPECT_MATCHES_REFERENCE_IMAGES (view, "container-parameter-strip");
}

} // namespace vantra
