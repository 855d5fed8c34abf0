#include "ui/widgets/TilePopupToggle.h"

#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTileContent.h"
#include "ui/tiles/FloatingTilePopup.h"

namespace kobu
{

void TilePopupToggle::setPopupData (const juce::var& layoutData, juce::Rectangle<int> area)
{
    // A copy first: the data may be this toggle's own (a caller that hands back
    // getPopupData()), which a plain assignment would release before it copies it.
    juce::var copy (layoutData);
    popupData = std::move (copy);
    popupArea = area;
}

bool TilePopupToggle::toggle (juce::Component& widget, MainController* mc)
{
    if (! popupData.isObject() || widget.findParentComponentOfClass<FloatingTilePopup>() != nullptr)
        return false;

    auto* tile = widget.findParentComponentOfClass<FloatingTile>();

    if (tile == nullptr)
        return false;

    auto* root = tile->getRoot();

    if (auto* open = openPopup.getComponent(); open != nullptr && root->getCurrentPopup() == open)
    {
        root->showComponentInPopup (nullptr, &widget, {});
        openPopup = nullptr;
        return true;
    }

    // A widget bound to no module builds the tile for the controller of the editor it is in.
    auto content = std::make_unique<FloatingTile> (mc != nullptr ? mc : root->getMainController(), nullptr, popupData);
    content->setOpaque (false);

    // The popup shows the name in its title strip.
    if (auto* panel = content->getCurrentContent())
        content->setName (panel->getDisplayTitle());

    content->setSize (popupArea.getWidth(), popupArea.getHeight());
    openPopup = root->showComponentInPopup (std::move (content), &widget, popupArea.getPosition());
    return openPopup != nullptr;
}

} // namespace kobu
