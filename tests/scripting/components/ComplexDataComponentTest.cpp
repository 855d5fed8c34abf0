// The script components that show complex data: slider packs and tables made by script, their
// defaults and methods, the notifications of whole-pack changes, and what they show (their own
// data, a module's, a data reference's or another component's).

#include "ComponentTestHelpers.h"
#include "../ScriptTestHelpers.h"

#include "modules/modulators/ArrayModulator.h"
#include "modules/modulators/KeyModulator.h"
#include "scripting/components/ScriptSliderPack.h"
#include "scripting/components/ScriptTable.h"
#include "core/effects/EffectProcessorChain.h"
#include "scripting/processors/ScriptEffects.h"
#include "scripting/processors/VariantBuffer.h"
#include "modules/modulators/HostedModulators.h"

#include <functional>
#include "support/MessageLoop.h"

#include <cmath>
#include <vector>

namespace kobu::test
{

using ScriptSliderPack = ScriptingApi::Content::ScriptSliderPack;
using ScriptTable = ScriptingApi::Content::ScriptTable;

namespace
{
    /** Records the events of one data object. */
    struct ComplexDataEventRecorder : public ComplexDataUIUpdaterBase::EventListener
    {
        explicit ComplexDataEventRecorder (ComplexDataUIBase& d) : data (&d)   { d.addEventListener (this); }
        ~ComplexDataEventRecorder() override                                { if (data != nullptr) data->removeEventListener (this); }

        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override
        {
            events.push_back ({ type, (double) value });
        }

        juce::WeakReference<ComplexDataUIBase> data;
        std::vector<std::pair<ComplexDataUIUpdaterBase::EventType, double>> events;
    };
} // namespace

class ComplexDataComponentTest : public ContentTest
{
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        key = new KeyModulator (&mc, "Key", 8, Modulation::Gain);
        sine->getGainChain()->getHandler()->add (key, nullptr);
        array = new ArrayModulator (&mc, "Array", 8, Modulation::Gain);
        sine->getGainChain()->getHandler()->add (array, nullptr);
    }

    ScriptSliderPack* pack (const char* name)   { return dynamic_cast<ScriptSliderPack*> (component (name)); }
    ScriptTable* table (const char* name)       { return dynamic_cast<ScriptTable*> (component (name)); }

    KeyModulator* key = nullptr;
    ArrayModulator* array = nullptr;
};

//==============================================================================
TEST_F (ComplexDataComponentTest, ANewSliderPackHasSixteenSlidersAtOne)
{
    runInit ("const var P = Content.addSliderPack(\"P\", 5, 6);\n");

    auto* p = pack ("P");
    ASSERT_NE (p, nullptr);

    const std::pair<const char*, juce::var> defaults[] = {
        { "sliderAmount", 16 }, { "stepSize", 0.01 }, { "width", 200 }, { "height", 100 },
        { "x", 5 }, { "defaultValue", 1.0 }, { "itemColour", (juce::int64) 0x77ffffff },
        { "textColour", (juce::int64) 0x33ffffff }, { "SliderPackIndex", 0 }, { "flashActive", true },
        { "stepSequencerMode", false },
    };

    for (const auto& [id, expected] : defaults)
        EXPECT_EQ (p->getPropertyValue (id), expected) << id;

    auto* data = p->getSliderPackData();
    ASSERT_EQ (data->getNumSliders(), 16);
    EXPECT_EQ (data->getValue (15), 1.0f);
    EXPECT_EQ (data->getStepSize(), 0.01);
    EXPECT_EQ ((int) get ("P.getNumSliders()"), 16);

    // The properties that a pack does not use are hidden from scripts.
    EXPECT_FALSE (p->getAllPropertyNames().contains ("macroControl"));
    EXPECT_FALSE (p->getAllPropertyNames().contains ("automationID"));
}

TEST_F (ComplexDataComponentTest, SliderPackMethodsEditTheDataShown)
{
    runInit ("const var P = Content.addSliderPack(\"P\", 0, 0);\n");
    auto* p = pack ("P");
    ASSERT_NE (p, nullptr);
    auto* data = p->getSliderPackData();

    ASSERT_TRUE (run ("P.setSliderAtIndex(3, 0.5);").wasOk());
    EXPECT_EQ (data->getValue (3), 0.5f);
    EXPECT_EQ ((int) p->getIndexValue(), 3);
    EXPECT_EQ ((double) get ("P.getSliderValueAt(3)"), 0.5);
    EXPECT_EQ ((double) get ("P.getSliderValueAt(100)"), 1.0);     // outside: the default

    // An array sets the sliders from the first; the others keep their values.
    ASSERT_TRUE (run ("P.setAllValues([0.25, 0.0, 0.75]);").wasOk());
    EXPECT_EQ (data->getValue (0), 0.25f);
    EXPECT_EQ (data->getValue (2), 0.75f);
    EXPECT_EQ (data->getValue (3), 0.5f);
    EXPECT_EQ (data->getNumSliders(), 16);

    // One undo step brings every slider back.
    auto* undo = mc.getControlUndoManager();
    undo->beginNewTransaction();
    ASSERT_TRUE (run ("P.setAllValuesWithUndo(0.125);").wasOk());

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (data->getValue (i), 0.125f);

    undo->undo();
    EXPECT_EQ (data->getValue (0), 0.25f);
    EXPECT_EQ (data->getValue (3), 0.5f);

    // "sliderAmount" and the range reach the data.
    ASSERT_TRUE (run ("P.set(\"sliderAmount\", 4); P.set(\"max\", 10.0); P.set(\"stepSize\", 1.0);").wasOk());
    EXPECT_EQ (data->getNumSliders(), 4);
    EXPECT_EQ (data->getStepSize(), 1.0);

    // A width array of the wrong length is kept all the same; a non-array is not.
    ASSERT_TRUE (run ("P.setWidthArray([0, 0.5, 1]); P.setWidthArray(7);").wasOk());
    EXPECT_EQ (juce::JSON::toString (p->getWidthArray(), true), "[0, 0.5, 1]");
}

