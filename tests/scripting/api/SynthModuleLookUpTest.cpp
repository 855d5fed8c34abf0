// The Synth object's look-ups by id walk the tree as it is at the call: after a module is
// removed, added, renamed or moved they find what the tree holds then, the first module of
// their kind in walk order (the root, then the children depth first), never a module of
// another kind with the id.

#include "../objects/ModuleHandleTestHelpers.h"

#include "core/modules/ProcessorHelpers.h"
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

} // namespace kobu::test
