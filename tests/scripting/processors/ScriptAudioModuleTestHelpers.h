#pragma once

// The script processor tests' tree, to which tests add script effects and script modulators,
// with helpers that set their callbacks, compile them and read their scripts.

#include "ScriptProcessorTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/modulation/ModulatorChain.h"
#include "modules/generators/JavascriptSynthesiser.h"
#include "modules/modulators/HostedModulators.h"
#include "scripting/processors/ScriptEffects.h"

#include <functional>
#include <vector>

namespace kobu::test
{

/** One kind of script module that holds networks. */
struct NetworkHolderModule
{
    const char* name;
    std::function<Processor* (MainController*)> create;

    /** The module's attributes follow the root parameters of its active network (the modules
        that render through their networks); the others keep their interface controls.
    */
    bool parametersAreAttributes = true;
};

/** Every kind of script module, each made on its own (outside a tree): they all hold networks. */
inline const std::vector<NetworkHolderModule>& getNetworkHolderModules()
{
    static const std::vector<NetworkHolderModule> modules {
        { "script FX",              [] (MainController* mc) -> Processor* { return new JavascriptMasterEffect (mc, "FX"); } },
        { "polyphonic script FX",   [] (MainController* mc) -> Processor* { return new JavascriptPolyphonicEffect (mc, "Poly", 8); } },
        { "script synthesiser",     [] (MainController* mc) -> Processor* { return new JavascriptSynthesiser (mc, "Synth", 8); } },
        { "time-variant modulator", [] (MainController* mc) -> Processor* { return new JavascriptTimeVariantModulator (mc, "TV", Modulation::Gain); } },
        { "envelope modulator",     [] (MainController* mc) -> Processor* { return new JavascriptEnvelopeModulator (mc, "Env", 8, Modulation::Gain); } },
        { "script MIDI processor",  [] (MainController* mc) -> Processor* { return new JavascriptMidiProcessor (mc, "Script"); }, false },
        { "voice-start modulator",  [] (MainController* mc) -> Processor* { return new JavascriptVoiceStartModulator (mc, "VS", 8, Modulation::Gain); }, false },
    };

    return modules;
}

/** The script processor test's tree (a root chain with a sine generator), for script effects
    and script modulators.
*/
class ScriptAudioModuleTest : public ScriptProcessorTest
{
protected:
    using SnippetResult = JavascriptProcessor::SnippetResult;

    /** A script FX in the root's master effects. */
    JavascriptMasterEffect* addScriptFX()
    {
        auto* fx = new JavascriptMasterEffect (&mc, "Script FX");
        root->getEffectChain()->getHandler()->add (fx, nullptr);
        return fx;
    }

    /** A script modulator in the sine generator's gain chain. */
    template <typename ModulatorType>
    ModulatorType* addToGainChain (ModulatorType* m)
    {
        sine->getGainChain()->getHandler()->add (m, nullptr);
        return m;
    }

    static void setCallback (JavascriptProcessor& p, int index, const juce::String& text)
    {
        p.getSnippet (index)->replaceContentWithoutUndo (text);
    }

    /** Compiles and waits for the outcome on the message thread. */
    static SnippetResult compile (JavascriptProcessor& p)
    {
        std::optional<SnippetResult> outcome;
        p.compileScript ([&outcome] (const SnippetResult& r) { outcome = r; });
        EXPECT_TRUE (runMessageLoopUntil ("the compile to end", [&outcome] { return outcome.has_value(); }));
        return outcome.value_or (SnippetResult { juce::Result::fail ("no outcome"), -1 });
    }

    /** Compiles an "onInit" that adds the interface controls "First" and "Second" and makes
        the network "three" (which the test added to the module) forward its controls to its
        parameters, or not.
    */
    static SnippetResult compileTwoControlsAndNetworkThree (JavascriptProcessor& p, bool forwardControls)
    {
        setCallback (p, 0, juce::String ("Content.addKnob(\"First\", 0, 0);\n"
                                         "Content.addKnob(\"Second\", 130, 0);\n"
                                         "const var n = Engine.createDspNetwork(\"three\");\n"
                                         "n.setForwardControlsToParameters(")
                               + (forwardControls ? "true" : "false") + ");\n");
        return compile (p);
    }

    /** A top-level value of the processor's current script. */
    template <typename ProcessorType>
    static juce::var get (ProcessorType& p, const juce::String& expression)
    {
        const ScriptEngineGuard::ScopedScriptRun running (p.getEngineGuard());
        juce::Result r = juce::Result::ok();
        auto v = p.getScriptEngine()->evaluate (expression, &r);
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        return v;
    }

    static void fill (juce::AudioBuffer<float>& b, float value)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), value, b.getNumSamples());
    }

    /** A buffer of the channels, every sample 0.25, rendered through the effect. */
    static juce::AudioBuffer<float> renderThrough (JavascriptMasterEffect& fx, int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> b (numChannels, numSamples);
        fill (b, 0.25f);
        fx.renderWholeBuffer (b);
        return b;
    }

    /** True when every sample of the channel is the value. */
    static bool channelIs (const juce::AudioBuffer<float>& b, int channel, float value)
    {
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (b.getSample (channel, i) != value)
                return false;

        return true;
    }

};

} // namespace kobu::test