TEST_F (ComplexDataComponentTest, APackKeepsItsOwnCopyOfTheWidthArray)
{
    // The shown pack reads the widths on the message thread: a script that goes on changing
    // its array changes nothing there until it hands the array over again.
    runInit ("const var P = Content.addSliderPack(\"P\", 0, 0);\nP.set(\"sliderAmount\", 2);\n"
             "var w = [0, 0.5, 1];\n");
    auto* p = pack ("P");
    ASSERT_NE (p, nullptr);

    struct Case { const char* code; const char* expected; };

    const Case cases[] = {
        { "P.setWidthArray(w); w[1] = 0.25;",         "[0, 0.5, 1]" },
        { "w.push(2);",                               "[0, 0.5, 1]" },
        { "P.setWidthArray(w);",                      "[0, 0.25, 1, 2]" },
        { "P.setWidthArray(w); w.clear();",           "[0, 0.25, 1, 2]" },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (run (c.code).wasOk()) << c.code;
        EXPECT_EQ (juce::JSON::toString (p->getWidthArray(), true), juce::String (c.expected)) << c.code;
    }
}

TEST_F (ComplexDataComponentTest, AWidthArrayOfAnotherLengthThanTheSlidersPlusOneIsReportedAndKept)
{
    runInit ("const var P = Content.addSliderPack(\"P\", 0, 0);\n");
    auto* p = pack ("P");
    ASSERT_NE (p, nullptr);

    struct Case { const char* code; bool reported; const char* widths; };

    const Case cases[] = {
        { "P.setWidthArray([0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]);", false,
          "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]" },
        { "P.setWidthArray([0, 0.25, 0.5, 0.75, 1]);", true, "[0, 0.25, 0.5, 0.75, 1]" },
        { "P.setWidthArray(7);",                       true, "[0, 0.25, 0.5, 0.75, 1]" },
        // A module without a pack at the index: the pack shows no data and has no sliders.
        { "P.set(\"processorId\", \"Array\"); P.set(\"SliderPackIndex\", 3); P.setWidthArray([0]);", false, "[0]" },
        { "P.setWidthArray([0, 0.5, 1]);",             true, "[0, 0.5, 1]" },
    };

    for (const auto& c : cases)
    {
        p->reportSilently ({});
        ASSERT_TRUE (run (c.code).wasOk()) << c.code;
        EXPECT_EQ (p->getLastSilentReport().isNotEmpty(), c.reported) << c.code << ": " << p->getLastSilentReport();
        EXPECT_EQ (juce::JSON::toString (p->getWidthArray(), true), juce::String (c.widths)) << c.code;
    }

    EXPECT_EQ (p->getSliderPackData(), nullptr);
}

