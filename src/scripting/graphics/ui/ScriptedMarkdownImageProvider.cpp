/*
 * Answers image links from a fixed list of entries. The constructor turns each entry's URL into a
 * link once; getImage() walks the list in order, brings both links to the same text form, and
 * returns the picture of the first entry that matches and yields a valid one. Entries are not
 * changed after construction, which lets clone() build an equal provider from their data.
 */
#include "scripting/graphics/ui/ScriptedMarkdownImageProvider.h"

#include <cmath>

namespace kobu
{

namespace
{
    juce::String scriptedImageComparisonForm (const MarkdownLink& link)
    {
        return link.toString (MarkdownLink::UrlWithAnchor);
    }
} // namespace

ScriptedMarkdownImageProvider::ScriptedMarkdownImageProvider (MarkdownParser* parentToUse,
                                                              std::vector<ScriptGraphicsBackend::MarkdownImageEntry> data)
    : ImageProvider (parentToUse)
{
    for (auto& d : data)
    {
        Entry e;
        e.link = d.url.isEmpty() ? MarkdownLink() : MarkdownLink ({}, d.url);
        // Comes after the line above, since the move can leave d.url empty.
        e.data = std::move (d);
        entries.push_back (std::move (e));
    }
}

MarkdownParser::ImageProvider* ScriptedMarkdownImageProvider::clone (MarkdownParser* newParent) const
{
    std::vector<ScriptGraphicsBackend::MarkdownImageEntry> data;

    for (const auto& e : entries)
        data.push_back (e.data);

    return new ScriptedMarkdownImageProvider (newParent, std::move (data));
}

juce::Image ScriptedMarkdownImageProvider::getImage (const MarkdownLink& url, float requestedWidth)
{
    const auto wanted = scriptedImageComparisonForm (url);

    for (const auto& e : entries)
    {
        // An entry without a "URL" never matches.
        if (e.data.url.isEmpty() || scriptedImageComparisonForm (e.link) != wanted)
            continue;

        auto width = requestedWidth;
        MarkdownParser::ImageProvider::updateWidthFromURL (url, width);

        // Written as a negation so that NaN fails too.
        if (! (width >= 1.0f) || ! std::isfinite (width))
            continue;

        juce::Image image;

        if (e.data.isPath)
        {
            const auto side = juce::jmin (4096, juce::roundToInt (width));
            image = juce::Image (juce::Image::ARGB, side, side, true);

            // A copy, because scaleToFit() changes the path and the entry must serve later
            // requests.
            auto path = e.data.path;
            const auto b = path.getBounds();

            // A path without width or height cannot be scaled; the square then stays transparent
            // and still counts as a picture.
            if (b.getWidth() > 0.0f && b.getHeight() > 0.0f)
            {
                path.scaleToFit (0.0f, 0.0f, (float) side, (float) side, true);
                juce::Graphics g (image);
                g.setColour (e.data.colour);
                g.fillPath (path);
            }
        }
        else
        {
            image = e.data.image;
        }

        if (! image.isValid())
            continue;

        if ((float) image.getWidth() < width)
            return image;

        // A 400 by 200 picture asked for at 100 gives ratio 0.5 and 100 by 50; a 400 by 20 one
        // would give 5 rows and gets 10.
        const auto ratio = (float) image.getHeight() / (float) image.getWidth();
        const auto newWidth = juce::jmax (10, juce::roundToInt (width));
        const auto newHeight = juce::jmax (10, juce::roundToInt (width * ratio));
        return image.rescaled (newWidth, newHeight, juce::Graphics::highResamplingQuality);
    }

    return {};
}

} // namespace kobu
