#pragma once

#include "streaming/codec/MavoSampleBuffer.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace kobu
{

/** The preload buffers of the process, shared between the sounds that read the same samples.

    Every instance of a plug-in that loads the same sample map reads the same starts of the same
    files. A sound whose preload is a plain read of its file asks this cache first: a buffer
    read before from the same source, range, size and channel layout (and still held by some
    sound) is handed out again instead of decoding the samples once more.

    A buffer handed out by the cache is never written again: a sound that needs other contents
    (another size, another range, a loop unrolled or a cross-fade written into it) makes a
    buffer of its own. A buffer's entry goes when its last holder lets it go.

    The source's identity is its file's path, size and modification time (and, for a sample
    inside a monolith, its place in the channel file), so a file written again is read again.
*/
class PreloadBufferCache
{
public:
    using Buffer = std::shared_ptr<mavo::MavoSampleBuffer>;

    /** What makes two preloads the same samples. */
    struct Key
    {
        juce::String sourcePath;
        juce::int64 sourceSize = 0;
        juce::int64 sourceTime = 0;         // modification time, nanoseconds where the system has them
        juce::int64 sectionOffset = 0;      // a monolith sample's place in its channel file
        juce::int64 sectionLength = 0;
        juce::int64 readStart = 0;
        int readLength = 0;
        int bufferSize = 0;
        int numChannels = 0;
        bool isFloat = true;
        bool reversed = false;
        int rangeEnd = 0;                   // the sample end a reversed read is mirrored at

        bool operator< (const Key& other) const noexcept;
    };

    PreloadBufferCache();

    /** The cache every sound of the process uses. */
    static PreloadBufferCache& getInstance();

    /** Fills in a key's source from a file: false when the file cannot be looked at. */
    static bool describeSource (const juce::File& file, Key& key);

    /** The buffer held for the key, or the one `read` makes and fills (held from then on for
        later callers). A buffer that `read` leaves empty is handed back without being kept.
        `read` runs outside the cache's lock; two callers of one key at the same moment may
        both read, and the first buffer kept is the one later callers get.
    */
    Buffer getOrRead (const Key& key, const std::function<std::unique_ptr<mavo::MavoSampleBuffer>()>& read);

    /** The buffer held for the key, or null. */
    Buffer find (const Key& key) const;

    /** The number of buffers some sound still holds. */
    int getNumHeldBuffers() const;

private:
    struct Entries
    {
        mutable std::mutex lock;
        std::map<Key, std::weak_ptr<mavo::MavoSampleBuffer>> buffers;
    };

    std::shared_ptr<Entries> entries;

    JUCE_DECLARE_NON_COPYABLE (PreloadBufferCache)
};

} // namespace kobu
