/*
 * Places the image by one affine transform built from its size and the area, so that no pixels are
 * rearranged beforehand.
 */
#include "complexdata/SpectrumImageDrawing.h"

namespace kobu
{

void drawSpectrumImage (juce::Graphics& g, const juce::Image& spectrum, juce::Rectangle<int> area,
                        juce::Graphics::ResamplingQuality quality)
{
    const juce::Graphics::ScopedSaveState ss (g);
    g.setImageResamplingQuality (quality);

    // A valid image has at least one row and one column, so the divisions by ih and iw below never
    // meet zero.
    if (! spectrum.isValid() || g.getClipBounds().isEmpty())
        return;

    const auto iw = spectrum.getWidth();
    // With 100 frames in an area 400 wide, each frame spans 4 units.
    const auto ih = spectrum.getHeight();

    // Frames (rows) run from left to right, bins (columns) from the bottom up.
    const auto t = juce::AffineTransform::translation ((float) -(iw / 2), (float) -(ih / 2))
                       .rotated (-juce::MathConstants<float>::halfPi)
                       .scaled ((float) area.getWidth() / (float) ih, (float) area.getHeight() / (float) iw)
                       .translated ((float) (area.getX() + area.getWidth() / 2), (float) (area.getY() + area.getHeight() / 2));

    g.drawImageTransformed (spectrum, t);
}

} // namespace kobu
