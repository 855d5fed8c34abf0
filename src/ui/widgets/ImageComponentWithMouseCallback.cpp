#include "ui/widgets/ImageComponentWithMouseCallback.h"

namespace kobu
{

juce::Rectangle<int> ImageComponentWithMouseCallback::getSourceArea() const
{
    if (! image.isValid() || getWidth() <= 0)
        return {};

    const auto h = (int) ((double) getHeight() / (double) getWidth() * (double) image.getWidth());
    return { 0, offset, image.getWidth(), h };
}

void ImageComponentWithMouseCallback::paint (juce::Graphics& g)
{
    if (! image.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto source = getSourceArea();

    if (source.isEmpty())
        return;

    g.setOpacity (juce::jlimit (0.0f, 1.0f, alpha));
    g.drawImage (image, 0, 0, getWidth(), getHeight(), source.getX(), source.getY(), source.getWidth(), source.getHeight());
}

} // namespace kobu
