#include "multipage/factory/ui/Image.h"

#include "multipage/State.h"
#include "ui/css/ComponentSelectors.h"

namespace kobu::multipage::factory
{

Image::Image (Dialog& d, int width, const juce::var& info)
    : Dialog::PageBase (d, width, info)
{
    simple_css::setCustomTypeProperty (&imageComponent, simple_css::Selector (simple_css::ElementType::Image));
    setSize (width, 0);
    addFlexItem (imageComponent);
    simple_css::setInlineStyle (this, "display:flex;gap:0px;width:100%;height:100px;");
    simple_css::setInlineStyle (&imageComponent, "width:100%;height:100%;");
}

Image::~Image()
{
    removeFlexItem (imageComponent);
}

void Image::postInit()
{
    const auto source = infoObject["Source"].toString();
    auto& state = rootDialog.getState();

    if (juce::URL::isProbablyAWebsiteURL (source))
    {
        if (! state.isSandboxed())
            imageComponent.setImage (juce::URL (source));

        return;
    }

    imageComponent.showImage (state.loadImage (source));
}

} // namespace kobu::multipage::factory
