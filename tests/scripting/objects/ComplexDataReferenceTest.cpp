// Script references to the complex data of modules: Engine.getComplexDataReference and its
// silent refusals, the table and slider-pack methods, the two event callbacks, the
// slider-pack index syntax with and without undo, the buffer over a pack's own values, an
// envelope display's state restored undoably, and the display buffers that
// Engine.createAndRegisterRingBuffer makes for the script itself.

#include "../api/ScriptApiTestHelpers.h"

#include "modules/modulators/ArrayModulator.h"
#include "modules/modulators/FlexAhdsrEnvelope.h"
#include "modules/modulators/KeyModulator.h"
#include "core/modulation/ExternalDataOwners.h"
#include "scripting/objects/ScriptAudioFile.h"
#include "scripting/objects/ScriptRingBuffer.h"
#include "scripting/objects/ScriptSliderPackData.h"
#include "scripting/objects/ScriptTableData.h"
#include "scripting/processors/VariantBuffer.h"
#include "support/MessageLoop.h"

namespace kobu::test
{

class ComplexDataReferenceTest : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptApiObjectTest::SetUp();
        key = new KeyModulator (&mc, "Key", 8, Modulation::Gain);
        sine->getGainChain()->getHandler()->add (key, nullptr);
        array = new ArrayModulator (&mc, "Array", 8, Modulation::Gain);
        sine->getGainChain()->getHandler()->add (array, nullptr);
    }

    /** A holder of audio files, as a sampler module is one. */
    struct AudioFileHolder : public ProcessorWithDynamicExternalData
    {
        using ProcessorWithDynamicExternalData::ProcessorWithDynamicExternalData;
        bool isDataHolderActive() const override { return true; }
    };

    /** The holder's first audio file as the script object "af". */
    juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptAudioFile> addAudioFile (AudioFileHolder& holder)
    {
        juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptAudioFile> file (new ScriptingObjects::ScriptAudioFile (script, 0, &holder));
        const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
        script->getScriptEngine()->getRootObject()->setProperty ("af", juce::var (file.get()));
        return file;
    }

    KeyModulator* key = nullptr;
    ArrayModulator* array = nullptr;
};

TEST_F (ComplexDataReferenceTest, ReferencesAreMadeForModulesThatHoldTheData)
{
    struct Case { const char* call; const char* objectName; const char* report; };

    const Case cases[] = {
        { "Engine.getComplexDataReference(\"Table\", \"Key\", 0)",              "Table",          nullptr },
        { "Engine.getComplexDataReference(\"SliderPack\", \"Array\", 0)",       "SliderPackData", nullptr },
        { "Engine.getComplexDataReference(\"table\", \"Key\", 0)",              nullptr,          // names are exact
          "Illegal data type. Must be Table, SliderPack, AudioFile or DisplayBuffer" },
        { "Engine.getComplexDataReference(\"Table\", \"Nowhere\", 0)",          nullptr,          "Can't find module with ID Nowhere" },
        { "Engine.getComplexDataReference(\"Table\", \"Sine\", 0)",             nullptr,          "Can't find module with ID Sine" },   // holds no data
        { "Engine.getComplexDataReference(\"Table\", \"Key\", 5)",              nullptr,          nullptr },   // no such slot
        { "Engine.getComplexDataReference(\"FilterCoefficients\", \"Key\", 0)", nullptr,          nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.call);
        const auto v = eval (c.call);

        // The refusals are silent: kept as the Engine's last report, shown nowhere.
        if (c.report != nullptr)
        {
            EXPECT_EQ (lastEngineReport(), c.report);
        }

        if (c.objectName == nullptr)
        {
            EXPECT_FALSE (v.isObject());
        }
        else
        {
            auto* o = dynamic_cast<DebugableObjectBase*> (v.getObject());
            ASSERT_NE (o, nullptr);
            EXPECT_EQ (o->getObjectName().toString(), c.objectName);
        }
    }

    // Two references share the data.
    run ("var a = Engine.getComplexDataReference(\"Table\", \"Key\", 0); var b = Engine.getComplexDataReference(\"Table\", \"Key\", 0);"
         "a.reset(); a.addTablePoint(0.5, 0.25);");
    EXPECT_EQ (juce::JSON::toString (eval ("b.getTablePointsAsArray()"), true), "[[0.0, 0.0, 0.5], [0.5, 0.25, 0.5], [1.0, 1.0, 0.5]]");
    EXPECT_TRUE (key->getTable (0)->exportData().startsWith ("36."));
}

