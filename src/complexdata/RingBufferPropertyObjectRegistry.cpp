/*
 * Keeps one process-wide map from class index to factory behind a mutex. add() changes an entry,
 * while create() copies the factory out under the lock and calls it afterwards. An index without
 * an entry gives null, which SimpleRingBuffer::updatePropertyObject() replaces with a plain
 * PropertyObject.
 */
#include "complexdata/RingBufferPropertyObjectRegistry.h"

#include "complexdata/ModPlotterPropertyObject.h"

#include <map>
#include <mutex>

namespace kobu
{

namespace
{
    struct Factories
    {
        Factories()
        {
            // Entered in the constructor, so the table holds this kind before the first add() or
            // lookup can reach it.
            table[ModPlotterPropertyObject::propertyType] = [] (SimpleRingBuffer* ring, SimpleRingBuffer::WriterBase* writer)
            {
                return new ModPlotterPropertyObject (ring, writer);
            };
        }

        std::mutex lock;
        std::map<int, RingBufferPropertyObjectRegistry::Factory> table;
    };

    // Made on first use: the kinds of other folders are listed while globals are initialised.
    Factories& getFactories()
    {
        static Factories factories;
        return factories;
    }
} // namespace

bool RingBufferPropertyObjectRegistry::add (int classIndex, Factory factory)
{
    auto& f = getFactories();
    const std::lock_guard<std::mutex> sl (f.lock);

    if (factory)
        f.table[classIndex] = std::move (factory);
    else
        f.table.erase (classIndex);

    return true;
}

bool RingBufferPropertyObjectRegistry::contains (int classIndex)
{
    auto& f = getFactories();
    const std::lock_guard<std::mutex> sl (f.lock);
    return f.table.find (classIndex) != f.table.end();
}

SimpleRingBuffer::PropertyObject::Ptr RingBufferPropertyObjectRegistry::create (int classIndex, SimpleRingBuffer* ring, SimpleRingBuffer::WriterBase* writer)
{
    // A copy, so that an add() on another thread can replace or erase the entry while this one
    // runs.
    Factory factory;

    {
        auto& f = getFactories();
        const std::lock_guard<std::mutex> sl (f.lock);

        // find() rather than operator[], which would insert an empty factory and make contains()
        // answer true.
        if (auto entry = f.table.find (classIndex); entry != f.table.end())
            factory = entry->second;
    }

    // Made outside the lock: a constructor may look up another kind.
    return factory != nullptr ? factory (ring, writer) : nullptr;
}

} // namespace kobu
