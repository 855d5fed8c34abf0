/*
 * Serves web images from a cache folder and downloads those it lacks. getImage() maps the address
 * to a cache file and returns its decoded image, or queues a download and returns a null image at
 * once. A background thread then fetches the file, checks that it decodes, moves it into the cache
 * and posts imageArrived() to the message thread, after which a new getImage() call can find it.
 * The queue, the set of requested files and the current stream are shared between threads under
 * one lock.
 */
#include "markdown/ui/URLImageProvider.h"

#include "resources/images/ImageDecoder.h"

#include <deque>
#include <set>

namespace kobu
{

namespace urlImageProviderHelpers
{
    /** The cache path of a web address: its path segments below the host, with "." dropped
        and ".." going up one segment; empty when ".." would leave the folder.
    */
    juce::StringArray cacheSegmentsOf (const juce::String& pathAfterHost)
    {
        juce::StringArray parts, segments;
        parts.addTokens (pathAfterHost, "/\\", {});

        for (const auto& p : parts)
        {
            // Leading and doubled slashes give empty parts: "/a//b/../c.png" becomes "a", "c.png".
            if (p.isEmpty() || p == ".")
                continue;

            if (p == "..")
            {
                if (segments.isEmpty())
                    return {};

                segments.remove (segments.size() - 1);
                continue;
            }

            segments.add (p);
        }

        return segments;
    }

} // namespace urlImageProviderHelpers

//==============================================================================
/** The provider's background thread: downloads the queued links one after the other and
    tells the parser about each image that arrived.
*/
class MarkdownParser::URLImageProvider::Downloader : private juce::Thread
{
public:
    explicit Downloader (juce::WeakReference<MarkdownParser> parentToTell)
        : juce::Thread ("Markdown image downloads"), parent (parentToTell)
    {
    }

    ~Downloader() override
    {
        // The flag is set before the lock is taken: download() either sees it before registering
        // its stream, or has registered the stream and gets it cancelled here.
        signalThreadShouldExit();

        {
            const juce::ScopedLock sl (lock);

            if (currentStream != nullptr)
                currentStream->cancel();
        }

        notify();
        stopThread (4 * downloadTimeoutMs);
    }

    /** Queues a link unless it was queued before; starts the thread with the first one. */
    void request (const MarkdownLink& link, const juce::File& target)
    {
        {
            const juce::ScopedLock sl (lock);

            // Links are told apart by their cache file. A failed download stays in the set, so
            // this provider doesn't try it again and repeated painting can't flood the server.
            if (! requested.insert (target.getFullPathName()).second)
                return;

            queue.push_back ({ link, target });
            ++pending;
        }

        if (! isThreadRunning())
            startThread (juce::Thread::Priority::background);

        // The signal is remembered if the thread isn't waiting yet, so a job queued just before
        // its wait() isn't missed.
        notify();
    }

    std::atomic<int> pending { 0 };

private:
    struct Job
    {
        MarkdownLink link;
        juce::File target;
    };

    void run() override
    {
        while (! threadShouldExit())
        {
            Job job;

            {
                const juce::ScopedLock sl (lock);

                if (! queue.empty())
                {
                    job = queue.front();
                    queue.pop_front();
                }
            }

            // An empty target means that the queue had nothing; getImage() doesn't request links
            // without a cache file.
            if (job.target == juce::File())
            {
                wait (-1);
                continue;
            }

            const auto result = download (juce::URL (job.link.toString (MarkdownLink::UrlWithAnchor)), job.target);

            if (threadShouldExit())
                return;

            if (result.wasOk())
            {
                {
                    // A cache file that goes missing later is downloaded again.
                    const juce::ScopedLock sl (lock);
                    requested.erase (job.target.getFullPathName());
                }

                // The posted function holds copies because it may run after this downloader is
                // gone. The weak reference is looked up on the message thread, where a deleted
                // parser gives null.
                auto parentToTell = parent;
                auto link = job.link;

                juce::MessageManager::callAsync ([parentToTell, link]
                {
                    if (auto* p = parentToTell.get())
                        p->imageArrived (link);
                });
            }

            // Counts failed downloads as done too, and can reach 0 before the posted
            // imageArrived() has run.
            --pending;
        }
    }

