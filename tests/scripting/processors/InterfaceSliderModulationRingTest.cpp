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
    /** The module's "onInit": its own knob "Own" (after ownIndex plain knobs) shows the sine's
        gain modulation, and its network has the root parameters Depth and Tone, of which the
        listed ones take external modulation (a slot each, in parameter order).
    */
    template <typename ModuleType>
    static void buildModule (ModuleType& module, bool forwardControls, const juce::StringArray& modulated, int ownIndex = 0)
    {
        juce::String code;

        for (int i = 0; i < ownIndex; ++i)
            code << "Content.addKnob(\"Plain" << i << "\", 0, 0);\n";

        setCallback (module, 0, code + "const var own = Content.addKnob(\"Own\", 0, 0);\n"
                                       "own.connectToModulatedParameter(\"Sine\", \"GainModulation\");\n"
                                       "const var n = Engine.createDspNetwork(\"n\");\n"
                                       "n.setForwardControlsToParameters("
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

TEST_F (InterfaceSliderModulationRing, AKnobOfAScriptModuleWithoutChainsShowsNoControlOfTheModulesOwnInterface)
{
    // These modules have no chains: a root parameter of their network has nothing to show, and
    // the module's own knob at the parameter's attribute number (showing the sine's gain) is
    // not it. The time-variant modulator's attributes are the parameters from 0 on, the
    // envelope's from 2 on, whether or not the network forwards its controls.
    enum class Kind { effect, timeVariant, envelope };

    struct Case
    {
        const char* name;
        Kind kind;
        bool forwardControls;
        int ownIndex;    // the attribute number of Depth, where the module's own knob sits
    };

    const Case cases[] = {
        { "the script effect",                               Kind::effect,      true,  0 },
        { "the time-variant modulator",                      Kind::timeVariant, true,  0 },
        { "the time-variant modulator, without forwarding",  Kind::timeVariant, false, 0 },
        { "the envelope modulator",                          Kind::envelope,    true,  2 },
        { "the envelope modulator, without forwarding",      Kind::envelope,    false, 2 },
    };

    int number = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // A module of its own for each case, which the knob finds by its id.
        const auto id = "Script Module " + juce::String (++number);
        Processor* module = nullptr;

        switch (c.kind)
        {
            case Kind::effect:
            {
                auto* fx = new JavascriptMasterEffect (&mc, id);
                root->getEffectChain()->getHandler()->add (fx, nullptr);
                buildModule (*fx, c.forwardControls, { "Depth" }, c.ownIndex);
                module = fx;
                break;
            }
            case Kind::timeVariant:
            {
                auto* tv = addToGainChain (new JavascriptTimeVariantModulator (&mc, id, Modulation::Gain));
                buildModule (*tv, c.forwardControls, { "Depth" }, c.ownIndex);
                module = tv;
                break;
            }
            case Kind::envelope:
            {
                auto* env = addToGainChain (new JavascriptEnvelopeModulator (&mc, id, 8, Modulation::Gain));
                buildModule (*env, c.forwardControls, { "Depth" }, c.ownIndex);
                module = env;
                break;
            }
        }

        ASSERT_EQ (module->getAttributeIndex ("Depth"), c.ownIndex) << "Depth's attribute number";

        auto* content = dynamic_cast<ProcessorWithScriptingContent*> (module);
        ASSERT_NE (content, nullptr);
        ASSERT_NE (content->ProcessorWithScriptingContent::getModulationQueryFunction (c.ownIndex), nullptr) << "the module's own knob";

        EXPECT_EQ (ringOfInterfaceKnob (id, "Depth"), nullptr);
    }
}

} // namespace kobu::test
