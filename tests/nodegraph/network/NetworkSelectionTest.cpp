// The graph editor's selection in the network: plain, shift and command clicks, a second
// click on the only selected node, nodes inside a selected container, the listeners.

#include "NetworkModelHelpers.h"

#include <utility>
#include <vector>

namespace vantra
{

using namespace modeltest;

namespace
{
    // The node inside is a child of box, which lets a case select a container and then click a
    // node it already covers. The nodes a and b are plain siblings at the same level.
    const char* selectionNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="a" FactoryPath="math.mul"/>
      <Node ID="b" FactoryPath="math.add"/>
      <Node ID="box" FactoryPath="container.chain">
        <Nodes><Node ID="inside" FactoryPath="math.mul"/></Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    struct CountingListener : public DspNetwork::SelectionListener
    {
        void selectionChanged (const juce::Array<juce::WeakReference<NodeBase>>& s) override
        {
            ++calls;
            lastSize = s.size();
        }

        // No selection has the size -1, so a case that ends with nothing selected still fails if
        // the listener was never called.
        int calls = 0, lastSize = -1;
    };
} // namespace

TEST (NetworkSelection, ClicksFollowTheEditorsRules)
{
    using Mods = DspNetwork::SelectionModifiers;

    // The first flag is shift, the second command and the fourth alt; plain leaves all of them at
    // their defaults.
    const Mods plain, shift { true, false, false, false }, command { false, true, false, false },
               alt { false, false, false, true };

    // Each case replays its clicks in order and lists what must remain. In "command toggles", the
    // plain click gives a, the command click on b gives a and b, and the command click on a
    // removes it again, leaving b.
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, Mods>> clicks;   // nullptr: a click on no node
        std::vector<const char*> selected;
    } cases[] = {
        { "a plain click selects one", { { "a", plain }, { "b", plain } }, { "b" } },
        { "shift adds", { { "a", plain }, { "b", shift } }, { "a", "b" } },
        { "command toggles", { { "a", plain }, { "b", command }, { "a", command } }, { "b" } },
        { "the only selected node clicked again", { { "a", plain }, { "a", plain } }, {} },
        { "nothing clicked with one selected", { { "a", plain }, { nullptr, plain } }, {} },
        { "a plain click on one of two keeps it alone", { { "a", plain }, { "b", shift }, { "a", plain } }, { "a" } },
        { "a selected container covers its nodes", { { "box", plain }, { "inside", shift } }, { "box" } },
        { "any modifier counts", { { "box", plain }, { "inside", alt } }, { "box" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The registry reference, network and listener are new for each case, so no selection
        // carries over.
        NodePropertyRegistry::ScopedReference registry;
        DspNetwork network (parseNetwork (selectionNetwork), nullptr);
        CountingListener listener;
        network.addSelectionListener (&listener);

        for (const auto& [id, mods] : c.clicks)
            network.addToSelection (id != nullptr ? network.getNodeWithId (id) : nullptr, mods);

        // The size check together with the membership checks below pins the exact set, but not its
        // order. It is an ASSERT, so a wrong size ends the whole test and later cases do not run.
        ASSERT_EQ (network.getSelection().size(), (int) c.selected.size());

        for (const auto* id : c.selected)
            EXPECT_TRUE (network.isSelected (network.getNodeWithId (id))) << id;

        EXPECT_EQ (listener.lastSize, (int) c.selected.size()) << "the listener was told";
        // The listener is declared after the network and so is destroyed before it; it has to be
        // unregistered while both exist.
        network.removeSelectionListener (&listener);
    }
}

TEST (NetworkSelection, DeselectingTellsTheListenersOnlyOfChanges)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (selectionNetwork), nullptr);
    CountingListener listener;
    network.addSelectionListener (&listener);

    auto* a = network.getNodeWithId ("a");
    network.addToSelection (a, {});
    // The node b was never selected, so this must not notify. The single call counted below comes
    // from selecting a.
    network.deselect (network.getNodeWithId ("b"));
    EXPECT_EQ (listener.calls, 1);

    network.deselect (a);
    EXPECT_FALSE (network.isSelected (a));
    EXPECT_EQ (listener.calls, 2);

    // The selection became empty when a was deselected, so the count has to stay at 2.
    network.deselectAll();
    EXPECT_EQ (listener.calls, 2) << "already empty";
    network.removeSelectionListener (&listener);
}

} // namespace vantra
