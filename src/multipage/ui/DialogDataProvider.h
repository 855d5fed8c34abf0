#pragma once

#include "multipage/ui/Dialog.h"

namespace kobu::multipage
{

/** What a dialog's style sheets load through: fonts, imported style sheets and images, looked
    up among the assets of the dialog's state by their references ("${id}").
*/
class Dialog::DialogDataProvider : public simple_css::StyleSheet::Collection::DataProvider
{
public:
    explicit DialogDataProvider (Dialog& d) : dialog (&d) {}

    juce::Font loadFont (const juce::String& fontName, const juce::String& url) override;
    juce::String importStyleSheet (const juce::String& url) override;
    juce::Image loadImage (const juce::String& url) override;

private:
    juce::WeakReference<Dialog> dialog;
};

} // namespace kobu::multipage
