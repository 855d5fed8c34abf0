/*
 * Feeds the image widget from two groups of properties: updatePicture() handles the look,
 * updateMouseHandling() the callback level and the popup menu. A full update runs both, while a
 * single property change runs only the group whose index range it falls into. Both read their
 * settings from the component, not from the value passed in.
 */
#include "scripting/components/ui/ImageWrapper.h"

#include "ui/css/StyleSheetLookAndFeel.h"

namespace kobu::ScriptCreatedComponentWrappers
{

ImageWrapper::ImageWrapper (Holder& holder, int index)
    : ScriptCreatedComponentWrapper (holder, index)
{
    auto image = std::make_unique<ImageComponentWithMouseCallback>();

    if (auto* sc = getScriptComponent())
        image->setName (sc->getName().toString());

    widget = std::move (image);
    applyAllProperties();
    updatePicture();

    // A styled image draws its states: it takes the clicks of its children and repaints on
    // the mouse.
    if (auto* w = getImageComponent(); w != nullptr && dynamic_cast<simple_css::StyleSheetLookAndFeel*> (&w->getLookAndFeel()) != nullptr)
    {
        w->setInterceptsMouseClicks (true, true);
        w->setRepaintsOnMouseActivity (true);
    }
}

void ImageWrapper::updateMouseHandling()
{
    auto* image = dynamic_cast<ScriptImage*> (getScriptComponent());
    auto* w = getImageComponent();

    if (image == nullptr || w == nullptr)
        return;

    const auto level = MouseCallbackComponent::getCallbackLevelNames()
                           .indexOf (image->getPropertyValueByIndex (ScriptImage::allowCallbacks).toString());

    // indexOf() gives -1 for a name that is not in the list, and jmax() turns that into level 0,
    // the first entry.
    w->setCallbackLevel (juce::jmax (0, level));
    w->setMenuEntries (image->getPopupMenuItemList());
    w->setMenuOnRightClick ((bool) image->getPropertyValueByIndex (ScriptImage::popupOnRightClick));
}

void ImageWrapper::updatePicture()
{
    auto* image = dynamic_cast<ScriptImage*> (getScriptComponent());
    auto* w = getImageComponent();

    if (image == nullptr || w == nullptr)
        return;

    w->setImage (image->getCurrentImage());
    // An alpha of 1.7 is drawn as 1.0 and one of -0.2 as 0.0.
    w->setAlpha (juce::jlimit (0.0f, 1.0f, (float) (double) image->getPropertyValueByIndex (ScriptImage::alpha)));
    w->setOffset ((int) image->getPropertyValueByIndex (ScriptImage::offset));
    // A scale of zero or below becomes 0.1, so the widget is not given a picture without size.
    w->setScale (juce::jmax (0.1, (double) image->getPropertyValueByIndex (ScriptImage::scale)));
}

void ImageWrapper::updateWidget()
{
    if (auto* w = getImageComponent())
        w->setInterceptsMouseClicks (true, false);

    updateMouseHandling();
    updatePicture();
}

void ImageWrapper::updateWidgetProperty (int propertyIndex, const juce::var& newValue)
{
    ScriptCreatedComponentWrapper::updateWidgetProperty (propertyIndex, newValue);

    // Both ranges depend on the order of the property enum in ScriptImage. A property inserted
    // between alpha and blendMode refreshes the picture, one between allowCallbacks and
    // popupOnRightClick the mouse handling; moving one out of its range stops its refresh.
    if (propertyIndex >= ScriptImage::alpha && propertyIndex <= ScriptImage::blendMode)
        updatePicture();
    else if (propertyIndex >= ScriptImage::allowCallbacks && propertyIndex <= ScriptImage::popupOnRightClick)
        updateMouseHandling();
}

} // namespace kobu::ScriptCreatedComponentWrappers
