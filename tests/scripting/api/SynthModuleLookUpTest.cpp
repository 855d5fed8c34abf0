// The Synth object's look-ups by id walk the tree as it is at the call: after a module is
// removed, added, renamed or moved they find what the tree holds then, the first module of
// their kind in walk order (the root, then the children depth first), never a module of
// another kind with the id. The data-holder look-ups pass over a module of the id that lacks
// what they need, or take any holder of the id.

#include "../objects/ModuleHandleTestHelpers.h"

#include "core/modules/ProcessorHelpers.h"
#include "modules/effects/AnalyserEffect.h"
#include "modules/modulators/MatrixModulator.h"
#include "scripting/api/ScriptingApiSynth.h"
#include "scripting/objects/ScriptingModuleHandle.h"

#include <functional>

namespace kobu::test
{

class SynthModuleLookUpTest : public ModuleHandleTest
{
protected:
    /** The module of the handle that the look-up expression gives in onInit. */
    Processor* lookUp (const juce::String& expression)
    {
        compileOnInit ("const var found = " + expression + ";");
        auto* handle = ScriptingObjects::ScriptingModuleHandle::fromVar (eval ("found"));
        EXPECT_NE (handle, nullptr) << expression;
        return handle != nullptr ? handle->getModule() : nullptr;
    }

    /** "Globals.lastReport()": the last silent report of the script's Synth object, as the
        script reads it between its calls.
    */
    void installLastReport()
    {
        auto* p = script;

        mc.getGlobalVariableObject()->setMethod ("lastReport", [p] (const juce::var::NativeFunctionArgs&)
        {
            auto* synth = p->getSynthObject();
            return juce::var (synth != nullptr ? synth->getLastSilentReport() : juce::String ("no Synth object"));
        });
    }