TEST_F (ComplexDataReferenceTest, ASlotBeyondAModulesDataGivesNothingAndMakesNothing)
{
    // The script processor makes its data objects when it is asked for them by its own script.
    auto* holder = dynamic_cast<brel::ExternalDataHolder*> (script);
    ASSERT_NE (holder, nullptr);
    using DataType = brel::ExternalData::DataType;

    struct Case { const char* type; int index; };
    const Case beyond[] = { { "SliderPack", 200 }, { "Table", 3 }, { "AudioFile", 0 }, { "DisplayBuffer", 7 }, { "SliderPack", -1 } };

    for (const auto& c : beyond)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + juce::String (c.index));
        EXPECT_TRUE (eval ("Engine.getComplexDataReference(\"" + juce::String (c.type) + "\", \"Script\", "
                           + juce::String (c.index) + ")").isVoid());
    }

    for (auto t : { DataType::Table, DataType::SliderPack, DataType::AudioFile, DataType::DisplayBuffer })
        EXPECT_EQ (holder->getNumDataObjects (t), 0) << (int) t;

    // A slot the script made is found; the next one is not, and is not made either.
    run ("const var own = Engine.createAndRegisterSliderPackData(0);");
    ASSERT_EQ (holder->getNumDataObjects (DataType::SliderPack), 1);
    EXPECT_TRUE (eval ("Engine.getComplexDataReference(\"SliderPack\", \"Script\", 0)").isObject());
    EXPECT_TRUE (eval ("Engine.getComplexDataReference(\"SliderPack\", \"Script\", 1)").isVoid());
    EXPECT_EQ (holder->getNumDataObjects (DataType::SliderPack), 1);
}

TEST_F (ComplexDataReferenceTest, TablePointsAndLookUps)
{
    run ("var t = Engine.getComplexDataReference(\"Table\", \"Key\", 0);"
         "t.setTablePointsFromArray([[0.3, 0.0, 0.5], [0.5, 2.0], 7, [0.9, 1.0, 0.5]]);");

    EXPECT_EQ (juce::JSON::toString (eval ("t.getTablePointsAsArray()"), true), "[[0.0, 0.0, 0.5], [0.5, 1.0, 0.0], [1.0, 1.0, 0.5]]");

    // The refusals are reported silently: kept as the reference's last report, never shown.
    auto* reference = dynamic_cast<ConstScriptingObject*> (eval ("t").getObject());
    ASSERT_NE (reference, nullptr);
    EXPECT_EQ (reference->getLastSilentReport(), "Illegal table point array (must be 3 elements)");

    run ("t.setTablePointsFromArray([[0.5, 0.5, 0.5]]);");   // one point: unchanged
    EXPECT_EQ (eval ("t.getTablePointsAsArray()").size(), 3);
    EXPECT_EQ (reference->getLastSilentReport(), "You need at least 2 table points");

    run ("t.reset();");
    EXPECT_NEAR ((double) eval ("t.getTableValueNormalised(0.5)"), 0.5, 0.01);
    EXPECT_NEAR ((double) eval ("t.getTableValueNormalised(1.0)"), 1.0, 0.01);
    EXPECT_EQ ((double) eval ("t.getTableValueNormalised(0.0)"), 0.0);
    EXPECT_NEAR ((double) eval ("t.getCurrentlyDisplayedIndex()"), 0.0, 1.0e-6);
}

