// The grouped round-robin collector: a note-on is offered only the sounds of the sampler's
// current group, from the moment the collector is installed; the table follows "RRGroup"
// changes and nothing else; one install path serves it and the group manager.

#include "../SamplerVoiceTestHelpers.h"

#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/groups/ComplexGroupManager.h"
#include "modules/sampler/groups/GroupedRoundRobinCollector.h"

#include <vector>

namespace kobu::test
{
namespace
{

using namespace sampler;
using Collector = ModulatorSampler::GroupedRoundRobinCollector;

class GroupedRoundRobinCollectorTest : public SamplerVoiceFixture
{
protected:
    /** A ramp sample of a group whose every value is scale x its position. */
    juce::ValueTree rampSample (const juce::String& name, int group, float scale, int loKey = 0, int hiKey = 127)
    {
        auto s = makeSample (addRampFile (name, 4410, scale), loKey, hiKey, 60);
        s.setProperty ("RRGroup", group, nullptr);
        return s;
    }

    /** Groups 1 to 4 with the scales 1, 2, 4 and 8, one sample of group 0 (16) and one of
        group 5 (32), beyond the sampler's amount of 4.
    */
    void loadFourGroups()
    {
        getMap().loadFromTree (makeMap ("Four", { rampSample ("g1.wav", 1, 1.0f), rampSample ("g2.wav", 2, 2.0f),
                                                  rampSample ("g3.wav", 3, 4.0f), rampSample ("g4.wav", 4, 8.0f),
                                                  rampSample ("g0.wav", 0, 16.0f), rampSample ("g5.wav", 5, 32.0f) }, 4));
        ASSERT_EQ (sampler->getNumSamplerSounds(), 6);

        // Loading takes the largest group as the amount; the sampler's attribute sets it lower.
        sampler->setAttribute (ModulatorSampler::RRGroupAmount, 4.0f, dispatch::dontDispatch);
        ASSERT_EQ (sampler->getRRGroupAmount(), 4);
    }

    Collector* getCollector() const
    {
        return sampler->getGroupedRoundRobinCollector();
    }

    /** The sum of the scales of the samples that a note starts, read from its first value. */
    int renderNote (const KobuEvent& on)
    {
        const auto out = render ({ on });
        const int scales = juce::roundToInt (out.getSample (0, 0) / rampValue (0));
        render ({ noteOff (on.getNoteNumber(), on.getEventId()) });
        render();
        return scales;
    }

