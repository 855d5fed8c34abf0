// The graph editor's parameter widgets on a network that a script module built: a container
// knob of a root parameter with external modulation shows the module's chain of the
// parameter's slot (the synthesiser's Extra1 or Extra2; the effect has none), and the "Callback" row
// of a node's properties offers the script's one-argument inline functions.

#include "ScriptAudioModuleTestHelpers.h"

#include "core/modulation/ModulationQuery.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DynamicParameterModulationProperties.h"
#include "nodegraph/ui/MacroParameterSlider.h"
#include "nodegraph/ui/NodePropertyComponent.h"
#include "nodegraph/ui/PropertyEditor.h"

namespace kobu::test
{

class ScriptNetworkEditors : public ScriptAudioModuleTest
{
protected:
    void SetUp() override
    {
        ScriptAudioModuleTest::SetUp();
        fx = addScriptFX();
    }

    /** Compiles the script as the effect's onInit; the network it made. */
    vantra::DspNetwork* compileNetworkScript (const juce::String& script)
    {
        setCallback (*fx, JavascriptMasterEffect::onInit, script);
        const auto r = compile (*fx);
        EXPECT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
        dispatchPendingMessages();
        return fx->getActiveNetwork();
    }

    JavascriptMasterEffect* fx = nullptr;
};

TEST_F (ScriptNetworkEditors, AContainerKnobOfTheScriptEffectShowsNoControlOfItsInterface)
{
    // The effect has no chain for the slot: the knob of the root parameter at position 0 goes
    // into external-modulation mode with nothing to show, not with the gain modulation that the
    // interface's knob at index 0 shows.
    auto* network = compileNetworkScript (R"(
const var n = Engine.createDspNetwork("n");
n.get("n").getOrCreateParameter({ "ID": "Depth" });
const var k = Content.addKnob("Knob", 0, 0);
k.connectToModulatedParameter("Script FX", "GainModulation");
)");
    ASSERT_NE (network, nullptr);
    auto* root = network->getRootNode();
    ASSERT_NE (root, nullptr);
    ASSERT_EQ (root->getNumParameters(), 1);
    ASSERT_NE (fx->ProcessorWithScriptingContent::getModulationQueryFunction (0), nullptr) << "the interface's knob";

    root->getParameterTree (0).setProperty ("ExternalModulation", "Gain", nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the slot of the parameter",
                                      [network] { return network->getModulationProperties().getProperties().getSlot (0) == 0; }));

    vantra::MacroParameterSlider knob (root, 0);
    auto& slider = knob.getSlider();

    EXPECT_EQ (slider.getExternalModulationIndex(), 0);
    EXPECT_EQ (slider.getModulationQueryFunction(), nullptr) << "the interface's knob at the same index is another control";
    EXPECT_TRUE (slider.isExternallyModulated());

    // Without modulation the query goes again.
    root->getParameterTree (0).setProperty ("ExternalModulation", "Disabled", nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("normal mode", [&slider] { return slider.getExternalModulationIndex() == -1; }));
    EXPECT_EQ (slider.getModulationQueryFunction(), nullptr);
}

TEST_F (ScriptNetworkEditors, AContainerKnobOfTheScriptSynthesiserShowsTheExtraChainOfItsSlot)
{
    // The synthesiser's extra chains drive the root parameters that take external modulation:
    // the knob of such a parameter shows the chain of its slot, Extra1 for the first.
    auto* synth = new JavascriptSynthesiser (&mc, "Script Synth", 8);
    root->getHandler()->add (synth, nullptr);

    setCallback (*synth, JavascriptSynthesiser::onInit, R"(
const var n = Engine.createDspNetwork("n");
n.get("n").getOrCreateParameter({ "ID": "Depth" });
n.get("n").getOrCreateParameter({ "ID": "Tone" });
)");
    const auto r = compile (*synth);
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
    dispatchPendingMessages();

    auto* network = synth->getActiveNetwork();
    ASSERT_NE (network, nullptr);
    auto* networkRoot = network->getRootNode();
    ASSERT_NE (networkRoot, nullptr);
    ASSERT_EQ (networkRoot->getNumParameters(), 2);

    // Tone takes modulation, Depth not: Tone has slot 0.
    networkRoot->getParameterTree (1).setProperty ("ExternalModulation", "Gain", nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the slot of the parameter",
                                      [network] { return network->getModulationProperties().getProperties().getSlot (1) == 0; }));

    vantra::MacroParameterSlider knob (networkRoot, 1);
    auto* query = dynamic_cast<ModulatorChain::SelfQueryFunction*> (knob.getSlider().getModulationQueryFunction());
    ASSERT_NE (query, nullptr) << "the knob asks the synthesiser for the chain that drives Tone";
    EXPECT_EQ (query->chain, synth->getChildProcessor (4)) << "Extra1";

    vantra::MacroParameterSlider depthKnob (networkRoot, 0);
    EXPECT_EQ (depthKnob.getSlider().getModulationQueryFunction(), nullptr) << "no chain drives Depth";
}

TEST_F (ScriptNetworkEditors, TheCallbackRowListsTheScriptsOneArgumentInlineFunctions)
{
    auto* network = compileNetworkScript (R"(
inline function onValue(value) {}
inline function twoArguments(a, b) {}
inline function noArgument() {}
namespace Ui
{
    inline function onClick(event) {}
    inline function unused() {}
}
namespace Other
{
    inline function onChange(v) {}
}
const var n = Engine.createDspNetwork("n");
)");
    ASSERT_NE (network, nullptr);
    auto* root = network->getRootNode();
    ASSERT_NE (root, nullptr);

    auto properties = root->getValueTree().getOrCreateChildWithName ("Properties", nullptr);
    properties.removeAllChildren (nullptr);
    properties.appendChild (juce::ValueTree ("Property", { { "ID", "Callback" }, { "Value", "Ui.onClick" } }), nullptr);
    properties.appendChild (juce::ValueTree ("Property", { { "ID", "script.Callback" }, { "Value", "" } }), nullptr);

    vantra::PropertyEditor editor (root, juce::ValueTree ("Empty"));

    for (const auto* id : { "Callback", "script.Callback" })
    {
        auto* row = dynamic_cast<vantra::NodePropertyComponent*> (editor.getPanel().findRow (id));
        ASSERT_NE (row, nullptr) << id;
        auto* box = dynamic_cast<juce::ComboBox*> (row->comp.editor.get());
        ASSERT_NE (box, nullptr) << id;

        juce::StringArray items;

        for (int i = 0; i < box->getNumItems(); ++i)
            items.add (box->getItemText (i));

        EXPECT_EQ (items, juce::StringArray ({ "onValue", "Ui.onClick", "Other.onChange" })) << id << ": the root's first";
        EXPECT_EQ (box->getItemId (0), 1) << id;
    }

    auto* box = dynamic_cast<juce::ComboBox*> (dynamic_cast<vantra::NodePropertyComponent*> (editor.getPanel().findRow ("Callback"))->comp.editor.get());
    EXPECT_EQ (box->getText(), "Ui.onClick");

    // Choosing a function writes its name.
    box->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (properties.getChild (0)["Value"].toString(), "Other.onChange");

    // A script that did not compile offers none.
    setCallback (*fx, JavascriptMasterEffect::onInit, "inline function onValue(value) {} const var x = ;");
    EXPECT_FALSE (compile (*fx).r.wasOk());
    auto* after = fx->getActiveNetwork();
    ASSERT_NE (after, nullptr);
    EXPECT_TRUE (vantra::NodePropertyComponent::getCallbackNames (after->getRootNode()).isEmpty());
}

} // namespace kobu::test
