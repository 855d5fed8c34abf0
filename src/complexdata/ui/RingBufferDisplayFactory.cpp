/*
 * Makes the display component for a ring from creators registered under the class index of its
 * property object. Two separate maps hold them: one for displays of a particular kind, which is
 * asked first, and one for defaults, which is asked only when the caller accepts any display.
 */
#include "complexdata/ui/RingBufferDisplayFactory.h"

#include "complexdata/SimpleRingBuffer.h"

#include <map>

namespace kobu
{

namespace
{
    using Creators = std::map<int, RingBufferDisplayFactory::Creator>;

    Creators& getKindDisplays()
    {
        // Made at the first call, so a registration during static initialisation finds the map
        // ready.
        static Creators creators;
        return creators;
    }

    Creators& getDefaultDisplays()
    {
        static Creators creators;
        return creators;
    }

    void store (Creators& creators, int propertyType, RingBufferDisplayFactory::Creator creator)
    {
        // An empty creator removes the entry, so create() never calls an empty one; a second
        // registration replaces the first.
        if (creator)
            creators[propertyType] = std::move (creator);
        else
            creators.erase (propertyType);
    }

    std::unique_ptr<juce::Component> create (const Creators& creators, int propertyType)
    {
        if (auto c = creators.find (propertyType); c != creators.end())
            return c->second();

        return nullptr;
    }
} // namespace

void RingBufferDisplayFactory::registerCreator (int propertyType, Creator creator)
{
    store (getKindDisplays(), propertyType, std::move (creator));
}

void RingBufferDisplayFactory::registerDefaultDisplay (int propertyType, Creator creator)
{
    store (getDefaultDisplays(), propertyType, std::move (creator));
}

std::unique_ptr<juce::Component> RingBufferDisplayFactory::createDisplay (const SimpleRingBuffer* ring, LookUp lookUp)
{
    if (ring == nullptr || ring->getPropertyObject() == nullptr)
        return nullptr;

    const auto type = ring->getPropertyObject()->getClassIndex();

    // A creator that returns null counts as none, and the search goes on to the defaults.
    if (auto display = create (getKindDisplays(), type))
        return display;

    if (lookUp == LookUp::anyDisplay)
        return create (getDefaultDisplays(), type);

    return nullptr;
}

} // namespace kobu