// A look-up reads the table's own values: position x times the 512 values times the table's
// range factor, interpolated between two neighbours; from the last value on it is the last one.
// The position becomes the shown index.
TEST_F (ComplexDataReferenceTest, ALookUpReadsTheTablesValuesAtItsRangeFactor)
{
    run ("var t = Engine.getComplexDataReference(\"Table\", \"Key\", 0);"
         "t.setTablePointsFromArray([[0.0, 0.1, 0.5], [0.3, 0.9, 0.2], [1.0, 0.4, 0.8]]);");

    auto* reference = dynamic_cast<ScriptingObjects::ScriptTableData*> (eval ("t").getObject());
    ASSERT_NE (reference, nullptr);
    auto* table = dynamic_cast<SampleLookupTable*> (reference->getTable());
    ASSERT_NE (table, nullptr);
    ASSERT_EQ (table->getTableSize(), 512);

    const auto* values = table->getReadPointer();
    ASSERT_NE (values[100], values[101]);

    struct Case { double input, rangeFactor; float expected; };

    const Case cases[] = {
        { 0.5,          1.0, values[256] },
        { 0.25,         2.0, values[256] },                                   // the factor scales the position
        { 100.25 / 512, 1.0, 0.75f * values[100] + 0.25f * values[101] },
        { 50.125 / 512, 2.0, 0.75f * values[100] + 0.25f * values[101] },
        { 1.0,          1.0, values[511] },
        { 0.75,         2.0, values[511] },                                   // past the last value
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input, 6) + " at factor " + juce::String (c.rangeFactor));
        table->setLookupScale (c.rangeFactor);
        EXPECT_NEAR ((double) eval ("t.getTableValueNormalised(" + juce::String (c.input, 12) + ")"), (double) c.expected, 1.0e-6);
        EXPECT_NEAR ((double) eval ("t.getCurrentlyDisplayedIndex()"), (double) (float) c.input, 1.0e-6);
    }
}

TEST_F (ComplexDataReferenceTest, SliderIndexesWriteWithOrWithoutUndo)
{
    auto* pack = array->getSliderPack (0);
    ASSERT_NE (pack, nullptr);
    juce::UndoManager undo;
    pack->setUndoManager (&undo);

    run ("var s = Engine.getComplexDataReference(\"SliderPack\", \"Array\", 0); s.setNumSliders(8);"
         "s[3] = 0.25; var read = s[3];");
    EXPECT_EQ ((double) eval ("read"), 0.25);
    EXPECT_FALSE (undo.canUndo());

    undo.beginNewTransaction();
    run ("s.setAssignIsUndoable(true); s[3] = 0.75;");
    EXPECT_EQ (pack->getValue (3), 0.75f);
    ASSERT_TRUE (undo.canUndo());
    undo.undo();
    EXPECT_EQ (pack->getValue (3), 0.25f);

    run ("s.setAllValues(0.5); var all = [s.getValue(0), s.getValue(7), s.getNumSliders()];");
    EXPECT_EQ (juce::JSON::toString (eval ("all"), true), "[0.5, 0.5, 8]");
    pack->setUndoManager (nullptr);
}

TEST_F (ComplexDataReferenceTest, AReferenceWhosePackIsGoneReadsZero)
{
    run ("var s = Engine.getComplexDataReference(\"SliderPack\", \"Array\", 0); s.setNumSliders(4); s[1] = 0.5;");
    sine->getGainChain()->getHandler()->remove (array);
    array = nullptr;

    EXPECT_EQ ((double) eval ("s[1]"), 0.0);
    EXPECT_EQ ((int) eval ("s.getNumSliders()"), 0);
}

TEST_F (ComplexDataReferenceTest, EventsGoToTheCallbackOfTheirKind)
{
    run ("var displays = []; var contents = [];"
         "var t = Engine.getComplexDataReference(\"Table\", \"Key\", 0);"
         "t.setDisplayCallback(function(v) { displays.push(v); });");

    // The callbacks run on the script thread, which runs while audio does.
    RunningAudio audio (mc);
    auto* table = key->getTable (0);
    // A content change is followed by the display position; the change itself finds no
    // callback to go to.
    table->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, 3, juce::sendNotificationSync);
    table->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.5, juce::sendNotificationSync);

    ASSERT_TRUE (runMessageLoopUntil ("the display events", [&] { return (int) eval ("displays.length") == 2; }));
    EXPECT_EQ ((double) eval ("displays[1]"), 0.5);
    EXPECT_EQ ((int) eval ("contents.length"), 0);

    run ("t.setContentCallback(function(v) { contents.push(v); });");
    table->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, 3, juce::sendNotificationSync);
    ASSERT_TRUE (runMessageLoopUntil ("the content event", [&] { return (int) eval ("contents.length") == 1; }));
    EXPECT_EQ ((int) eval ("contents[0]"), 3);
}

