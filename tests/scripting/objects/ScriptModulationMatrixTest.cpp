// The modulation-matrix object of an interface script: connections made and removed through
// it and reported to the connection callback, clearing by target, the stored text and its
// round trip, the connection properties, the matrix-wide settings, the user-preset state with
// undo, the editor's selection, drag and menu events, the components that show a target, and
// an id that names no container.

#include "../components/ComponentTestHelpers.h"

#include "core/modulation/MatrixIds.h"
#include "core/presets/UserPresetHandler.h"
#include "frontend/controller/KillStateHandler.h"
#include "frontend/controller/SafeFunctionCall.h"
#include "modules/generators/GlobalModulatorContainer.h"
#include "modules/modulators/LfoModulator.h"
#include "modules/modulators/MatrixModulator.h"
#include "scripting/objects/ScriptModulationMatrix.h"
#include "support/RunningAudio.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace kobu::test
{

using ScriptingObjects::ScriptModulationMatrix;

namespace
{
    /** "source>target" for every connection of the tree, in order. */
    juce::String describeMatrixRows (const juce::ValueTree& data, const juce::StringArray& sources)
    {
        juce::StringArray rows;

        for (const auto& c : data)
        {
            const auto index = (int) c[MatrixIds::SourceIndex];
            rows.add (sources[index] + ">" + c[MatrixIds::TargetId].toString());
        }

        return rows.joinIntoString (",");
    }
} // namespace

/** A container "Globals" with the sources LFO1 to LFO3, a matrix modulator "Target1" in the
    sine's gain chain, and an interface whose knob "Knob" aims at "Cutoff". The script holds
    the matrix object "mm" and notes every connection callback in "calls".
*/
class ScriptModulationMatrixTest : public ContentTest
{
protected:
    void SetUp() override
    {
        ContentTest::SetUp();

        container = new GlobalModulatorContainer (&mc, "Globals", 8);
        root->getHandler()->add (container, nullptr);

        for (auto* id : { "LFO1", "LFO2", "LFO3" })
            container->getModulatorChain()->getHandler()->add (new LfoModulator (&mc, id, Modulation::Raw), nullptr);

        target = new MatrixModulator (&mc, "Target1", 8, Modulation::Gain);
        sine->getGainChain()->getHandler()->add (target, nullptr);

        build();
    }

    void build (const juce::String& extra = {})
    {
        runInit ("var calls = [];\n"
                 "const var knob = Content.addKnob(\"Knob\", 0, 0);\n"
                 "knob.set(\"matrixTargetId\", \"Cutoff\");\n"
                 "const var mm = Engine.createModulationMatrix(\"Globals\");\n"
                 "mm.setConnectionCallback(function(s, t, added) { calls.push(s + \">\" + t + (added ? \"+\" : \"-\")); });\n"
                 + extra);
        takeConsole();
    }

    /** The silent report of the script's matrix object of that name; the console hears none. */
    juce::String reportOf (const juce::String& name)
    {
        EXPECT_EQ (takeConsole(), "") << "the report is silent";
        auto* object = dynamic_cast<ConstScriptingObject*> (get (name).getObject());
        return object != nullptr ? object->getLastSilentReport() : juce::String();
    }

    void runOk (const juce::String& code)
    {
        const auto r = run (code);
        ASSERT_TRUE (r.wasOk()) << code << ": " << r.getErrorMessage();
    }

    /** Waits until the script thread has run the callbacks queued so far (they are queued as
        low-priority tasks, which run in their order).
    */
    void waitForCallbacks()
    {
        auto done = std::make_shared<std::atomic<bool>> (false);

        mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::LowPriorityCallbackExecution, nullptr,
                                              [done] (Processor*) { done->store (true); return juce::Result::ok(); });

        EXPECT_TRUE (runMessageLoopUntil ("the queued callbacks", [done] { return done->load(); }));
    }

    /** The connection callbacks since the last call, after the script thread ran them. */
    juce::String takeCalls()
    {
        waitForCallbacks();
        const auto text = get ("calls.join(\",\")").toString();
        get ("calls = []");
        return text;
    }

    juce::ValueTree data()                  { return container->getRuntimeSource().getMatrixData(); }
    juce::String connections()              { return describeMatrixRows (data(), { "LFO1", "LFO2", "LFO3" }); }

    ScriptModulationMatrix& matrix()
    {
        if (auto* m = dynamic_cast<ScriptModulationMatrix*> (get ("mm").getObject()))
            return *m;

        throw std::runtime_error ("no matrix object");
    }

    /** LFO1 and LFO2 to Target1, LFO3 to Cutoff, callbacks taken. */
    void connectThree()
    {
        runOk ("mm.connect(\"LFO1\", \"Target1\", true);\n"
               "mm.connect(\"LFO2\", \"Target1\", true);\n"
               "mm.connect(\"LFO3\", \"Cutoff\", true);\n");
        ASSERT_EQ (connections(), "LFO1>Target1,LFO2>Target1,LFO3>Cutoff");
        takeCalls();
    }

    GlobalModulatorContainer* container = nullptr;
    MatrixModulator* target = nullptr;
};

