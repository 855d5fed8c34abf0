#include "markdown/ui/DatabaseCrawler.h"

#include "markdown/MarkdownDataFile.h"
#include "resources/images/ImageDecoder.h"

namespace kobu
{

namespace databaseCrawlerHelpers
{
    /** The first node of the url that the test accepts, depth first and parents before
        children; the children of a node of the url are not searched.
    */
    juce::ValueTree findFirst (const juce::ValueTree& node, const juce::String& url,
                               const std::function<bool (const juce::ValueTree&)>& accepts)
    {
        if (node.hasProperty ("URL") && node["URL"].toString() == url)
            return accepts (node) ? node : juce::ValueTree();

        for (const auto& child : node)
            if (auto found = findFirst (child, url, accepts); found.isValid())
                return found;

        return {};
    }

    juce::ValueTree load (const juce::File& root, const char* fileName)
    {
        const auto file = root == juce::File() ? juce::File() : root.getChildFile (fileName);
        return file.existsAsFile() ? MarkdownDataFile::read (file) : juce::ValueTree();
    }
} // namespace databaseCrawlerHelpers

DatabaseCrawler::Resolver::Resolver (const juce::File& rootToUse)
    : rootDirectory (rootToUse)
{
    if (! data->tree.isValid())
        data->tree = databaseCrawlerHelpers::load (rootDirectory, "content.dat");
}

juce::String DatabaseCrawler::Resolver::getContent (const MarkdownLink& url)
{
    if (! data->tree.isValid())
        return {};

    // A node of the path with an empty text lets the search go on.
    return databaseCrawlerHelpers::findFirst (data->tree, url.toString (MarkdownLink::PlainUrl),
                                              [] (const juce::ValueTree& n) { return n["Content"].toString().isNotEmpty(); })
                                  ["Content"].toString();
}

MarkdownLink DatabaseCrawler::Resolver::resolveLinkType (const MarkdownLink& url)
{
    if (! data->tree.isValid())
        return url;

    const auto node = databaseCrawlerHelpers::findFirst (data->tree, url.toString (MarkdownLink::PlainUrl),
                                                         [] (const juce::ValueTree&) { return true; });

    return node.isValid() ? url.withType ((MarkdownLink::Type) (int) node["LinkType"]) : url;
}

DatabaseCrawler::Provider::Provider (const juce::File& rootToUse, MarkdownParser* parentToUse)
    : ImageProvider (parentToUse),
      rootDirectory (rootToUse)
{
    if (! data->tree.isValid())
        data->tree = databaseCrawlerHelpers::load (rootDirectory, "images.dat");
}

juce::Image DatabaseCrawler::Provider::getImage (const MarkdownLink& url, float width)
{
    if (! data->tree.isValid())
        return {};

    const auto w = MarkdownParser::FileBasedImageProvider::narrowWidth (url, width);
    return MarkdownParser::FileBasedImageProvider::resizeImageToFit (findIn (data->tree, url, url.toString (MarkdownLink::UrlWithAnchor), w), w);
}

juce::Image DatabaseCrawler::Provider::findIn (const juce::ValueTree& node, const MarkdownLink& url,
                                               const juce::String& urlText, float width) const
{
    if (node.hasProperty ("URL") && node["URL"].toString() == urlText)
    {
        // This node answers; its children are not searched.
        const auto* block = node["Data"].getBinaryData();

        if (block == nullptr || block->isEmpty())
            return {};

        if (url.getType() == MarkdownLink::SvgImage)
        {
            if (auto xml = juce::parseXML (block->toString()))
                if (auto drawable = juce::Drawable::createFromSVG (*xml))
                    return MarkdownParser::FileBasedImageProvider::drawDrawable (*drawable, width);

            return {};
        }

        juce::Image img;
        ImageDecoder::decode (block->getData(), block->getSize(), img, ImageDecoder::defaultMaxPixels);
        return img;
    }

    for (const auto& child : node)
        if (auto img = findIn (child, url, urlText, width); img.isValid())
            return img;

    return {};
}

} // namespace kobu
