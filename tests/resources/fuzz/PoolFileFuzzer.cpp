// The fuzz target of pool resource files.
//
// runPoolFileInput() treats the bytes as a pool resource file: it restores pools from it, opens
// every entry it lists, reads their stored properties and decodes them as sample maps (our own
// zstd and value-tree code) and as texts. The test run calls it over a corpus of damaged files
// (PoolFileFuzzTest.cpp); compiled with KOBU_POOL_FILE_FUZZER, this file also provides the
// entry point of a libFuzzer binary.

#include "resources/pools/SharedPool.h"
#include "update/ValueTreeStreamValidator.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

namespace PoolFileFuzzing
{
    template <typename PoolType>
    void exercisePool (const std::uint8_t* data, std::size_t size)
    {
        // No main controller and no message thread: pools must cope without either.
        PoolType pool (nullptr, nullptr);
        auto* provider = pool.getDataProvider();

        if (provider->restorePool (new juce::MemoryInputStream (data, size, false)).failed())
            return;

        for (const auto& ref : provider->getListOfEmbeddedReferences())
        {
            std::unique_ptr<juce::MemoryInputStream> entry (provider->createInputStream (ref.getReferenceString()));

            if (entry != nullptr)
            {
                juce::MemoryBlock bytes;
                entry->readIntoMemoryBlock (bytes);
            }

            PoolHelpers::getEmbeddedItemData (*provider, ref);

            auto handle = pool.loadFromReference (ref, CacheWeak);
            pool.loadFromReference (ref, ReloadWeak);
        }

        pool.collectAllReferences();
    }
} // namespace PoolFileFuzzing

/** Runs one input; always returns 0 (a crash or a sanitizer report is the failure). */
int runPoolFileInput (const std::uint8_t* data, std::size_t size)
{
    PoolFileFuzzing::exercisePool<SampleMapPool> (data, size);
    PoolFileFuzzing::exercisePool<AdditionalDataPool> (data, size);

    // The bytes as a sample map stream of their own.
    ValueTreeStreamValidator::readSafely (data, size);
    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_POOL_FILE_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runPoolFileInput (data, size);
}
#endif
