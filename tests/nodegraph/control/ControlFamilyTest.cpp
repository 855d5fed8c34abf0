// The "control" family as a whole: every id in the order of the family's table, and which of
// them have a 256-voice form.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/Factory.h"

#include <gtest/gtest.h>

namespace vantra::control
{

// Builds the factory without a network, reads its mono and poly lists as id strings, and checks
// both against one hand-written table: the mono list must equal it, and the poly list must be a
// subset in the same order.
TEST (ControlFamily, ListsItsNodesInTheOrderOfItsTable)
{
    // Declared before the factory, so it is destroyed after it.
    NodePropertyRegistry::ScopedReference registry;
    Factory f (nullptr);

    auto idsOf = [] (const juce::Array<NodeFactory::Item>& items)
    {
        juce::StringArray ids;

        for (const auto& item : items)
            ids.add (item.id.toString());

        return ids;
    };

    const juce::StringArray table {
        "bipolar", "blend", "intensity", "pma", "pma_unscaled", "minmax", "logic_op", "bang", "compare", "change",
        "delay_cable", "pack_resizer", "branch_cable", "pack2_writer", "pack3_writer", "pack4_writer", "pack5_writer",
        "pack6_writer", "pack7_writer", "pack8_writer", "sliderbank", "cable_pack", "cable_table", "normaliser",
        "unscaler", "locked_mod", "locked_mod_unscaled", "random", "input_toggle", "converter", "clone_forward",
        "clone_cable", "clone_pack", "xfader", "xy", "resetter", "smoothed_parameter", "smoothed_parameter_unscaled",
        "midi", "timer", "midi_cc", "voice_bang", "file_analyser", "tempo_sync", "transport", "ppq"
    };

    const auto mono = idsOf (f.getMonoNodes());
    const auto poly = idsOf (f.getPolyNodes());

    // Joined into one string, so a missing, extra or moved id fails and the message shows both
    // whole lists.
    EXPECT_EQ (mono.joinIntoString (" "), table.joinIntoString (" "));
    EXPECT_EQ (mono.size(), 46);
    // With 46 mono ids this leaves 19 poly ones; a mismatch prints them.
    EXPECT_EQ (mono.size() + poly.size(), 65) << poly.joinIntoString (" ");

    // The 256-voice forms keep the table's order too.
    int last = -1;

    for (const auto& id : poly)
    {
        const int index = table.indexOf (id);
        // Strictly greater, so a repeated id fails as well as a misplaced one. An id not in the
        // table gives -1, which can't exceed last even at its starting value of -1.
        EXPECT_GT (index, last) << id;
        last = index;
    }
}

} // namespace vantra::control
