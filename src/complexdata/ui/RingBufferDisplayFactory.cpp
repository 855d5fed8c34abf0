#include "complexdata/ui/RingBufferDisplayFactory.h"

#include "complexdata/SimpleRingBuffer.h"

#include <map>

namespace kobu
{

namespace
{
    std::map<int, RingBufferDisplayFactory::Creator>& getCreators()
    {
        static std::map<int, RingBufferDisplayFactory::Creator> creators;
        return creators;
    }
} // namespace

void RingBufferDisplayFactory::registerCreator (int propertyType, Creator creator)
{
    getCreators()[propertyType] = std::move (creator);
}

std::unique_ptr<juce::Component> RingBufferDisplayFactory::createDisplay (const SimpleRingBuffer* ring)
{
    if (ring == nullptr || ring->getPropertyObject() == nullptr)
        return nullptr;

    auto& creators = getCreators();

    if (auto c = creators.find (ring->getPropertyObject()->getClassIndex()); c != creators.end() && c->second)
        return c->second();

    return nullptr;
}

} // namespace kobu
