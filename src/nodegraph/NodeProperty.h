#pragma once

#include "nodegraph/ObjectWithValueTree.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace vantra
{

/** A node setting that is not a parameter (a mode, a number of outputs): an entry of the
    node's tree that is saved with the network, undoable and observed by the node and its
    editors.

    The entry is a "Property" child (with "ID" and "Value") of the node tree's first
    "Properties" child. initialise() finds it, or creates it with the default value (and the
    "Properties" child when it is missing), through the node's undo manager; a node without a
    valid tree gets a detached entry that holds the default.

    Threads: bound and edited on the message thread; the derived property reacts to changes of
    "Value" on the thread that makes them.
*/
class NodeProperty
{
public:
    NodeProperty (const juce::Identifier& id, const juce::var& defaultValue);
    virtual ~NodeProperty();

    /** Binds the property to the node's tree; may be called again to bind it anew. */
    void initialise (ObjectWithValueTree* node);

    juce::ValueTree getPropertyTree() const                 { return propertyTree; }
    const juce::Identifier& getId() const noexcept          { return id; }
    const juce::var& getDefaultValue() const noexcept       { return defaultValue; }
    juce::UndoManager* getUndoManager() const noexcept      { return undoManager; }

protected:
    /** Starts following the bound entry (called at the end of initialise()). */
    virtual void postInit() = 0;

    juce::UndoManager* undoManager = nullptr;
    juce::ValueTree propertyTree;
    juce::String idText;

private:
    const juce::Identifier id;
    const juce::var defaultValue;

    JUCE_DECLARE_NON_COPYABLE (NodeProperty)
};

//==============================================================================
/** A node property holding a text or an integer, with an optional callback that runs after
    every change of the entry's "Value" (with the name of the changed tree property, "Value",
    and the new value).

    @code
    NodePropertyT<juce::String> mode { "Mode", "Linear Ramp" };

    void initialise (ObjectWithValueTree* node)
    {
        mode.initialise (node);
        mode.setCallback ([this] (const juce::Identifier&, const juce::var& v) { setMode (v); }, true);
    }
    @endcode
*/
template <typename T>
class NodePropertyT : public NodeProperty
{
public:
    static_assert (std::is_same_v<T, juce::String> || std::is_same_v<T, int>, "a text or an integer property");

    using Callback = std::function<void (const juce::Identifier&, const juce::var&)>;

    NodePropertyT (const juce::Identifier& id, const T& defaultValue);
    ~NodePropertyT() override;

    /** Replaces the callback; with sendNow set, calls it at once with the current value. */
    void setCallback (const Callback& newCallback, bool sendNow);

    /** Writes the value into the entry (through the undo manager) without the change coming
        back to this property and its callback; every other listener of the tree hears it.
        An unbound property only takes the value.
    */
    void storeValue (const T& newValue, juce::UndoManager* um);

    T getValue() const                                      { return value; }

private:
    struct EntryListener : public juce::ValueTree::Listener
    {
        explicit EntryListener (NodePropertyT& p) : owner (p) {}
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
        NodePropertyT& owner;
    };

    void postInit() override;
    void takeValue (const juce::var& v);

    static T fromVar (const juce::var& v);
    static juce::var toVar (const T& v)                     { return juce::var (v); }

    T value;
    Callback callback;
    EntryListener listener { *this };
    juce::ValueTree listenedTree;
};

} // namespace vantra
