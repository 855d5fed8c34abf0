#pragma once

#include "resources/images/ImageDecoder.h"
#include "markdown/ui/MarkdownParser.h"

namespace kobu
{

/** Web images of a markdown document, downloaded once into a cache folder.

    A web link's image is kept in the cache folder at the link's path below its host, so the
    cache mirrors the site's folders: "https://example.com/img/a.png" is "img/a.png" inside
    it. A path that would leave the folder ("../") gives no cache file and no image.

    An image in the cache is loaded from there, without any network access. Otherwise the
    provider answers with a null image (the next provider draws its placeholder) and starts
    the download on its own background thread: at most downloadTimeoutMs for connecting and
    reading, at most maxImageBytes, into a temporary file beside the cache file. Only a file
    that decodes as a bitmap of at most maxImagePixels moves into place, so a failed or
    damaged download leaves nothing behind that would block the image later. When the image
    has arrived, the parser is told on the message thread (MarkdownParser::imageArrived()),
    and its elements that show the link lay out again.

    A link is downloaded once per provider: a failed download is not tried again until a new
    provider asks for it.

    @code
    parser.setImageProvider (new MarkdownParser::URLImageProvider (&parser, docRoot.getChildFile ("images/web")));
    @endcode
*/
class MarkdownParser::URLImageProvider : public ImageProvider
{
public:
    /** Creates the cache folder when it does not exist. */
    URLImageProvider (MarkdownParser* parentToUse, const juce::File& imageDirectoryToUse);

    /** Stops a running download (it is cancelled, not waited out) and waits for the thread. */
    ~URLImageProvider() override;

    /** The cached image of a web link, scaled down to the width (never up); null for other
        links, for a width below 1, and while the image is being downloaded.
    */
    juce::Image getImage (const MarkdownLink& url, float width) override;

    ImageProvider* clone (MarkdownParser* newParent) const override;

    /** The cache file of a web link once it has been downloaded; File() before. */
    juce::File getImageFile (const MarkdownLink& url) const override;
    int getPriority() const override                        { return 3; }
    juce::Identifier getId() const override                 { return "URLImageProvider"; }

    /** The cache file of a web link: its path below the host, inside the cache folder. A
        path whose ".." would leave the folder, or that names no file, gives File().
    */
    juce::File getCacheFile (const MarkdownLink& url) const;

    /** The downloads queued or running. A finished download's image is announced (posted to
        the message thread) before it stops counting.
    */
    int getNumPendingDownloads() const noexcept;

    /** Whether a file holds a bitmap (PNG, JPEG or GIF) that this provider accepts: at most
        maxImageBytes, at most maxImagePixels, and decodable (see ImageDecoder).
    */
    static juce::Result checkImageFile (const juce::File& file);

    /** The longest a download may take, connection and reading together. */
    static constexpr int downloadTimeoutMs = 5000;

    /** The largest file accepted, and the largest image (width times height). */
    static constexpr juce::int64 maxImageBytes = ImageDecoder::defaultMaxBytes;
    static constexpr juce::int64 maxImagePixels = ImageDecoder::defaultMaxPixels;

    const juce::File imageDirectory;

private:
    class Downloader;
    std::unique_ptr<Downloader> downloader;

    JUCE_DECLARE_NON_COPYABLE (URLImageProvider)
};

} // namespace kobu
