// A user preset load into an instrument whose interface script takes part in it through one
// user preset handler (the custom data model and preprocessing on: the pre-load function gets
// the preset as an object and the custom data goes through a script function), beside the same
// load into an instrument whose interface only stores its knobs. No audio runs, so each load
// runs at once on the benchmark's thread.

#include "BesideCounters.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/presets/PresetFileHelpers.h"
#include "core/presets/UserPresetHandler.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/SineSynth.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace kobu::userPresetLoadBench
{

/** A root chain with a sine and an interface script of eight knobs; with a handler, the script
    also takes part in every load.
*/
struct PresetLoadInstrument
{
    explicit PresetLoadInstrument (bool withHandler)
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 8);
        mc.setMainSynthChain (root.get());
        root->getHandler()->add (new SineSynth (&mc, "Sine", 8), nullptr);

        auto* script = new JavascriptMidiProcessor (&mc, "Interface");
        script->setOwnerSynth (root.get());
        root->getMidiProcessorChain()->getHandler()->add (script, nullptr);

        juce::String code ("Content.makeFrontInterface(600, 400);\n");

        for (int i = 0; i < 8; ++i)
            code << "const var Knob" << i << " = Content.addKnob(\"Knob" << i << "\", " << i * 70 << ", 0);\n";

        if (withHandler)
            code << "const var uph = Engine.createUserPresetHandler();\n"
                    "var state = { \"level\": 3, \"names\": [\"a\", \"b\", \"c\"] };\n"
                    "uph.setEnableUserPresetPreprocessing(true, true);\n"
                    "uph.setPreCallback(function(preset) { preset.version = \"1.0.0\"; });\n"
                    "uph.setUseCustomUserPresetModel(function(o) { state = o; }, function(n) { return state; }, false);\n";

        if (auto* onInit = script->getSnippet (JavascriptMidiProcessor::onInit))
            onInit->replaceContentWithoutUndo (code);

        script->compileScript ([this] (const JavascriptProcessor::SnippetResult& r) { compiled = r.r.wasOk(); });
        preset = UserPresetHelpers::createPresetTree (root.get());
    }

    ~PresetLoadInstrument()
    {
        mc.getUserPresetHandler().setCustomDataModel (nullptr);
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    void load()
    {
        mc.getUserPresetHandler().loadUserPresetFromValueTree (preset, {}, {}, false);
    }

    MainController mc;
    std::unique_ptr<ModulatorSynthChain> root;
    juce::ValueTree preset;
    bool compiled = false;
};

void BM_UserPresetLoadWithScriptHandlerBesideWithout (benchmark::State& state)
{
    PresetLoadInstrument withHandler (true), without (false);

    if (! withHandler.compiled || ! without.compiled)
    {
        state.SkipWithError ("an interface script did not compile");
        return;
    }

    if (! withHandler.preset.getChildWithName ("CustomJSON").isValid())
    {
        state.SkipWithError ("the handler's preset holds no custom data");
        return;
    }

    bench::BesideTimer timer;

    for (auto _ : state)
        timer.time ([&] { withHandler.load(); }, [&] { without.load(); });

    timer.report (state);
}

BENCHMARK (BM_UserPresetLoadWithScriptHandlerBesideWithout)->Unit (benchmark::kMillisecond);

} // namespace kobu::userPresetLoadBench
