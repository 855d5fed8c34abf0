/*
 * Sets up the formats that sample files are opened with, and counts open files without a lock.
 */
#include "streaming/loader/StreamingSamplerSoundPool.h"

#include "streaming/codec/KobuLosslessAudioFormat.h"

namespace kobu
{

StreamingSamplerSoundPool::StreamingSamplerSoundPool()
{
    formatManager.registerBasicFormats();
    formatManager.registerFormat (new mavo::KobuLosslessAudioFormat(), false);
}

StreamingSamplerSoundPool::~StreamingSamplerSoundPool() = default;

void StreamingSamplerSoundPool::increaseNumOpenFileHandles() noexcept
{
    numOpenFileHandles.fetch_add (1);
}

void StreamingSamplerSoundPool::decreaseNumOpenFileHandles() noexcept
{
    auto current = numOpenFileHandles.load();

    // A failed exchange reloads current, so the test for 0 runs again on the fresh value before
    // another try.
    while (current > 0 && ! numOpenFileHandles.compare_exchange_weak (current, current - 1))
    {
    }
}

} // namespace kobu
