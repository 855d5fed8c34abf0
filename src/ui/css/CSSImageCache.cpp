/*
 * Keeps one entry per URL in a plain array that both methods search from the start; adding fills
 * an existing empty entry in place and never replaces a valid picture.
 */
#include "ui/css/CSSImageCache.h"

namespace kobu::simple_css
{

CSSImageCache::CSSImageCache() = default;
CSSImageCache::~CSSImageCache() = default;

void CSSImageCache::addImage (const juce::URL& url, const juce::Image& image)
{
    for (auto& e : entries)
    {
        if (e.url == url)
        {
            if (! e.image.isValid())
                e.image = image;

            return;
        }
    }

    entries.add ({ url, image });
}

juce::Image CSSImageCache::getImage (const juce::URL& url) const
{
    for (const auto& e : entries)
        if (e.url == url)
            return e.image;

    return {};
}

} // namespace kobu::simple_css
