#pragma once

// A module tree with one script MIDI processor, and helpers that set its callbacks, compile it
// and read the console.

#include "core/midi/MidiProcessorChain.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/settings/GlobalSettingManager.h"
#include "core/settings/KobuSettingsData.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/OverlayMessageBroadcaster.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/SineSynth.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/SnippetDocument.h"
#include "support/MessageLoop.h"
#include "support/ScriptControls.h"
#include "support/RunningAudio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kobu::test
{

/** "Globals.recordThread()": scripts note the name of the thread they run on. */
class ThreadRecorder
{
public:
    explicit ThreadRecorder (MainController& mc)
    {
        auto names = this->names;
        mc.getGlobalVariableObject()->setMethod ("recordThread", [names] (const juce::var::NativeFunctionArgs&)
        {
            auto* t = juce::Thread::getCurrentThread();
            const std::lock_guard<std::mutex> sl (names->lock);
            names->list.addIfNotAlreadyThere (t != nullptr ? t->getThreadName() : juce::String ("another thread"));
            return juce::var();
        });
    }

    void clear()
    {
        const std::lock_guard<std::mutex> sl (names->lock);
        names->list.clear();
    }

    /** Every thread name noted so far, each once. */
    juce::StringArray getNames() const
    {
        const std::lock_guard<std::mutex> sl (names->lock);
        return names->list;
    }

private:
    struct Names
    {
        std::mutex lock;
        juce::StringArray list;
    };

    std::shared_ptr<Names> names = std::make_shared<Names>();
};

/** A main controller with settings and the overlay of the plug-in's messages, as the plug-in's
    is (without settings data until a test installs it).
*/
struct ControllerWithSettings : public MainController,
                                public GlobalSettingManager,
                                public OverlayMessageBroadcaster
{
    /** The controller's own shutdown, as the plug-in's teardown runs it. */
    using MainController::shutdown;
};

/** The root chain "Root" with a sine generator and, in its MIDI chain, the script processor
    "Script".
*/
class ScriptProcessorTest : public ::testing::Test
{
protected:
    using Callback = JavascriptMidiProcessor::Callback;
    using SnippetResult = JavascriptProcessor::SnippetResult;

    void SetUp() override
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
        mc.setMainSynthChain (root.get());

        sine = new SineSynth (&mc, "Sine", 8);
        root->getHandler()->add (sine, nullptr);

        script = addScriptProcessor ("Script");
    }

    void TearDown() override
    {
        dispatchPendingMessages();
        mc.getJavascriptThreadPool().cancelAndStop();
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    JavascriptMidiProcessor* addScriptProcessor (const juce::String& id)
    {
        auto* p = new JavascriptMidiProcessor (&mc, id);
        p->setOwnerSynth (root.get());

        // Added as a tree is built: the script compiles when the test asks for it (a chain
        // compiles a script processor that it takes in).
        const auto wasCompiling = mc.isScriptCompilationEnabled();
        mc.setScriptCompilationEnabled (false);
        root->getMidiProcessorChain()->getHandler()->add (p, nullptr);
        mc.setScriptCompilationEnabled (wasCompiling);
        return p;
    }

    /** Sets the text of a callback (the whole document). */
    void setCallback (int index, const juce::String& text, JavascriptMidiProcessor* p = nullptr)
    {
        snippet (index, p).replaceContentWithoutUndo (text);
    }

    /** The document of a callback (an error for an index outside the callbacks). */
    JavascriptProcessor::SnippetDocument& snippet (int index, JavascriptMidiProcessor* p = nullptr)
    {
        p = p != nullptr ? p : script;

        if (auto* d = p->getSnippet (index))
            return *d;

        throw std::out_of_range ("no callback " + std::to_string (index));
    }

    /** "onControl" with the body. */
    void setOnControl (const juce::String& body)
    {
        setCallback (Callback::onControl, "function onControl(number, value)\n{\n" + body + "\n}\n");
    }

    /** Compiles and waits for the outcome on the message thread. */
    SnippetResult compile (JavascriptMidiProcessor* p = nullptr)
    {
        p = p != nullptr ? p : script;
        std::optional<SnippetResult> outcome;
        p->compileScript ([&outcome] (const SnippetResult& r) { outcome = r; });
        EXPECT_TRUE (runMessageLoopUntil ("the compile to end", [&outcome] { return outcome.has_value(); }));

        // The compile's restore of the control values may have handed callbacks to the pool.
        waitForScriptThread();
        return outcome.value_or (SnippetResult { juce::Result::fail ("no outcome"), -1 });
    }

    /** Waits until the script thread has run every callback task that this thread queued so far
        (one kind of task runs in the order a thread queued them). */
    void waitForScriptThread()
    {
        auto done = std::make_shared<std::atomic<bool>> (false);

        mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, nullptr,
                                              [done] (Processor*) { done->store (true); return juce::Result::ok(); });

        EXPECT_TRUE (runMessageLoopUntil ("the script thread to run its queued tasks", [done] { return done->load(); }));
    }

    /** Replaces the product's embedded scripts with these (file name, text). */
    void embedScripts (const std::vector<std::pair<juce::String, juce::String>>& files)
    {
        juce::ValueTree scripts ("ExternalScripts");

        for (const auto& [name, text] : files)
        {
            juce::ValueTree file ("Script");
            file.setProperty ("FileName", name, nullptr);
            file.setProperty ("Content", text, nullptr);
            scripts.addChild (file, -1, nullptr);
        }

        mc.setExternalScriptData (scripts);
    }

    /** A top-level value of the current script, read as script code of the processor runs:
        under the ScriptLock and never beside an event callback on an audio thread.
    */
    juce::var get (const juce::String& expression, JavascriptMidiProcessor* p = nullptr)
    {
        p = p != nullptr ? p : script;
        const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
        const ScriptEngineGuard::ScopedScriptRun running (p->getEngineGuard());
        juce::Result r = juce::Result::ok();
        auto v = p->getScriptEngine()->evaluate (expression, &r);
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        return v;
    }

    /** The text of the last silent report of the script's Engine object: the product forms
        such reports but prints none.
    */
    juce::String lastEngineReport (JavascriptMidiProcessor* p = nullptr)
    {
        p = p != nullptr ? p : script;
        auto* engine = p != nullptr ? p->getEngineObject() : nullptr;
        return engine != nullptr ? engine->getLastSilentReport() : juce::String ("no Engine object");
    }

    /** Every console text so far, one per line. */
    juce::String takeConsole()
    {
        juce::String all;
        mc.getConsoleHandler().takeMessages ([&all] (const MainController::CodeHandler::ConsoleMessage& m) { all << m.text << "\n"; });
        return all;
    }

    ProcessorWithScriptingContent::Content& content()     { return *script->getScriptingContent(); }

    /** A control of the script's content (see addControl()). */
    ProcessorWithScriptingContent::ScriptComponent* addControl (const juce::Identifier& type, const juce::String& name,
                                                                const juce::var& value, bool saveInPreset = true)
    {
        return kobu::test::addControl (content(), type, name, value, saveInPreset);
    }

    ControllerWithSettings mc;
    std::unique_ptr<ModulatorSynthChain> root;
    SineSynth* sine = nullptr;
    JavascriptMidiProcessor* script = nullptr;
};

} // namespace kobu::test