    /** The sounds the collector offers for a note-on, as indexes of the sampler's sounds. */
    std::vector<int> collect (const KobuEvent& on)
    {
        SynthStack<ModulatorSynthSound*> stack;
        getCollector()->collectSounds (on, stack);

        std::vector<int> indexes;

        for (auto* s : stack)
            for (int i = 0; i < sampler->getNumSamplerSounds(); ++i)
                if (sampler->getSamplerSound (i) == s)
                    indexes.push_back (i);

        return indexes;
    }
};

TEST_F (GroupedRoundRobinCollectorTest, ANoteIsOfferedOnlyTheSoundsOfTheCurrentGroup)
{
    loadFourGroups();
    sampler->setCurrentRRGroup (2);

    // No message loop runs between the installation and the notes: the first table is there.
    sampler->setSortByRRGroup (true);
    ASSERT_NE (getCollector(), nullptr);

    // The sampler no longer moves its group on: both notes play group 2.
    EXPECT_EQ (renderNote (noteOn (60, 1)), 2);
    EXPECT_EQ (renderNote (noteOn (60, 2)), 2);

    for (int group = 1; group <= 4; ++group)
    {
        sampler->setCurrentRRGroup (group);
        EXPECT_EQ (collect (noteOn (60, 3)), std::vector<int> ({ group - 1 })) << "group " << group;
    }

    // Sounds of group 0 or beyond the amount are in no list.
    EXPECT_EQ (getCollector()->getNumGroups(), 4);

    for (int group = 1; group <= 4; ++group)
        EXPECT_EQ (getCollector()->getNumSoundsInGroup (group), 1);

    sampler->setCurrentRRGroup (5);
    EXPECT_TRUE (collect (noteOn (60, 4)).empty());
}

TEST_F (GroupedRoundRobinCollectorTest, ATransposedNoteSelectsSoundsByItsUntransposedNumber)
{
    getMap().loadFromTree (makeMap ("Keys", { rampSample ("k60.wav", 1, 1.0f, 60, 60), rampSample ("k62.wav", 1, 2.0f, 62, 62) }));

    auto transposed = noteOn (60, 1);
    transposed.setTransposeAmount (2);

    // The synth's own search takes the transposed key ...
    EXPECT_EQ (renderNote (transposed), 2);

    // ... the collector the note number as it stands.
    sampler->setSortByRRGroup (true);
    EXPECT_EQ (collect (transposed), std::vector<int> ({ 0 }));
}

TEST_F (GroupedRoundRobinCollectorTest, OnlyAChangedRRGroupRebuildsTheTable)
{
    loadFourGroups();
    sampler->setSortByRRGroup (true);
    auto* collector = getCollector();
    ASSERT_NE (collector, nullptr);
    waitForMapNews();
    ASSERT_TRUE (runMessageLoopUntil ("the rebuilds of the installation", [collector] { return ! collector->isUpdatePending(); }));

    sampler->getSamplerSound (0)->setSampleProperty (SamplePropertyIds::Volume, -6, false);
    waitForMapNews();
    EXPECT_FALSE (collector->isUpdatePending());

    sampler->getSamplerSound (0)->setSampleProperty (SamplePropertyIds::RRGroup, 3, false);
    EXPECT_EQ (collector->getNumSoundsInGroup (1), 1) << "the table changes on the message thread";

    ASSERT_TRUE (runMessageLoopUntil ("the sound to move to group 3", [collector]
    {
        return collector->getNumSoundsInGroup (3) == 2 && collector->getNumSoundsInGroup (1) == 0;
    }));

    sampler->setCurrentRRGroup (3);
    EXPECT_EQ (collect (noteOn (60, 1)), std::vector<int> ({ 0, 2 }));
}

TEST_F (GroupedRoundRobinCollectorTest, ANewGroupAmountRebuildsTheTable)
{
    // A script that sorts first and then sets the group amount: the groups beyond the amount
    // the table was built with must play once the amount grows.
    loadFourGroups();
    sampler->setAttribute (ModulatorSampler::RRGroupAmount, 2.0f, dispatch::dontDispatch);
    sampler->setSortByRRGroup (true);
    auto* collector = getCollector();
    ASSERT_NE (collector, nullptr);
    ASSERT_EQ (collector->getNumGroups(), 2);

    sampler->setAttribute (ModulatorSampler::RRGroupAmount, 4.0f, dispatch::dontDispatch);
    ASSERT_TRUE (runMessageLoopUntil ("the table of four groups", [collector] { return collector->getNumGroups() == 4; }));

    sampler->setCurrentRRGroup (3);
    EXPECT_EQ (collect (noteOn (60, 1)), std::vector<int> ({ 2 }));
}

TEST_F (GroupedRoundRobinCollectorTest, BothKindsOfCollectorShareOneInstallPath)
{
    loadFourGroups();

    sampler->setSortByRRGroup (true);
    auto* first = getCollector();
    ASSERT_NE (first, nullptr);

    // The same wish again changes nothing.
    sampler->setSortByRRGroup (true);
    EXPECT_EQ (getCollector(), first);

    // Switching the group manager off leaves another kind of collector alone ...
    sampler->setUseComplexGroupManager (false);
    EXPECT_TRUE (sampler->isSortedByRRGroup());

    // ... switching it on replaces it, and sorting replaces the manager again.
    sampler->setUseComplexGroupManager (true);
    EXPECT_NE (sampler->getComplexGroupManager(), nullptr);
    EXPECT_FALSE (sampler->isSortedByRRGroup());

    sampler->setSortByRRGroup (true);
    EXPECT_TRUE (sampler->isSortedByRRGroup());
    EXPECT_EQ (sampler->getComplexGroupManager(), nullptr);

    // Without a collector the sampler searches all sounds and moves its group on again.
    sampler->setSortByRRGroup (false);
    EXPECT_FALSE (sampler->isSortedByRRGroup());
    EXPECT_EQ (sampler->getComplexGroupManager(), nullptr);
    sampler->setCurrentRRGroup (1);
    EXPECT_EQ (renderNote (noteOn (60, 1)), 2);
    EXPECT_EQ (renderNote (noteOn (60, 2)), 4);
}

} // namespace
} // namespace kobu::test
