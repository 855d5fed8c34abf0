/*
 * Turns markdown links into images, page text and opened web pages. The image providers reduce a
 * link to a file below their root, decode or draw it, and fit it to a width that a size text on
 * the link may narrow. The link resolvers return the text of a page, build a contents page for a
 * folder, or act on a click. File and folder lookups share one root check, and a link that fails
 * it yields an empty result.
 */
#include "markdown/ui/MarkdownParser.h"

#include "resources/images/ImageDecoder.h"

#include "identifiers/StaticTypefaces.h"
#include "update/SystemOpener.h"

/*  The parser's image providers and link resolvers, and the image size texts they read. */

namespace kobu
{

namespace markdownParserHelpers
{
    /** Documentation links are paths below their root: "../" never reaches out of it. */
    bool isInsideRoot (const juce::File& f, const juce::File& root)
    {
        // The root itself is not its own child, so a caller that also accepts the root folder has
        // to compare for it, as FolderTocCreator does.
        return root != juce::File() && f.isAChildOf (root);
    }
}

//==============================================================================
juce::Image MarkdownParser::ImageProvider::createPlaceholder (float width)
{
    // The test is made on the truncated width: 0.8 becomes 0 pixels, and an image needs at least
    // one.
    if ((int) width <= 0)
        return {};

    juce::Image img (juce::Image::ARGB, (int) width, 40, true);
    juce::Graphics g (img);
    const juce::Rectangle<float> area (0.0f, 0.0f, width, 40.0f);
    g.fillAll (juce::Colour (0xff808080));
    g.setColour (juce::Colour (0xff000000));
    g.drawRect (area, 1.0f);
    g.setFont (juce::Font (StaticTypefaces::getBold()).withHeight (14.0f));
    g.drawText ("Empty", area, juce::Justification::centred, true);
    return img;
}

juce::Image MarkdownParser::ImageProvider::getImage (const MarkdownLink&, float width)
{
    return createPlaceholder (width);
}

// An empty block stands alike for no file, a file above the limit and a failed read; the reset
// drops bytes that were read before the failure.
juce::MemoryBlock MarkdownParser::ImageProvider::getImageData (const MarkdownLink& url) const
{
    const auto file = getImageFile (url);
    juce::MemoryBlock data;

    // Files come from outside: no larger than a still image may be.
    if (file != juce::File() && file.getSize() <= ImageDecoder::defaultMaxBytes && ! file.loadFileAsData (data))
        data.reset();

    return data;
}

float MarkdownParser::FileBasedImageProvider::narrowWidth (const MarkdownLink& url, float width)
{
    // A suffix of blanks counts as none. Unlike updateWidthFromURL, this path reads a bare "0.5"
    // as half the width, because it goes through getImageWidth.
    const auto extra = url.getExtraString().trim();
    return extra.isEmpty() ? width : getImageWidth (extra, width);
}

void MarkdownParser::ImageProvider::updateWidthFromURL (const MarkdownLink& url, float& width)
{
    const auto extra = url.getExtraString();

    if (extra.isEmpty())
        return;

    // A percentage comes back as a negative fraction; pixels, with or without "px", as they
    // are, whatever their size. A suffix only ever shrinks the image.
    const auto v = parseImageSize (extra);
    // At a width of 400, "50%" wants 200 and "300px" wants 300, while "200%" wants 800 and is cut
    // back to 400 below.
    const auto wanted = v > 0.0 ? v : -v * (double) width;

    width = (float) juce::jmin (wanted, (double) width);
}

// The sign tells the two units apart: "50%" gives -0.5 and "300px" gives 300. Text without a
// leading number gives zero, as getDoubleValue does not fail.
double MarkdownParser::parseImageSize (const juce::String& sizeText)
{
    if (sizeText.contains ("%"))
        return -(sizeText.upToFirstOccurrenceOf ("%", false, false).getDoubleValue() / 100.0);

    if (sizeText.contains ("px"))
        return sizeText.upToFirstOccurrenceOf ("px", false, false).getDoubleValue();

    return sizeText.getDoubleValue();
}

float MarkdownParser::getImageWidth (const juce::String& sizeText, float availableWidth)
{
    const auto v = parseImageSize (sizeText);

    if (v < 0.0)
        return juce::jmin (availableWidth, (float) -v * availableWidth);

    // A bare number up to 1 is a fraction: at a width of 400, "0.5" gives 200 and "1" the full
    // 400, but "1px" gives one pixel.
    if (v <= 1.0 && ! sizeText.contains ("px"))
        return (float) v * availableWidth;

    return juce::jmin (availableWidth, (float) v);
}

juce::Image MarkdownParser::FileBasedImageProvider::resizeImageToFit (const juce::Image& img, float width)
{
    if ((int) width <= 0 || ! img.isValid())
        return {};

    // Smaller images keep their size; they are never enlarged.
    if (img.getWidth() < (int) width)
        return img;

    // An 800 x 600 image at width 400 has the ratio 2 and becomes 400 x 300. Very flat images are
    // held at 10 pixels: 800 x 8 would come to a height of 4.
    const auto ratio = (float) img.getWidth() / width;
    return img.rescaled (juce::jmax (10, (int) width), juce::jmax (10, (int) ((float) img.getHeight() / ratio)));
}

juce::Image MarkdownParser::FileBasedImageProvider::drawDrawable (juce::Drawable& drawable, float width)
{
    const auto bounds = drawable.getDrawableBounds();

    // The height is derived from the aspect ratio, so empty bounds would divide by zero.
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return {};

    // Drawings are scaled up as well as down: bounds of 200 x 100 at width 400 give 400 x 200. A
    // very flat one, 1000 x 1, truncates to a height of 0 and gives no image.
    const auto s = juce::jmax (10.0f, width);
    const auto h = (int) (bounds.getHeight() / bounds.getWidth() * s);

    if (h <= 0)
        return {};

    juce::Image img (juce::Image::ARGB, (int) s, h, true);
    juce::Graphics g (img);
    drawable.drawWithin (g, { 0.0f, 0.0f, s, (float) h }, juce::RectanglePlacement::centred, 1.0f);
    return img;
}

juce::File MarkdownParser::FileBasedImageProvider::getImageFile (const MarkdownLink& url) const
{
    if (! url.fileExists (rootDirectory))
        return {};

    // The root check is made on the resolved file, after any "../" in the link has had its effect.
    const auto file = url.resolveToFile (MarkdownLink::ImageFile, rootDirectory);
    return markdownParserHelpers::isInsideRoot (file, rootDirectory) ? file : juce::File();
}

juce::Image MarkdownParser::FileBasedImageProvider::getImage (const MarkdownLink& url, float width)
{
    // Narrowed before the types part, so that drawings and bitmaps follow the same size text.
    width = narrowWidth (url, width);

    const auto file = getImageFile (url);

    if (file == juce::File())
        return {};

    if (url.getType() == MarkdownLink::SvgImage)
    {
        auto drawable = juce::Drawable::createFromImageFile (file);
        return drawable != nullptr ? drawDrawable (*drawable, width) : juce::Image();
    }

    // Documentation folders come from outside: a damaged file gives no image, not a crash.
    juce::Image img;
    ImageDecoder::decodeFile (file, img, ImageDecoder::defaultMaxBytes, ImageDecoder::defaultMaxPixels);
    return resizeImageToFit (img, width);
}

// Only a web link is reported as handled. An anchor moves the parser and still returns false.
bool MarkdownParser::DefaultLinkResolver::linkWasClicked (const MarkdownLink& url)
{
    if (url.getType() == MarkdownLink::WebLink)
    {
        SystemOpener::openURL (juce::URL (url.toString (MarkdownLink::UrlWithAnchor)));
        return true;
    }

    if (url.getType() == MarkdownLink::Anchor && parser != nullptr)
        parser->gotoLink (url);

    return false;
}

juce::String MarkdownParser::FileLinkResolver::getContent (const MarkdownLink& url)
{
    if (! url.fileExists (rootDirectory)
        || ! markdownParserHelpers::isInsideRoot (url.resolveToFile (MarkdownLink::ContentFile, rootDirectory), rootDirectory))
        return {};

    return url.toString (MarkdownLink::FileContent, rootDirectory);
}

juce::String MarkdownParser::FolderTocCreator::getContent (const MarkdownLink& url)
{
    if (url.getType() != MarkdownLink::PageFolder)
        return {};

    // A readme takes the place of the generated list. One that lies outside the root ends the
    // search with an empty page instead of falling back to the list.
    const auto readme = url.resolveToFile (MarkdownLink::ContentFile, {});

    if (readme.existsAsFile())
        return markdownParserHelpers::isInsideRoot (readme, rootDirectory) ? readme.loadFileAsString() : juce::String();

    const auto folder = url.resolveToFile (MarkdownLink::Directory, {});

    if (! folder.isDirectory() || ! (folder == rootDirectory || markdownParserHelpers::isInsideRoot (folder, rootDirectory)))
        return {};

    juce::String page;
    page << "## Content of " << MarkdownLink::makeTitleFromSlug (url.toString (MarkdownLink::LastPathSegment)) << "  \n";

    auto children = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                           juce::File::FollowSymlinks::no);

    struct ByPath
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            return a.getFullPathName().compareIgnoreCase (b.getFullPathName());
        }
    } comparator;

    // The order of a directory listing depends on the file system; sorting by path, ignoring case,
    // keeps the page the same everywhere.
    children.sort (comparator);

    for (const auto& child : children)
    {
        if (child.getFileNameWithoutExtension().toLowerCase() == "readme")
            continue;

        // The path is taken from the root, not from the listed folder: a.md in the folder docs is
        // linked as docs/a.md.
        const MarkdownLink childLink (url.getRoot(), child.getRelativePathFrom (rootDirectory));
        page << childLink.toString (MarkdownLink::MarkdownLinkText) << "  \n";
    }

    return page;
}

} // namespace kobu
