#include "streaming/loader/PreloadBufferCache.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <utility>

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

//==============================================================================
/** The state the cache and the deleters of its buffers share: a deleter may run after the
    cache has gone.
*/
struct PreloadBufferCache::Entries
{
    struct Entry
    {
        std::weak_ptr<mavo::MavoSampleBuffer> held;
        std::unique_ptr<mavo::MavoSampleBuffer> retained;   // no sound holds it any more
        double releasedAt = 0.0;
    };

    using Released = std::vector<std::unique_ptr<mavo::MavoSampleBuffer>>;

    /** The buffers whose hold time has passed leave their entries (into `dropped`, freed by
        the caller outside the lock); the result is the time until the next one's, or a
        negative number when none is kept.
    */
    double takeExpired (double now, Released& dropped)
    {
        double next = -1.0;

        if (numRetained == 0)
            return next;

        for (auto it = buffers.begin(); it != buffers.end();)
        {
            auto& entry = it->second;

            if (entry.retained != nullptr)
            {
                const double left = entry.releasedAt + retention.holdMilliseconds - now;

                if (left <= 0.0)
                {
                    forget (entry, dropped);
                    it = buffers.erase (it);
                    continue;
                }

                next = next < 0.0 ? left : juce::jmin (next, left);
            }

            ++it;
        }

        return next;
    }

    /** The kept buffers leave, the oldest first, until `bytes` more fit under the bound. */
    void makeRoom (size_t bytes, Released& dropped)
    {
        while (numRetained > 0 && retainedBytes + bytes > retention.maxBytes)
        {
            auto oldest = buffers.end();

            for (auto it = buffers.begin(); it != buffers.end(); ++it)
                if (it->second.retained != nullptr && (oldest == buffers.end() || it->second.releasedAt < oldest->second.releasedAt))
                    oldest = it;

            forget (oldest->second, dropped);
            buffers.erase (oldest);
        }
    }

    std::unique_ptr<mavo::MavoSampleBuffer> takeRetained (Entry& entry)
    {
        retainedBytes -= getBufferBytes (*entry.retained);
        --numRetained;
        return std::move (entry.retained);
    }

    void forget (Entry& entry, Released& dropped)
    {
        if (entry.retained != nullptr)
            dropped.push_back (takeRetained (entry));
    }

    bool mayRetain (size_t bytes) const noexcept
    {
        return ! closed && retention.holdMilliseconds > 0.0 && bytes <= retention.maxBytes;
    }

    mutable std::mutex lock;
    std::map<Key, Entry> buffers;
    Retention retention;
    Clock clock;
    size_t retainedBytes = 0;
    int numRetained = 0;
    bool closed = false;            // the cache or the process has ended: nothing is kept
    ExpiryTimer* timer = nullptr;   // made, started and deleted on the message thread
};

//==============================================================================
/** Lets the kept buffers go on the message thread when their time has passed.

    It goes with JUCE's other objects when JUCE shuts down (the last instance of a plug-in has
    gone); the kept buffers stay then, for an instance made next, and the next call of the
    cache lets those go whose time has passed.
*/
struct PreloadBufferCache::ExpiryTimer final : private juce::Timer,
                                               private juce::DeletedAtShutdown
{
    explicit ExpiryTimer (std::weak_ptr<Entries> e) : entries (std::move (e)) {}

    ~ExpiryTimer() override
    {
        stopTimer();

        if (auto e = entries.lock())
        {
            const std::lock_guard<std::mutex> sl (e->lock);

            if (e->timer == this)
                e->timer = nullptr;
        }
    }

    bool isRunning() const noexcept     { return isTimerRunning(); }

    void runIn (double milliseconds)
    {
        startTimer (juce::jmax (1, (int) std::ceil (milliseconds)));
    }

    void timerCallback() override
    {
        auto e = entries.lock();

        if (e == nullptr)
        {
            stopTimer();
            return;
        }

        Entries::Released dropped;
        double next;

        {
            const std::lock_guard<std::mutex> sl (e->lock);
            next = e->takeExpired (e->clock(), dropped);
        }

        if (next < 0.0)
            stopTimer();
        else
            runIn (next);
    }

    std::weak_ptr<Entries> entries;
};

//==============================================================================
PreloadBufferCache::PreloadBufferCache() : PreloadBufferCache (Retention {})
{
}

PreloadBufferCache::PreloadBufferCache (Retention retention, Clock clock) : entries (std::make_shared<Entries>())
{
    entries->retention = retention;
    entries->clock = clock ? std::move (clock) : Clock ([] { return juce::Time::getMillisecondCounterHiRes(); });
}

PreloadBufferCache::~PreloadBufferCache()
{
    ExpiryTimer* timer = nullptr;
    Entries::Released dropped;

    {
        const std::lock_guard<std::mutex> sl (entries->lock);
        entries->closed = true;
        std::swap (timer, entries->timer);

        for (auto& entry : entries->buffers)
            entries->forget (entry.second, dropped);
    }

    delete timer;
}

