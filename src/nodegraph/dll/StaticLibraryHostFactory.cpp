/*
 * Answers queries about a table of node entries and turns a blank node into an entry's network by
 * running one of the entry's stored creators. All queries but the count go through getItem(),
 * whose null result for a bad index becomes an empty id, 0 or false.
 */
#include "nodegraph/dll/StaticLibraryHostFactory.h"

namespace vantra::dll
{

StaticLibraryHostFactory::~StaticLibraryHostFactory()
{
    items.clear();
}

const StaticLibraryHostFactory::Item* StaticLibraryHostFactory::getItem (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, items.size()) ? &items.getReference (index) : nullptr;
}

int StaticLibraryHostFactory::getNumEntries() const
{
    return items.size();
}

juce::String StaticLibraryHostFactory::getEntryId (int index) const
{
    if (auto* item = getItem (index))
        return item->id;

    return {};
}

bool StaticLibraryHostFactory::initialiseNode (OpaqueNode* node, int index, bool polyphonic)
{
    auto* item = getItem (index);

    if (item == nullptr || node == nullptr)
        return false;

    // A polyphonic request to an entry without a poly creator falls back to the mono one, but an
    // entry with only a poly creator fails a mono request.
    if (polyphonic && item->polyCreator)
        item->polyCreator (node);
    else if (item->monoCreator)
        item->monoCreator (node);
    else
        return false;

    if (item->polyCreator)
        node->hasPolyphonicVersion = true;

    std::copy (std::begin (item->numDataObjects), std::end (item->numDataObjects), node->numDataObjects);
    return true;
}

int StaticLibraryHostFactory::getDataObjectCount (int index, int dataType) const
{
    if (auto* item = getItem (index); item != nullptr && juce::isPositiveAndBelow (dataType, 5))
        return item->numDataObjects[dataType];

    return 0;
}

bool StaticLibraryHostFactory::isModulationSource (int index) const
{
    auto* item = getItem (index);
    return item != nullptr && item->isModNode;
}

} // namespace vantra::dll
