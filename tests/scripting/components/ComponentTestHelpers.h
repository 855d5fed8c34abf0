#pragma once

// The fixture of the script content tests: the module tree of the script processor tests,
// with helpers that run an onInit text and reach the components it made.

#include "../processors/ScriptProcessorTestHelpers.h"

#include "scripting/api/engine/ScriptedLookAndFeel.h"
#include "scripting/components/ScriptButton.h"
#include "scripting/components/ScriptComboBox.h"
#include "scripting/components/ScriptLabel.h"
#include "scripting/components/ScriptSlider.h"

#include <atomic>
#include <map>
#include <memory>
#include <thread>

namespace kobu::test
{

using Content = ScriptingApi::Content;
using ScriptComponent = ScriptingApi::Content::ScriptComponent;
using ScriptSlider = ScriptingApi::Content::ScriptSlider;
using ScriptButton = ScriptingApi::Content::ScriptButton;
using ScriptComboBox = ScriptingApi::Content::ScriptComboBox;
using ScriptLabel = ScriptingApi::Content::ScriptLabel;

/** Counts the property changes that the listeners of a tree (and of its children) hear, by
    property name.
*/
struct PropertyChangeCounter : public juce::ValueTree::Listener
{
    explicit PropertyChangeCounter (juce::ValueTree t) : tree (t)      { tree.addListener (this); }
    ~PropertyChangeCounter() override                                   { tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override
    {
        ++counts[id.toString().toStdString()];
    }

    int get (const char* id) const
    {
        const auto it = counts.find (id);
        return it != counts.end() ? it->second : 0;
    }

    juce::ValueTree tree;
    std::map<std::string, int> counts;
};

class ContentTest : public ScriptProcessorTest
{
protected:
    /** Compiles the processor with the onInit text; a failure ends the test. */
    void runInit (const juce::String& onInit)
    {
        setCallback (Callback::onInit, onInit);
        const auto r = compile();
        ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
    }

    /** Runs statements as a callback of the processor would, after onInit (on this thread). */
    juce::Result run (const juce::String& code)
    {
        const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
        const ScriptEngineGuard::ScopedScriptRun running (script->getEngineGuard());
        return script->getScriptEngine()->execute (code);
    }

    /** Runs statements on the script thread, as the processor's callbacks run there, and waits
        until they have run. What depends on the thread follows the script thread's path: a
        changed() there calls the control callback before it returns, where one on the message
        thread of a front interface only queues it for the content's dispatcher.
    */
    juce::Result runOnScriptThread (const juce::String& code)
    {
        struct Outcome
        {
            std::atomic<bool> done { false };
            juce::Result result = juce::Result::ok();
        };

        auto outcome = std::make_shared<Outcome>();
        auto* p = script;

        // Queued from a thread of its own: the pool runs a task that the message thread adds
        // at once on the message thread while no audio runs.
        std::thread queueing ([this, p, code, outcome]
        {
            mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::LowPriorityCallbackExecution, p,
                                                  [p, code, outcome] (Processor*)
            {
                const ScriptEngineGuard::ScopedScriptRun running (p->getEngineGuard());
                outcome->result = p->getScriptEngine()->execute (code);
                outcome->done.store (true);
                return juce::Result::ok();
            });
        });
        queueing.join();

        if (const auto ran = runMessageLoopUntil ("the script thread to run \"" + code.toStdString() + "\"",
                                                  [outcome] { return outcome->done.load(); });
            ! ran)
            return juce::Result::fail (ran.message());

        return outcome->result;
    }

    /** The value of an expression in the processor's engine; a failure is a test failure. */
    juce::var eval (const juce::String& expression)
    {
        juce::Result r = juce::Result::ok();
        auto v = script->getScriptEngine()->evaluate (expression, &r);
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage() << " in " << expression;
        return v;
    }

    /** The script look-and-feel object that the expression names, or null. */
    ScriptingObjects::ScriptedLookAndFeel* lookAndFeelObject (const juce::String& expression)
    {
        return dynamic_cast<ScriptingObjects::ScriptedLookAndFeel*> (eval (expression).getObject());
    }

    ScriptComponent* component (const char* name)      { return content().getComponent (name); }
    ScriptSlider* slider (const char* name)            { return dynamic_cast<ScriptSlider*> (component (name)); }
    ScriptButton* button (const char* name)            { return dynamic_cast<ScriptButton*> (component (name)); }
    ScriptComboBox* comboBox (const char* name)        { return dynamic_cast<ScriptComboBox*> (component (name)); }
    ScriptLabel* label (const char* name)              { return dynamic_cast<ScriptLabel*> (component (name)); }

    /** The names of the content's components, in list order. */
    juce::String componentNames()
    {
        juce::StringArray names;

        for (auto* c : content().getComponentsSnapshot())
            names.add (c->getName().toString());

        return names.joinIntoString (" ");
    }

    /** A component of the content made from C++ (see addControl()). */
    template <typename T>
    T* make (const char* name, int x = 0, int y = 0)
    {
        content().setAllowedToAddComponents (true);
        return content().addComponentOfType<T> (name, x, y);
    }
};

} // namespace kobu::test
