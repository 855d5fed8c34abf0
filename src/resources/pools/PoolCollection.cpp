/*
 * Builds the resource pools of one file handler, owns them through raw pointers in an array
 * indexed by directory type, and deletes them with the collection. Lookups only read that array,
 * so a slot left null means that the type has no pool.
 */
#include "resources/pools/PoolCollection.h"

#include "frontend/controller/MainController.h"
#include "resources/expansions/ExpansionHandler.h"

namespace kobu
{

PoolCollection::PoolCollection (MainController* mc, FileHandlerBase* handler)
    : ControlledObject (mc, false),
      parentHandler (handler)
{
    // While the main controller is being built its expansion handler does not exist yet: the
    // project's collection then counts expansions as disabled and has no text pool.
    auto* expansions = mc != nullptr ? mc->getExpansionHandler() : nullptr;
    const bool expansionsEnabled = expansions != nullptr && expansions->isEnabled();

    for (int i = 0; i < FileHandlerBase::numSubDirectoryTypes; ++i)
    {
        switch (i)
        {
            case FileHandlerBase::AudioFiles:   dataPools[(size_t) i] = new AudioSampleBufferPool (mc, handler); break;
            case FileHandlerBase::Images:       dataPools[(size_t) i] = new ImagePool (mc, handler); break;
            case FileHandlerBase::SampleMaps:   dataPools[(size_t) i] = new SampleMapPool (mc, handler); break;
            case FileHandlerBase::MidiFiles:    dataPools[(size_t) i] = new MidiFilePool (mc, handler); break;
            case FileHandlerBase::Samples:      dataPools[(size_t) i] = SamplerSoundPoolCreation::createSoundPool (mc, handler); break;

            case FileHandlerBase::AdditionalSourceCode:
                // Decided once, here: enabling expansions later does not add the pool to an
                // existing collection.
                if (expansionsEnabled)
                    dataPools[(size_t) i] = new AdditionalDataPool (mc, handler);
                break;

            default:
                break;
        }
    }

    // Needs no null check, because the loop above has filled the Images slot.
    dataPools[(size_t) FileHandlerBase::Images]->setUseSharedCache (true);
}

PoolCollection::~PoolCollection()
{
    for (auto& p : dataPools)
    {
        delete p;
        // Cleared at once, so that a lookup made while a later pool is being deleted finds null
        // and not a dangling pointer.
        p = nullptr;
    }

    // Comes last: weak references to the collection still resolve while the pools are deleted.
    masterReference.clear();
}

PoolBase* PoolCollection::getPoolBase (FileHandlerBase::DirectoryType type) const noexcept
{
    // The range check also turns numSubDirectoryTypes itself, one past the last slot, into null.
    if (juce::isPositiveAndBelow ((int) type, (int) dataPools.size()))
        return dataPools[(size_t) type];

    return nullptr;
}

} // namespace kobu