TEST_F (ComplexDataReferenceTest, ALinkedReferenceSharesTheOtherOnesDataAndHearsItsChanges)
{
    run ("var a = Engine.createAndRegisterSliderPackData(0); var b = Engine.createAndRegisterSliderPackData(1);"
         "a.setNumSliders(4); b.setNumSliders(8); var heard = [];"
         "a.setContentCallback(function(v) { heard.push(v); });"
         "a.linkTo(b);");

    // Both slots of the script now hold b's pack.
    EXPECT_EQ ((int) eval ("a.getNumSliders()"), 8);
    EXPECT_EQ (script->getSliderPack (0), script->getSliderPack (1));

    RunningAudio audio (mc);
    run ("heard = []; b.setValue(2, 0.5);");
    EXPECT_EQ ((double) eval ("a.getValue(2)"), 0.5);
    ASSERT_TRUE (runMessageLoopUntil ("a's callback to hear the change made through b",
                                      [&] { return (bool) eval ("heard.contains(2)"); }));

    // What is no data reference, or one of another kind, changes nothing and is reported
    // silently.
    auto* a = dynamic_cast<ConstScriptingObject*> (eval ("a").getObject());
    ASSERT_NE (a, nullptr);

    const struct { const char* argument; const char* report; } refusals[] = {
        { "5",                                                      "Not a data object" },
        { "Engine.getComplexDataReference(\"Table\", \"Key\", 0)", "Type mismatch" },
    };

    for (const auto& r : refusals)
    {
        SCOPED_TRACE (r.argument);
        run (juce::String ("a.linkTo(") + r.argument + ");");
        EXPECT_EQ (a->getLastSilentReport(), r.report);
        EXPECT_EQ ((int) eval ("a.getNumSliders()"), 8);
    }
}

TEST_F (ComplexDataReferenceTest, AfterARecompileEventsAreDroppedUntilACallbackIsSet)
{
    run ("var t = Engine.getComplexDataReference(\"Table\", \"Key\", 0);"
         "t.setContentCallback(function(v) { Console.print(v); });");

    // The reference outlives its script, as a module's listener list may hold it.
    const auto oldReference = eval ("t");
    ASSERT_TRUE (compile().r.wasOk());
    run ("var contents = []; var t = Engine.getComplexDataReference(\"Table\", \"Key\", 0);");

    RunningAudio audio (mc);
    auto* table = key->getTable (0);
    table->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, 1, juce::sendNotificationSync);

    run ("t.setContentCallback(function(v) { contents.push(v); });");
    table->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, 2, juce::sendNotificationSync);

    ASSERT_TRUE (runMessageLoopUntil ("the event after the new callback", [&] { return (int) eval ("contents.length") > 0; }));
    EXPECT_EQ (juce::JSON::toString (eval ("contents"), true), "[2]");
}

