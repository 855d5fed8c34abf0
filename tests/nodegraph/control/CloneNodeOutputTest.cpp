// The clone control nodes over an output of another kind than the run-time holder (as a
// compiled network gives them): which clones each change sends, in which order, and with
// which value.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/clone/clone_cable.h"
#include "nodegraph/control/clone/clone_forward.h"
#include "nodegraph/control/clone/clone_pack.h"
#include "nodegraph/control/duplilogic/dynamic.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vantra::clonenodeoutputtest
{

namespace
{
    /** An output that records every (clone, value) it is asked to send. */
    struct RecordingOutput
    {
        // Appends instead of overwriting, so order, repeats and values all stay visible. The tests
        // clear the list before a step to see that step's sends alone.
        void callEachClone (int cloneIndex, double value)   { sent.emplace_back (cloneIndex, value); }

        // Drops the values and keeps order and duplicates, so one comparison covers which clones
        // were sent and in which sequence.
        std::vector<int> clones() const
        {
            std::vector<int> result;

            for (auto& s : sent)
                result.push_back (s.first);

            return result;
        }

        std::vector<std::pair<int, double>> sent;
    };

    using Cable = control::clone_cable<RecordingOutput, duplilogic::dynamic>;
    using Forward = control::clone_forward<RecordingOutput>;
    using Pack = control::clone_pack<RecordingOutput>;
} // namespace

TEST (CloneNodeOutput, TheCableResendsEveryCloneOnEveryChange)
{
    NodePropertyRegistry::ScopedReference registry;
    Cable cable;
    auto& out = cable.getParameter();

    cable.setValue (0.5);
    EXPECT_TRUE (out.sent.empty()) << "no clone count yet";

    // "Harmonics" multiplies the value by clone index + 1, so each clone has a value of its own:
    // 0.1 gives 0.1, 0.2 and 0.3. A swapped index would show.
    cable.getLogic().setMode ("Mode", "Harmonics");
    cable.setNumClones (3.0);
    // Drops whatever the mode and count changes sent, so that the size of 3 below counts only the
    // sends of setValue.
    out.sent.clear();
    cable.setValue (0.1);
    ASSERT_EQ (out.sent.size(), 3u);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (out.sent[(size_t) i].first, i);
        EXPECT_NEAR (out.sent[(size_t) i].second, 0.1 * (i + 1), 1e-12);
    }

    out.sent.clear();
    cable.setNumClones (3.0);
    EXPECT_TRUE (out.sent.empty()) << "the count it has already";

    cable.setGamma (0.4);
    EXPECT_EQ (out.clones(), (std::vector<int> { 0, 1, 2 }));
}

TEST (CloneNodeOutput, TheForwardNodeSendsItsInputFromTheFirstClone)
{
    NodePropertyRegistry::ScopedReference registry;
    Forward forward;
    auto& out = forward.getParameter();

    forward.setValue (3.5);
    EXPECT_TRUE (out.sent.empty());

    forward.numClonesChanged (2);
    forward.numClonesChanged (5);
    // The count of 2 sends clones 0 and 1. The count of 5 starts again at clone 0 and does not
    // stop at the three added ones, which makes seven entries.
    EXPECT_EQ (out.clones(), (std::vector<int> { 0, 1, 0, 1, 2, 3, 4 }));

    for (auto& s : out.sent)
        EXPECT_DOUBLE_EQ (s.second, 3.5) << "unscaled, whatever it is";

    out.sent.clear();
    // A count of 0 is raised to 1, so clone 0 is still sent.
    forward.numClonesChanged (0);
    EXPECT_EQ (forward.getNumClones(), 1);
    EXPECT_EQ (out.clones(), (std::vector<int> { 0 }));
}

TEST (CloneNodeOutput, ThePackSendsOnlyTheClonesACountAdds)
{
    NodePropertyRegistry::ScopedReference registry;
    Pack pack;
    auto& out = pack.getParameter();

    juce::ReferenceCountedObjectPtr<kobu::SliderPackData> sliders (new kobu::SliderPackData());
    sliders->setNumSliders (8);

    for (int i = 0; i < 8; ++i)
        sliders->setValue (i, 0.1f * (float) (i + 1), juce::dontSendNotification);

    pack.setExternalData (brel::ExternalData (sliders.get()), 0);
    EXPECT_EQ (out.clones(), (std::vector<int> { 0 })) << "one clone at first";

    pack.setNumClones (3.0);
    out.sent.clear();
    pack.setValue (1.0);
    ASSERT_EQ (out.sent.size(), 3u);
    // Clone 2 gets the third slider, 0.3, times the value 1.0. The sliders hold floats, hence the
    // wider tolerance than for the cable.
    EXPECT_NEAR (out.sent[2].second, 0.3, 1e-6);

    out.sent.clear();
    // Going from 3 to 5 sends clones 3 and 4 only; clones 0 to 2 have their values already.
    pack.setNumClones (5.0);
    EXPECT_EQ (out.clones(), (std::vector<int> { 3, 4 }));

    out.sent.clear();
    pack.setNumClones (2.0);
    pack.setNumClones (2.9);
    EXPECT_TRUE (out.sent.empty()) << "a smaller count sends nothing; 2.9 is 2";
    EXPECT_EQ (pack.getNumClones(), 2);

    // With 4 sliders and 6 clones only clones 0 ... 3 are sent.
    sliders->setNumSliders (4);
    // The data is handed over again after the resize, before the count exceeds the number of
    // sliders.
    pack.setExternalData (brel::ExternalData (sliders.get()), 0);
    pack.numClonesChanged (6);
    out.sent.clear();
    // The value scales the sliders, so 0.0 turns each sent value into exactly 0 whatever the
    // slider holds.
    pack.setValue (0.0);
    EXPECT_EQ (out.clones(), (std::vector<int> { 0, 1, 2, 3 }));

    for (auto& s : out.sent)
        EXPECT_DOUBLE_EQ (s.second, 0.0);
}

} // namespace vantra::clonenodeoutputtest
