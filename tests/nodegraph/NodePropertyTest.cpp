// Node properties bound to a node's tree: finding or creating the entry (undoably), the change
// callback, and storing a value without hearing it back.

#include "nodegraph/NodeProperty.h"

#include <gtest/gtest.h>

namespace vantra
{

namespace node_property_test
{

// Stands in for a node whose properties are children of "Properties", found by their "ID". The
// tree starts without that child, so a test can let initialise() create it or append one
// beforehand to play a stored state.
struct PropertyOwner : public ObjectWithValueTree
{
    juce::ValueTree getValueTree() const override       { return tree; }
    juce::UndoManager* getUndoManager() const override  { return &undoManager; }

    juce::ValueTree entry (const juce::String& id) const
    {
        // Both lookups give an invalid tree when nothing matches, so a missing entry shows as
        // isValid() being false.
        return tree.getChildWithName ("Properties").getChildWithProperty ("ID", id);
    }

    juce::ValueTree tree { "Node" };
    // Mutable because the const getUndoManager() hands out a non-const pointer to it.
    mutable juce::UndoManager undoManager;
};

// Added to the node's root, it also hears changes in the entries below, since a ValueTree reports
// property changes to its parents' listeners too.
struct ChangeCounter : public juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override  { ++count; }
    int count = 0;
};

} // namespace node_property_test

using namespace node_property_test;

TEST (NodeProperty, BindingCreatesTheEntryWithItsDefaultUndoably)
{
    PropertyOwner owner;
    NodePropertyT<juce::String> mode ("Mode", "Linear Ramp");
    mode.initialise (&owner);

    auto e = owner.entry ("Mode");
    ASSERT_TRUE (e.isValid());
    EXPECT_EQ (e["Value"].toString(), "Linear Ramp");
    EXPECT_EQ (mode.getValue(), "Linear Ramp");

    // No new transaction was begun after binding, so adding "Properties" and adding the entry form
    // one step, and a single undo takes both away.
    owner.undoManager.undo();
    EXPECT_FALSE (owner.tree.getChildWithName ("Properties").isValid());
}

TEST (NodeProperty, StoredValueWinsAndTwoPropertiesShareOneEntry)
{
    PropertyOwner owner;
    juce::ValueTree properties ("Properties");
    // The stored 4 differs from both defaults, 2 and 3, so neither property can pass by returning
    // its own.
    properties.appendChild (juce::ValueTree ("Property", { { "ID", "NumParameters" }, { "Value", 4 } }), nullptr);
    owner.tree.appendChild (properties, nullptr);

    NodePropertyT<int> a ("NumParameters", 2), b ("NumParameters", 3);
    a.initialise (&owner);
    b.initialise (&owner);

    EXPECT_EQ (a.getValue(), 4);
    EXPECT_EQ (b.getValue(), 4);
    // ValueTree compares by identity, not by content: equal here means one shared entry.
    EXPECT_EQ (a.getPropertyTree(), b.getPropertyTree());
    EXPECT_EQ (owner.tree.getChildWithName ("Properties").getNumChildren(), 1);
}

TEST (NodeProperty, CallbackRunsOnChangesAndWhenAskedToSendNow)
{
    PropertyOwner owner;
    NodePropertyT<juce::String> mode ("Mode", "A");
    mode.initialise (&owner);

    juce::StringArray seen;
    // The id is that of the changed tree property, "Value", not the "Mode" that names the entry.
    auto callback = [&seen] (const juce::Identifier& id, const juce::var& v) { seen.add (id.toString() + "=" + v.toString()); };

    mode.setCallback (callback, false);
    EXPECT_TRUE (seen.isEmpty());

    // The new callback replaces the one before: sending now adds "Value=A" and the write below
    // adds "Value=B" once, where two live callbacks would add it twice.
    mode.setCallback (callback, true);
    owner.entry ("Mode").setProperty ("Value", "B", nullptr);
    EXPECT_EQ (seen, (juce::StringArray { "Value=A", "Value=B" }));
    EXPECT_EQ (mode.getValue(), "B");

    NodePropertyT<juce::String> other ("Other", "x");
    other.setCallback ({}, true);                   // an empty callback: nothing to call
}

