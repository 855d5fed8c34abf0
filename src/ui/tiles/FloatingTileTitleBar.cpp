/*
 * Decides when a tile shows its title bar and fold button, and carries out folding and closing
 * when the buttons are clicked. The buttons store no tile pointer; they look the tile up among
 * their parent components at the moment of the event. The decisions rest on the tile's layout
 * data, its current content and the type of its parent container, and both the content bounds and
 * the fold button build on showTitle(). toggleFold() and closeTile() change the layout data before
 * they ask for a new layout, because the layout has to see the new state.
 */
#include "ui/tiles/FloatingTile.h"

#include "ui/tiles/EmptyComponent.h"
#include "ui/tiles/FloatingTabComponent.h"
#include "ui/tiles/FloatingTileContainer.h"
#include "ui/tiles/ResizableFloatingTileContainer.h"

/*  A tile's title bar: its buttons, its title and icon, and folding and closing the tile. */

namespace kobu
{

namespace floatingTileHelpers
{
    /** The close icon: a cross of two bars (made once). */
    const juce::Path& createCloseIcon()
    {
        static const juce::Path icon = []
        {
            juce::Path p;
            p.addLineSegment ({ 0.0f, 0.0f, 10.0f, 10.0f }, 1.6f);
            p.addLineSegment ({ 10.0f, 0.0f, 0.0f, 10.0f }, 1.6f);
            return p;
        }();

        return icon;
    }
}

//==============================================================================
// The title-bar buttons

FloatingTile::CloseButton::CloseButton()
    : juce::ShapeButton ("Close", juce::Colour (0x33ffffff), juce::Colour (0xccffffff), juce::Colours::white)
{
    // The flags leave the button's size alone, keep the shape's proportions and add a drop shadow,
    // so the icon's 10 by 10 coordinates set only its form, not its size on screen.
    setShape (floatingTileHelpers::createCloseIcon (), false, true, true);
    // The button is its own listener, which is how a click reaches buttonClicked() below.
    addListener (this);
}

FloatingTile::CloseButton::~CloseButton()
{
    removeListener (this);
}

void FloatingTile::CloseButton::mouseEnter (const juce::MouseEvent& e)
{
    if (auto* tile = findParentComponentOfClass<FloatingTile>())
        tile->setCloseButtonHovered (true);

    // The base handler must still run, since it updates the button's own over state and colours.
    juce::ShapeButton::mouseEnter (e);
}

void FloatingTile::CloseButton::mouseExit (const juce::MouseEvent& e)
{
    if (auto* tile = findParentComponentOfClass<FloatingTile>())
        tile->setCloseButtonHovered (false);

    juce::ShapeButton::mouseExit (e);
}

// Accepts the direct parent only, whereas the hover handlers search through all ancestors. Nothing
// may follow closeTile() here.
void FloatingTile::CloseButton::buttonClicked (juce::Button*)
{
    // The tile may delete itself (and this button) here.
    if (auto* tile = dynamic_cast<FloatingTile*> (getParentComponent()))
        tile->closeTile();
}

FloatingTile::FoldButton::FoldButton()
    : juce::ShapeButton ("Fold", juce::Colour (0x33ffffff), juce::Colour (0xccffffff), juce::Colour (0xccffffff))
{
    setWantsKeyboardFocus (false);
    addListener (this);
}

FloatingTile::FoldButton::~FoldButton()
{
    removeListener (this);
}

void FloatingTile::FoldButton::buttonClicked (juce::Button*)
{
    if (auto* tile = findParentComponentOfClass<FloatingTile>())
        tile->toggleFold();
}

//==============================================================================
// Title and folding

juce::Rectangle<int> FloatingTile::getContentBounds() const
{
    // A folded tile has no content area at all, whether or not it shows a title.
    if (isFolded())
        return {};

    if (showTitle())
        return getLocalBounds().withTrimmedTop (titleBarHeight);

    return getLocalBounds();
}

bool FloatingTile::showTitle() const
{
    // 0 leaves the choice to the rules below, 2 forces the title on, and any other value forces it
    // off. This comes first, so it overrules even the tab and fold rules.
    if (const auto force = layoutData.getForceShowTitle(); force != 0)
        return force == 2;

    auto* panel = getCurrentContent();
    auto* containerPanel = dynamic_cast<FloatingTileContainer*> (panel);
    const auto folded = layoutData.getFoldState();

    // A tile in no container gets a title only when it holds a dynamic container.
    if (parentContainer == nullptr && ! (containerPanel != nullptr && containerPanel->isDynamic()))
        return false;

    if (dynamic_cast<FloatingTabComponent*> (parentContainer) != nullptr)
        return false;

    if (layoutData.isFoldButtonForced() && folded <= 0)
        return false;

    // A folded tile keeps its title only inside a HorizontalTile. Past this line the tile is not
    // folded, so canBeFolded() below can only mean a fold state of 0.
    if (folded > 0)
        return dynamic_cast<HorizontalTile*> (parentContainer) != nullptr;

    if (panel == nullptr)
        return true;

    if (containerPanel != nullptr)
        return containerPanel->getTitleProperty().isNotEmpty() || canBeFolded();

    return panel->wantsTitleBar();
}

// The fold state has three ranges: negative cannot fold, 0 is open, above 0 is folded.
bool FloatingTile::canBeFolded() const
{
    return layoutData.getFoldState() >= 0;
}

bool FloatingTile::showFoldButton() const
{
    if (layoutData.isFoldButtonForced())
        return true;

    // A title forced off hides the button only while the tile is open; a folded tile goes on to
    // the checks below.
    if (layoutData.getForceShowTitle() == 1 && ! isFolded())
        return false;

    if (! canBeFolded())
        return false;

    // In a vertical stack the button depends on the title; in the other direction it shows even
    // without one.
    if (auto* r = dynamic_cast<ResizableFloatingTileContainer*> (parentContainer))
        return r->stacksVertically() ? showTitle() : true;

    // Needed although showTitle() has a tab check of its own: a title forced on (2) returns true
    // before reaching that check.
    if (dynamic_cast<FloatingTabComponent*> (parentContainer) != nullptr)
        return false;

    return showTitle();
}

void FloatingTile::setFoldedIfFoldable (int newFoldState)
{
    if (! canBeFolded())
        return;

    layoutData.setFolded (newFoldState);
    refreshFoldButton();
}

// Returns the tile changed last: this one, an enclosing one, or a sibling opened to fill the gap.
// Null means that nothing was folded or unfolded.
FloatingTile* FloatingTile::toggleFold()
{
    if (parentContainer == nullptr)
        return nullptr;

    int numVisible = 0;

    for (int i = 0; i < parentContainer->getNumComponents(); ++i)
        if (parentContainer->getTile (i).getLayoutData().isVisible())
            ++numVisible;

    FloatingTile* target = this;

    if (numVisible == 1)
    {
        // The only visible tile: the nearest enclosing tile that can fold folds instead. The
        // walk ends at the tile that lies in no container (the root of the tree, or of a
        // popup) without folding it: a folded root would leave nothing to show, not even the
        // button that unfolds it.
        target = nullptr;

        for (auto* t = getParentTile(); t != nullptr && t->parentContainer != nullptr; t = t->getParentTile())
        {
            if (t->canBeFolded())
            {
                target = t;
                break;
            }
        }

        if (target == nullptr)
            return nullptr;
    }

    // Matters when the target is still this tile; the walk above picks only tiles that can fold.
    if (! target->canBeFolded())
        return nullptr;

    // State 0 becomes 1 and state 1 becomes 0; negative states have been turned away above.
    const auto nowFolded = target->getLayoutData().getFoldState() < 1;
    target->setFoldedIfFoldable (nowFolded ? 1 : 0);

    auto* resizable = dynamic_cast<ResizableFloatingTileContainer*> (target->parentContainer);

    if (resizable == nullptr)
        return target;

    auto* result = target;

    // A current size of 0 or less marks a relatively sized tile. Example: A and B are both
    // relative and B is already folded. Folding A leaves a count of 0 below, so B is opened and
    // returned. The target itself is not counted, because its state was set to 1 beforehand.
    if (nowFolded && target->getLayoutData().getCurrentSize() <= 0.0)
    {
        int numRelativeOpen = 0;

        for (int i = 0; i < resizable->getNumComponents(); ++i)
        {
            const auto& l = resizable->getTile (i).getLayoutData();

            if (l.isVisible() && l.getFoldState() < 1 && l.getCurrentSize() <= 0.0)
                ++numRelativeOpen;
        }

        // Some relatively sized tile takes the space that the folded one leaves.
        if (numRelativeOpen == 0)
        {
            for (int i = 0; i < resizable->getNumComponents(); ++i)
            {
                auto* other = &resizable->getTile (i);
                const auto& l = other->getLayoutData();

                if (other != target && l.getCurrentSize() <= 0.0 && l.getFoldState() > 0)
                {
                    other->setFoldedIfFoldable (0);
                    result = other;
                    break;
                }
            }
        }
    }

    // Must precede refreshLayout(), as the flag applies to the next layout.
    resizable->setAnimateNextLayout (true);
    resizable->refreshLayout();
    return result;
}

// Closing works in two stages: a tile with real content is emptied and stays in place, and closing
// a tile that is already empty removes it from its container.
void FloatingTile::closeTile()
{
    if (content == nullptr)
        return;

    // fadeOut() animates an image of the component, so the content can be hidden and replaced
    // while the fade still runs.
    if (content->isShowing())
        juce::Desktop::getInstance().getAnimator().fadeOut (content.get(), 300);

    content->setVisible (false);

    if (dynamic_cast<EmptyComponent*> (getCurrentContent()) != nullptr)
    {
        // Deletes this tile.
        if (parentContainer != nullptr)
            parentContainer->removeFloatingTile (this);

        return;
    }

    // Runs backwards because a removal shifts the later indices: three children go in the order 2,
    // 1, 0.
    if (auto* c = dynamic_cast<FloatingTileContainer*> (getCurrentContent()))
        for (int i = c->getNumComponents(); --i >= 0;)
            c->removeFloatingTile (c->getComponent (i));

    installPanel (std::make_unique<EmptyComponent> (this));
    // The new content starts transparent and is faded in directly, without a proxy image (the
    // false argument).
    content->setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().animateComponent (content.get(), content->getBounds(), 1.0f, 300, false, 1.0, 1.0);

    // Reset before the refresh calls, so that they work from the cleared state.
    layoutData.reset();

    refreshFoldButton();
    refreshMouseClickTarget();
    refreshRootLayout();

    if (parentContainer != nullptr)
    {
        for (int i = 0; i < parentContainer->getNumComponents(); ++i)
            if (auto* p = parentContainer->getTile (i).getCurrentContent())
                p->siblingsChanged();

        parentContainer->refreshLayout();
    }

    refreshButtonTooltips();
    resized();
}

// Follows the first child downwards until a tile has an icon of its own (an id other than -1) or
// holds something other than a filled container. A container whose first child holds a panel thus
// shows that panel's icon, while an empty container shows the icon of its own type.
juce::Path FloatingTile::getIcon() const
{
    const FloatingTile* t = this;

    while (t != nullptr)
    {
        if (t->iconId != -1)
            return FloatingTileContent::Factory::getPath (t->iconId);

        auto* panel = t->getCurrentContent();

        if (panel == nullptr)
            return FloatingTileContent::Factory::getPath (FloatingTileContent::Factory::Empty);

        if (auto* c = dynamic_cast<const FloatingTileContainer*> (panel); c != nullptr && c->getNumComponents() > 0)
        {
            t = c->getComponent (0);
            continue;
        }

        return FloatingTileContent::Factory::getPath (t->panelFactory.getMenuIdForType (panel->getTypeId()));
    }

    return {};
}

void FloatingTile::setCloseButtonHovered (bool isHovered)
{
    closeButtonHovered = isHovered;
    repaint();
}

} // namespace kobu
