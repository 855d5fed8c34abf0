#pragma once

#include "nodegraph/core/Error.h"

#include <juce_core/juce_core.h>

namespace vantra { class OpaqueNode; }

namespace vantra::dll
{

/** The factory through which the product's compiled networks come into the system: an
    ordered table of entries, each registered under a text id ("Chorus", "Delay", ...), that
    turns a blank OpaqueNode into the network of an entry.

    An index out of range (negative ones included) gives an empty id, a count of 0, false and
    no node.
*/
class FactoryBase
{
public:
    virtual ~FactoryBase() = default;

    /** The number of entries. */
    virtual int getNumEntries() const = 0;

    /** The id of an entry; an empty text for an index out of range. */
    virtual juce::String getEntryId (int index) const = 0;

    /** Makes the node the network of the entry, in its polyphonic form when asked for and the
        entry has one; false (and the node untouched) when there is nothing to create.
    */
    virtual bool initialiseNode (OpaqueNode* node, int index, bool polyphonic) = 0;

    /** How many complex-data objects of a type (0 table ... 4 display buffer) the entry uses. */
    virtual int getDataObjectCount (int index, int dataType) const = 0;

    /** True when the entry is a modulation source. */
    virtual bool isModulationSource (int index) const = 0;

    virtual int getEntryTag (int index) const = 0;
    virtual ErrorC getLastError() const = 0;
    virtual void clearLastError() = 0;
    virtual int getEntryFlag (int index) const = 0;

    /** Told about a node it initialised just before the node is destroyed. */
    virtual void deinitialiseNode (OpaqueNode* node) = 0;
};

} // namespace vantra::dll
