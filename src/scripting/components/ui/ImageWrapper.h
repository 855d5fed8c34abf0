#pragma once

#include "scripting/components/ScriptImage.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"
#include "ui/widgets/ImageComponentWithMouseCallback.h"

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    Shows a script image (Content.addImage()) as an ImageComponentWithMouseCallback: the
    component's current picture (the pool picture, blended with "blendMode", or the
    missing-image placeholder), at "alpha" clamped to 0 ... 1, from the row "offset" on.
    Every property change of the picture's settings is handed to the widget at once.
*/
class ImageWrapper : public ScriptCreatedComponentWrapper
{
public:
    using ScriptImage = ScriptingApi::Content::ScriptImage;

    ImageWrapper (Holder& holder, int componentIndex);

    void updateWidget() override;
    void updateWidgetProperty (int propertyIndex, const juce::var& newValue) override;

    ImageComponentWithMouseCallback* getImageComponent() const noexcept   { return getWidgetAs<ImageComponentWithMouseCallback>(); }

private:
    void updatePicture();
    void updateMouseHandling();
};

} // namespace kobu::ScriptCreatedComponentWrappers
