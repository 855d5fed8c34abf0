// New ids for inserted modules, removed properties of module states, and the workbench
// setting ids.

#include "core/modules/Chain.h"
#include "core/modules/Processor.h"
#include "core/presets/ModuleStateHelpers.h"
#include "frontend/controller/MainController.h"

#include <gtest/gtest.h>

namespace kobu::test
{

/** A module of a chosen type that is also a chain: its child processors are its chain
    modules, then the members of its own chain.
*/
class IdTestModule : public Processor,
                     public Chain
{
public:
    IdTestModule (MainController* mc, const juce::String& id, const juce::Identifier& t)
        : Processor (mc, id, 1), type (t), handler (*this)
    {
    }

    /** Adds a chain module (a child processor that is a chain) and returns it. */
    IdTestModule* addChain (const juce::String& id)
    {
        return chains.add (new IdTestModule (getMainController(), id, "TestChain"));
    }

    /** Adds a member to this module's own chain and returns it. */
    IdTestModule* addMember (const juce::String& id, const juce::Identifier& memberType)
    {
        return members.add (new IdTestModule (getMainController(), id, memberType));
    }

    juce::Identifier getType() const override           { return type; }
    juce::String getDescription() const override        { return "id test module"; }
    float getAttribute (int) const override             { return 0.0f; }
    void setInternalAttribute (int, float) override     {}

    Processor* getChildProcessor (int index) override
    {
        return index < chains.size() ? chains[index] : members[index - chains.size()];
    }

    const Processor* getChildProcessor (int index) const override
    {
        return const_cast<IdTestModule*> (this)->getChildProcessor (index);
    }

    int getNumChildProcessors() const override
    {
        return chains.size() + members.size();
    }

    Processor* getParentProcessor() override                { return this; }
    const Processor* getParentProcessor() const override    { return this; }
    Handler* getHandler() override                          { return &handler; }
    const Handler* getHandler() const override              { return &handler; }
    void setFactoryType (FactoryType*) override             {}
    FactoryType* getFactoryType() const override            { return nullptr; }

    juce::OwnedArray<IdTestModule> chains, members;

private:
    struct MemberHandler : public Chain::Handler
    {
        explicit MemberHandler (IdTestModule& o) : owner (o) {}

        void add (Processor*, Processor*) override          {}
        void remove (Processor*, bool) override              {}
        Processor* getProcessor (int i) override             { return owner.members[i]; }
        const Processor* getProcessor (int i) const override { return owner.members[i]; }
        int getNumProcessors() const override                { return owner.members.size(); }
        void clear() override                                {}

        IdTestModule& owner;
    };

    const juce::Identifier type;
    MemberHandler handler;
};

TEST (ModuleIdHelpers, InsertedModulesAreNumberedAfterTheModulesBeforeThem)
{
    MainController mc;

    // Root (a synth chain)
    //   Midi (chain): Script4
    //   Gen1 (generator)
    //     FX (chain): Delay5 (with its own chain "Inner": Inner5)
    //   Group (synth group)
    //     GroupFX (chain): Delay1
    //     Gen7 (generator)
    //       FX (chain): Delay8
    IdTestModule root (&mc, "Root", "SynthChain");
    mc.setMainSynthChain (&root);

    root.addChain ("Midi")->addMember ("Script4", "Script");

    auto* gen1 = root.addMember ("Gen1", "Generator");
    auto* delay5 = gen1->addChain ("FX")->addMember ("Delay5", "Delay");
    auto* inner = delay5->addChain ("Inner")->addMember ("Inner5", "Delay");

    auto* group = root.addMember ("Group", "SynthGroup");
    auto* groupDelay = group->addChain ("GroupFX")->addMember ("Delay1", "Delay");
    auto* gen7 = group->addMember ("Gen7", "Generator");
    auto* gen7Delay = gen7->addChain ("FX")->addMember ("Delay8", "Delay");

    // A container: itself, then its child generators, each with the members of its chains.
    makeModuleIdsUnique (group);

    EXPECT_EQ (group->getId(), "Group1");          // no number: the base itself, then 1
    EXPECT_EQ (gen7->getId(), "Gen2");             // Gen1 comes before it
    EXPECT_EQ (gen7Delay->getId(), "Delay3");      // Delay5 and Delay1 come before it
    EXPECT_EQ (groupDelay->getId(), "Delay1");     // the group's own chain keeps its ids

    // Any other module: itself and the direct members of its chains, nothing deeper; only the
    // modules before it count, so a later "Delay1" does not stop the first Delay.
    makeModuleIdsUnique (gen1);

    EXPECT_EQ (gen1->getId(), "Gen1");
    EXPECT_EQ (delay5->getId(), "Delay1");
    EXPECT_EQ (inner->getId(), "Inner5");

    // The root keeps its id.
    makeModuleIdsUnique (&root);
    EXPECT_EQ (root.getId(), "Root");

    mc.setMainSynthChain (nullptr);
}

TEST (ModuleIdHelpers, RemovedPropertiesAreRecordedByTheirPathOfTypes)
{
    juce::ValueTree root ("A");
    root.setProperty ("p", 1, nullptr);
    root.setProperty ("keep", 0, nullptr);

    juce::ValueTree first ("B"), second ("B"), deeper ("C");
    first.setProperty ("p", 2, nullptr);
    second.setProperty ("p", 3, nullptr);
    deeper.setProperty ("p", 4, nullptr);
    second.appendChild (deeper, nullptr);
    root.appendChild (first, nullptr);
    root.appendChild (second, nullptr);

    struct Counter : public juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++numChanges; }
        int numChanges = 0;
    } counter;

    root.addListener (&counter);

    juce::NamedValueSet removed;
    removeAndRecordProperty (removed, {}, root, "p");

    EXPECT_FALSE (root.hasProperty ("p"));
    EXPECT_FALSE (first.hasProperty ("p"));
    EXPECT_FALSE (deeper.hasProperty ("p"));
    EXPECT_TRUE (root.hasProperty ("keep"));
    EXPECT_EQ (counter.numChanges, 4);

    // Trees reached through the same types share a key: the last value stays.
    ASSERT_EQ (removed.size(), 3);
    EXPECT_EQ ((int) removed["A:p"], 1);
    EXPECT_EQ ((int) removed["A:B:p"], 3);
    EXPECT_EQ ((int) removed["A:B:C:p"], 4);

    // A module state's own id: no separator before the root's type.
    juce::ValueTree state ("Processor");
    state.setProperty ("ID", "Sampler1", nullptr);
    juce::NamedValueSet ids;
    removeAndRecordProperty (ids, {}, state, "ID");
    EXPECT_EQ (ids.getName (0).toString(), "Processor:ID");

    // Nothing to remove, or no tree: nothing changes.
    counter.numChanges = 0;
    removeAndRecordProperty (removed, {}, root, "missing");
    removeAndRecordProperty (removed, {}, juce::ValueTree(), "p");
    EXPECT_EQ (counter.numChanges, 0);
    EXPECT_EQ (removed.size(), 3);
}

TEST (ModuleIdHelpers, WorkbenchSettingIds)
{
    const juce::Array<juce::Identifier> expected { "PlayOnRecompile", "AddFade" };
    EXPECT_EQ (KobuSettings::getBrelWorkbenchSettingIds(), expected);
}

} // namespace kobu::test
