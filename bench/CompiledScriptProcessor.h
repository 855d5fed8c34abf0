#pragma once

#include "core/midi/MidiProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"

#include <memory>

namespace kobu::bench
{

/** A main controller with a root chain and one script processor on it ("Script"), its init
    callback compiled from the text a benchmark gives. error is null when the script compiled,
    otherwise it names what failed (for benchmark::State::SkipWithError()). Going out of scope
    shuts the script thread pool down and takes the chain off the controller before either goes.
*/
struct CompiledScriptProcessor
{
    explicit CompiledScriptProcessor (const juce::String& onInitScript)
    {
        mc.setMainSynthChain (root.get());

        script = new JavascriptMidiProcessor (&mc, "Script");
        script->setOwnerSynth (root.get());
        root->getMidiProcessorChain()->getHandler()->add (script, nullptr);

        auto* onInit = script->getSnippet (JavascriptMidiProcessor::onInit);

        if (onInit == nullptr)
        {
            error = "the script processor has no init callback";
            return;
        }

        onInit->replaceContentWithoutUndo (onInitScript);

        bool compiled = false;
        script->compileScript ([&compiled] (const JavascriptProcessor::SnippetResult& r) { compiled = r.r.wasOk(); });

        if (! compiled || script->getScriptEngine() == nullptr)
            error = "the script did not compile";
    }

    ~CompiledScriptProcessor()
    {
        mc.getJavascriptThreadPool().cancelAndStop();
        mc.setMainSynthChain (nullptr);
    }

    MainController mc;
    std::unique_ptr<ModulatorSynthChain> root { std::make_unique<ModulatorSynthChain> (&mc, "Root", 8) };
    JavascriptMidiProcessor* script = nullptr;
    const char* error = nullptr;

    JUCE_DECLARE_NON_COPYABLE (CompiledScriptProcessor)
};

} // namespace kobu::bench
