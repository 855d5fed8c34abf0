// The end of an engine: the destruction broadcaster is told once, before any table is emptied;
// the tables are emptied while the root lives, so objects that hold the root through them are
// freed; a script that still runs times out.

#include "ScriptTestHelpers.h"
#include "components/ComponentTestHelpers.h"

#include "scripting/api/ConstScriptingObject.h"
#include "scripting/engine/Callback.h"
#include "scripting/engine/KobuSpecialData.h"
#include "frontend/controller/JavascriptThreadPool.h"

#include <thread>


namespace kobu::test
{

namespace
{
    using RootObject = KobuJavascriptEngine::RootObject;

    /** An object that says when it is freed, and may hold the root (as objects that keep their
        processor's engine do).
    */
    struct Tracked : public juce::DynamicObject
    {
        explicit Tracked (bool& f) : freed (f) {}
        ~Tracked() override                             { freed = true; }

        bool& freed;
        RootObject::Ptr heldRoot;
    };

    struct TrackedApi : public ConstScriptingObject
    {
        explicit TrackedApi (bool& f) : ConstScriptingObject (nullptr, 0), freed (f) {}
        ~TrackedApi() override                          { freed = true; }

        juce::Identifier getObjectName() const override { return "Tracked"; }

        bool& freed;
        RootObject::Ptr heldRoot;
    };

    /** What the tables held when the destruction broadcaster was heard. */
    struct ShutdownWatcher
    {
        int numCalls = 0;
        bool lastValue = false;
        int numApiClasses = -1, numConstants = -1, numCallbacks = -1, numInlineFunctions = -1;
        bool hadGlobals = false;

