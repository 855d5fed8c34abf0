/*
 * Answers a style sheet's requests for fonts, imported sheets and images from the state of a
 * dialog held only weakly. Once the dialog or its state is gone, a request gets a default instead:
 * a font of height 13, empty text or a null image.
 */
#include "multipage/ui/DialogDataProvider.h"

namespace kobu::multipage
{

juce::Font Dialog::DialogDataProvider::loadFont (const juce::String&, const juce::String& url)
{
    if (auto* d = dialog.get(); d != nullptr && d->state != nullptr)
        return d->state->loadFont (url);

    return juce::Font (13.0f);
}

juce::String Dialog::DialogDataProvider::importStyleSheet (const juce::String& url)
{
    if (auto* d = dialog.get(); d != nullptr && d->state != nullptr)
    {
        const auto text = d->state->loadText (url, true);

        // A reference that names no asset is no style sheet.
        return text == url ? juce::String() : text;
    }

    return {};
}

juce::Image Dialog::DialogDataProvider::loadImage (const juce::String& url)
{
    if (auto* d = dialog.get(); d != nullptr && d->state != nullptr)
        return d->state->loadImage (url);

    return {};
}

} // namespace kobu::multipage
