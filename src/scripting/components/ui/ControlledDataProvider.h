#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "frontend/controller/ControlledObject.h"
#include "ui/css/StyleSheetCollection.h"

namespace kobu
{

//==============================================================================
/**
    The resources that the style sheets of a script interface name, taken from the instance.

    A "font-family" gets the controller's font of that name at height 16; an "@import" finds
    nothing (its text is empty); a url() image is an entry of the image pool of the current
    expansion, or of the project's image pool while no expansion is active, and an empty image
    when the pool has no such entry.

    The script content component makes one whenever its style sheets run their at-rules.
    Message thread.
*/
class ControlledDataProvider : public simple_css::StyleSheet::Collection::DataProvider,
                               public ControlledObject
{
public:
    explicit ControlledDataProvider (MainController* mc) : ControlledObject (mc) {}
    ~ControlledDataProvider() override = default;

    juce::Font loadFont (const juce::String& fontName, const juce::String& url) override;
    juce::String importStyleSheet (const juce::String& url) override;
    juce::Image loadImage (const juce::String& url) override;

private:
    JUCE_DECLARE_NON_COPYABLE (ControlledDataProvider)
};

} // namespace kobu
