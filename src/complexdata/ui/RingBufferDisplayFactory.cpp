#include "complexdata/ui/RingBufferDisplayFactory.h"

#include "complexdata/ModPlotterPropertyObject.h"
#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/ui/ModPlotter.h"

#include <map>

namespace kobu
{

namespace
{
    std::map<int, RingBufferDisplayFactory::Creator>& getCreators()
    {
        // Rings of the plain kind record modulation: they show a modulation plotter unless the
        // interface registers another display for them.
        static std::map<int, RingBufferDisplayFactory::Creator> creators {
            { ModPlotterPropertyObject::propertyType, [] { return std::make_unique<ModPlotter>(); } }
        };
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