    /** Reads the address into a temporary file beside the target and moves it into place
        when it holds an image that the provider accepts.
    */
    juce::Result download (const juce::URL& url, const juce::File& target)
    {
        // One time limit covers connecting and reading together. It is tested between reads, so a
        // slow server that keeps sending small pieces is cut off as well.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) downloadTimeoutMs;
        auto timedOut = [deadline] { return juce::Time::getMillisecondCounter() > deadline; };

        if (target.isDirectory() || ! target.getParentDirectory().createDirectory())
            return juce::Result::fail ("No place for the cache file " + target.getFullPathName());

        juce::WebInputStream stream (url, false);
        stream.withConnectionTimeout (downloadTimeoutMs);

        {
            const juce::ScopedLock sl (lock);

            if (threadShouldExit())
                return juce::Result::fail ("Stopped");

            currentStream = &stream;
        }

        // Declared after the stream and so run before the stream is destroyed: the destructor
        // can't cancel a stream that no longer exists.
        const juce::ScopeGuard clearStream { [this]
        {
            const juce::ScopedLock sl (lock);
            currentStream = nullptr;
        } };

        if (! stream.connect (nullptr) || threadShouldExit())
            return juce::Result::fail ("No connection to " + url.toString (false));

        if (const auto status = stream.getStatusCode(); status < 200 || status >= 300)
            return juce::Result::fail ("The server answered " + juce::String (status));

        // An unknown length is -1 and passes here, which is why the bytes are counted again while
        // reading.
        if (stream.getTotalLength() > maxImageBytes)
            return juce::Result::fail ("The image is too large");

        // Deletes its file when it goes out of scope, so a failed download leaves the cache as it
        // was.
        juce::TemporaryFile temp (target);

        {
            // The inner block closes the file before it is decoded and moved.
            juce::FileOutputStream out (temp.getFile());

            if (out.failedToOpen())
                return out.getStatus();

            juce::HeapBlock<char> chunk (64 * 1024);
            juce::int64 total = 0;

            while (! stream.isExhausted())
            {
                if (threadShouldExit() || timedOut())
                    return juce::Result::fail ("The download took too long");

                const auto n = stream.read (chunk.get(), 64 * 1024);

                if (n < 0 || stream.isError())
                    return juce::Result::fail ("The download failed");

                if (n == 0)
                    break;

                total += n;

                if (total > maxImageBytes)
                    return juce::Result::fail ("The image is too large");

                if (! out.write (chunk.get(), (size_t) n))
                    return out.getStatus();
            }

            // If 5000 bytes were announced and 4096 came, the image is cut short and refused;
            // without an announced length this can't be told.
            if (stream.isError() || (stream.getTotalLength() >= 0 && total != stream.getTotalLength()))
                return juce::Result::fail ("The download ended early");

            out.flush();

            // Buffered bytes may reach the disk only with the flush, so a full disk can first show
            // here.
            if (out.getStatus().failed())
                return out.getStatus();
        }

        if (auto check = checkImageFile (temp.getFile()); check.failed())
            return check;

        if (! temp.overwriteTargetFileWithTemporary())
            return juce::Result::fail ("Could not move the image into " + target.getFullPathName());

        return juce::Result::ok();
    }

    const juce::WeakReference<MarkdownParser> parent;

    juce::CriticalSection lock;
    std::deque<Job> queue;
    std::set<juce::String> requested;
    // Points to a local variable of download(); null while no download is running.
    juce::WebInputStream* currentStream = nullptr;
};

//==============================================================================
MarkdownParser::URLImageProvider::URLImageProvider (MarkdownParser* parentToUse, const juce::File& imageDirectoryToUse)
    : ImageProvider (parentToUse),
      imageDirectory (imageDirectoryToUse),
      downloader (std::make_unique<Downloader> (juce::WeakReference<MarkdownParser> (parentToUse)))
{
    if (imageDirectory != juce::File() && ! imageDirectory.isDirectory())
        imageDirectory.createDirectory();
}

MarkdownParser::URLImageProvider::~URLImageProvider() = default;

MarkdownParser::ImageProvider* MarkdownParser::URLImageProvider::clone (MarkdownParser* newParent) const
{
    // The copy shares the cache folder but has its own thread, queue and set of requested files.
    return new URLImageProvider (newParent, imageDirectory);
}

int MarkdownParser::URLImageProvider::getNumPendingDownloads() const noexcept
{
    return downloader->pending.load();
}

juce::File MarkdownParser::URLImageProvider::getCacheFile (const MarkdownLink& url) const
{
    if (url.getType() != MarkdownLink::WebLink || ! imageDirectory.isDirectory())
        return {};

    const auto segments = urlImageProviderHelpers::cacheSegmentsOf (url.toString (MarkdownLink::PathAfterHost));

    if (segments.isEmpty())
        return {};

    auto file = imageDirectory;

    for (const auto& s : segments)
        file = file.getChildFile (s);

    // getChildFile() returns an absolute path unchanged, so a segment that reads as one could lead
    // elsewhere; such a result is dropped.
    return file.isAChildOf (imageDirectory) ? file : juce::File();
}

juce::Result MarkdownParser::URLImageProvider::checkImageFile (const juce::File& file)
{
    juce::Image img;
    // Decodes the whole file within the byte and pixel limits and discards the image; only the
    // result matters.
    return ImageDecoder::decodeFile (file, img, maxImageBytes, maxImagePixels);
}

juce::File MarkdownParser::URLImageProvider::getImageFile (const MarkdownLink& url) const
{
    if (url.getType() != MarkdownLink::WebLink)
        return {};

    const auto cacheFile = getCacheFile (url);
    return cacheFile.existsAsFile() ? cacheFile : juce::File();
}

juce::Image MarkdownParser::URLImageProvider::getImage (const MarkdownLink& url, float width)
{
    // The width is cut to whole pixels first, so 0.9 counts as 0 and starts no download.
    if (url.getType() != MarkdownLink::WebLink || (int) width <= 0)
        return {};

    const auto cacheFile = getCacheFile (url);

    if (cacheFile == juce::File() || cacheFile.isDirectory())
        return {};

    if (cacheFile.existsAsFile())
    {
        // Only checked images move into the cache; a file that does not decode (left there by
        // something else) is downloaded again and replaced when the download succeeds.
        juce::Image img;

        if (ImageDecoder::decodeFile (cacheFile, img, maxImageBytes, maxImagePixels).wasOk())
            return FileBasedImageProvider::resizeImageToFit (img, width);
    }

    downloader->request (url, cacheFile);
    return {};
}

} // namespace kobu