PreloadBufferCache& PreloadBufferCache::getInstance()
{
    // Never destroyed: sounds that outlive the static objects still let their buffers go. The
    // buffers it keeps go when the process ends cleanly.
    static auto* cache = new PreloadBufferCache (Retention { 10000.0, (size_t) 64 * 1024 * 1024 });

    struct ReleaseAtExit
    {
        ~ReleaseAtExit()
        {
            Entries::Released dropped;
            const std::lock_guard<std::mutex> sl (cache->entries->lock);
            cache->entries->closed = true;

            for (auto& entry : cache->entries->buffers)
                cache->entries->forget (entry.second, dropped);
        }
    };

    static ReleaseAtExit releaseAtExit;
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

size_t PreloadBufferCache::getBufferBytes (const mavo::MavoSampleBuffer& buffer) noexcept
{
    return (size_t) buffer.getNumChannels() * (size_t) buffer.getNumSamples() * (buffer.isFloatingPoint() ? sizeof (float) : sizeof (std::int16_t));
}

PreloadBufferCache::Buffer PreloadBufferCache::makeHeld (const std::shared_ptr<Entries>& entries, const Key& key,
                                                         std::unique_ptr<mavo::MavoSampleBuffer> buffer)
{
    // When its last holder lets it go, the buffer is kept for a while or leaves with its entry
    // (unless another buffer of the same key has taken the entry meanwhile).
    std::weak_ptr<Entries> weakEntries = entries;

    return Buffer (buffer.release(), [weakEntries, key] (mavo::MavoSampleBuffer* released)
    {
        std::unique_ptr<mavo::MavoSampleBuffer> owned (released);
        Entries::Released dropped;
        bool retained = false;
        auto e = weakEntries.lock();

        if (e == nullptr)
            return;

        {
            const std::lock_guard<std::mutex> entryLock (e->lock);
            const auto it = e->buffers.find (key);

            if (it == e->buffers.end() || ! it->second.held.expired() || it->second.retained != nullptr)
                return;

            const auto bytes = getBufferBytes (*owned);

            if (e->mayRetain (bytes))
            {
                e->makeRoom (bytes, dropped);
                auto& entry = e->buffers[key];      // makeRoom may have erased others, never this one
                entry.retained = std::move (owned);
                entry.releasedAt = e->clock();
                e->retainedBytes += bytes;
                ++e->numRetained;
                retained = true;
            }
            else
            {
                e->buffers.erase (it);
            }
        }

        if (retained)
            scheduleExpiry (e);
    });
}

void PreloadBufferCache::scheduleExpiry (const std::shared_ptr<Entries>& entries)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr)
        return;     // no message loop: the next call of the cache lets the expired ones go

    if (! mm->isThisTheMessageThread())
    {
        std::weak_ptr<Entries> weakEntries = entries;
        juce::MessageManager::callAsync ([weakEntries]
        {
            if (auto e = weakEntries.lock())
                scheduleExpiry (e);
        });
        return;
    }

    ExpiryTimer* timer = nullptr;
    double hold = 0.0;

    {
        const std::lock_guard<std::mutex> sl (entries->lock);

        if (entries->closed || entries->numRetained == 0)
            return;

        if (entries->timer == nullptr)
            entries->timer = new ExpiryTimer (entries);

        timer = entries->timer;
        hold = entries->retention.holdMilliseconds;
    }

    // Only the message thread makes, starts and deletes the timer, so it is still there.
    if (! timer->isRunning())
        timer->runIn (hold);
}

PreloadBufferCache::Buffer PreloadBufferCache::find (const Key& key) const
{
    std::unique_ptr<mavo::MavoSampleBuffer> revived;
    Entries::Released dropped;

    {
        const std::lock_guard<std::mutex> sl (entries->lock);
        entries->takeExpired (entries->clock(), dropped);
        const auto it = entries->buffers.find (key);

        if (it == entries->buffers.end())
            return nullptr;

        if (auto held = it->second.held.lock())
            return held;

        if (it->second.retained == nullptr)
            return nullptr;

        revived = entries->takeRetained (it->second);
    }

    // A kept buffer is held again: made outside the lock, whose deleter it takes if it fails.
    auto held = makeHeld (entries, key, std::move (revived));

    const std::lock_guard<std::mutex> sl (entries->lock);
    auto& slot = entries->buffers[key];

    if (slot.held.expired())
        slot.held = held;

    return held;
}

PreloadBufferCache::Buffer PreloadBufferCache::getOrRead (const Key& key, const std::function<std::unique_ptr<mavo::MavoSampleBuffer>()>& read)
{
    if (auto held = find (key))
        return held;

    auto made = read();

    if (made == nullptr || made->getNumSamples() == 0)
        return Buffer (std::move (made));

    auto kept = makeHeld (entries, key, std::move (made));
    Buffer other;

    {
        const std::lock_guard<std::mutex> sl (entries->lock);
        auto& slot = entries->buffers[key];
        other = slot.held.lock();

        if (other == nullptr)
        {
            slot.held = kept;
            return kept;
        }
    }

    // Another caller's buffer of the key was kept first: ours goes (outside the lock, as its
    // deleter takes it).
    return other;
}

int PreloadBufferCache::getNumHeldBuffers() const
{
    const std::lock_guard<std::mutex> sl (entries->lock);
    int n = 0;

    for (const auto& entry : entries->buffers)
        n += entry.second.held.expired() ? 0 : 1;

    return n;
}

int PreloadBufferCache::getNumRetainedBuffers() const
{
    const std::lock_guard<std::mutex> sl (entries->lock);
    return entries->numRetained;
}

size_t PreloadBufferCache::getRetainedBytes() const
{
    const std::lock_guard<std::mutex> sl (entries->lock);
    return entries->retainedBytes;
}

void PreloadBufferCache::releaseRetainedBuffers()
{
    Entries::Released dropped;
    const std::lock_guard<std::mutex> sl (entries->lock);

    for (auto it = entries->buffers.begin(); it != entries->buffers.end();)
    {
        if (it->second.retained != nullptr)
        {
            entries->forget (it->second, dropped);
            it = entries->buffers.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

void PreloadBufferCache::releaseExpiredBuffers()
{
    Entries::Released dropped;
    const std::lock_guard<std::mutex> sl (entries->lock);
    entries->takeExpired (entries->clock(), dropped);
}

} // namespace kobu
