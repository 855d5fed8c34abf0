/*
 * Paints an image either through the style sheet or, when no sheet applies, as a cropped window
 * stretched over the component.
 */
#include "ui/widgets/ImageComponentWithMouseCallback.h"

#include "ui/css/CSSRootComponent.h"
#include "ui/css/Renderer.h"
#include "ui/css/StyleSheetLookAndFeel.h"

namespace kobu
{

// Example: an image 100 pixels wide in a 50 x 25 component with offset 200 gives h = 25 / 50 * 100
// = 50, so the area is (0, 200, 100, 50). The width check also guards the division.
juce::Rectangle<int> ImageComponentWithMouseCallback::getSourceArea() const
{
    if (! image.isValid() || getWidth() <= 0)
        return {};

    const auto h = (int) ((double) getHeight() / (double) getWidth() * (double) image.getWidth());
    return { 0, offset, image.getWidth(), h };
}

// Returns false when nothing was drawn, which sends paint() on to its own drawing. The alpha and
// offset are not used on this path.
bool ImageComponentWithMouseCallback::paintStyleSheet (juce::Graphics& g)
{
    if (dynamic_cast<simple_css::StyleSheetLookAndFeel*> (&getLookAndFeel()) == nullptr)
        return false;

    auto* root = simple_css::CSSRootComponent::find (this);
    auto sheet = root != nullptr ? root->css.getForComponentAndSelector (this, simple_css::Selector (simple_css::ElementType::Image))
                                 : nullptr;

    if (sheet == nullptr)
        return false;

    simple_css::Renderer r (this, &root->stateWatcher);
    root->stateWatcher.checkChanges ({ this }, sheet, simple_css::Renderer::getPseudoClassState (this));
    r.drawImage (g, image, getLocalBounds().toFloat(), sheet, true);
    return true;
}

void ImageComponentWithMouseCallback::paint (juce::Graphics& g)
{
    if (! image.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return;

    if (paintStyleSheet (g))
        return;

    const auto source = getSourceArea();

    // The height is truncated, so a very flat component can end up with none: 200 x 1 with a 100
    // pixel wide image gives 0.5, thus 0.
    if (source.isEmpty())
        return;

    g.setOpacity (juce::jlimit (0.0f, 1.0f, alpha));
    g.drawImage (image, 0, 0, getWidth(), getHeight(), source.getX(), source.getY(), source.getWidth(), source.getHeight());
}

} // namespace kobu
