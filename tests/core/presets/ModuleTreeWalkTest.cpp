#include "PresetTestHelpers.h"

#include "core/presets/ModuleTreeWalk.h"

namespace kobu::test
{

class ModuleTreeWalkTest : public PresetTest
{
};

// Ids repeat in a module tree (every sound generator has its own "GainModulation" chain): a
// search by id finds the module that comes first in the walk's order, a module before its
// children, whichever way it searches.
TEST_F (ModuleTreeWalkTest, FindingAnIdGivesTheFirstModuleOfThatIdInTheWalksOrder)
{
    const auto all = ModuleTreeWalk::collect (root.get());
    ASSERT_GT (all.size(), 3);

    juce::StringArray ids;
    bool anyRepeated = false;

    for (const auto& p : all)
    {
        anyRepeated = anyRepeated || ids.contains (p->getId());
        ids.addIfNotAlreadyThere (p->getId());
    }

    ASSERT_TRUE (anyRepeated) << "the tree has no repeated id to search for";

    for (const auto& id : ids)
    {
        Processor* first = nullptr;

        for (const auto& p : all)
        {
            if (p->getId() == id)
            {
                first = p.get();
                break;
            }
        }

        EXPECT_EQ (ModuleTreeWalk::findById (root.get(), id), first) << id;
    }

    // From a module inside the tree, only that module and those below it are searched.
    EXPECT_EQ (ModuleTreeWalk::findById (sine, "GainModulation"), sine->getChildProcessor (ModulatorSynth::GainModulation));
    EXPECT_EQ (ModuleTreeWalk::findById (sine, "Interface"), nullptr);
}

TEST_F (ModuleTreeWalkTest, AnEmptyOrUnknownIdOrNoRootFindsNothing)
{
    const struct { Processor* from; const char* id; bool found; } cases[] = {
        { root.get(), "",             false },
        { root.get(), "Nowhere",      false },
        { nullptr,    "Sine",         false },
        { root.get(), "Master Chain", true },
        { sine,       "Sine",         true },
    };

    for (const auto& c : cases)
    {
        auto* found = ModuleTreeWalk::findById (c.from, c.id);
        EXPECT_EQ (found != nullptr, c.found) << c.id;

        if (found != nullptr)
        {
            EXPECT_EQ (found->getId(), juce::String (c.id));
        }
    }
}

} // namespace kobu::test
