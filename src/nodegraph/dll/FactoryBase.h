#pragma once

#include <juce_core/juce_core.h>

namespace vantra::dll
{

/** The factory through which the product's compiled networks come into the system: an
    ordered table of entries, each registered under a text id ("Chorus", "Delay", ...).

    Consumers ask for the number of entries and read their ids; the network model adds the
    creation of a node from an entry to this interface.
*/
class FactoryBase
{
public:
    virtual ~FactoryBase() = default;

    /** The number of entries. */
    virtual int getNumEntries() const = 0;

    /** The id of an entry; an empty text for an index out of range. */
    virtual juce::String getEntryId (int index) const = 0;
};

} // namespace vantra::dll
