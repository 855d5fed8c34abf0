// A click on a network's own parameter knob while a script control waits to be learned binds
// that control to the parameter: its properties take the parameter's name, range and value
// and name the hosting module; the control then leaves learn mode.

#include "GraphGestureTestHelpers.h"

#include "frontend/controller/LearnTarget.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/ParameterSlider.h"
#include "scripting/components/ScriptComboBox.h"
#include "scripting/components/ScriptSlider.h"
#include "scripting/processors/ScriptEffects.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace gesturetest;

namespace
{
    using Content = kobu::ScriptingApi::Content;

    // The root's own parameter "Cutoff" (0..100, skew from the case) and a nested node's.
    juce::ValueTree makeLearnNetwork (double skew)
    {
        auto tree = juce::ValueTree::fromXml (R"(
<Network ID="learn">
  <Node ID="learn" FactoryPath="container.chain">
    <Parameters>
      <Parameter ID="Cutoff" MinValue="0.0" MaxValue="100.0" Value="40.0"/>
    </Parameters>
    <Nodes>
      <Node ID="inner" FactoryPath="math.mul">
        <Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.5"/></Parameters>
      </Node>
    </Nodes>
  </Node>
</Network>)");

        tree.getChild (0).getChildWithName ("Parameters").getChild (0).setProperty ("SkewFactor", skew, nullptr);
        return tree;
    }

    /** Records what the learn target's listeners are told. */
    struct TargetRecorder
    {
        std::vector<Content::ScriptComponent*> told;
        JUCE_DECLARE_WEAK_REFERENCEABLE (TargetRecorder)
    };
} // namespace

class ParameterLearn : public ::testing::Test
{
protected:
    void TearDown() override
    {
        fx.reset();
        kobu::test::dispatchPendingMessages();
        mc.getJavascriptThreadPool().cancelAndStop();
    }

    DspNetwork* makeNetwork (double skew)
    {
        fx = std::make_unique<kobu::JavascriptMasterEffect> (&mc, "Script FX");
        return fx->addNetwork (makeLearnNetwork (skew));
    }

    template <typename T>
    T* addControl (const char* name)
    {
        auto* content = fx->getScriptingContent();
        content->setAllowedToAddComponents (true);
        auto* c = content->addComponentOfType<T> (name, 0, 0);
        content->setAllowedToAddComponents (false);
        return c;
    }

    /** A plain click on the knob. */
    static void click (ParameterSlider& s)
    {
        s.setBounds (0, 0, 48, 48);
        s.mouseDown (mouseEventOn (s, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    }

    NodePropertyRegistry::ScopedReference registry;
    kobu::MainController mc;
    std::unique_ptr<kobu::JavascriptMasterEffect> fx;
};

TEST_F (ParameterLearn, AClickBindsTheWaitingControlToTheRootParameterAndEndsLearnMode)
{
    struct Case
    {
        const char* name;
        bool comboBox;
        double skew;
        juce::var expectedMiddle;   // void: "middlePosition" is not a property of the control
    };

    const Case cases[] = {
        { "a slider, linear range",          false, 1.0, -1.0 },  // the slider's default stays
        { "a slider, skew 0.5 over 0..100",  false, 0.5, 25.0 },
        { "a combo box",                     true,  0.5, juce::var() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* network = makeNetwork (c.skew);
        ASSERT_NE (network, nullptr);

        Content::ScriptComponent* control = nullptr;

        if (c.comboBox)
        {
            control = addControl<Content::ScriptComboBox> ("Control");
            control->setScriptObjectPropertyWithChangeMessage ("items", "One\nTwo\nThree");
        }
        else
        {
            control = addControl<Content::ScriptSlider> ("Control");
        }

        ASSERT_NE (control, nullptr);

        TargetRecorder recorder;
        auto& learnTarget = mc.getLearnTarget();
        learnTarget.broadcaster.addListener (recorder, [] (TargetRecorder& r, Content::ScriptComponent* t) { r.told.push_back (t); }, false);
        learnTarget.set (control);
        ASSERT_EQ (recorder.told, std::vector<Content::ScriptComponent*> { control });

        ParameterSlider slider (network->getRootNode(), 0);
        ASSERT_TRUE (slider.isLearnable());
        click (slider);

        EXPECT_EQ (control->getPropertyValue ("text").toString(), "Cutoff");
        EXPECT_EQ ((double) control->getPropertyValue ("min"), 0.0);
        EXPECT_EQ ((double) control->getPropertyValue ("max"), 100.0);
        EXPECT_EQ (control->getPropertyValue ("processorId").toString(), "Script FX");
        EXPECT_EQ (control->getPropertyValue ("parameterId").toString(), "Cutoff");
        EXPECT_FLOAT_EQ ((float) control->getValue(), 40.0f);

        if (c.comboBox)
            EXPECT_EQ (control->getPropertyValue ("items").toString(), "");
        else
            EXPECT_NEAR ((double) control->getPropertyValue ("middlePosition"), (double) c.expectedMiddle, 1.0e-9);

        // Learn mode is over, and the listeners heard so.
        EXPECT_EQ (learnTarget.get(), nullptr);
        EXPECT_EQ (recorder.told, (std::vector<Content::ScriptComponent*> { control, nullptr }));

        learnTarget.broadcaster.removeListener (recorder);
    }
}

TEST_F (ParameterLearn, NothingIsLearnedWithoutALiveTargetOrFromANestedNodesKnob)
{
    auto* network = makeNetwork (1.0);
    ASSERT_NE (network, nullptr);
    auto& learnTarget = mc.getLearnTarget();

    // A control that was deleted while it waited leaves no target behind.
    {
        Content::ComponentPtr gone (new Content::ScriptSlider (fx.get(), "Gone", 0, 0));
        learnTarget.set (gone.get());
        ASSERT_TRUE (learnTarget.isActive());
    }

    EXPECT_FALSE (learnTarget.isActive());

    ParameterSlider rootSlider (network->getRootNode(), 0);
    click (rootSlider);
    EXPECT_FALSE (rootSlider.learnIntoWaitingComponent());

    // Only the network's own parameters are learnable: a nested node's knob leaves the
    // waiting control and its properties alone.
    auto* control = addControl<Content::ScriptSlider> ("Control");
    ASSERT_NE (control, nullptr);
    learnTarget.set (control);

    const auto textBefore = control->getPropertyValue ("text");
    const auto processorBefore = control->getPropertyValue ("processorId");

    auto* inner = network->getNodeWithId ("inner");
    ASSERT_NE (inner, nullptr);
    ParameterSlider innerSlider (inner, 0);
    EXPECT_FALSE (innerSlider.isLearnable());
    click (innerSlider);

    EXPECT_EQ (learnTarget.get(), control);
    EXPECT_EQ (control->getPropertyValue ("text"), textBefore);
    EXPECT_EQ (control->getPropertyValue ("processorId"), processorBefore);

    // A network that no module hosts has no controller to learn through.
    juce::ReferenceCountedObjectPtr<DspNetwork> unhosted (new DspNetwork (makeLearnNetwork (1.0), nullptr));
    ParameterSlider unhostedSlider (unhosted->getRootNode(), 0);
    EXPECT_TRUE (unhostedSlider.isLearnable());
    EXPECT_FALSE (unhostedSlider.learnIntoWaitingComponent());
    EXPECT_EQ (learnTarget.get(), control);

    learnTarget.clear();
}

} // namespace vantra