TEST_F (ComplexDataComponentTest, WholePackChangesReachTheControlCallbackOnceAsTheFlagSays)
{
    // Without callbacks a change only moves the display; a later single change is the first
    // callback then. A preset that does not hold the pack resets it to its default as
    // setAllValues() would.
    struct Case { const char* code; bool loadPresetWithoutPack; const char* expectedCalls; };

    const Case cases[] = {
        { "P.setAllValues(0.5);",                                             false, "[-1]" },
        { "P.setSliderAtIndex(2, 0.5);",                                      false, "[2]" },
        { "P.setAllValueChangeCausesCallback(false); P.setAllValues(0.25);",  false, "[5]" },
        { "P.setAllValues(0.25);",                                            true,  "[-1]" },
        { "P.setAllValueChangeCausesCallback(false);",                        true,  "[5]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        runInit ("const var calls = [];\n"
                 "const var P = Content.addSliderPack(\"P\", 0, 0);\n"
                 "inline function onPack(component, value) { calls.push(value); }\n"
                 "P.setControlCallback(onPack);\n");

        auto* p = pack ("P");
        ASSERT_NE (p, nullptr);

        // The compile's restore of the control values may have called back already.
        waitForScriptThread();
        dispatchPendingMessages();
        ASSERT_TRUE (run ("calls.clear();").wasOk());

        ComplexDataEventRecorder recorder (*p->getSliderPackData());
        ASSERT_TRUE (run (c.code).wasOk());

        if (c.loadPresetWithoutPack)
        {
            recorder.events.clear();
            content().restoreFromValueTree (juce::ValueTree ("Content"));
            EXPECT_EQ (p->getSliderValue (3), 1.0f) << "the default value";
        }

        ASSERT_TRUE (runMessageLoopUntil ("the pack's event", [&] { return ! recorder.events.empty(); }));

        if (! p->getAllValueChangeCausesCallback())
        {
            ASSERT_TRUE (run ("P.setAllValueChangeCausesCallback(true); P.setSliderAtIndex(5, 0.1);").wasOk());
        }

        ASSERT_TRUE (runMessageLoopUntil ("the control callback", [&]
        {
            content().getUpdateDispatcher()->timerCallback();
            return (int) get ("calls.length") > 0;
        }));
        waitForScriptThread();
        dispatchPendingMessages();
        EXPECT_EQ (juce::JSON::toString (get ("calls"), true), c.expectedCalls);
    }
}

TEST_F (ComplexDataComponentTest, SliderPacksShowTheirOwnAModulesOrAReferencesData)
{
    runInit ("const var P = Content.addSliderPack(\"P\", 0, 0);\n"
             "const var Q = Content.addSliderPack(\"Q\", 0, 0);\n"
             "const var ref = Engine.getComplexDataReference(\"SliderPack\", \"Array\", 0);\n");

    auto* p = pack ("P");
    auto* q = pack ("Q");
    ASSERT_NE (p, nullptr);
    ASSERT_NE (q, nullptr);

    auto* own = p->getSliderPackData();
    auto* modules = array->getSliderPack (0);

    struct Case { const char* code; SliderPackData* expected; };

    const Case cases[] = {
        { "P.referToData(ref);",                 modules },
        { "P.referToData(-1);",                  own },
        { "P.set(\"processorId\", \"Array\");",  modules },   // the connected module
        { "P.set(\"processorId\", \" \");",      own },
        { "P.referToData(\"Array\");",           own },
        { "Q.referToData(ref); P.referToData(Q);", modules }, // whatever Q shows
        { "P.referToData(-1.0);",                modules },   // only the integer unlinks
        { "P.referToData(-1);",                  own },
        // A module without a pack at the index: no pack at all (not the own one).
        { "P.set(\"processorId\", \"Array\"); P.set(\"SliderPackIndex\", 3);", nullptr },
        { "P.set(\"SliderPackIndex\", 0); P.set(\"processorId\", \" \");",     own },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        ASSERT_TRUE (run (c.code).wasOk());
        EXPECT_EQ (p->getSliderPackData(), c.expected);
    }

    // Without a pack the methods do nothing and answer 0, and the state holds no "data".
    ASSERT_TRUE (run ("P.set(\"processorId\", \"Array\"); P.set(\"SliderPackIndex\", 3);\n"
                      "P.setSliderAtIndex(1, 0.5); P.setAllValues(0.5);").wasOk());
    EXPECT_EQ ((int) get ("P.getNumSliders()"), 0);
    EXPECT_EQ ((double) get ("P.getSliderValueAt(1)"), 0.0);
    EXPECT_FALSE (p->exportAsValueTree().hasProperty ("data"));
    EXPECT_NE (own->getValue (1), 0.5f);
    EXPECT_NE (modules->getValue (1), 0.5f);
    ASSERT_TRUE (run ("P.set(\"SliderPackIndex\", 0); P.set(\"processorId\", \" \");").wasOk());

    // Edits go to the data shown.
    ASSERT_TRUE (run ("P.referToData(ref); P.setSliderAtIndex(1, 0.25);").wasOk());
    EXPECT_EQ (modules->getValue (1), 0.25f);
    EXPECT_NE (own->getValue (1), 0.25f);

    // A component follows another component: the other's new data is shown once it refreshes.
    ASSERT_TRUE (run ("P.referToData(Q); Q.referToData(-1); P.set(\"SliderPackIndex\", 0);").wasOk());
    EXPECT_EQ (p->getSliderPackData(), static_cast<SliderPackData*> (q->getOwnData()));
}

