#include "streaming/loader/PreloadBufferCache.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <tuple>

namespace kobu
{

bool PreloadBufferCache::Key::operator< (const Key& other) const noexcept
{
    const auto fields = [] (const Key& k)
    {
        return std::tie (k.sourcePath, k.sourceSize, k.sourceTime, k.sectionOffset, k.sectionLength, k.readStart,
                         k.readLength, k.bufferSize, k.numChannels, k.isFloat, k.reversed, k.rangeEnd);
    };

    return fields (*this) < fields (other);
}

PreloadBufferCache::PreloadBufferCache() : entries (std::make_shared<Entries>())
{
}

PreloadBufferCache& PreloadBufferCache::getInstance()
{
    // Never destroyed: sounds that outlive the static objects still let their buffers go.
    static auto* cache = new PreloadBufferCache();
    return *cache;
}

bool PreloadBufferCache::describeSource (const juce::File& file, Key& key)
{
    const std::filesystem::path path (file.getFullPathName().toStdString());
    std::error_code error;
    const auto size = std::filesystem::file_size (path, error);

    if (error)
        return false;

    const auto time = std::filesystem::last_write_time (path, error);

    if (error)
        return false;

    key.sourcePath = file.getFullPathName();
    key.sourceSize = (juce::int64) size;
    key.sourceTime = (juce::int64) std::chrono::duration_cast<std::chrono::nanoseconds> (time.time_since_epoch()).count();
    return true;
}

PreloadBufferCache::Buffer PreloadBufferCache::find (const Key& key) const
{
    const std::lock_guard<std::mutex> sl (entries->lock);
    const auto it = entries->buffers.find (key);
    return it != entries->buffers.end() ? it->second.lock() : nullptr;
}

PreloadBufferCache::Buffer PreloadBufferCache::getOrRead (const Key& key, const std::function<std::unique_ptr<mavo::MavoSampleBuffer>()>& read)
{
    if (auto held = find (key))
        return held;

    auto made = read();

    if (made == nullptr || made->getNumSamples() == 0)
        return Buffer (std::move (made));

    const std::lock_guard<std::mutex> sl (entries->lock);
    auto& slot = entries->buffers[key];

    if (auto other = slot.lock())
        return other;

    // The kept buffer takes its entry with it when its last holder lets it go (unless another
    // buffer of the same key has taken the entry meanwhile).
    std::weak_ptr<Entries> weakEntries = entries;
    Buffer kept (made.release(), [weakEntries, key] (mavo::MavoSampleBuffer* buffer)
    {
        if (auto e = weakEntries.lock())
        {
            const std::lock_guard<std::mutex> entryLock (e->lock);
            const auto it = e->buffers.find (key);

            if (it != e->buffers.end() && it->second.expired())
                e->buffers.erase (it);
        }

        delete buffer;
    });

    slot = kept;
    return kept;
}

int PreloadBufferCache::getNumHeldBuffers() const
{
    const std::lock_guard<std::mutex> sl (entries->lock);
    int n = 0;

    for (const auto& entry : entries->buffers)
        n += entry.second.expired() ? 0 : 1;

    return n;
}

} // namespace kobu
