#pragma once

#include "streaming/codec/MavoSampleBuffer.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace kobu
{

/** The preload buffers of the process, shared between the sounds that read the same samples.

    Every instance of a plug-in that loads the same sample map reads the same starts of the same
    files. A sound whose preload is a plain read of its file asks this cache first: a buffer
    read before from the same source, range, size and channel layout (and still held by some
    sound) is handed out again instead of decoding the samples once more.

    A buffer handed out by the cache is never written again: a sound that needs other contents
    (another size, another range, a loop unrolled or a cross-fade written into it) makes a
    buffer of its own.

    A buffer whose last holder lets it go is kept for a short while when the cache's Retention
    allows it: a host often destroys an instance and makes the next one at once (loading a
    project, scanning, undoing a removal), and the next instance takes the buffers instead of
    decoding them again. A kept buffer goes when its hold time has passed (a timer on the
    message thread, or the next call of the cache), when the kept buffers together would pass
    the retention's memory bound (the oldest first), when memory is short
    (releaseRetainedBuffers()) and when the process ends. Without a Retention, a buffer and its
    entry go with their last holder.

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

    /** How long, and up to how much memory, buffers that no sound holds any more are kept. */
    struct Retention
    {
        double holdMilliseconds = 0.0;      // 0 keeps nothing
        size_t maxBytes = 0;                // the kept buffers' samples together
    };

    /** The clock the hold times are measured by, in milliseconds. */
    using Clock = std::function<double()>;

    /** A cache that keeps no buffer that no sound holds. */
    PreloadBufferCache();

    /** A cache that keeps released buffers as the retention says, timed by the clock (the
        system's millisecond counter when none is given).
    */
    explicit PreloadBufferCache (Retention retention, Clock clock = {});
    ~PreloadBufferCache();

    /** The cache every sound of the process uses: it keeps a released buffer for ten seconds,
        up to 64 MB of samples together.
    */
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

    /** The number of buffers that no sound holds and that the cache keeps for a while. */
    int getNumRetainedBuffers() const;

    /** The memory of the samples of the kept buffers, in bytes. */
    size_t getRetainedBytes() const;

    /** Lets every kept buffer go at once (memory is short, or the process ends). */
    void releaseRetainedBuffers();

    /** Lets the kept buffers go whose hold time has passed; the message thread's timer calls
        it, and so does every call of getOrRead().
    */
    void releaseExpiredBuffers();

    /** The memory of a buffer's samples, as the retention's bound counts it. */
    static size_t getBufferBytes (const mavo::MavoSampleBuffer& buffer) noexcept;

private:
    struct ExpiryTimer;
    struct Entries;

    static Buffer makeHeld (const std::shared_ptr<Entries>& entries, const Key& key,
                            std::unique_ptr<mavo::MavoSampleBuffer> buffer);
    static void scheduleExpiry (const std::shared_ptr<Entries>& entries);

    std::shared_ptr<Entries> entries;

    JUCE_DECLARE_NON_COPYABLE (PreloadBufferCache)
};

} // namespace kobu
