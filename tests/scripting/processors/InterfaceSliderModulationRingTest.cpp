// The modulation ring of an interface slider that the interface script connects to a root
// parameter of a script module's network: the slider shows the chain that drives that
// parameter (the synthesiser's Extra1 or Extra2, by the parameter's slot), and nothing for an
// attribute that no chain drives, whatever the module's own interface shows at the same index.

#include "ScriptAudioModuleTestHelpers.h"

#include "core/modulation/ModulationQuery.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DynamicParameterModulationProperties.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::test
{

class InterfaceSliderModulationRing : public ScriptAudioModuleTest
{
protected:
    /** The module's "onInit": its own knob "Own" shows the sine's gain modulation, and its
        network has the root parameters Depth and Tone, of which the listed ones take external
        modulation (a slot each, in parameter order).
    */
    template <typename ModuleType>
    static void buildModule (ModuleType& module, bool forwardControls, const juce::StringArray& modulated)
    {
        setCallback (module, 0, juce::String ("const var own = Content.addKnob(\"Own\", 0, 0);\n"
                                              "own.connectToModulatedParameter(\"Sine\", \"GainModulation\");\n"
                                              "const var n = Engine.createDspNetwork(\"n\");\n"
                                              "n.setForwardControlsToParameters(")
                                    + (forwardControls ? "true" : "false") + ");\n"
                                    "n.get(\"n\").getOrCreateParameter({ \"ID\": \"Depth\" });\n"
                                    "n.get(\"n\").getOrCreateParameter({ \"ID\": \"Tone\" });\n");
        const auto r = compile (module);
        ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
        dispatchPendingMessages();

        auto* network = module.getActiveNetwork();
        ASSERT_NE (network, nullptr);
        auto* networkRoot = network->getRootNode();
        ASSERT_NE (networkRoot, nullptr);
        ASSERT_EQ (networkRoot->getNumParameters(), 2);

        const char* ids[] = { "Depth", "Tone" };
        int slot = 0;

        for (int i = 0; i < 2; ++i)
        {
            if (! modulated.contains (ids[i]))
                continue;

            networkRoot->getParameterTree (i).setProperty ("ExternalModulation", "Gain", nullptr);
            const auto expected = slot++;
            ASSERT_TRUE (runMessageLoopUntil ("the slot of the parameter", [network, i, expected]
                                              { return network->getModulationProperties().getProperties().getSlot (i) == expected; }));
        }
    }

    /** The interface script's knob, set to drive the module's parameter and to show its
        modulation, as a script does; the query that the knob's ring reads (null for none).
    */
    ModulationDisplayValue::QueryFunction::Ptr ringOfInterfaceKnob (const juce::String& moduleId, const juce::String& parameter)
    {
        setCallback (*script, JavascriptMidiProcessor::onInit,
                     "const var k = Content.addKnob(\"Knob\", 0, 0);\n"
                     "k.set(\"processorId\", \"" + moduleId + "\");\n"
                     "k.set(\"parameterId\", \"" + parameter + "\");\n"
                     "k.connectToModulatedParameter(\"" + moduleId + "\", \"" + parameter + "\");\n");
        const auto r = compile (*script);
        EXPECT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

        auto* content = script->getScriptingContent();
        return content != nullptr ? script->getModulationQueryFunction (content->getComponentIndex ("Knob")) : nullptr;
    }

    /** The chain whose modulation the ring shows, or null when it shows none of a chain. */
    static const Processor* chainShownBy (const ModulationDisplayValue::QueryFunction::Ptr& ring)
    {
        auto* shown = dynamic_cast<ProcessorWithScriptingContent::InterfaceQueryFunction*> (ring.get());
        auto* chainQuery = shown != nullptr ? dynamic_cast<ModulatorChain::SelfQueryFunction*> (shown->function.get()) : nullptr;
        return chainQuery != nullptr ? chainQuery->chain : nullptr;
    }
};

TEST_F (InterfaceSliderModulationRing, AKnobOfTheScriptSynthesiserShowsTheExtraChainOfTheParameterItDrives)
{
    struct Case
    {
        const char* name;
        juce::StringArray modulated;
        bool forwardControls;
        const char* parameter;
        int shownChild;    // child processor of the synthesiser whose chain the ring shows; -1 none
    };

    const Case cases[] = {
        { "the first slot",                   { "Tone" },          true,  "Tone",  4 },    // Extra1
        { "the second slot",                  { "Depth", "Tone" }, true,  "Tone",  5 },    // Extra2
        { "a parameter no chain drives",      { "Depth" },         true,  "Tone",  -1 },
        { "the generator's own gain",         { "Depth" },         true,  "Gain",  -1 },   // not root parameter 0
        { "a control that stands in",         { "Depth" },         false, "Own",   -1 },   // attribute 4 is no parameter
    };

    int number = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // A synthesiser of its own for each case, which the knob finds by its id.
        const auto id = "Script Synth " + juce::String (++number);
        auto* synth = new JavascriptSynthesiser (&mc, id, 8);
        root->getHandler()->add (synth, nullptr);
        buildModule (*synth, c.forwardControls, c.modulated);

        const auto ring = ringOfInterfaceKnob (id, c.parameter);

        if (c.shownChild < 0)
        {
            EXPECT_EQ (ring, nullptr);
        }
        else
        {
            ASSERT_NE (ring, nullptr);
            EXPECT_EQ (chainShownBy (ring), synth->getChildProcessor (c.shownChild));
        }
    }
}

TEST_F (InterfaceSliderModulationRing, AKnobOfTheScriptEffectShowsNoControlOfTheEffectsOwnInterface)
{
    // The effect has no chains: a root parameter that takes external modulation has nothing to
    // show, and the effect's own knob at the same index (showing the sine's gain) is not it.
    auto* fx = addScriptFX();
    buildModule (*fx, true, { "Depth" });
    ASSERT_NE (fx->ProcessorWithScriptingContent::getModulationQueryFunction (0), nullptr) << "the effect's own knob";

    EXPECT_EQ (ringOfInterfaceKnob ("Script FX", "Depth"), nullptr);
}

} // namespace kobu::test