        JUCE_DECLARE_WEAK_REFERENCEABLE (ShutdownWatcher)
    };
}

TEST (ScriptTeardown, TheListenerIsToldOnceBeforeAnyTableIsEmptied)
{
    ShutdownWatcher watcher;
    bool apiFreed = false;

    {
        KobuJavascriptEngine engine;
        auto* root = engine.getRootObject();
        auto& data = root->getSpecialData();

        engine.registerApiObject (new TrackedApi (apiFreed));
        data.callbacks.add (new RootObject::Callback ("onNoteOn", 2, 10.0));
        ASSERT_TRUE (engine.execute ("const var k = 1; inline function f(x) { return x; }").wasOk());

        engine.getShutdownBroadcaster().addListener (watcher, [&data] (ShutdownWatcher& w, bool value)
        {
            ++w.numCalls;
            w.lastValue = value;
            w.numApiClasses = data.apiClasses.size();
            w.numConstants = data.constObjects.size();
            w.numCallbacks = data.callbacks.size();
            w.numInlineFunctions = data.inlineFunctions.size();
            w.hadGlobals = data.globals != nullptr;
        }, false);
    }

    EXPECT_EQ (watcher.numCalls, 1);
    EXPECT_TRUE (watcher.lastValue);
    EXPECT_EQ (watcher.numApiClasses, 2); // Math and the registered one
    EXPECT_EQ (watcher.numConstants, 1);
    EXPECT_EQ (watcher.numCallbacks, 1);
    EXPECT_EQ (watcher.numInlineFunctions, 1);
    EXPECT_TRUE (watcher.hadGlobals);
    EXPECT_TRUE (apiFreed);
}

TEST (ScriptTeardown, ObjectsHeldThroughTheTablesAreFreedWithTheRoot)
{
    // Each object holds the root, and the root holds it through one of its tables: only
    // emptying the tables lets both go.
    const struct { const char* name; const char* code; } cases[] = {
        { "a root constant",     "const var held = makeTracked();" },
        { "a root variable",     "var held = makeTracked();" },
        { "a global",            "Globals.held = makeTracked();" },
    };

    for (const auto& c : cases)
    {
        bool freed = false;

        {
            KobuJavascriptEngine engine;
            auto* root = engine.getRootObject();

            root->setProperty ("makeTracked", juce::var::NativeFunction ([&freed, root] (const juce::var::NativeFunctionArgs&) -> juce::var
            {
                auto* t = new Tracked (freed);
                t->heldRoot = root;
                return juce::var (t);
            }));

            ASSERT_TRUE (engine.execute (c.code).wasOk()) << c.name;
            EXPECT_FALSE (freed) << c.name;
        }

        EXPECT_TRUE (freed) << c.name;
    }

    // An API object that holds the root goes with the engine too.
    bool apiFreed = false;

    {
        KobuJavascriptEngine engine;
        auto* api = new TrackedApi (apiFreed);
        api->heldRoot = engine.getRootObject();
        engine.registerApiObject (api);
    }

    EXPECT_TRUE (apiFreed);
}

TEST (ScriptTeardown, AnEngineWithoutContentEndsAndStopsRunningScripts)
{
    auto engine = std::make_unique<KobuJavascriptEngine>();
    ASSERT_TRUE (engine->execute ("var a = 1;").wasOk());
    EXPECT_FALSE (engine->getRootObject()->hasProperty ("Content"));

    // The teardown moves the time limit to 0: a script that checks it afterwards (one that a
    // background task keeps running, say) times out at once.
    RootObject::Ptr keptRoot (engine->getRootObject());
    engine.reset();

    EXPECT_EQ (keptRoot->getTimeLimit(), 0);
    EXPECT_TRUE (keptRoot->getSpecialData().callbacks.isEmpty());
}

TEST_F (ContentTest, TheEndOfTheEngineCancelsTheComponentsPendingControlFunction)
{
    // A front interface: its changed() on the message thread waits for the content's dispatcher.
    runInit ("Content.makeFrontInterface(100, 100);\n"
             "const var Knob = Content.addKnob(\"Knob\", 0, 0);\nGlobals.runs = 0;\n"
             "inline function onKnob(c, v) { Globals.runs++; }\nKnob.setControlCallback(onKnob);");
    auto* globals = mc.getGlobalVariableObject();
    const int before = (int) globals->getProperty ("runs");

    ASSERT_TRUE (run ("Knob.changed();").wasOk());
    ASSERT_TRUE (component ("Knob")->isControlCallbackPending());

    // The engine goes (a new compile makes a new one): the content is told before its tables.
    script->createScriptEngine();
    EXPECT_FALSE (component ("Knob")->isControlCallbackPending());

    content().getUpdateDispatcher()->timerCallback();
    waitForScriptThread();
    EXPECT_EQ ((int) globals->getProperty ("runs"), before);
}

TEST_F (ContentTest, StoppingTheInstanceEndsTheScriptOnTheScriptingThreadAndDiscardsWhatWaits)
{
    runInit ("reg steps = 0;\nreg late = 0;\n");
    auto& pool = mc.getJavascriptThreadPool();
    auto* engine = script->getScriptEngine();

    // Its own time limit would end the loop only after a minute: the stop must end it.
    engine->setMaximumExecutionTime (juce::RelativeTime::seconds (60.0));

    juce::WaitableEvent started;
    juce::String outcome;

    std::thread producer ([&]
    {
        pool.addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, script, [&] (Processor*)
        {
            const ScriptEngineGuard::ScopedScriptRun running (script->getEngineGuard());
            started.signal();
            outcome = engine->execute ("while (true) { steps = steps + 1; }").getErrorMessage();
            return juce::Result::ok();
        });
    });

    producer.join();
    ASSERT_TRUE (started.wait (30000)) << "the scripting thread never ran the script";

    // Queued behind the running script: the stop discards it.
    std::thread another ([&]
    {
        pool.addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, script, [&] (Processor*)
        {
            const ScriptEngineGuard::ScopedScriptRun running (script->getEngineGuard());
            return engine->execute ("late = 1;");
        });
    });

    another.join();

    mc.shutdown();

    EXPECT_FALSE (pool.isThreadRunning());
    EXPECT_TRUE (outcome.contains ("Aborted")) << "the stop waited for the script's own time limit: " << outcome;
    EXPECT_EQ ((int) engine->getRootObject()->evaluateText ("late"), 0) << "a queued callback ran after the stop";
}

} // namespace kobu::test