    /** The first effect with the id in the walk over the whole tree. */
    Processor* firstEffectInWalk (const juce::String& id)
    {
        ProcessorHelpers::ProcessorList list;
        ProcessorHelpers::collectAllOfType<EffectProcessor> (list, root.get());

        for (auto& p : list)
            if (p != nullptr && p->getId() == id)
                return p.get();

        return nullptr;
    }
};

TEST_F (SynthModuleLookUpTest, FindsWhatTheTreeHoldsAfterEachChange)
{
    // The steps change one tree one after the other; each looks up once before its change
    // too, so that anything kept from an earlier look-up would show.
    struct Step
    {
        const char* name;
        const char* expression;
        std::function<Processor*()> change;
    };

    const Step steps[] = {
        { "RemovedEffect", "Synth.getEffect('Gain')", [this]() -> Processor*
            {
                removeAndDelete (root->getEffectChain(), gain);
                gain = nullptr;
                return nullptr;
            } },
        { "AnotherEffectWithTheRemovedId", "Synth.getEffect('Gain')", [this]() -> Processor*
            {
                return addEffect (new GainEffect (&mc, "Gain"));
            } },
        { "RenamedEffectByItsOldId", "Synth.getEffect('Slot 2')", [this]() -> Processor*
            {
                slot2->setId ("Renamed");
                return nullptr;
            } },
        { "RenamedEffectByItsNewId", "Synth.getEffect('Renamed')", [this]() -> Processor*
            {
                return slot2;
            } },
        { "SameIdInAChildSynthAndTheRoot", "Synth.getEffect('Twin')", [this]() -> Processor*
            {
                auto* inRoot = addEffect (new GainEffect (&mc, "Twin"));
                auto* inSine = new GainEffect (&mc, "Twin");
                sine->getEffectChain()->getHandler()->add (inSine, nullptr);
                auto* expected = firstEffectInWalk ("Twin");
                EXPECT_TRUE (expected == inRoot || expected == inSine);
                return expected;
            } },
        { "SlotAddedAfterTheFirstLookUp", "Synth.getSlotFX('Slot 3')", [this]() -> Processor*
            {
                return addEffect (new HardcodedMasterFX (&mc, "Slot 3"));
            } },
        { "RemovedSlot", "Synth.getSlotFX('Slot 1')", [this]() -> Processor*
            {
                removeAndDelete (root->getEffectChain(), slot1);
                slot1 = nullptr;
                return nullptr;
            } },
        // A module of another kind that has the id comes first in the walk: the slot is found.
        { "SlotBehindAnotherKindWithItsId", "Synth.getSlotFX('Shared')", [this]() -> Processor*
            {
                lfo->setId ("Shared");
                holder->setId ("Shared");
                return holder;
            } },
        { "AnEffectBehindAModulatorWithItsId", "Synth.getEffect('Shared')", [this]() -> Processor*
            {
                return holder;
            } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);

        lookUp (step.expression);

        auto* expected = step.change();
        EXPECT_EQ (lookUp (step.expression), expected);
    }
}

TEST_F (SynthModuleLookUpTest, DataHolderLookUpsPassOverModulesWithoutTheirData)
{
    // A slot without a network holds no display buffer; an analyser of the same id later in
    // the walk does. A matrix modulator holds data without being a module with data objects.
    slot2->setId ("Twin");
    auto* analyser = addEffect (new AnalyserEffect (&mc, "Twin"));
    addEffect (new AnalyserEffect (&mc, "Scope"));
    ASSERT_GT (analyser->getNumDataObjects (brel::ExternalData::DataType::DisplayBuffer), 0);
    ASSERT_EQ (slot2->getNumDataObjects (brel::ExternalData::DataType::DisplayBuffer), 0);

    auto* matrix = new MatrixModulator (&mc, "Matrix", 8, Modulation::Gain);
    sine->getGainChain()->getHandler()->add (matrix, nullptr);

    struct Case
    {
        const char* expression;
        bool exists;
        const char* what;
    };

    const Case cases[] = {
        { "Synth.getDisplayBufferSource('Twin').getDisplayBuffer(0)",  true,  "the analyser's buffer, past the slot" },
        { "Synth.getDisplayBufferSource('Scope').getDisplayBuffer(0)", true,  "an analyser alone" },
        { "Synth.getDisplayBufferSource('Slot 1')",                    false, "a slot without a network" },
        { "Synth.getDisplayBufferSource('Gain')",                      false, "a module without data" },
        { "Synth.getTableProcessor('Matrix')",                         true,  "the matrix modulator" },
        { "Synth.getSliderPackProcessor('Matrix')",                    true,  "the matrix modulator" },
        { "Synth.getTableProcessor('Slot 1')",                         true,  "a slot, whatever it holds" },
        { "Synth.getTableProcessor('Gain')",                           false, "a module that holds no data" },
    };

    juce::String code;

    for (int i = 0; i < juce::numElementsInArray (cases); ++i)
        code << "const var found" << i << " = " << cases[i].expression << ";\n";

    // The slot of the id that the first look-up passed over was reported.
    installLastReport();
    code = code.replaceFirstOccurrenceOf ("\n", "\nconst var passedOver = Globals.lastReport();\n");
    compileOnInit (code);
    EXPECT_EQ (eval ("passedOver").toString(), "No display buffer available");

    for (int i = 0; i < juce::numElementsInArray (cases); ++i)
    {
        const auto v = eval ("found" + juce::String (i));
        auto* object = dynamic_cast<ConstScriptingObject*> (v.getObject());
        EXPECT_EQ (object != nullptr && object->objectExists(), cases[i].exists) << cases[i].expression << ": " << cases[i].what;
    }

    // After onInit every one of them has no module.
    EXPECT_FALSE (dynamic_cast<ConstScriptingObject*> (eval ("Synth.getTableProcessor('Matrix')").getObject())->objectExists());
}

TEST_F (SynthModuleLookUpTest, EachLookUpReportsSilentlyWhatItMissed)
{
    // The reports are silent: the script goes on, and the text stays as the Synth object's
    // last report. The first group runs in onInit, the second after it.
    struct Case
    {
        const char* expression;
        juce::String report;
    };

    const auto chainId = root->getGainChain()->getId();

    const Case inOnInit[] = {
        { "Synth.getEffect('Nowhere')",                 "Nowhere was not found. " },
        { "Synth.getEffect('LFO')",                     "LFO was not found. " },
        { "Synth.getSlotFX('Gain')",                    "Gain was not found. " },
        { "Synth.getModulator('Nowhere')",              "Nowhere was not found. " },
        { "Synth.getChildSynth('Nowhere')",             "Nowhere was not found. " },
        { "Synth.getSampler('Sine')",                   "Sine was not found. " },
        { "Synth.getTableProcessor('Gain')",            "Gain was not found. " },
        { "Synth.getSliderPackProcessor('Nowhere')",    "Nowhere was not found. " },
        { "Synth.getMidiProcessor('Script')",           "You can't get a reference to yourself!" },
        { "Synth.getDisplayBufferSource('Slot 1')",     "Slot 1 was not found. " },
        { "Synth.getMidiPlayer('Nowhere')",             "Nowhere is not a MIDI Player" },
        { "Synth.getMidiPlayer('Gain')",                "Gain is not a MIDI Player" },
        { "Synth.getRoutingMatrix('Nowhere')",          "Nowhere does not have a routing matrix" },
        { "Synth.getWavetableController('Nowhere')",    "Nowhere was not found" },
        { "Synth.getModulatorIndex(1, 'LFO')",          "Modulator LFO was not found in " + chainId },
    };

    const Case afterOnInit[] = {
        { "Synth.getEffect('Gain')",                    "Call of getEffect() outside of onInit callback" },
        { "Synth.getSlotFX('Slot 1')",                  "Call of getSlotFX() outside of onInit callback" },
        { "Synth.getModulator('LFO')",                  "Call of getModulator() outside of onInit callback" },
        { "Synth.getMidiProcessor('Nowhere')",          "Call of getMidiProcessor() outside of onInit callback" },
        { "Synth.getChildSynth('Sine')",                "Call of getChildSynth() outside of onInit callback" },
        { "Synth.getChildSynthByIndex(0)",              "Call of getChildSynth() outside of onInit callback" },
        { "Synth.getSampler('Sine')",                   "Call of getSampler() outside of onInit callback" },
        { "Synth.getTableProcessor('Gain')",            "Call of getScriptingTableProcessor() outside of onInit callback" },
        { "Synth.getSliderPackProcessor('Gain')",       "Call of getSliderPackProcessor() outside of onInit callback" },
        { "Synth.getDisplayBufferSource('Gain')",       "Call of getDisplayBufferSource() outside of onInit callback" },
    };

    installLastReport();
    juce::String code ("const var reports = [];\n");

    for (const auto& c : inOnInit)
        code << c.expression << ";\nreports.push(Globals.lastReport());\n";

    compileOnInit (code);

    const auto reports = eval ("reports");

    for (int i = 0; i < juce::numElementsInArray (inOnInit); ++i)
        EXPECT_EQ (reports[i].toString(), inOnInit[i].report) << inOnInit[i].expression;

    auto* synth = script->getSynthObject();
    ASSERT_NE (synth, nullptr);

    for (const auto& c : afterOnInit)
    {
        eval (c.expression);
        EXPECT_EQ (synth->getLastSilentReport(), c.report) << c.expression;
    }
}

} // namespace kobu::test