//==============================================================================
TEST_F (ScriptModulationMatrixTest, TheListsAreTheContainersSourcesAndTheTreesTargets)
{
    EXPECT_EQ (juce::JSON::toString (get ("mm.getSourceList()"), true), "[\"LFO1\", \"LFO2\", \"LFO3\"]");
    EXPECT_EQ (juce::JSON::toString (get ("mm.getTargetList()"), true), "[\"Cutoff\", \"Target1\"]");
    EXPECT_EQ (matrix().getObjectName(), juce::Identifier ("ScriptModulationMatrix"));
}

TEST_F (ScriptModulationMatrixTest, ConnectChangesTheTreeAndEveryChangeReachesTheCallback)
{
    EXPECT_FALSE ((bool) get ("mm.connect(\"LFO1\", \"Target1\", true)")) << "false also when the connection was made";
    EXPECT_EQ (connections(), "LFO1>Target1");

    // A pair that is connected already changes nothing; an unknown source does nothing.
    runOk ("mm.connect(\"LFO1\", \"Target1\", true); mm.connect(\"lfo1\", \"Target1\", true); mm.connect(\"LFO2\", \"Cutoff\", true);");
    EXPECT_EQ (connections(), "LFO1>Target1,LFO2>Cutoff");
    EXPECT_EQ (takeCalls(), "LFO1>Target1+,LFO2>Cutoff+");

    // A new connection of a matrix modulator's target scales at full intensity (a gain target).
    const auto first = data().getChild (0);
    EXPECT_EQ ((int) first[MatrixIds::Mode], 0);
    EXPECT_DOUBLE_EQ ((double) first[MatrixIds::Intensity], 1.0);
    EXPECT_DOUBLE_EQ ((double) first[MatrixIds::AuxIndex], -1.0);
    EXPECT_FALSE ((bool) first[MatrixIds::Inverted]);

    runOk ("mm.connect(\"LFO1\", \"Target1\", false);");
    EXPECT_EQ (connections(), "LFO2>Cutoff");
    EXPECT_EQ (takeCalls(), "LFO1>Target1-");

    // Rows written by someone else are reported too; a source index past the list has no id.
    MatrixIds::Helpers::addConnection (data(), "Other", 7);
    EXPECT_EQ (takeCalls(), ">Other+");
}

TEST_F (ScriptModulationMatrixTest, DisconnectingRemovesTheFirstOfTwoEqualConnections)
{
    // A tree written elsewhere (a restored state) may hold one pair twice: disconnecting the
    // pair takes off the first row only, the one that the matrix modulator reads.
    connectThree();

    auto second = data().getChild (0).createCopy();
    second.setProperty (MatrixIds::Intensity, 0.5, nullptr);
    data().appendChild (second, nullptr);
    ASSERT_EQ (connections(), "LFO1>Target1,LFO2>Target1,LFO3>Cutoff,LFO1>Target1");

    runOk ("mm.connect(\"LFO1\", \"Target1\", false);");
    EXPECT_EQ (connections(), "LFO2>Target1,LFO3>Cutoff,LFO1>Target1");
    EXPECT_DOUBLE_EQ ((double) data().getChild (2)[MatrixIds::Intensity], 0.5);
}

