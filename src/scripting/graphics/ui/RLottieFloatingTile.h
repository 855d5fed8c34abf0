#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/tiles/FloatingTileContent.h"
#include "scripting/graphics/ui/RLottieDevComponent.h"

namespace kobu
{

/** The panel "RLottieDevPanel": the Lottie development component over the whole panel, for
    the main controller's Lottie manager.
*/
class RLottieFloatingTile : public FloatingTileContent,
                            public juce::Component
{
public:
    explicit RLottieFloatingTile (FloatingTile* parentTile);
    ~RLottieFloatingTile() override;

    static juce::Identifier getPanelTypeId()                        { static const juce::Identifier id ("RLottieDevPanel"); return id; }
    juce::Identifier getTypeId() const override                     { return getPanelTypeId(); }

    RLottieDevComponent& getDevComponent() noexcept                 { return *devComponent; }

    void resized() override;

private:
    std::unique_ptr<RLottieDevComponent> devComponent;

    JUCE_DECLARE_NON_COPYABLE (RLottieFloatingTile)
};

} // namespace kobu
