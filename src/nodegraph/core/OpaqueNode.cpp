/*
 * Carries out the calls to an object whose class is known here only through function pointers.
 * allocateObjectSize() provides the storage, the creator constructs the object there and fills the
 * table, and fillParameterList() installs the parameters. From then on an operation passes the
 * object's address to its table entry, while setParameter() goes through the parameter list
 * instead. An operation whose entry or object is null does nothing, so a blank node can be called.
 * callDestructor() restores that blank state, before a new allocation and at the end of the node's
 * life.
 */
#include "nodegraph/core/OpaqueNode.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace vantra
{

OpaqueNode::OpaqueNode() = default;

OpaqueNode::~OpaqueNode()
{
    callDestructor();
}

void* OpaqueNode::inlineAddress() const noexcept
{
    // The cast lets const methods such as isInline() compare against the address that object
    // holds. An inline object makes the node point into itself, which is one reason it cannot be
    // copied.
    return const_cast<unsigned char*> (inlineStorage);
}

void OpaqueNode::clearTable() noexcept
{
    destructFunc = nullptr;
    prepareFunc = nullptr;
    resetFunc = nullptr;
    processFunc = nullptr;
    monoFrameFunc = nullptr;
    stereoFrameFunc = nullptr;
    initFunc = nullptr;
    eventFunc = nullptr;
    externalDataFunc = nullptr;
    modFunc = nullptr;
    runtimeTargetFunc = nullptr;
    runtimeConnectionFunc = nullptr;
}

void OpaqueNode::callDestructor()
{
    // Runs first, while the object's memory still exists. Without a destructFunc the storage is
    // released all the same, as when a creator stopped before filling the table.
    if (object != nullptr && destructFunc != nullptr)
        destructFunc (object);

    // Null for an inline object, where free() does nothing. The block's own address is freed, not
    // object, which may lie up to 15 bytes further on.
    std::free (heapBlock);
    heapBlock = nullptr;
    object = nullptr;
    objectSize = 0;
    // Gives the next inline object zeroed storage, as calloc() does for a heap one.
    std::memset (inlineStorage, 0, sizeof (inlineStorage));

    // An entry left behind would be called with an object of another class.
    clearTable();
    parameters.clearQuick();
    modulationProperties.reset();

    isPoly = processesEvents = isNormalised = hasTail = isSuspendedOnSilence = mustBeWrapped = shouldInitialise = false;
    // The same -1 that NodeTraits::getFixedChannelAmount() gives for a class without a fixed
    // count.
    numChannels = -1;
}

void* OpaqueNode::allocateObjectSize (size_t numBytes)
{
    callDestructor();

    // An object of 128 bytes still fits inline; one of 129 gets a heap block of 145.
    if (numBytes <= inlineSize)
    {
        object = inlineAddress();
    }
    else
    {
        heapBlock = std::calloc (1, numBytes + alignment);

        // The node was blanked at the start, so it stays blank when this throws.
        if (heapBlock == nullptr)
            throw std::bad_alloc();

        const auto address = reinterpret_cast<uintptr_t> (heapBlock);
        // Rounds up to a multiple of 16: 0x1008 + 15 is 0x1017, and clearing the low four bits
        // gives 0x1010. The 16 extra bytes make room for this shift.
        object = reinterpret_cast<void*> ((address + alignment - 1) & ~(uintptr_t) (alignment - 1));
    }

    objectSize = numBytes;
    return object;
}

void OpaqueNode::fillParameterList (juce::Array<parameter::Definition>& list)
{
    if (list.size() > 1)
    {
        // By index, then by id. A record without an index of its own (its descriptor was
        // unusable) keeps the place it has in the list, which follows the network's parameter
        // order: sorted first, it would take the place of parameter 0, and setting a parameter
        // by its position would drive another one.
        std::vector<std::pair<int, int>> order;
        order.reserve ((size_t) list.size());

        for (int i = 0; i < list.size(); ++i)
        {
            const auto index = list.getReference (i).descriptor.index;
            // Pairs the sort key with the list position. Indices 2, -1, 0 give the keys 2, 1, 0,
            // so the record without an index stays in the middle.
            order.emplace_back (index >= 0 ? index : i, i);
        }

        std::stable_sort (order.begin(), order.end(), [&list] (const auto& a, const auto& b)
        {
            if (a.first != b.first)
                return a.first < b.first;

            return std::strcmp (list.getReference (a.second).descriptor.id, list.getReference (b.second).descriptor.id) < 0;
        });

        juce::Array<parameter::Definition> sorted;
        sorted.ensureStorageAllocated (list.size());

        for (const auto& entry : order)
            sorted.add (list.getReference (entry.second));

        list.swapWith (sorted);
    }

    parameters.clearQuick();
    parameters.ensureStorageAllocated (list.size());
    parameters.addArray (list);
}

void OpaqueNode::prepare (const PrepareSpecs& specs)
{
    if (prepareFunc != nullptr && object != nullptr)
    {
        // The table's function takes a non-const pointer, so it gets a copy and the caller's specs
        // stay unchanged.
        auto s = specs;
        prepareFunc (object, &s);
    }
}

void OpaqueNode::reset() noexcept
{
    if (resetFunc != nullptr && object != nullptr)
        resetFunc (object);
}

void OpaqueNode::process (ProcessData& data) noexcept
{
    if (processFunc != nullptr && object != nullptr)
        processFunc (object, &data);
}

void OpaqueNode::processFrame (span<1>& frame) noexcept
{
    if (monoFrameFunc != nullptr && object != nullptr)
        monoFrameFunc (object, &frame);
}

void OpaqueNode::processFrame (span<2>& frame) noexcept
{
    if (stereoFrameFunc != nullptr && object != nullptr)
        stereoFrameFunc (object, &frame);
}

void OpaqueNode::handleKobuEvent (kobu::KobuEvent& e) noexcept
{
    if (eventFunc != nullptr && object != nullptr)
        eventFunc (object, &e);
}

bool OpaqueNode::handleModulation (double& value) noexcept
{
    // The table's function answers with an int; zero or less means no new value.
    if (modFunc != nullptr && object != nullptr)
        return modFunc (object, &value) > 0;

    return false;
}

void OpaqueNode::setParameter (int index, double value) noexcept
{
    // The index is a position in the sorted list, not the descriptor's index: with descriptor
    // indices 0 and 2, position 1 drives the second.
    if (juce::isPositiveAndBelow (index, parameters.size()))
        parameters.getReference (index).callSetter (value);
}

void OpaqueNode::initialise (void* ownerNode)
{
    if (initFunc != nullptr && object != nullptr)
        initFunc (object, ownerNode);
}

void OpaqueNode::setExternalData (const void* data, int index)
{
    if (externalDataFunc != nullptr && object != nullptr)
        externalDataFunc (object, data, index);
}

} // namespace vantra