TEST_F (ComplexDataReferenceTest, ThePacksBufferSharesItsValuesUntilTheCountChanges)
{
    struct CountingListener : public SliderPackData::Listener
    {
        void sliderValuesChanged (SliderPackData*, int) override    { ++changes; }
        int changes = 0;
    };

    auto* pack = array->getSliderPack (0);
    ASSERT_NE (pack, nullptr);
    CountingListener listener;
    listener.setSliderPack (pack);

    run ("var s = Engine.getComplexDataReference(\"SliderPack\", \"Array\", 0); s.setNumSliders(4);"
         "var b = s.getDataAsBuffer(); b[1] = 0.5; var n = b.length;");

    // Writes reach the pack without an event; the pack's writes show in the buffer.
    EXPECT_EQ ((int) eval ("n"), 4);
    EXPECT_EQ (pack->getValue (1), 0.5f);
    EXPECT_EQ (listener.changes, 0);
    pack->setValue (2, 0.75f, juce::dontSendNotification);
    EXPECT_EQ ((double) eval ("b[2]"), 0.75);

    // A new count gives the pack new storage: the old buffer keeps its own, detached.
    run ("s.setNumSliders(8); b[1] = 0.125; var old = [b.length, b[1], b[2]];"
         "var c = s.getDataAsBuffer(); c[7] = 0.25;");
    EXPECT_EQ (juce::JSON::toString (eval ("old"), true), "[4, 0.125, 0.75]");
    EXPECT_EQ (pack->getValue (1), 0.5f);
    EXPECT_EQ (pack->getValue (7), 0.25f);
    EXPECT_EQ ((int) eval ("c.length"), 8);

    // In the preallocated mode a count change keeps the storage, and the buffer shows the pack.
    run ("s.setUsePreallocatedLength(16); var p = s.getDataAsBuffer(); s.setNumSliders(3); p[0] = 0.375;");
    EXPECT_EQ (pack->getValue (0), 0.375f);

    // Once the pack is gone the buffers still hold their values; a new one is void.
    listener.setSliderPack (nullptr);
    sine->getGainChain()->getHandler()->remove (array);
    array = nullptr;
    EXPECT_EQ ((double) eval ("c[7]"), 0.25);
    EXPECT_EQ ((double) eval ("p[0]"), 0.375);
    EXPECT_TRUE (eval ("s.getDataAsBuffer()").isVoid());
}

TEST_F (ComplexDataReferenceTest, AnEnvelopeDisplayStateIsRestoredUndoably)
{
    auto* flex = new FlexAhdsrEnvelope (&mc, "Flex", 8, Modulation::Gain);
    sine->getGainChain()->getHandler()->add (flex, nullptr);
    flex->prepareToPlay (48000.0, 512);

    auto* undo = mc.getControlUndoManager();
    undo->clearUndoHistory();
    const auto original = flex->getAttribute (FlexAhdsrEnvelope::Attack);

    // The state of another attack time, taken from the module itself.
    flex->setAttribute (FlexAhdsrEnvelope::Attack, 250.0f, dispatch::dontDispatch);
    run ("var rb = Engine.getComplexDataReference(\"DisplayBuffer\", \"Flex\", 0); var changed = rb.toBase64();");
    flex->setAttribute (FlexAhdsrEnvelope::Attack, original, dispatch::dontDispatch);

    EXPECT_TRUE (eval ("changed").toString().startsWith ("36."));
    EXPECT_NE (eval ("rb.toBase64()").toString(), eval ("changed").toString());

    run ("rb.fromBase64(changed, true);");
    EXPECT_EQ (flex->getAttribute (FlexAhdsrEnvelope::Attack), 250.0f);
    EXPECT_EQ (eval ("rb.toBase64()").toString(), eval ("changed").toString());

    ASSERT_TRUE (undo->canUndo());
    undo->undo();
    EXPECT_EQ (flex->getAttribute (FlexAhdsrEnvelope::Attack), original);
    undo->redo();
    EXPECT_EQ (flex->getAttribute (FlexAhdsrEnvelope::Attack), 250.0f);

    // Without the undo manager the text goes in directly; one that holds no state changes nothing.
    run ("rb.fromBase64(\"8.AAAAAAAAAAA\", false); rb.fromBase64(\"\", false);");
    EXPECT_EQ (flex->getAttribute (FlexAhdsrEnvelope::Attack), 250.0f);
    flex->setAttribute (FlexAhdsrEnvelope::Attack, original, dispatch::dontDispatch);
    undo->clearUndoHistory();
    run ("rb.fromBase64(changed, false);");
    EXPECT_EQ (flex->getAttribute (FlexAhdsrEnvelope::Attack), 250.0f);
    EXPECT_FALSE (undo->canUndo());
}

