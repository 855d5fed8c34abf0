// What the main controller keeps for the scripts and interfaces of an instance: the compile
// listeners, the embedded and included script files, the shared globals, the pool of loaded
// samples of multi-sample providers, the node-property registry, the controller that dialogs
// look for, and what the reset empties of all that.

#include <juce_gui_extra/juce_gui_extra.h>

#include "ControllerTestHelpers.h"

#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

namespace kobu::test
{

namespace sharedServicesTest
{
    // Each recorder appends its name to a log held by reference, so several recorders can share
    // one vector and the order of the calls across them can be compared. The vector has to outlive
    // them.
    struct CompileRecorder : public GlobalScriptCompileListener
    {
        CompileRecorder (std::vector<juce::String>& l, juce::String n) : log (l), name (std::move (n)) {}

        void scriptWasCompiled (Processor*) override    { log.push_back (name); }

        std::vector<juce::String>& log;
        juce::String name;
    };

    struct ErrorView
    {
        // -1 stands for "no list received": it is the start value and also what the callback in
        // the test stores for a null list, so a value of 1 can come only from a list with one
        // error.
        int numErrors = -1;
        JUCE_DECLARE_WEAK_REFERENCEABLE (ErrorView)
    };

    // The children keep the order of the list passed in. That matters for equal names, where the
    // lookup takes the first match.
    juce::ValueTree makeEmbeddedScripts (std::initializer_list<std::pair<const char*, const char*>> files)
    {
        juce::ValueTree scripts ("ExternalScripts");

        for (const auto& [name, content] : files)
        {
            juce::ValueTree file ("Script");
            file.setProperty ("FileName", name, nullptr);
            file.setProperty ("Content", content, nullptr);
            scripts.appendChild (file, nullptr);
        }

        return scripts;
    }
}

//==============================================================================
TEST (ScriptCompileBroadcaster, FirstListTakesPrecedenceAndDeadListenersAreDropped)
{
    using sharedServicesTest::CompileRecorder;

    GlobalScriptCompileBroadcaster broadcaster;
    std::vector<juce::String> log;

    CompileRecorder interfacePanel (log, "interface"), view (log, "view");
    auto gone = std::make_unique<CompileRecorder> (log, "gone");

    // The flag picks the list. After these five calls one list holds view and gone, the one filled
    // with true holds interface and view, and the last call adds nothing, which gives the 4
    // entries counted below.
    broadcaster.addScriptCompileListener (&view);
    broadcaster.addScriptCompileListener (gone.get());
    broadcaster.addScriptCompileListener (&interfacePanel, true);
    broadcaster.addScriptCompileListener (&view, true);
    broadcaster.addScriptCompileListener (&view);    // already in the second list

    // Destroyed without being removed first, so the broadcaster is left with an entry whose
    // listener no longer exists and has to notice that by itself.
    gone.reset();

    // Disabled: nobody is told, and the dead reference stays.
    broadcaster.setCompileMessagesEnabled (false);
    broadcaster.notifyCompileListeners (nullptr);
    EXPECT_TRUE (log.empty());
    EXPECT_EQ (broadcaster.getNumScriptCompileListeners(), 4);

    broadcaster.setCompileMessagesEnabled (true);
    broadcaster.notifyCompileListeners (nullptr);

    // The list filled with true is told first, in order of registration, then the other one. The
    // view is in both, so one compilation reaches it twice.
    EXPECT_EQ (log, (std::vector<juce::String> { "interface", "view", "view" }));
    EXPECT_EQ (broadcaster.getNumScriptCompileListeners(), 3) << "the dead listener was dropped";

    // One removal takes the view out of both lists; otherwise its name would still show up in the
    // next log.
    broadcaster.removeScriptCompileListener (&view);
    log.clear();
    broadcaster.notifyCompileListeners (nullptr);
    EXPECT_EQ (log, (std::vector<juce::String> { "interface" }));
}

TEST (ScriptCompileBroadcaster, EmbeddedScriptsAreFoundByTheNameScriptsIncludeThem)
{
    GlobalScriptCompileBroadcaster broadcaster;
    EXPECT_EQ (broadcaster.getEmbeddedScriptContent ("Main.js"), "") << "no embedded scripts yet";

    // The first two entries differ only in their slashes. Once the stored backslashes are read as
    // forward slashes both have the same name, so the "desktop" content shows that the earlier one
    // was chosen.
    broadcaster.setExternalScriptData (sharedServicesTest::makeEmbeddedScripts ({
        { "Scripts\\Desktop\\Layout.js", "desktop" },
        { "Scripts/Desktop/Layout.js", "second" },
        { "Scripts/Tools.js", "tools" },
    }));

    struct Case { const char* request; const char* expected; };

    const Case cases[] =
    {
        { "Scripts/{DEVICE}/Layout.js",  "desktop" },   // device folder, backslashes stored
        { "Scripts/Desktop/Layout.js",   "desktop" },   // the first of two equal names wins
        { "Scripts\\Tools.js",           "" },          // a request keeps its backslashes
        { "Scripts/Tools.js",            "tools" },
        { "scripts/tools.js",            "" },          // case-sensitive
    };

    for (const auto& c : cases)
        EXPECT_EQ (broadcaster.getEmbeddedScriptContent (c.request), c.expected) << c.request;
}

TEST (ScriptCompileBroadcaster, IncludedFilesAreSharedByPath)
{
    TemporaryFolder folder;
    const auto file = folder.getFolder().getChildFile ("Included.js");
    ASSERT_TRUE (file.replaceWithText ("var x = 1;"));

    GlobalScriptCompileBroadcaster broadcaster;

    auto first = broadcaster.getOrCreateExternalScriptFile (file);
    auto again = broadcaster.getOrCreateExternalScriptFile (file);
    // A path with no file behind it still gets an object and counts as an entry: one for the two
    // requests of Included.js plus one for this makes 2.
    auto missing = broadcaster.getOrCreateExternalScriptFile (folder.getFolder().getChildFile ("Missing.js"));

    EXPECT_EQ (first.get(), again.get());
    EXPECT_EQ (broadcaster.getNumExternalScriptFiles(), 2);
    EXPECT_EQ (first->getContent(), "var x = 1;");
    EXPECT_EQ (first->getDocument().getAllContent(), "var x = 1;");
    EXPECT_GT (first->getModificationTime(), 0);
    // A modification time of 0 marks a file that isn't on disk, while its content reads as empty
    // instead of the call failing.
    EXPECT_EQ (missing->getModificationTime(), 0);
    EXPECT_TRUE (missing->getContent().isEmpty());

    // Editors hear of the runtime errors on the message thread.
    sharedServicesTest::ErrorView editor;

    // The callback receives the editor as its argument and captures nothing, so it holds no
    // reference of its own to a local that may go away.
    first->getRuntimeErrorBroadcaster().addListener (editor, [] (sharedServicesTest::ErrorView& e, ExternalScriptFile::RuntimeErrorList* errors)
    {
        e.numErrors = errors != nullptr ? errors->size() : -1;
    }, false);

    ExternalScriptFile::RuntimeErrorList errors;
    errors.add ({ ExternalScriptFile::RuntimeError::ErrorLevel::Error, "Included.js", 3, "x is not defined" });
    first->setRuntimeErrors (errors);

    // The error count arrives through the message loop, so the test has to run the loop until
    // then; a check right after setRuntimeErrors could still see -1.
    EXPECT_TRUE (runMessageLoopUntil ("the editor to hear of the error", [&] { return editor.numErrors == 1; }));
    // The editor is declared after the file pointers and so is destroyed before them. Removing it
    // here keeps the broadcaster from outliving a registered listener.
    first->getRuntimeErrorBroadcaster().removeListener (editor);
}

//==============================================================================
TEST (XYZPool, LoadedSamplesAreSharedByReference)
{
    MultiChannelAudioBuffer::XYZPool::Ptr pool (new MultiChannelAudioBuffer::XYZPool());

    // An unknown reference is answered with a result whose ok is false, so callers have to check
    // that flag before they use the buffer.
    EXPECT_FALSE (pool->loadFile ("{PROJECT_FOLDER}kick.wav").ok);

    MultiChannelAudioBuffer::LoadResult kick;
    kick.reference = "{PROJECT_FOLDER}kick.wav";
    kick.buffer.setSize (1, 16);
    kick.buffer.clear();
    kick.sampleRate = 48000.0;
    kick.ok = true;

    // Only the reference is filled in and ok keeps its default, which makes this the result of a
    // load that did not succeed.
    MultiChannelAudioBuffer::LoadResult failed;
    failed.reference = "{PROJECT_FOLDER}missing.wav";

    pool->addToPool (kick);
    pool->addToPool (kick);
    pool->addToPool (failed);

    // Three calls leave one entry: the second kick has a reference already in the pool, and the
    // failed result is not kept.
    EXPECT_EQ (pool->getNumEntries(), 1);

    const auto found = pool->loadFile ("{PROJECT_FOLDER}kick.wav");
    EXPECT_TRUE (found.ok);
    EXPECT_EQ (found.buffer.getNumSamples(), 16);
    EXPECT_EQ (found.sampleRate, 48000.0);
    EXPECT_FALSE (pool->loadFile ("{PROJECT_FOLDER}missing.wav").ok);
}

//==============================================================================
TEST (NodePropertyRegistry, EntriesLiveWhileAReferenceIsHeld)
{
    using vantra::NodePropertyRegistry;

    // The count is shared by the whole process, so a controller still alive from elsewhere would
    // upset every number below. That is why this stops the test.
    ASSERT_EQ (NodePropertyRegistry::getNumReferences(), 0);

    // Without a holder, a registration is lost at the end of its call.
    NodePropertyRegistry::addNodeWithProperty ("oscillator", "IsPolyphonic");
    EXPECT_FALSE (NodePropertyRegistry::hasProperty ("oscillator", "IsPolyphonic"));

    {
        MainController mc;
        // The controller is itself a holder, so what is registered from here on lasts until it is
        // destroyed at the end of this block.
        EXPECT_EQ (NodePropertyRegistry::getNumReferences(), 1);

        NodePropertyRegistry::addNodeWithProperty ("oscillator", "IsPolyphonic");
        // Registering the same pair again is harmless; the lookups below see no difference.
        NodePropertyRegistry::addNodeWithProperty ("oscillator", "IsPolyphonic");
        NodePropertyRegistry::addNodeWithProperty ("gain", "IsPolyphonic");
        NodePropertyRegistry::setModeNamespace ("smoothed_parameter_unscaled", "smoothers");
        NodePropertyRegistry::setOutputNames ("ahdsr", { "CV", "Gate" });
        NodePropertyRegistry::addUnscaledParameter ("pma_unscaled", "Value");
        NodePropertyRegistry::addUnscaledParameter ("pma_unscaled", "Add");

        EXPECT_TRUE (NodePropertyRegistry::hasProperty ("oscillator", "IsPolyphonic"));
        EXPECT_TRUE (NodePropertyRegistry::hasProperty ("gain", "IsPolyphonic"));
        EXPECT_FALSE (NodePropertyRegistry::hasProperty ("gain", "IsControlNode"));
        EXPECT_EQ (NodePropertyRegistry::getModeNamespace ("smoothed_parameter_unscaled"), "smoothers");
        EXPECT_EQ (NodePropertyRegistry::getOutputName ("ahdsr", 1), "Gate");
        // Output indices start at 0, so 1 is "Gate" and 2 lies past the end of the two names. That
        // gives an empty string, not an error.
        EXPECT_EQ (NodePropertyRegistry::getOutputName ("ahdsr", 2), "");

        // A parameter tree below its node's "Parameters" list.
        juce::ValueTree node ("Node");
        // The entries were registered as "pma_unscaled", without the "control." in front, so the
        // lookup has to match on the part of the path after the dot.
        node.setProperty ("FactoryPath", "control.pma_unscaled", nullptr);
        juce::ValueTree parameters ("Parameters");
        node.appendChild (parameters, nullptr);

        // A ValueTree is a handle to shared data, so the returned copy is still the child in the
        // list. From it the registry can climb over "Parameters" to the node and its path.
        auto parameter = [&parameters] (const char* id)
        {
            juce::ValueTree p ("Parameter");
            p.setProperty ("ID", id, nullptr);
            parameters.appendChild (p, nullptr);
            return p;
        };

        EXPECT_TRUE (NodePropertyRegistry::isUnscaledParameter (parameter ("Add")));
        EXPECT_FALSE (NodePropertyRegistry::isUnscaledParameter (parameter ("Multiply")));
        // This one has no parent and therefore no node to look up; the answer is false.
        EXPECT_FALSE (NodePropertyRegistry::isUnscaledParameter (juce::ValueTree ("Parameter")));
    }

    EXPECT_EQ (NodePropertyRegistry::getNumReferences(), 0);
    EXPECT_FALSE (NodePropertyRegistry::hasProperty ("gain", "IsPolyphonic")) << "the last holder deleted the entries";
}

//==============================================================================
TEST (CurrentMainController, NamesTheControllerBuiltLastUntilOneGoes)
{
    EXPECT_EQ (MainController::getCurrentMainController(), nullptr);

    auto first = std::make_unique<MainController>();
    EXPECT_EQ (MainController::getCurrentMainController(), first.get());

    auto second = std::make_unique<MainController>();
    EXPECT_EQ (MainController::getCurrentMainController(), second.get());

    // The controller that goes is not the current one, yet the pointer is cleared while the second
    // is still alive. Code that asks for the current controller must cope with null even when one
    // exists.
    first.reset();
    EXPECT_EQ (MainController::getCurrentMainController(), nullptr);

    second.reset();
    EXPECT_EQ (MainController::getCurrentMainController(), nullptr);
}

TEST (SharedScriptServices, ResetEmptiesWhatScriptsShared)
{
    MainController mc;
    ModulatorSynthChain root (&mc, "Master Chain", 16);
    mc.setMainSynthChain (&root);

    mc.getGlobalVariableObject()->setProperty ("counter", 3);
    mc.getKeyboardState().setColourForKey (60, juce::Colours::red);
    mc.addExternalScriptFile (new ExternalScriptFile ("Scripts/Tools.js", "var tools;"));

    // The local pointer keeps the object alive past the reset, so the null found afterwards means
    // that the controller let go of it, not that the object was deleted.
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> laf (new juce::DynamicObject());
    mc.setScriptLookAndFeelObject (laf.get());

    juce::ValueTree target ("Target");
    mc.getUndoManager()->beginNewTransaction();
    // Passing the undo manager records the change as an undoable action. Without that, canUndo
    // would be false from the start and the check after the reset would prove nothing.
    target.setProperty ("value", 1, mc.getUndoManager());
    ASSERT_TRUE (mc.getUndoManager()->canUndo());

    mc.resetMainController (juce::dontSendNotification);

    // The object is fetched again after the reset, so the check holds whether its properties were
    // cleared or a new object took its place.
    EXPECT_EQ (mc.getGlobalVariableObject()->getProperties().size(), 0);
    EXPECT_FALSE (mc.getKeyboardState().hasColourForKey (60));
    EXPECT_EQ (mc.getNumExternalScriptFiles(), 0);
    EXPECT_EQ (mc.getScriptLookAndFeelObject(), nullptr);
    EXPECT_FALSE (mc.getUndoManager()->canUndo());

    // Messages still waiting in the queue get 40 ms to run while both the controller and its root
    // chain exist.
    runMessageLoopFor (40);
    // The root is declared after the controller and is destroyed first, so the controller has to
    // give up its pointer here or it would be left with a dangling one.
    mc.setMainSynthChain (nullptr);
}

} // namespace kobu::test
