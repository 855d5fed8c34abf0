#include "multipage/factory/ui/AssetImageProvider.h"

#include "multipage/Asset.h"
#include "resources/images/ImageDecoder.h"

#include <cmath>

namespace kobu::multipage::factory
{

AssetImageProvider::AssetImageProvider (MarkdownParser* parentToUse, State* stateToUse)
    : ImageProvider (parentToUse), state (stateToUse)
{
}

juce::Image AssetImageProvider::getImage (const MarkdownLink& url, float width)
{
    if (state == nullptr)
        return {};

    const auto key = url.toString (MarkdownLink::PlainUrl).substring (1, 10000);
    updateWidthFromURL (url, width);

    if (key.isEmpty() || ! (width >= 1.0f))
        return {};

    for (auto* a : state->assets)
    {
        if (a->type != Asset::Type::Image || a->id != key)
            continue;

        juce::Image image;

        if (ImageDecoder::decode (a->data.getData(), a->data.getSize(), image, ImageDecoder::defaultMaxPixels).failed()
            || ! image.isValid())
            return {};

        // Halves round up (roundToInt would round 4.5 to the even 4).
        const auto w = (int) std::floor (width + 0.5f);
        const auto h = (int) std::floor ((double) image.getHeight() * width / image.getWidth() + 0.5);

        if (w < 1 || h < 1 || (juce::int64) w * h > ImageDecoder::defaultMaxPixels)
            return {};

        return image.rescaled (w, h);
    }

    return {};
}

MarkdownParser::ImageProvider* AssetImageProvider::clone (MarkdownParser* newParent) const
{
    return new AssetImageProvider (newParent, state.get());
}

juce::Identifier AssetImageProvider::getId() const
{
    static const juce::Identifier id ("AssetImageProvider");
    return id;
}

} // namespace kobu::multipage::factory
