#pragma once

#include "ui/widgets/MouseCallbackComponent.h"

namespace kobu
{

/**
    The component of script images: a MouseCallbackComponent that draws one image with an
    opacity, showing the window of the image that starts at a vertical offset, has the image's
    full width and the component's aspect ratio.

    Under the style-sheet look-and-feel, when the nearest CSS root has a rule for "img", the
    sheet draws the whole image into the component instead ("object-fit" and the other image
    properties of the rule decide how).
*/
class ImageComponentWithMouseCallback : public MouseCallbackComponent
{
public:
    ImageComponentWithMouseCallback() = default;

    void setImage (const juce::Image& newImage)     { image = newImage; repaint(); }
    void setAlpha (float newAlpha)                  { alpha = newAlpha; repaint(); }
    void setOffset (int newOffset)                  { offset = newOffset; repaint(); }
    void setScale (double newScale) noexcept        { scale = newScale; }

    /** The part of the image that is drawn into the whole component. */
    juce::Rectangle<int> getSourceArea() const;

    void paint (juce::Graphics& g) override;

private:
    bool paintStyleSheet (juce::Graphics& g);

    juce::Image image;
    float alpha = 1.0f;
    int offset = 0;
    double scale = 1.0;

    JUCE_DECLARE_NON_COPYABLE (ImageComponentWithMouseCallback)
};

} // namespace kobu
