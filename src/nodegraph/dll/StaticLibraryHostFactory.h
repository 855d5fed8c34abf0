#pragma once

#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/dll/FactoryBase.h"

#include <functional>

namespace vantra::dll
{

/** A factory whose entries are node classes compiled into the program, registered by a
    derived factory's constructor:

    @code
    registerNode<wrap::node<Net>> ("Net");                                   // mono only
    registerPolyNode<wrap::node<Net>, wrap::illegal_poly<wrap::node<Net>>> ("Other");    // with a poly form
    @endcode

    The table is filled only while the factory is built and never changes afterwards, so every
    query only reads it. Nodes it initialised do not refer back to it.
*/
class StaticLibraryHostFactory : public FactoryBase
{
public:
    using CreateFunction = std::function<void (OpaqueNode*)>;

    struct Item
    {
        juce::String alternativeData;
        juce::String id;
        bool isModNode = false;
        CreateFunction monoCreator;
        CreateFunction polyCreator;
        int numDataObjects[5] {};
    };

    StaticLibraryHostFactory() = default;
    ~StaticLibraryHostFactory() override;

    int getNumEntries() const override;
    juce::String getEntryId (int index) const override;

    /** Runs the poly creator when asked for one and the entry has it, else the mono creator;
        marks the node as having a polyphonic version when the entry has a poly creator and
        copies the entry's data-object counts.
    */
    bool initialiseNode (OpaqueNode* node, int index, bool polyphonic) override;

    int getDataObjectCount (int index, int dataType) const override;
    bool isModulationSource (int index) const override;
    int getEntryTag (int) const override                { return -1; }
    ErrorC getLastError() const override                { return {}; }
    void clearLastError() override                      {}
    int getEntryFlag (int) const override               { return 0; }
    void deinitialiseNode (OpaqueNode*) override        {}

    /** Appends an entry whose mono creator makes the node a T. */
    template <typename T>
    void registerNode (const juce::String& id)
    {
        Item item;
        item.id = id;
        item.monoCreator = [] (OpaqueNode* n) { n->create<T>(); };
        items.add (std::move (item));
    }

    /** Appends an entry for MonoT and gives it a poly creator that makes a PolyT. */
    template <typename MonoT, typename PolyT>
    void registerPolyNode (const juce::String& id)
    {
        registerNode<MonoT> (id);
        items.getReference (items.size() - 1).polyCreator = [] (OpaqueNode* n) { n->create<PolyT>(); };
    }

    /** Appends an entry as it stands (used for entries of other kinds and by tests). */
    void addItem (Item item)                            { items.add (std::move (item)); }

    /** The entry at an index, or null. */
    const Item* getItem (int index) const noexcept;

private:

    juce::Array<Item> items;
};

} // namespace vantra::dll