TEST_F (ScriptModulationMatrixTest, CanConnectIsFalseForConnectedPairsAndUnknownSources)
{
    connectThree();

    const struct { const char* source; const char* target; bool expected; } cases[] = {
        { "LFO1", "Target1", false },   // connected
        { "LFO3", "Cutoff",  false },
        { "LFO3", "Target1", true },
        { "LFO1", "Nothing", true },    // a target that no module has
        { "LFO9", "Target1", false },   // not a source
        { "",     "Target1", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ ((bool) get (juce::String ("mm.canConnect(\"") + c.source + "\", \"" + c.target + "\")"), c.expected)
            << c.source << " > " << c.target;
}

TEST_F (ScriptModulationMatrixTest, ClearAllConnectionsRemovesAllOrThoseOfOneTarget)
{
    const struct { const char* target; const char* left; const char* calls; } cases[] = {
        { "",        "",                                     "LFO3>Cutoff-,LFO2>Target1-,LFO1>Target1-" },
        { "Target1", "LFO3>Cutoff",                          "LFO2>Target1-,LFO1>Target1-" },
        { "Cutoff",  "LFO1>Target1,LFO2>Target1",            "LFO3>Cutoff-" },
        { "target1", "LFO1>Target1,LFO2>Target1,LFO3>Cutoff", "" },   // ids match exactly
    };

    for (const auto& c : cases)
    {
        runOk ("mm.clearAllConnections(\"\");");
        connectThree();

        runOk (juce::String ("mm.clearAllConnections(\"") + c.target + "\");");
        EXPECT_EQ (connections(), juce::String (c.left)) << c.target;
        EXPECT_EQ (takeCalls(), juce::String (c.calls)) << c.target;
    }
}

TEST_F (ScriptModulationMatrixTest, TheStoredTextRestoresTheConnectionsReportingEachRemovedThenAdded)
{
    connectThree();
    runOk ("mm.setConnectionProperty(\"LFO2\", \"Target1\", \"Intensity\", 0.25);\n"
           "const var stored = mm.toBase64();");
    takeCalls();

    // JUCE's MemoryBlock text of one zstd frame of the tree.
    const auto text = get ("stored").toString();
    juce::MemoryBlock block;
    ASSERT_TRUE (block.fromBase64Encoding (text));
    EXPECT_EQ (text.upToFirstOccurrenceOf (".", false, false), juce::String ((int) block.getSize()));
    EXPECT_EQ (block[0], (char) 0x28) << "the zstd frame magic";

    const auto before = data().createCopy();

    runOk ("mm.fromBase64(stored);");
    EXPECT_TRUE (data().isEquivalentTo (before));
    EXPECT_EQ (takeCalls(), "LFO3>Cutoff-,LFO2>Target1-,LFO1>Target1-,LFO1>Target1+,LFO2>Target1+,LFO3>Cutoff+");

    // Into a matrix that changed meanwhile: the stored connections, in the stored order.
    runOk ("mm.clearAllConnections(\"\"); mm.connect(\"LFO3\", \"Target1\", true); mm.fromBase64(stored);");
    EXPECT_TRUE (data().isEquivalentTo (before));
    EXPECT_DOUBLE_EQ ((double) get ("mm.getConnectionProperty(\"LFO2\", \"Target1\", \"Intensity\")"), 0.25);
}

TEST_F (ScriptModulationMatrixTest, DamagedTextsChangeNothing)
{
    connectThree();
    const auto before = data().createCopy();

    const auto foreignTree = [] (const juce::ValueTree& t)
    {
        return ScriptModulationMatrix::writeStoredText (t);
    };

    juce::ValueTree withStranger (MatrixIds::MatrixData);
    withStranger.appendChild (juce::ValueTree ("Stranger"), nullptr);
    const auto valid = matrix().toBase64();

    const juce::String texts[] = {
        "", "abc", "-1.abc", "3000000000.abc", "12.", "0.", valid.substring (0, valid.length() / 2),
        valid.replaceSection (valid.length() / 2, 4, "...."), juce::String ("999999.") + valid.fromFirstOccurrenceOf (".", false, false),
        foreignTree (juce::ValueTree ("Preset")), foreignTree (withStranger), "4.AAAAAA",
    };

    for (const auto& t : texts)
    {
        matrix().fromBase64 (t);
        EXPECT_TRUE (data().isEquivalentTo (before)) << t;
    }

    EXPECT_EQ (takeCalls(), "");
}

TEST_F (ScriptModulationMatrixTest, ConnectionPropertiesAreTheSevenNamesOfAConnection)
{
    connectThree();
    mc.getControlUndoManager()->beginNewTransaction();

    const struct { const char* property; const char* value; bool stored; } cases[] = {
        { "Intensity",    "0.5",   true },
        { "Inverted",     "true",  true },
        { "Mode",         "2",     true },
        { "AuxIntensity", "0.125", true },
        { "Foo",          "3",     false },     // not a connection property: an empty value
    };

    for (const auto& c : cases)
    {
        runOk (juce::String ("mm.setConnectionProperty(\"LFO2\", \"Target1\", \"") + c.property + "\", " + c.value + ");");
        const auto v = get (juce::String ("mm.getConnectionProperty(\"LFO2\", \"Target1\", \"") + c.property + "\")");
        EXPECT_EQ (v, c.stored ? get (c.value) : juce::var()) << c.property;
    }

    EXPECT_FALSE (data().getChild (1).hasProperty ("Foo"));

    // The other rows, an unknown source and a pair without connection stay untouched.
    EXPECT_DOUBLE_EQ ((double) data().getChild (0)[MatrixIds::Intensity], 1.0);
    runOk ("mm.setConnectionProperty(\"LFO9\", \"Target1\", \"Intensity\", 0.1);"
           "mm.setConnectionProperty(\"LFO3\", \"Target1\", \"Intensity\", 0.1);");
    EXPECT_DOUBLE_EQ ((double) data().getChild (0)[MatrixIds::Intensity], 1.0);
    EXPECT_TRUE (get ("mm.getConnectionProperty(\"LFO3\", \"Target1\", \"Intensity\")").isVoid());

    // Through the control undo manager.
    mc.getControlUndoManager()->undo();
    EXPECT_EQ (connections(), "LFO1>Target1,LFO2>Target1,LFO3>Cutoff");
    EXPECT_DOUBLE_EQ ((double) data().getChild (1)[MatrixIds::Intensity], 1.0);
    EXPECT_DOUBLE_EQ ((double) data().getChild (1)[MatrixIds::AuxIntensity], 0.0);
    EXPECT_FALSE ((bool) data().getChild (1)[MatrixIds::Inverted]);
}

TEST_F (ScriptModulationMatrixTest, TheMatrixSettingsAreStoredInTheContainer)
{
    runOk ("mm.setMatrixModulationProperties({\n"
           "  \"SelectableSources\": false,\n"
           "  \"DefaultInitValues\": {\n"
           "     \"Target1\": { \"Intensity\": 0.5, \"IsNormalized\": false, \"Mode\": \"Bipolar\" },\n"
           "     \"Cutoff\":  { \"Intensity\": 0.25, \"Mode\": \"Sideways\" } },\n"
           "  \"RangeProperties\": {\n"
           "     \"Target1\": \"Gain0dB\",\n"
           "     \"Cutoff\": { \"InputRange\": { \"min\": 20, \"max\": 200 }, \"mode\": \"Frequency\" } }\n"
           "});");

    auto& properties = container->getMatrixProperties();
    EXPECT_FALSE (properties.selectableSources);

    const struct { const char* id; float intensity; int mode; bool normalised; } cases[] = {
        { "Target1", 0.5f,  2, false },
        { "Cutoff",  0.25f, 4, true },   // no mode name: 4
    };

    for (const auto& c : cases)
    {
        const auto d = properties.getConnectionDefaults (c.id);
        ASSERT_TRUE (d.has_value()) << c.id;
        EXPECT_FLOAT_EQ (d->intensity, c.intensity) << c.id;
        EXPECT_EQ (d->mode, c.mode) << c.id;
        EXPECT_EQ (d->intensityIsNormalised, c.normalised) << c.id;
    }

    EXPECT_EQ (reportOf ("mm"), "Cutoff init value has no Mode property defined");

    ASSERT_TRUE (properties.getTargetData ("Cutoff").has_value());
    EXPECT_DOUBLE_EQ (properties.getTargetData ("Cutoff")->inputRange.end, 200.0);

    // Read back: the preset by its name, other ranges as objects, a mode only where it is one.
    const auto back = get ("mm.getMatrixModulationProperties()");
    EXPECT_FALSE ((bool) back["SelectableSources"]);
    EXPECT_EQ (back["RangeProperties"]["Target1"].toString(), "Gain0dB");
    EXPECT_EQ (back["RangeProperties"]["Cutoff"]["mode"].toString(), "Frequency");
    EXPECT_DOUBLE_EQ ((double) back["RangeProperties"]["Cutoff"]["InputRange"]["max"], 200.0);
    EXPECT_EQ (back["DefaultInitValues"]["Target1"]["Mode"].toString(), "Bipolar");
    EXPECT_FALSE (back["DefaultInitValues"]["Cutoff"].hasProperty ("Mode"));

    // A second call replaces everything; SelectableSources defaults to true.
    runOk ("mm.setMatrixModulationProperties({});");
    EXPECT_TRUE (properties.selectableSources);
    EXPECT_FALSE (properties.getConnectionDefaults ("Target1").has_value());
    EXPECT_FALSE (properties.getTargetData ("Cutoff").has_value());
}

// A target's inverted input range (its "MaxValue" below its "MinValue") keeps its inversion
// through the matrix object and through the modulator object: the range is no plain one, and
// the base value 0.25 maps to 0.75 of the target. The settings read back and the module's stored
// state keep it too.
TEST_F (ScriptModulationMatrixTest, AnInvertedInputRangeKeepsItsInversion)
{
    using TargetData = MatrixIds::Helpers::TargetData;

    const struct { const char* path; const char* script; } cases[] = {
        { "the matrix object", "mm.setMatrixModulationProperties({ \"RangeProperties\": { \"Target1\": "
                               "{ \"InputRange\": { \"MinValue\": 1, \"MaxValue\": 0 } } } });" },
        { "the modulator object", "target1.setMatrixProperties({ \"InputRange\": { \"MinValue\": 1, \"MaxValue\": 0 } });" },
    };

    build ("const var target1 = Synth.getModulator(\"Target1\");");
    auto& properties = container->getMatrixProperties();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        runOk ("mm.setMatrixModulationProperties({});");
        target->setTargetData (TargetData());
        runOk (c.script);

        const auto stored = properties.getTargetData ("Target1");
        ASSERT_TRUE (stored.has_value());
        EXPECT_TRUE (stored->inputRangeInverted);
        EXPECT_FALSE (stored->inputIsPlainRange);
        EXPECT_EQ (stored->inputRange.start, 0.0);
        EXPECT_EQ (stored->inputRange.end, 1.0);

        ASSERT_TRUE (runMessageLoopUntil ("the module to take the settings", [this] { return target->getTargetData().inputRangeInverted; }));
        EXPECT_FALSE (target->getTargetData().inputIsPlainRange);
        EXPECT_TRUE (target->getRangeReference().range.inverted);

        // Bypassed, the module hands its gain chain the mapped value.
        target->setAttribute (MatrixModulator::Value, 0.25f, dispatch::dontDispatch);
        target->setBypassed (true, dispatch::dontDispatch);
        EXPECT_NEAR (sine->getGainChain()->getInitialValue(), 0.75f, 1.0e-5f);
    }

    // Read back in the form a script gives it, it sets the same settings again.
    const auto back = get ("mm.getMatrixModulationProperties()");
    const auto input = back["RangeProperties"]["Target1"]["InputRange"];
    EXPECT_EQ ((double) input["MinValue"], 1.0);
    EXPECT_EQ ((double) input["MaxValue"], 0.0);

    runOk ("mm.setMatrixModulationProperties(mm.getMatrixModulationProperties());");
    ASSERT_TRUE (properties.getTargetData ("Target1").has_value());
    EXPECT_TRUE (properties.getTargetData ("Target1")->inputRangeInverted);

    // The module's stored state keeps the inversion.
    auto* restored = new MatrixModulator (&mc, "Restored", 8, Modulation::Gain);
    sine->getGainChain()->getHandler()->add (restored, nullptr);
    restored->restoreFromValueTree (target->storeAsValueTree());
    EXPECT_TRUE (restored->getTargetData().inputRangeInverted);
    EXPECT_FALSE (restored->getTargetData().inputIsPlainRange);
}

TEST_F (ScriptModulationMatrixTest, TheMatrixIsPartOfUserPresetsWithUndo)
{
    connectThree();
    auto& handler = mc.getUserPresetHandler();

    juce::ValueTree preset ("Preset");
    handler.processStateManagers (true, preset, "AdditionalStates");
    const auto stored = preset.getChildWithName ("MatrixData");
    ASSERT_TRUE (stored.isValid());
    EXPECT_TRUE (stored.isEquivalentTo (data()));

    runOk ("mm.clearAllConnections(\"\"); mm.connect(\"LFO3\", \"Target1\", true);");
    takeCalls();
    mc.getControlUndoManager()->beginNewTransaction();

    handler.processStateManagers (false, preset, "AdditionalStates");
    EXPECT_EQ (connections(), "LFO1>Target1,LFO2>Target1,LFO3>Cutoff");
    EXPECT_EQ (takeCalls(), "LFO3>Target1-,LFO1>Target1+,LFO2>Target1+,LFO3>Cutoff+");

    // The load is one undoable step of removals and additions.
    mc.getControlUndoManager()->undo();
    EXPECT_EQ (connections(), "LFO3>Target1");

    // A preset without matrix data clears the connections.
    juce::ValueTree empty ("Preset");
    handler.processStateManagers (false, empty, "AdditionalStates");
    EXPECT_EQ (data().getNumChildren(), 0);
}

TEST_F (ScriptModulationMatrixTest, SelectionDragAndMenuEventsReachTheirCallbacks)
{
    runOk ("var got = [];\n"
           "mm.setSourceSelectionCallback(function(s) { got.push(\"select:\" + s); });\n"
           "mm.setDragCallback(function(s, t, a) { got.push(\"drag:\" + s + \":\" + t + \":\" + a); });\n"
           "mm.setEditCallback([\"Reset\", \"\", \"  \", \"Copy\"], function(i, t) { got.push(\"edit:\" + i + \":\" + t); });\n");

    EXPECT_EQ (container->getCustomPopupItems(), juce::StringArray ({ "Reset", "Copy" })) << "blank items are dropped";

    const auto takeGot = [this]
    {
        dispatchPendingMessages();
        waitForCallbacks();
        const auto text = get ("got.join(\",\")").toString();
        get ("got = []");
        return text;
    };

    // The selection callback hears the current selection at once: the first source.
    EXPECT_EQ (takeGot(), "select:LFO1");

    runOk ("mm.setCurrentlySelectedSource(\"LFO3\"); mm.setCurrentlySelectedSource(\"Nothing\");");
    EXPECT_EQ (takeGot(), "select:LFO3") << "delivered on the message thread";
    EXPECT_EQ (reportOf ("mm"), "") << "a new container's sources are selectable";

    runOk ("mm.setMatrixModulationProperties({\"SelectableSources\": false});\nmm.setCurrentlySelectedSource(\"LFO2\");");
    EXPECT_EQ (takeGot(), "select:LFO2");
    EXPECT_EQ (reportOf ("mm"), "Selectable sources are disabled");

    using Drag = GlobalModulatorContainer::DragAction;
    container->dragBroadcaster.sendMessage (juce::sendNotificationSync, 1, "Target1", Drag::Hover);
    container->dragBroadcaster.sendMessage (juce::sendNotificationSync, -1, juce::String(), Drag::DragEnd);
    container->dragBroadcaster.sendMessage (juce::sendNotificationSync, 9, "Cutoff", Drag::Drop);
    EXPECT_EQ (takeGot(), "drag:LFO2:Target1:Hover,drag:::DragEnd,drag::Cutoff:Drop");

    container->popupItemBroadcaster.sendMessage (juce::sendNotificationSync, 1, "Target1");
    container->popupItemBroadcaster.sendMessage (juce::sendNotificationSync, 0, juce::String());
    EXPECT_EQ (takeGot(), "edit:1:Target1") << "nothing for an empty target";

    // A second edit callback replaces the first; only blank items (or no function) remove the menu.
    runOk ("mm.setEditCallback(\"Only\", function(i, t) { got.push(\"second:\" + i); });");
    container->popupItemBroadcaster.sendMessage (juce::sendNotificationSync, 0, "Target1");
    EXPECT_EQ (takeGot(), "second:0");

    for (const char* call : { "mm.setEditCallback([\"\", \" \"], function(i, t) {});", "mm.setEditCallback(\"Item\", 5);" })
    {
        runOk ("mm.setEditCallback(\"Item\", function(i, t) { got.push(\"edit\"); });");
        runOk (call);
        EXPECT_TRUE (container->getCustomPopupItems().isEmpty()) << call;
        container->popupItemBroadcaster.sendMessage (juce::sendNotificationSync, 0, "Target1");
        EXPECT_EQ (takeGot(), "") << call;
    }
}

TEST_F (ScriptModulationMatrixTest, SuspendedChangesRunOnTheirThreadAndNotOnceTheObjectIsGone)
{
    connectThree();

    // Notes the class of the thread of every removal.
    struct ThreadNotes : public juce::ValueTree::Listener
    {
        ThreadNotes (MainController& m, juce::ValueTree t) : mc (m), tree (t)  { tree.addListener (this); }
        ~ThreadNotes() override                                               { tree.removeListener (this); }

        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override
        {
            const std::lock_guard<std::mutex> sl (lock);
            threads.push_back (mc.getKillStateHandler().getCurrentThread());
        }

        std::vector<TargetThread> take()
        {
            const std::lock_guard<std::mutex> sl (lock);
            return std::exchange (threads, {});
        }

        MainController& mc;
        juce::ValueTree tree;
        std::mutex lock;
        std::vector<TargetThread> threads;
    } notes (mc, data());

    ScriptModulationMatrix::Ptr m (new ScriptModulationMatrix (script, "Globals"));
    const RunningAudio audio (mc);

    // From the message thread the change goes to the scripting thread.
    m->clearAllConnections ("Cutoff");
    waitForCallbacks();
    EXPECT_EQ (connections(), "LFO1>Target1,LFO2>Target1");
    EXPECT_EQ (notes.take(), std::vector<TargetThread> { TargetThread::ScriptingThread });

    // From the sample-loading thread it stays there.
    std::atomic<bool> asked { false };
    mc.getKillStateHandler().deferToThread (script, [&m, &asked] (Processor*)
    {
        m->clearAllConnections ("Target1");
        asked.store (true);
        return SafeFunctionCall::succeeded;
    }, TargetThread::SampleLoadingThread);

    ASSERT_TRUE (runMessageLoopUntil ("the loading thread's change", [&asked] { return asked.load(); }));
    EXPECT_EQ (connections(), "");
    EXPECT_EQ (notes.take(), (std::vector<TargetThread> { TargetThread::SampleLoadingThread, TargetThread::SampleLoadingThread }));

    // A change still pending when the object goes does nothing: the scripting thread is held
    // until the object is released.
    MatrixIds::Helpers::addConnection (data(), "Target1", 0);
    std::atomic<bool> entered { false }, open { false };
    mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::LowPriorityCallbackExecution, nullptr,
                                          [&entered, &open] (Processor*)
    {
        entered.store (true);

        while (! open.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        return juce::Result::ok();
    });

    ASSERT_TRUE (runMessageLoopUntil ("the scripting thread to be held", [&entered] { return entered.load(); }));
    m->clearAllConnections ("");
    m = nullptr;
    open.store (true);
    waitForCallbacks();

    EXPECT_EQ (connections(), "LFO1>Target1");
    EXPECT_TRUE (notes.take().empty());
}

TEST_F (ScriptModulationMatrixTest, AGoneObjectLeavesNoListenersAndNoStateManager)
{
    auto& handler = mc.getUserPresetHandler();
    const auto numManagers = handler.getNumStateManagers();

    runOk ("mm.setSourceSelectionCallback(function(s) {}); mm.setDragCallback(function(s, t, a) {});"
           "mm.setEditCallback(\"Item\", function(i, t) {});");
    EXPECT_GT (container->selectedSourceBroadcaster.getNumListeners(), 0);

    // A recompile drops the script's objects.
    build ("const var none = 0;");
    waitForScriptThread();

    // The new script's object is registered again; the old one's listeners are gone.
    EXPECT_EQ (handler.getNumStateManagers(), numManagers);
    EXPECT_EQ (container->dragBroadcaster.getNumListeners(), 0);
    EXPECT_EQ (container->popupItemBroadcaster.getNumListeners(), 0);
    EXPECT_EQ (container->selectedSourceBroadcaster.getNumListeners(), 0);
}

TEST_F (ScriptModulationMatrixTest, TheComponentOfATargetIsItsSliderOrTheKnobOfItsModulator)
{
    build ("const var value = Content.addKnob(\"Value\", 0, 100);\n"
           "value.set(\"processorId\", \"Target1\");\n"
           "value.set(\"parameterId\", \"Value\");\n"
           "const var button = Content.addButton(\"Button\", 0, 200);\n");

    const struct { const char* expression; const char* expected; } cases[] = {
        { "mm.getTargetId(knob)",               "Cutoff" },
        { "mm.getTargetId(\"Knob\")",           "Cutoff" },
        { "mm.getTargetId(value)",              "Target1" },
        { "mm.getTargetId(button)",             "" },
        { "mm.getTargetId(\"Nothing\")",        "" },
        { "mm.getComponent(\"Cutoff\") == knob",  "1" },
        { "mm.getComponent(\"Target1\") == value", "1" },
        { "isDefined(mm.getComponent(\"Nothing\"))", "0" },
        { "isDefined(mm.getComponent(\"\"))",   "0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (get (juce::String ("\"\" + ") + c.expression).toString(), juce::String (c.expected)) << c.expression;

    // The modulator's display data: its query function, with the knob's range and value.
    const auto display = get ("mm.getModulationDisplayData(\"Target1\")");
    ASSERT_TRUE (display.isObject());

    for (auto* key : { "valueNormalized", "scaledValue", "addValue", "modulationActive", "modMinValue", "modMaxValue", "lastModValue" })
        EXPECT_TRUE (display.hasProperty (key)) << key;

    // The slider aimed at "Cutoff" shows what the script processor's query function gives.
    EXPECT_TRUE (get ("mm.getModulationDisplayData(\"Cutoff\")").isObject());
    EXPECT_TRUE (get ("mm.getModulationDisplayData(\"Nothing\")").isVoid());
}

TEST_F (ScriptModulationMatrixTest, AnIdOfNoContainerGivesAnObjectThatChangesNothing)
{
    connectThree();

    for (const char* id : { "Sine", "Nothing" })
    {
        runOk (juce::String ("var other = Engine.createModulationMatrix(\"") + id + "\");");
        EXPECT_EQ (reportOf ("other"), juce::String (id) + " is not a global modulation container") << id;

        runOk ("other.connect(\"LFO1\", \"Cutoff\", true); other.clearAllConnections(\"\"); other.fromBase64(mm.toBase64());"
               "other.setMatrixModulationProperties({}); other.setSourceSelectionCallback(function(s) {});");

        EXPECT_EQ (connections(), "LFO1>Target1,LFO2>Target1,LFO3>Cutoff") << id;
        EXPECT_EQ (get ("other.toBase64()").toString(), "") << id;
        EXPECT_EQ (get ("other.getSourceList().length"), juce::var (0)) << id;
        EXPECT_FALSE ((bool) get ("other.canConnect(\"LFO1\", \"Cutoff\")")) << id;
    }
}

} // namespace kobu::test