TEST_F (ComplexDataReferenceTest, TheEngineMakesDisplayBuffersOfTheScriptItself)
{
    run ("var a = Engine.createAndRegisterRingBuffer(0); var again = Engine.createAndRegisterRingBuffer(0);"
         "var other = Engine.createAndRegisterRingBuffer(1);"
         "a.setRingBufferProperties({ BufferLength: 1024, NumChannels: 2 }); other.setActive(false);");

    auto* rb = dynamic_cast<ScriptingObjects::ScriptRingBuffer*> (eval ("a").getObject());
    ASSERT_NE (rb, nullptr);
    EXPECT_EQ (rb->getObjectName().toString(), "DisplayBuffer");

    auto* holder = dynamic_cast<ProcessorWithDynamicExternalData*> (script);
    ASSERT_NE (holder, nullptr);
    auto* first = holder->getDisplayBuffer (0);
    auto* second = holder->getDisplayBuffer (1);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first, second);

    // Two references to one slot share its ring.
    auto* again = dynamic_cast<ScriptingObjects::ScriptRingBuffer*> (eval ("again").getObject());
    ASSERT_NE (again, nullptr);
    EXPECT_NE (again, rb);
    EXPECT_EQ (rb->getRingBuffer(), first);
    EXPECT_EQ (again->getRingBuffer(), first);
    EXPECT_EQ (first->getRingBufferSize(), 1024);
    EXPECT_EQ (first->getNumChannels(), 2);
    EXPECT_TRUE (first->isActive());
    EXPECT_FALSE (second->isActive());

    // The plain display keeps no state.
    EXPECT_EQ (eval ("a.toBase64()").toString(), "");
}

TEST_F (ComplexDataReferenceTest, AudioFilesTakeScriptBuffersAndKeepTheirRangesInside)
{
    AudioFileHolder holder (&mc);
    auto file = addAudioFile (holder);
    ASSERT_NE (file->getAudioFile(), nullptr);

    run ("var l = Buffer.create(1000); var r = Buffer.create(800); l[10] = 0.5;"
         "af.loadBuffer([l, r], 48000, [100, 400]);");

    struct Case { const char* expression; const char* expected; };

    const Case cases[] = {
        { "af.getNumSamples()",            "800" },     // the shorter channel's length
        { "af.getSampleRate()",            "48000.0" },
        { "af.getRange()",                 "[0, 800]" },
        { "af.getLoopRange(false)",        "[100, 400]" },
        { "af.getContent().length",        "2" },
        { "af.getContent()[0][10]",        "0.5" },
        { "af.getCurrentlyLoadedFile()",   "\"{INTERNAL}\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expression);
        EXPECT_EQ (juce::JSON::toString (eval (c.expression), true), juce::String (c.expected));
    }

    run ("af.setRange(-20, 5000); var whole = af.getRange(); af.setRange(200, 300); var part = af.getRange();"
         "var relative = af.getLoopRange(true);");
    EXPECT_EQ (juce::JSON::toString (eval ("whole"), true), "[0, 800]");
    EXPECT_EQ (juce::JSON::toString (eval ("part"), true), "[200, 300]");
    EXPECT_EQ (juce::JSON::toString (eval ("relative"), true), "[0, 100]");   // the loop inside the range

    run ("af.setRange(300, 300); var cleared = af.getNumSamples();");
    EXPECT_EQ ((int) eval ("cleared"), 0);
}

TEST_F (ComplexDataReferenceTest, ContentAScriptKeepsStaysThatOfItsLoadAfterAReload)
{
    AudioFileHolder holder (&mc);
    auto file = addAudioFile (holder);
    ASSERT_NE (file->getAudioFile(), nullptr);

    run ("var l = Buffer.create(1000); var r = Buffer.create(1000); l[110] = 0.5; r[110] = -0.25;"
         "af.loadBuffer([l, r], 48000, [0, 0]); af.setRange(100, 900); var kept = af.getContent();");

    auto loaded = file->getAudioFile()->getSampleData();
    ASSERT_NE (loaded, nullptr);

    // A reload swaps in new samples; the script's channels still show the first ones and keep
    // them alive (without an owner they pointed into the freed block).
    run ("af.loadBuffer(Buffer.create(300), 44100, [0, 0]); var a = kept[0][10]; var b = kept[1][10];"
         "var n = kept[0].length;");
    ASSERT_NE (file->getAudioFile()->getSampleData(), loaded);
    EXPECT_EQ (loaded->getReferenceCount(), 3) << "this test's and one for each kept channel";
    EXPECT_EQ ((float) (double) eval ("a"), 0.5f);
    EXPECT_EQ ((float) (double) eval ("b"), -0.25f);
    EXPECT_EQ ((int) eval ("n"), 800);

    auto* kept = dynamic_cast<juce::VariantBuffer*> (eval ("kept[0]").getObject());
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->getReadPointer(), loaded->buffer.getReadPointer (0, 100));
    kept = nullptr;

    // Once the script lets go, nothing else holds them.
    run ("kept = 0;");
    EXPECT_EQ (loaded->getReferenceCount(), 1);
}