TEST (NodeProperty, StoreValueIsNotHeardBackButOthersHearIt)
{
    PropertyOwner owner;
    NodePropertyT<int> count ("NumParameters", 1);
    count.initialise (&owner);

    int calls = 0;
    count.setCallback ([&calls] (const juce::Identifier&, const juce::var&) { ++calls; }, false);

    ChangeCounter others;
    owner.tree.addListener (&others);

    count.storeValue (2, &owner.undoManager);
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (others.count, 1);
    EXPECT_EQ (count.getValue(), 2);
    EXPECT_EQ ((int) owner.entry ("NumParameters")["Value"], 2);

    // Setting the value it had before the store is a change the property must see.
    owner.entry ("NumParameters").setProperty ("Value", 1, nullptr);
    // A property still comparing with the 1 it held before the store would take this write for no
    // change and leave calls at 0.
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (count.getValue(), 1);

    // The counter is destroyed before the owner, whose tree must not keep a pointer to it.
    owner.tree.removeListener (&others);
}

TEST (NodeProperty, AStoredValueThatIsUndoneAndRedoneIsHeardBothTimes)
{
    PropertyOwner owner;
    NodePropertyT<juce::String> mode ("Mode", "Linear");
    mode.initialise (&owner);

    juce::StringArray heard;
    mode.setCallback ([&heard] (const juce::Identifier&, const juce::var& v) { heard.add (v.toString()); }, false);

    // Separates the store from the creation of the entry in initialise(); in one transaction, the
    // undo below would remove the entry instead of restoring "Linear".
    owner.undoManager.beginNewTransaction();
    mode.storeValue ("Steps", &owner.undoManager);
    EXPECT_TRUE (heard.isEmpty()) << "the store itself is not heard back";

    // Undo and redo are changes made by someone else: the property follows both.
    owner.undoManager.beginNewTransaction();
    ASSERT_TRUE (owner.undoManager.undo());
    EXPECT_EQ (mode.getValue(), "Linear");
    // Redo writes the very value that was stored, so muting the callback by comparing values,
    // rather than only during the store, would miss it.
    ASSERT_TRUE (owner.undoManager.redo());
    EXPECT_EQ (mode.getValue(), "Steps");
    EXPECT_EQ (heard, juce::StringArray ({ "Linear", "Steps" }));
}

TEST (NodeProperty, UnboundPropertiesStillWork)
{
    NodePropertyT<int> count ("NumParameters", 1);
    count.storeValue (5, nullptr);
    EXPECT_EQ (count.getValue(), 5);

    // A node without a valid tree: a detached entry with the default.
    struct NoTree : public ObjectWithValueTree
    {
        juce::ValueTree getValueTree() const override       { return {}; }
        juce::UndoManager* getUndoManager() const override  { return nullptr; }
    } noTree;

    NodePropertyT<juce::String> mode ("Mode", "Linear Ramp");
    mode.initialise (&noTree);
    // With no node tree to look in, the entry is reachable only through the property itself.
    EXPECT_EQ (mode.getPropertyTree()["Value"].toString(), "Linear Ramp");
}

} // namespace vantra

namespace vantra
{

TEST (NodeProperty, StoredValuesOfAnotherTypeAreConvertedAndASecondPropertyIsAppended)
{
    node_property_test::PropertyOwner owner;
    // A ValueTree is a handle to shared data, so this one still sees what initialise() appends
    // after it was added to the owner.
    juce::ValueTree properties ("Properties");
    properties.appendChild (juce::ValueTree ("Property", { { "ID", "Count" }, { "Value", "3" } }), nullptr);
    properties.appendChild (juce::ValueTree ("Property", { { "ID", "Locked" }, { "Value", "1" } }), nullptr);
    owner.tree.appendChild (properties, nullptr);

    NodePropertyT<int> count ("Count", 0);
    NodePropertyT<bool> locked ("Locked", false);
    NodePropertyT<bool> vertical ("IsVertical", true);
    count.initialise (&owner);
    locked.initialise (&owner);
    vertical.initialise (&owner);

    EXPECT_EQ (count.getValue(), 3);
    EXPECT_TRUE (locked.getValue());
    EXPECT_TRUE (vertical.getValue());
    // Count and Locked find their entries by ID; only IsVertical is missing and goes to the end,
    // at index 2.
    ASSERT_EQ (properties.getNumChildren(), 3);
    EXPECT_EQ (properties.getChild (2)["ID"].toString(), "IsVertical");
    EXPECT_EQ (properties.getChild (2)["Value"], juce::var (true));

    properties.getChild (1).setProperty ("Value", false, nullptr);
    EXPECT_FALSE (locked.getValue());
}

} // namespace vantra
