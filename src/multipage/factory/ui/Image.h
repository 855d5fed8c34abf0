#pragma once

#include "multipage/ui/DialogPageBase.h"
#include "ui/css/CSSImage.h"

namespace kobu::multipage::factory
{

/** A picture: "Source" is a web address, downloaded on its own thread (and shared with every
    other image component showing it), or an image asset reference "${id}". The style sheet's
    "img" rules style it; the element is 100 px high unless they say otherwise.
*/
class Image : public Dialog::PageBase
{
public:
    static juce::Identifier getStaticId()               { return "Image"; }

    Image (Dialog& rootDialog, int width, const juce::var& infoObject);
    ~Image() override;

    void postInit() override;
    juce::Result checkGlobalState (juce::var) override  { return juce::Result::ok(); }
    juce::NamedValueSet getDefaultProperties() const override { return {}; }

    simple_css::CSSImage& getImageComponent() noexcept  { return imageComponent; }

private:
    simple_css::CSSImage imageComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Image)
};

} // namespace kobu::multipage::factory