TEST_F (ComplexDataReferenceTest, ABufferLoadedWithoutALoopNeverKeepsOnePastItsEnd)
{
    AudioFileHolder holder (&mc);
    auto file = addAudioFile (holder);
    ASSERT_NE (file->getAudioFile(), nullptr);

    run ("af.loadBuffer(Buffer.create(1000), 48000, [100, 900]);");

    // Each row loads after the one before, so an omitted loop is the one the previous row
    // left; a loop cut at a shorter buffer's end stays cut, and one that no longer fits at
    // all is gone, rather than coming back with a longer buffer.
    struct Case { const char* load; const char* expected; };

    const Case cases[] = {
        { "af.loadBuffer(Buffer.create(1000), 48000, 0);", "[100, 900]" },
        { "af.loadBuffer(Buffer.create(500), 48000, 0);",  "[100, 500]" },
        { "af.loadBuffer(Buffer.create(1000), 48000, 0);", "[100, 500]" },
        { "af.loadBuffer(Buffer.create(50), 48000, 0);",   "[0, 50]" },    // no loop: the whole buffer
        { "af.loadBuffer(Buffer.create(1000), 48000, 0);", "[0, 1000]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.load);
        run (c.load);
        EXPECT_EQ (juce::JSON::toString (eval ("af.getLoopRange(false)"), true), juce::String (c.expected));
    }
}

TEST_F (ComplexDataReferenceTest, EachKindListsItsMethodsInItsOwnOrder)
{
    AudioFileHolder holder (&mc);
    auto file = addAudioFile (holder);
    run ("var t = Engine.getComplexDataReference(\"Table\", \"Key\", 0);"
         "var sp = Engine.getComplexDataReference(\"SliderPack\", \"Array\", 0);"
         "var rb = Engine.createAndRegisterRingBuffer(0);");

    struct Case { const char* reference; juce::StringArray methods; };

    const Case cases[] = {
        { "t", { "reset", "addTablePoint", "setTablePoint", "getTableValueNormalised", "getCurrentlyDisplayedIndex",
                 "setDisplayCallback", "setContentCallback", "setTablePointsFromArray", "getTablePointsAsArray", "linkTo" } },
        { "sp", { "setValue", "setNumSliders", "getValue", "getNumSliders", "setRange", "getCurrentlyDisplayedIndex",
                  "setDisplayCallback", "setContentCallback", "setUsePreallocatedLength", "linkTo", "setAllValuesWithUndo",
                  "setAllValues", "setValueWithUndo", "getDataAsBuffer", "setAssignIsUndoable", "toBase64", "fromBase64" } },
        { "af", { "getRange", "getTotalLengthInSamples", "setRange", "getLoopRange", "loadFile", "getContent", "update",
                  "getNumSamples", "getSampleRate", "getCurrentlyLoadedFile", "getCurrentlyDisplayedIndex",
                  "setDisplayCallback", "setContentCallback", "linkTo", "loadBuffer" } },
        // A display buffer shares none of the others' methods.
        { "rb", { "getReadBuffer", "createPath", "getResizedBuffer", "setRingBufferProperties", "copyReadBuffer",
                  "setActive", "toBase64", "fromBase64" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reference);
        auto* reference = dynamic_cast<ApiClass*> (eval (c.reference).getObject());
        ASSERT_NE (reference, nullptr);

        juce::Array<juce::Identifier> names;
        reference->addMethodNames (names);
        EXPECT_EQ (names.size(), c.methods.size());
        expectMethodsRegisteredInOrder (*reference, c.methods);
    }
}

} // namespace kobu::test
