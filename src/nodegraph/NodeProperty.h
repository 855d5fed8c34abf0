#pragma once

#include "nodegraph/ObjectWithValueTree.h"

#include <functional>
#include <type_traits>

namespace vantra
{

/** A node setting that is not a parameter, kept in the node's tree as a "Property" child of
    its "Properties" list (with "ID" and "Value"), so that it is saved with the network,
    undoable and observable.

    initialise() binds the property to a node: it finds or creates the node's entry (with the
    default value) and starts watching its "Value". An unbound property, or one bound to a
    node without a valid tree, works on its default.

    Threads: bound and changed on the message thread; the change callbacks run synchronously on
    the thread that changed the tree.
*/
class NodeProperty
{
public:
    NodeProperty (const juce::Identifier& propertyId, const juce::var& defaultValue);
    virtual ~NodeProperty();

    /** Finds or creates the node's entry for this property and starts listening to it. May be
        called again to bind to another node.
    */
    void initialise (ObjectWithValueTree* node);

    /** The "Property" entry (invalid before binding). */
    juce::ValueTree getPropertyTree() const                 { return propertyTree; }

    const juce::Identifier& getId() const noexcept          { return id; }
    const juce::var& getDefaultValue() const noexcept       { return defaultValue; }
    juce::UndoManager* getUndoManager() const noexcept      { return undoManager; }

protected:
    /** Starts listening to the entry's "Value" (called at the end of initialise()). */
    virtual void postInit() = 0;

    /** Writes "Value" of the entry without telling this property's own listener (an undo or
        redo of the write is heard as any other change).
    */
    void writeValueSilently (const juce::var& v, juce::UndoManager* um);

    juce::UndoManager* undoManager = nullptr;
    juce::ValueTree propertyTree;
    juce::String idText;
    const juce::Identifier id;
    const juce::var defaultValue;

    /** The listener on the entry; excluded from the property's own writes. */
    struct ValueListener : public juce::ValueTree::Listener
    {
        explicit ValueListener (NodeProperty& p) : owner (p) {}
        void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& property) override;
        NodeProperty& owner;
    };

    /** Called for every change of the entry's "Value". */
    virtual void valueChanged (const juce::var& newValue) = 0;

    ValueListener valueListener { *this };
    bool isWritingSilently = false;

    JUCE_DECLARE_NON_COPYABLE (NodeProperty)
};

//==============================================================================
/** A node property of a known type (juce::String or int) with a cached current value and an
    additional callback, called after every change of the entry with the changed tree
    property's name ("Value") and the new value.

    @code
    NodePropertyT<juce::String> mode { "Mode", "Linear" };
    mode.initialise (node);
    mode.setCallback ([this] (juce::Identifier, juce::var v) { setMode (v.toString()); }, true);
    @endcode
*/
template <typename T>
class NodePropertyT : public NodeProperty
{
public:
    using Callback = std::function<void (juce::Identifier, juce::var)>;

    NodePropertyT (const juce::Identifier& propertyId, const T& defaultValue)
        : NodeProperty (propertyId, juce::var (defaultValue)),
          value (defaultValue)
    {}

    ~NodePropertyT() override
    {
        callback = {};
    }

    /** Replaces the additional callback; with sendNow set, calls it at once with the current
        value.
    */
    void setCallback (const Callback& newCallback, bool sendNow)
    {
        callback = newCallback;

        if (sendNow && callback)
            callback (juce::Identifier ("Value"), juce::var (value));
    }

    /** Writes the value into the entry (through the undo manager) without calling this
        property's own change handling, and caches it; an unbound property only caches it.
    */
    void storeValue (const T& newValue, juce::UndoManager* um)
    {
        if (propertyTree.isValid())
            writeValueSilently (juce::var (newValue), um);

        value = newValue;
    }

    /** The cached current value. */
    T getValue() const                                      { return value; }

protected:
    void postInit() override
    {
        value = fromVar (propertyTree.getProperty ("Value", defaultValue));
    }

    void valueChanged (const juce::var& newValue) override
    {
        value = fromVar (newValue);

        if (callback)
            callback (juce::Identifier ("Value"), newValue);
    }

private:
    static T fromVar (const juce::var& v)
    {
        if constexpr (std::is_same_v<T, juce::String>)
            return v.toString();
        else
            return static_cast<T> (v);
    }

    Callback callback;
    T value;
};

} // namespace vantra