TEST_F (ComplexDataComponentTest, APackOnAModulesDataChangesOnlyTheSettingThatIsSet)
{
    // The array modulator's data: 128 sliders from 0 to 1 in steps of 0.001, with values that
    // a reshaped data would lose.
    auto* data = array->getSliderPack (0);
    const auto resetArrayData = [data]
    {
        data->setNumSliders (128);
        data->setRange (0.0, 1.0, 0.001);
        data->setFlashActive (true);
        data->setShowValueOverlay (true);

        for (int i = 0; i < 128; ++i)
            data->setValue (i, (float) i / 256.0f, juce::dontSendNotification);
    };

    struct Expected { int numSliders; double start, end, step; bool flash, overlay; };

    // How the pack comes to show the module's data: the script refers to it or sets
    // "processorId", or the interface's stored properties name the module and the pack is
    // made linked when the interface is rebuilt from them and compiled, as after a tree load.
    enum Link { byReference, byModule, byStoredProperty };

    struct Case
    {
        const char* name;
        Link link;
        const char* onInit;
        Expected expected;
    };

    const Case cases[] = {
        { "Flash",          byReference,      "P.set(\"flashActive\", false);",      { 128, 0.0, 1.0, 0.001, false, true } },
        { "Overlay",        byModule,         "P.set(\"showValueOverlay\", false);", { 128, 0.0, 1.0, 0.001, true, false } },
        { "Rebuilt",        byStoredProperty, "",                                     { 128, 0.0, 1.0, 0.001, true, true } },
        { "Step",           byReference,      "P.set(\"stepSize\", 0.1);",           { 128, 0.0, 1.0, 0.1, true, true } },
        { "Max",            byModule,         "P.set(\"max\", 2.0);",                { 128, 0.0, 2.0, 0.001, true, true } },
        { "MinAboveTheEnd", byStoredProperty, "P.set(\"min\", 3.0);",                { 128, 3.0, 3.0, 0.001, true, true } },
        { "Amount",         byReference,      "P.set(\"sliderAmount\", 64);",        { 64, 0.0, 1.0, 0.001, true, true } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        resetArrayData();

        // Each case has a script processor of its own (the interface that a compile rebuilds
        // keeps the stored properties of every pack it had), whose pack keeps no value, so
        // that no compile restores one into the data.
        const juce::String name (c.name);
        script = addScriptProcessor ("Script " + name);
        auto code = "const var P = Content.addSliderPack(\"" + name + "\", 0, 0);\n";

        if (c.link == byReference)
            code << "P.referToData(Engine.getComplexDataReference(\"SliderPack\", \"Array\", 0));\n";
        else if (c.link == byModule)
            code << "P.set(\"processorId\", \"Array\");\n";

        runInit (code);
        auto stored = pack (c.name)->getPropertyValueTree();
        stored.setProperty ("saveInPreset", false, nullptr);

        if (c.link == byStoredProperty)
            stored.setProperty ("processorId", "Array", nullptr);

        resetArrayData();

        if (c.link == byStoredProperty)
        {
            setCallback (Callback::onInit, code + c.onInit);
            mc.compileAllScripts (script);
            dispatchPendingMessages();
            ASSERT_TRUE (script->isCompiledOK());
        }
        else
        {
            runInit (code + c.onInit);
        }

        ASSERT_EQ (pack (c.name)->getSliderPackData(), data);
        EXPECT_EQ (data->getNumSliders(), c.expected.numSliders);
        EXPECT_EQ (data->getRange(), juce::Range<double> (c.expected.start, c.expected.end));
        EXPECT_EQ (data->getStepSize(), c.expected.step);
        EXPECT_EQ (data->isFlashActive(), c.expected.flash);
        EXPECT_EQ (data->isValueOverlayShown(), c.expected.overlay);

        // The values of the keys that a pack of 16 sliders would have cut off are still there.
        EXPECT_EQ (data->getValue (c.expected.numSliders - 1), (float) (c.expected.numSliders - 1) / 256.0f);
        EXPECT_EQ ((int) get ("P.getNumSliders()"), c.expected.numSliders);
    }
}

TEST_F (ComplexDataComponentTest, SliderPackValuesAreSavedAsText)
{
    runInit ("const var P = Content.addSliderPack(\"P\", 0, 0);\n");
    auto* p = pack ("P");
    ASSERT_NE (p, nullptr);
    ASSERT_TRUE (run ("P.setAllValues([0.1, 0.2, 0.3]);").wasOk());

    const auto saved = p->exportAsValueTree();
    EXPECT_EQ (saved.getProperty ("type").toString(), "ScriptSliderPack");

    p->resetValueToDefault();
    EXPECT_EQ (p->getSliderValue (1), 1.0f);

    p->restoreFromValueTree (saved);
    EXPECT_EQ (p->getSliderValue (1), 0.2f);

    // Unreadable text resets to the default instead of keeping half a state.
    juce::ValueTree broken ("Control");
    broken.setProperty ("value", "-1.abc", nullptr);
    p->restoreFromValueTree (broken);
    EXPECT_EQ (p->getSliderValue (1), 1.0f);
}

TEST_F (ComplexDataComponentTest, APacksValueIsItsValuesAndStatesKeepTheDataUnderData)
{
    runInit ("const var P = Content.addSliderPack(\"P\", 0, 0);\n"
             "const var T = Content.addTable(\"T\", 0, 0);\n");
    auto* p = pack ("P");
    auto* t = table ("T");
    ASSERT_TRUE (p != nullptr && t != nullptr);
    auto* data = p->getSliderPackData();

    // The value a script reads is the data's values, shared: writing into it writes the data.
    ASSERT_TRUE (run ("P.setSliderAtIndex(2, 0.25);\n"
                      "const var b = P.getValue();\n"
                      "b[3] = 0.75;").wasOk());
    EXPECT_EQ ((int) get ("b.length"), 16);
    EXPECT_EQ ((double) get ("b[2]"), 0.25);
    EXPECT_EQ (data->getValue (3), 0.75f);
    EXPECT_EQ ((double) get ("P.getDataAsBuffer()[3]"), 0.75);
    EXPECT_EQ ((int) p->getIndexValue(), 2) << "the component's own value is the slider changed last";

    // An array given as the value replaces the values; "sliderAmount" keeps what it says.
    ASSERT_TRUE (run ("P.setValue([0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.125]);").wasOk());
    EXPECT_EQ (data->getNumSliders(), 8);
    EXPECT_EQ (data->getValue (7), 0.125f);
    EXPECT_EQ ((int) p->getPropertyValue ("sliderAmount"), 16);

    // The saved state holds the values under "data"; a state of the older form ("value"
    // holding the text) is read too.
    const auto saved = p->exportAsValueTree();
    EXPECT_EQ (saved["data"].toString(), data->toBase64());

    ASSERT_TRUE (run ("P.setAllValues(1.0);").wasOk());
    p->restoreFromValueTree (saved);
    EXPECT_EQ (data->getValue (7), 0.125f);

    juce::ValueTree older ("Control");
    older.setProperty ("value", saved["data"], nullptr);
    ASSERT_TRUE (run ("P.setAllValues(1.0);").wasOk());
    p->restoreFromValueTree (older);
    EXPECT_EQ (data->getValue (7), 0.125f);

    ASSERT_TRUE (run ("T.addTablePoint(0.5, 0.25);").wasOk());
    const auto tableState = t->exportAsValueTree();
    EXPECT_EQ (tableState["data"].toString(), t->getTable()->exportData());
    EXPECT_EQ (tableState["value"], juce::var (0.0)) << "a table's value is its component value";

    ASSERT_TRUE (run ("T.reset();").wasOk());
    t->restoreFromValueTree (tableState);
    EXPECT_EQ (t->getTable()->getGraphPoints().size(), 3);
}

TEST_F (ComplexDataComponentTest, ABufferGivenAsTheValueBecomesTheDataItselfAndAnArrayTheValues)
{
    runInit ("const var P = Content.addSliderPack(\"P\", 0, 0);\n");
    auto* p = pack ("P");
    ASSERT_NE (p, nullptr);
    auto* data = p->getSliderPackData();

    EXPECT_EQ (p->getOptionsForProperty ("stepSize"), juce::StringArray ({ "0.01", "0.1", "1.0" }));

    // The buffer is the data's storage from now on: writes through either are the other's.
    ASSERT_TRUE (run ("const var b = Buffer.create(4);\n"
                      "b[0] = 0.25;\n"
                      "P.setValue(b);").wasOk());
    EXPECT_TRUE (juce::VariantBuffer::isBuffer (p->getIndexValue())) << "the component's value is what was given";
    ASSERT_TRUE (run ("b[1] = 0.75;\nP.setSliderAtIndex(2, 0.5);").wasOk());
    EXPECT_EQ (data->getNumSliders(), 4);
    EXPECT_EQ (data->getValue (0), 0.25f);
    EXPECT_EQ (data->getValue (1), 0.75f);
    EXPECT_EQ ((double) get ("b[2]"), 0.5);

    ASSERT_TRUE (run ("const var list = [0.5, 0.125, 0.375];\nP.setValue(list);").wasOk());
    EXPECT_TRUE (p->getIndexValue().isArray());
    EXPECT_EQ (p->getIndexValue().size(), 3);
    EXPECT_EQ (data->getNumSliders(), 3);
    EXPECT_EQ (data->getValue (2), 0.375f);
    ASSERT_TRUE (run ("b[0] = 1.0;").wasOk());
    EXPECT_EQ (data->getValue (0), 0.5f) << "the array replaced the buffer as the data's values";

    // A preallocated pack takes a copy, at most its length; shrinking and growing brings the
    // block's values back.
    ASSERT_TRUE (run ("P.setUsePreallocatedLength(6);\n"
                      "const var c = Buffer.create(8);\n"
                      "for (i = 0; i < 8; i++) c[i] = (i + 1) / 8;\n"
                      "P.setValue(c);\n"
                      "c[0] = 0.0;").wasOk());
    ASSERT_EQ (data->getNumSliders(), 6);
    EXPECT_EQ (data->getValue (0), 0.125f);
    EXPECT_EQ (data->getValue (5), 0.75f);

    ASSERT_TRUE (run ("P.set(\"sliderAmount\", 2);\nP.set(\"sliderAmount\", 6);").wasOk());
    ASSERT_EQ (data->getNumSliders(), 6);

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (data->getValue (i), (float) (i + 1) / 8.0f) << i;
}

//==============================================================================
TEST_F (ComplexDataComponentTest, ANewTableIsAHundredByFifty)
{
    runInit ("const var T = Content.addTable(\"T\", 1, 2);\n");
    auto* t = table ("T");
    ASSERT_NE (t, nullptr);

    const std::pair<const char*, juce::var> defaults[] = {
        { "width", 100 }, { "height", 50 }, { "tableIndex", 0 }, { "customColours", 0 }, { "y", 2 },
    };

    for (const auto& [id, expected] : defaults)
        EXPECT_EQ (t->getPropertyValue (id), expected) << id;

    EXPECT_FALSE (t->getAllPropertyNames().contains ("textColour"));
    EXPECT_NE (dynamic_cast<SampleLookupTable*> (t->getTable()), nullptr);
}

TEST_F (ComplexDataComponentTest, EveryKindHidesTheConnectionsThatDataHasNoUseFor)
{
    runInit ("const var T = Content.addTable(\"T\", 0, 0);\n"
             "const var P = Content.addSliderPack(\"P\", 0, 0);\n"
             "const var W = Content.addAudioWaveform(\"W\", 0, 0);\n");

    // Each kind's own hidden properties come on top of those of every kind.
    const std::pair<const char*, juce::StringArray> kinds[] = {
        { "T", { "max", "min", "defaultValue", "textColour" } },
        { "P", {} },
        { "W", { "text", "min", "max", "defaultValue" } },
    };

    for (const auto& [name, ownHidden] : kinds)
    {
        const auto shown = eval (juce::String (name) + ".getAllProperties()");
        ASSERT_TRUE (shown.isArray()) << name;

        auto hidden = ownHidden;
        hidden.addArray ({ "macroControl", "parameterId", "linkedTo", "isMetaParameter", "isPluginParameter",
                           "pluginParameterName", "automationID" });

        for (const auto& id : hidden)
            EXPECT_FALSE (shown.getArray()->contains (id)) << name << " lists " << id;

        // Hidden, yet "get" and "set" still reach them.
        ASSERT_TRUE (run (juce::String (name) + ".set(\"automationID\", \"\");").wasOk()) << name;
        EXPECT_TRUE (eval (juce::String (name) + ".get(\"isMetaParameter\")").isBool()) << name;
    }
}

TEST_F (ComplexDataComponentTest, EveryKindRegistersTheDataMethodsAmongItsOwn)
{
    runInit ("const var T = Content.addTable(\"T\", 0, 0);\n"
             "const var P = Content.addSliderPack(\"P\", 0, 0);\n"
             "const var W = Content.addAudioWaveform(\"W\", 0, 0);\n");

    const std::pair<const char*, juce::StringArray> kinds[] = {
        { "T", { "reset", "addTablePoint", "setTablePoint", "getTableValue", "connectToOtherTable", "setSnapValues",
                 "referToData", "setTablePopupFunction", "registerAtParent", "setMouseHandlingProperties" } },
        { "P", { "setSliderAtIndex", "getSliderValueAt", "setAllValues", "setAllValuesWithUndo", "getNumSliders",
                 "referToData", "setWidthArray", "registerAtParent", "getDataAsBuffer", "setAllValueChangeCausesCallback" } },
        { "W", { "referToData", "getRangeStart", "getRangeEnd", "setDefaultFolder", "registerAtParent", "setPlaybackPosition" } },
    };

    for (const auto& [name, methods] : kinds)
    {
        SCOPED_TRACE (name);
        auto* c = component (name);
        ASSERT_NE (c, nullptr);
        expectMethodsRegisteredInOrder (*c, methods);
    }
}

TEST_F (ComplexDataComponentTest, TableValuesInterpolateTheLookUpAndClampNegativePositions)
{
    runInit ("const var T = Content.addTable(\"T\", 0, 0);\n"
             "T.reset(); T.addTablePoint(0.3, 0.9); T.setTablePoint(1, 0.3, 0.9, 0.2);\n");
    auto* t = table ("T");
    ASSERT_NE (t, nullptr);

    const auto* values = t->getTable()->getReadPointer();
    ASSERT_NE (values[506], values[507]);

    struct Case { double position; double expected; };

    const Case cases[] = {
        { 1.0,   values[511] },
        { 0.999, values[511] },                                           // 511.488 is not below 511
        { 0.99,  values[506] * (1.0 - 0.88) + values[507] * 0.88 },       // 506.88
        { 0.5,   values[256] },
        { 0.0,   values[0] },
        { -0.5,  values[0] },                                             // never before the values
        { -1.0e9, values[0] },
        { 7.0,   values[511] },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        EXPECT_NEAR ((double) get ("T.getTableValue(" + juce::String (c.position, 6) + ")"), c.expected, 1.0e-4);
    }

    // The display ruler follows the last look-up.
    get ("T.getTableValue(0.25)");
    EXPECT_NEAR (t->getTable()->getLastDisplayIndex(), 0.25, 1.0e-6);
}

TEST_F (ComplexDataComponentTest, TablesConnectToModuleTablesAndKeepEditorSettings)
{
    runInit ("const var T = Content.addTable(\"T\", 0, 0);\n");
    auto* t = table ("T");
    ASSERT_NE (t, nullptr);

    ASSERT_TRUE (run ("T.connectToOtherTable(\"Key\", 0);").wasOk());
    EXPECT_EQ (t->getPropertyValue ("processorId").toString(), "Key");
    EXPECT_EQ (t->getTable(), key->getTable (0));

    ASSERT_TRUE (run ("T.reset(); T.addTablePoint(0.5, 0.25);").wasOk());
    EXPECT_EQ (key->getTable (0)->getGraphPoints().size(), 3);

    // An index that the module does not have shows no table: the methods do nothing, the
    // state holds no "data" and restores nothing, and the own table stays as it was.
    const auto ownPoints = static_cast<Table*> (t->getOwnData())->exportData();
    ASSERT_TRUE (run ("T.set(\"tableIndex\", 4);").wasOk());
    EXPECT_EQ (t->getTable(), nullptr);
    ASSERT_TRUE (run ("T.reset(); T.addTablePoint(0.25, 0.75);").wasOk());
    EXPECT_EQ ((double) get ("T.getTableValue(0.5)"), 0.0);
    EXPECT_FALSE (t->exportAsValueTree().hasProperty ("data"));
    t->restoreFromValueTree (juce::ValueTree ("Control").setProperty ("data", ownPoints, nullptr));
    EXPECT_EQ (static_cast<Table*> (t->getOwnData())->exportData(), ownPoints);
    EXPECT_EQ (key->getTable (0)->getGraphPoints().size(), 3) << "the module's table is not touched either";

    ASSERT_TRUE (run ("T.set(\"tableIndex\", 0);").wasOk());
    EXPECT_EQ (t->getTable(), key->getTable (0));

    ASSERT_TRUE (run ("T.setSnapValues(5);").wasOk());
    EXPECT_EQ ((int) t->getSnapValues(), 5);

    // The mouse settings reach a listening editor on the message thread.
    juce::var received;
    struct Owner { JUCE_DECLARE_WEAK_REFERENCEABLE (Owner) } owner;
    t->getMouseHandlingBroadcaster().addListener (owner, [&received] (Owner&, const juce::var& v) { received = v; }, false);
    ASSERT_TRUE (run ("T.setMouseHandlingProperties({\"numSteps\": 4});").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the settings to arrive", [&] { return received.isObject(); }));
    EXPECT_EQ ((int) received["numSteps"], 4);
    t->getMouseHandlingBroadcaster().removeListener (owner);
}

TEST_F (ComplexDataComponentTest, RestoredInterfacesMakeTheComplexDataKinds)
{
    runInit ("const var T = Content.addTable(\"T\", 0, 0);\nconst var P = Content.addSliderPack(\"P\", 0, 0);\n"
             "T.set(\"processorId\", \"Key\");\n");

    // A recompile builds them again from the stored description, connected as before.
    runInit ("const var T = Content.addTable(\"T\", 0, 0);\nconst var P = Content.addSliderPack(\"P\", 0, 0);\n");
    ASSERT_NE (table ("T"), nullptr);
    ASSERT_NE (pack ("P"), nullptr);
    EXPECT_TRUE (Content::isKnownComponentType ("ScriptTable"));
    EXPECT_TRUE (Content::isKnownComponentType ("ScriptSliderPack"));
}

} // namespace kobu::test

namespace kobu::test
{

TEST_F (ComplexDataComponentTest, AScriptModuleMakesTheDataAComponentAsksForAndKeepsTheirCount)
{
    auto* holder = addScriptProcessor ("Holder");
    ASSERT_EQ (holder->getNumDataObjects (brel::ExternalData::DataType::Table), 0);

    runInit ("const var T = Content.addTable(\"T\", 0, 0);\n"
             "T.set(\"processorId\", \"Holder\");\nT.set(\"tableIndex\", 2);\n"
             "const var P = Content.addSliderPack(\"P\", 0, 0);\n"
             "const var registered = P.registerAtParent(1);\n");

    // The table at index 2 is made when the component asks for it (with the two before it).
    auto* t = table ("T");
    ASSERT_NE (t, nullptr);
    EXPECT_EQ (holder->getNumDataObjects (brel::ExternalData::DataType::Table), 3);
    EXPECT_EQ (t->getCurrentDataObject(), static_cast<ComplexDataUIBase*> (holder->getTable (2)));
    EXPECT_NE (holder->getTable (2), nullptr);

    // The interface's own script module holds a pack registered at it: a reference comes back.
    EXPECT_EQ (script->getSliderPack (1), pack ("P")->getSliderPackData());
    EXPECT_TRUE (get ("registered").isObject());
    EXPECT_EQ ((int) get ("registered.getNumSliders()"), 16);

    // The stored module keeps the count; a restore makes the tables before anyone asks.
    const auto stored = holder->storeAsValueTree();
    EXPECT_EQ ((int) stored.getProperty ("NumTables"), 3);

    auto* restored = addScriptProcessor ("Restored");
    restored->restoreFromValueTree (stored);
    EXPECT_EQ (restored->getNumDataObjects (brel::ExternalData::DataType::Table), 3);

    // A script effect holds its data the same way.
    auto* fx = new JavascriptMasterEffect (&mc, "Script FX");
    root->getEffectChain()->getHandler()->add (fx, nullptr);
    ASSERT_TRUE (run ("T.set(\"processorId\", \"Script FX\"); T.set(\"tableIndex\", 0);").wasOk());
    EXPECT_EQ (t->getCurrentDataObject(), static_cast<ComplexDataUIBase*> (fx->getTable (0)));
    EXPECT_EQ ((int) fx->storeAsValueTree().getProperty ("NumTables"), 3) << "made at index 2 first, before the index changed";

    // So do the three script modulators, and a restore makes their tables again.
    const std::function<Modulator* (const juce::String&)> makers[] = {
        [&] (const juce::String& id) -> Modulator* { return new JavascriptVoiceStartModulator (&mc, id, 8, Modulation::Gain); },
        [&] (const juce::String& id) -> Modulator* { return new JavascriptTimeVariantModulator (&mc, id, Modulation::Gain); },
        [&] (const juce::String& id) -> Modulator* { return new JavascriptEnvelopeModulator (&mc, id, 8, Modulation::Gain); },
    };

    for (const auto& make : makers)
    {
        auto* mod = make ("Script Mod");
        root->getGainChain()->getHandler()->add (mod, nullptr);
        auto* data = dynamic_cast<ProcessorWithDynamicExternalData*> (mod);
        ASSERT_NE (data, nullptr) << mod->getType().toString();

        ASSERT_TRUE (run ("T.set(\"processorId\", \"Script Mod\"); T.set(\"tableIndex\", 1);").wasOk());
        EXPECT_EQ (t->getCurrentDataObject(), static_cast<ComplexDataUIBase*> (data->getTable (1))) << mod->getType().toString();

        const auto modState = mod->storeAsValueTree();
        EXPECT_EQ ((int) modState.getProperty ("NumTables"), 2) << mod->getType().toString();

        std::unique_ptr<Modulator> again (make ("Again"));
        again->restoreFromValueTree (modState);
        EXPECT_EQ (dynamic_cast<ProcessorWithDynamicExternalData*> (again.get())->getNumDataObjects (brel::ExternalData::DataType::Table), 2);

        ASSERT_TRUE (run ("T.set(\"processorId\", \"Holder\");").wasOk());
        root->getGainChain()->getHandler()->remove (mod);
    }
}

} // namespace kobu::test

namespace kobu::test
{

TEST_F (ComplexDataComponentTest, TheProcessorChoicesAreTheDataModulesBelowTheScriptsSoundGenerator)
{
    // A table module beside the sine, in the root's gain chain, and a second script inside the
    // sine, whose nearest sound generator is the sine.
    root->getGainChain()->getHandler()->add (new KeyModulator (&mc, "Outer", 8, Modulation::Gain), nullptr);

    auto* inner = new JavascriptMidiProcessor (&mc, "Inner");
    inner->setOwnerSynth (sine);
    const auto wasCompiling = mc.isScriptCompilationEnabled();
    mc.setScriptCompilationEnabled (false);
    sine->getMidiProcessorChain()->getHandler()->add (inner, nullptr);
    mc.setScriptCompilationEnabled (wasCompiling);

    runInit ("const var T = Content.addTable(\"T\", 0, 0);\n");
    setCallback (Callback::onInit, "const var T = Content.addTable(\"T\", 0, 0);\nT.registerAtParent(0);\n", inner);
    ASSERT_TRUE (compile (inner).r.wasOk());

    auto* innerTable = dynamic_cast<ScriptTable*> (inner->getScriptingContent()->getComponent (juce::String ("T")));
    ASSERT_TRUE (table ("T") != nullptr && innerTable != nullptr);

    struct Case { const char* who; juce::StringArray options; juce::StringArray expected; };

    const Case cases[] = {
        // The root's script sees the whole tree; the inner script, which holds a table now,
        // is among the modules with tables.
        // In tree order: the root's chains before its children.
        { "root script", table ("T")->getOptionsForProperty ("processorId"), { " ", "Outer", "Inner", "Key" } },
        // The inner script sees the sine's modules only, itself among them.
        { "inner script", innerTable->getOptionsForProperty ("processorId"), { " ", "Inner", "Key" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.options.joinIntoString ("|"), c.expected.joinIntoString ("|")) << c.who;
}

} // namespace kobu::test
