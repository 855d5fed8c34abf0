#include "markdown/ui/GlobalPathProvider.h"

namespace kobu
{

MarkdownParser::GlobalPathProvider::GlobalPathProvider (MarkdownParser* parentToUse)
    : ImageProvider (parentToUse)
{
}

void MarkdownParser::GlobalPathProvider::addFactory (PathFactory* newFactory)
{
    std::unique_ptr<PathFactory> owned (newFactory);

    if (owned == nullptr)
        return;

    const auto id = owned->getId();

    if (id.isNotEmpty())
        for (auto* f : data->list)
            if (f->getId() == id)
                return;

    data->list.add (owned.release());
}

int MarkdownParser::GlobalPathProvider::getNumFactories() const
{
    return data->list.size();
}

juce::Image MarkdownParser::GlobalPathProvider::getImage (const MarkdownLink& url, float width)
{
    if (url.getType() != MarkdownLink::Icon)
        return {};

    const auto s = juce::jmax (10.0f, FileBasedImageProvider::narrowWidth (url, width));
    const auto name = url.toString (MarkdownLink::IconName);

    for (auto* f : data->list)
    {
        auto path = f->createPath (name);

        if (path.isEmpty())
            continue;

        PathFactory::scalePath (path, { 0.0f, 0.0f, s, s });

        juce::Image img (juce::Image::ARGB, (int) s, (int) s, true);
        juce::Graphics g (img);
        g.setColour (juce::Colour (iconColour));
        g.fillPath (path);
        return img;
    }

    return {};
}

} // namespace kobu
