#include "markdown/ui/DatabaseCrawler.h"

#include "markdown/MarkdownDataFile.h"
#include "markdown/MarkdownImageDecoder.h"

namespace kobu
{

DatabaseCrawler::Provider::Provider (const juce::File& rootToUse, MarkdownParser* parentToUse)
    : ImageProvider (parentToUse),
      rootDirectory (rootToUse)
{
    if (data->tree.isValid() || rootDirectory == juce::File())
        return;

    const auto file = rootDirectory.getChildFile ("images.dat");

    if (file.existsAsFile())
        data->tree = MarkdownDataFile::read (file);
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
        MarkdownImageDecoder::decode (block->getData(), block->getSize(), img, MarkdownImageDecoder::defaultMaxPixels);
        return img;
    }

    for (const auto& child : node)
        if (auto img = findIn (child, url, urlText, width); img.isValid())
            return img;

    return {};
}

} // namespace kobu
