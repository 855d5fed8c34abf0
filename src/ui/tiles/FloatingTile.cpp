/*
 * Builds a tile's panel from a description, swaps panels in and out, walks the tree that tiles and
 * containers form, and runs the popups and keyboard shortcuts of that tree. A description goes
 * through setContent, which creates the panel by its "Type", installs it and lets it read the
 * rest; nested tiles do the same while the outer call is still reading. Layout waits until the
 * outermost call has finished, because each tile asks itself and its ancestors whether one of them
 * is reading. Popups belong to the root tile, and key presses are handled there too, by a walk
 * over the panels.
 */
#include "ui/tiles/FloatingTile.h"

#include "ui/tiles/EmptyComponent.h"
#include "ui/tiles/FloatingTabComponent.h"
#include "ui/tiles/FloatingTileContainer.h"
#include "ui/tiles/FloatingTilePopup.h"
#include "ui/tiles/ResizableFloatingTileContainer.h"
#include "ui/tiles/SpacerPanel.h"
#include "ui/widgets/TopLevelWindowWithKeyMappings.h"

#include <cmath>

/*  The tile, its panels, the walks over a tree of tiles, its popups and its keys. The layout
    data and the text form are in FloatingTileLayoutData.cpp, the title bar and folding in
    FloatingTileTitleBar.cpp, and painting and the layout of its children in
    FloatingTilePainting.cpp.
*/

namespace kobu
{

namespace floatingTileHelpers
{
    /** The fold arrow: a triangle pointing right; turned a quarter it points down. */
    juce::Path createFoldArrow()
    {
        // The tip lies at half the height on the right, (0.6, 0.5), and the flat side on x = 0.
        juce::Path p;
        p.addTriangle (0.0f, 0.0f, 0.6f, 0.5f, 0.0f, 1.0f);
        return p;
    }

    /** Posts a focus request that does nothing when the component is gone by then. */
    void grabFocusAsync (juce::Component* c)
    {
        // The call runs later on the message thread, so a component that is only now being added
        // or shown can be ready to take the focus by then.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (c)]
        {
            if (safe != nullptr)
                safe->grabKeyboardFocus();
        });
    }
}

//==============================================================================
// The popup-menu look-and-feel

void FloatingTile::TilePopupLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                                     const juce::String& sectionName)
{
    // White at alpha 0x1a, about a tenth, only tints the background. The text sits on the bottom
    // of the upper 80 percent of the area: in a header 30 pixels high it gets 24 and leaves 6 free
    // below.
    g.setColour (juce::Colour (0x1affffff));
    g.fillRect (area);
    g.setFont (getPopupMenuFont());
    g.setColour (juce::Colours::white);
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16, (int) ((float) area.getHeight() * 0.8f),
                      juce::Justification::bottomLeft, 1);
}

// A separator gets half the standard height, or 10 pixels when no standard height is given.
void FloatingTile::TilePopupLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                                    int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    // Keeps the measured font within the standard height divided by 1.3: for 26 pixels it is at
    // most 20 high.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    // The item height is 26 whatever the standard height is, and the width adds that height once
    // on either side: a text 100.2 pixels wide gives 101 + 52 = 153.
    idealHeight = 26;
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}

//==============================================================================
// The tile

FloatingTile::FloatingTile (MainController* mc, FloatingTileContainer* parent, const juce::var& description)
    : juce::Component ("Empty"),
      mainController (mc),
      parentContainer (parent)
{
    setOpaque (true);

    // Must come before setContent, which asks this factory for the panel.
    panelFactory.registerAllTypes();

    addAndMakeVisible (closeButton);
    addAndMakeVisible (foldButton);

    // The panel is added after the two buttons and so lands above them; refreshButtonTooltips,
    // called at the end of setContent, brings them to the front again.
    setContent (description);
}

FloatingTile::~FloatingTile()
{
    // The popup goes before the panel, so its content is destroyed while the panel is still there.
    currentPopup.reset();

    // The panel goes while the tile still exists, but no longer holds it: what it asks of the
    // tree on its way out finds a tile without panel and does nothing.
    {
        auto old = std::move (content);
        contentPanelPointer = nullptr;
        old.reset();
    }

    detachedPopups.clear();
    popupListeners.clear();
}

// Returns the pointer that installPanel caches, which spares callers a cast. It is null while the
// destructor removes the panel.
FloatingTileContent* FloatingTile::getCurrentContent() const noexcept
{
    return contentPanelPointer;
}

// Answers for a panel that lets clicks through, such as the empty one: the mouse is then over the
// tile and not over the panel. A panel that takes clicks itself is left to show its own tooltip.
juce::String FloatingTile::getTooltip()
{
    auto* panel = content.get();
    bool panelTakesClicks = false, childrenTakeClicks = false;

    if (panel != nullptr)
        panel->getInterceptsMouseClicks (panelTakesClicks, childrenTakeClicks);

    if (panel == nullptr || panelTakesClicks)
        return {};

    if (auto* client = dynamic_cast<juce::TooltipClient*> (panel))
        return client->getTooltip();

    return {};
}

// Created on first use and kept as long as the tile, so a menu that uses it must not outlive the
// tile.
juce::LookAndFeel& FloatingTile::getPopupLookAndFeel()
{
    if (popupLookAndFeel == nullptr)
        popupLookAndFeel = std::make_unique<TilePopupLookAndFeel>();

    return *popupLookAndFeel;
}

ScrollbarFader::Laf& FloatingTile::getScrollbarLookAndFeel()
{
    if (scrollbarLookAndFeel == nullptr)
        scrollbarLookAndFeel = std::make_unique<ScrollbarFader::Laf>();

    return *scrollbarLookAndFeel;
}

FloatingTile* FloatingTile::getParentTile() const
{
    return parentContainer != nullptr ? parentContainer->getParentTile() : nullptr;
}

FloatingTile* FloatingTile::getRoot()
{
    auto* t = this;

    while (auto* p = t->getParentTile())
        t = p;

    return t;
}

// True also when only an ancestor is reading, which is how a nested tile knows that the outer call
// will do the layout.
bool FloatingTile::isLayoutDeferred() const
{
    for (auto* t = this; t != nullptr; t = t->getParentTile())
        if (t->readingDescription)
            return true;

    return false;
}

//==============================================================================
// Panels

void FloatingTile::installPanel (std::unique_ptr<juce::Component> newPanel)
{
    if (newPanel == nullptr)
        return;

    // The argument and the member now own the same object; letting go of the argument keeps the
    // panel from being deleted at the end of this call.
    if (newPanel.get() == content.get())
    {
        newPanel.release();
    }
    else
    {
        // The tile holds the new panel before the old one goes (see the destructor).
        auto old = std::move (content);
        content = std::move (newPanel);
        // Cached before the old panel is destroyed, so that whatever its destructor asks of this
        // tile is answered with the new panel.
        contentPanelPointer = dynamic_cast<FloatingTileContent*> (content.get());
        jassert (contentPanelPointer != nullptr);   // a panel must be a FloatingTileContent
        old.reset();
    }

    addAndMakeVisible (*content);
}

void FloatingTile::setContent (const juce::var& description)
{
    // Has to be read before the flag below is set, or it would be false for every call. With a
    // root that reads two child tiles, it is true for the root and false for both children.
    const bool outermost = ! isLayoutDeferred();

    {
        // The flag falls back to its previous value at the end of this block, so the layout calls
        // after it are no longer held back by this tile.
        const juce::ScopedValueSetter<bool> reading (readingDescription, true);

        // Without a description the layout data keeps its values; only the panel is replaced.
        if (description.isVoid() || description.isUndefined())
        {
            installPanel (std::make_unique<EmptyComponent> (this));
        }
        else
        {
            // A panel's constructor that reads layout properties sees the whole description.
            layoutData.fromDynamicObject (description);

            std::unique_ptr<juce::Component> panel;

            if (auto* o = description.getDynamicObject())
            {
                static const juce::Identifier typeKey ("Type");
                auto type = o->getProperty (typeKey).toString();

                // An object without "Type" becomes an empty panel. A description that is no object
                // leaves the panel null and ends in the fallback below.
                if (type.isEmpty())
                    type = "Empty";

                panel = panelFactory.createContent (juce::Identifier (type), this);
            }

            // A null panel or one of a foreign class is replaced, so the tile holds a usable panel
            // after every description.
            if (panel == nullptr || dynamic_cast<FloatingTileContent*> (panel.get()) == nullptr)
                panel = std::make_unique<EmptyComponent> (this);

            installPanel (std::move (panel));

            // Runs once the panel is installed and while the flag is still set: tiles that a
            // container creates here find this tile as their parent and put off their own layout.
            if (auto* p = getCurrentContent())
                p->fromDynamicObject (description);
        }
    }

    // Comes after the panel has read its description, since the fixed size may depend on it and
    // replaces the size that was read.
    applyFixedSizeOfContent();
    refreshFoldButton();

    if (outermost)
        finishDeferredLayout();

    // Only for a tile whose parent is not being read: the neighbours in a finished container learn
    // of the change. In a nested read the outermost call informs them.
    if (parentContainer != nullptr && ! isLayoutDeferred())
    {
        for (int i = 0; i < parentContainer->getNumComponents(); ++i)
            if (auto* p = parentContainer->getTile (i).getCurrentContent())
                p->siblingsChanged();

        parentContainer->refreshLayout();
    }

    refreshButtonTooltips();
    refreshMouseClickTarget();
    resized();
    repaint();
}

// The callback returns false so that the walk reaches every panel. Only a tile without parent
// container lays out here; for the others setContent refreshes the parent container right after.
void FloatingTile::finishDeferredLayout()
{
    // Every panel of the tree that was read hears once that its containers are complete.
    visitPanels (this, [] (FloatingTileContent& p)
    {
        p.siblingsChanged();
        return false;
    });

    if (parentContainer == nullptr)
        if (auto* c = dynamic_cast<FloatingTileContainer*> (getCurrentContent()))
            c->refreshLayout();
}

// Installs a ready-made panel without reading a description, so the layout data stays as it is
// apart from a fixed size and, for a container, the fold state.
void FloatingTile::setContentComponent (std::unique_ptr<juce::Component> newPanel)
{
    jassert (newPanel != nullptr && dynamic_cast<FloatingTileContent*> (newPanel.get()) != nullptr);

    // The assertion works in debug builds only; this check turns the panel away in release builds
    // too, and it is then destroyed with the argument.
    if (newPanel == nullptr || dynamic_cast<FloatingTileContent*> (newPanel.get()) == nullptr)
        return;

    installPanel (std::move (newPanel));
    content->toFront (false);

    applyFixedSizeOfContent();

    if (dynamic_cast<FloatingTileContainer*> (getCurrentContent()) != nullptr)
    {
        // Must happen before refreshFoldButton, which reads the state; -1 gives the same arrow as
        // 0.
        layoutData.setFolded (-1);
        resized();
    }

    refreshFoldButton();

    if (parentContainer != nullptr)
        parentContainer->refreshLayout();

    refreshRootLayout();
    refreshButtonTooltips();
    refreshMouseClickTarget();
    resized();
}

// Takes the panel's size along the direction in which the parent stacks: the height in a vertical
// stack, otherwise the width. Zero means no fixed size and leaves the stored size alone.
void FloatingTile::applyFixedSizeOfContent()
{
    auto* resizable = dynamic_cast<ResizableFloatingTileContainer*> (parentContainer);
    auto* panel = getCurrentContent();

    if (resizable == nullptr || panel == nullptr)
        return;

    const auto size = resizable->stacksVertically() ? panel->getFixedHeight() : panel->getFixedWidth();

    if (size != 0)
        layoutData.setCurrentSize ((double) size);
}

void FloatingTile::refreshFoldButton()
{
    auto arrow = floatingTileHelpers::createFoldArrow ();
    const auto folded = layoutData.getFoldState();

    bool rotated;

    // In a vertical stack the arrow points down for -1 and 0 and right for 1. In every other
    // parent, or without one, it is the reverse: right for -1 and 0, down for 1.
    if (auto* r = dynamic_cast<ResizableFloatingTileContainer*> (parentContainer); r != nullptr && r->stacksVertically())
        rotated = folded < 1;
    else
        rotated = folded > 0;

    if (rotated)
        arrow.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi));

    // The button keeps its own size and fits the path into it in proportion, so it does no harm
    // that the rotation was around the origin and not the centre.
    foldButton.setShape (arrow, false, true, false);
}

void FloatingTile::refreshButtonTooltips()
{
    if (auto* p = getCurrentContent())
        closeButton.setTooltip ("Delete " + p->getDisplayTitle());

    // Needed after every change of panel, as a newly added panel lies above the buttons and would
    // cover them.
    foldButton.toFront (false);
    closeButton.toFront (false);
}

void FloatingTile::refreshMouseClickTarget()
{
    auto* panel = getCurrentContent();

    if (panel == nullptr)
        return;

    if (dynamic_cast<EmptyComponent*> (panel) != nullptr)
    {
        // The tile takes every click on the empty panel's area; its buttons stay usable.
        setInterceptsMouseClicks (true, true);
        content->setInterceptsMouseClicks (false, false);
        return;
    }

    // A container changes nothing here; tile and panel keep the click settings they have.
    if (dynamic_cast<FloatingTileContainer*> (panel) != nullptr)
        return;

    // The tile itself steps aside, while its children, the panel and the buttons, can still be
    // clicked.
    setInterceptsMouseClicks (false, true);

    // A spacer lets every click through to what lies behind it.
    if (dynamic_cast<SpacerPanel*> (panel) == nullptr)
        content->setInterceptsMouseClicks (true, true);
}

// Climbs to the root and lays out from there. If a container on the way is not yet, or no longer,
// the panel of its parent tile, the chain is incomplete and nothing is laid out.
void FloatingTile::refreshRootLayout()
{
    if (isLayoutDeferred())
        return;

    auto* t = this;

    while (auto* c = t->parentContainer)
    {
        auto* pt = c->getParentTile();

        if (pt == nullptr || pt->getCurrentContent() != static_cast<FloatingTileContent*> (c))
            return;

        t = pt;
    }

    if (auto* c = dynamic_cast<FloatingTileContainer*> (t->getCurrentContent()))
        c->refreshLayout();
}

//==============================================================================
// Tree walks

bool FloatingTile::visitPanels (FloatingTile* tile, const std::function<bool (FloatingTileContent&)>& f)
{
    // Depth first, a container before its tiles; the first true ends the whole walk. After a false
    // the panel is used again, so a callback may only remove or replace it if it then returns
    // true.
    if (tile == nullptr)
        return false;

    auto* panel = tile->getCurrentContent();

    if (panel == nullptr)
        return false;

    if (f (*panel))
        return true;

    if (auto* c = dynamic_cast<FloatingTileContainer*> (panel))
        for (int i = 0; i < c->getNumComponents(); ++i)
            if (visitPanels (c->getComponent (i), f))
                return true;

    return false;
}

void FloatingTile::collectTabComponents (TabCollector& collector, FloatingTile* tile)
{
    if (tile == nullptr)
        return;

    auto* panel = tile->getCurrentContent();

    // The excluded tile's own tabs are left out, but the search still goes on below it.
    if (auto* tabs = dynamic_cast<FloatingTabComponent*> (panel); tabs != nullptr && tile != collector.excludedTile)
        collector.tabs.add (tabs);

    if (auto* c = dynamic_cast<FloatingTileContainer*> (panel))
        for (int i = 0; i < c->getNumComponents(); ++i)
            collectTabComponents (collector, c->getComponent (i));
}

//==============================================================================
// Popups

FloatingTilePopup* FloatingTile::showComponentInPopup (std::unique_ptr<juce::Component> component,
                                                       juce::Component* attachedComponent, juce::Point<int> point)
{
    // Asked from inside a popup: a call-out box over the window instead.
    if (attachedComponent != nullptr)
    {
        // The popup that is open stays, and the listeners are not told. A null component does
        // nothing here, so a request from inside a popup does not close it.
        if (auto* enclosing = attachedComponent->findParentComponentOfClass<FloatingTilePopup>())
        {
            if (component != nullptr)
            {
                auto* top = attachedComponent->getTopLevelComponent();
                const auto p = top->getLocalPoint (attachedComponent, point);
                juce::CallOutBox::launchAsynchronously (std::move (component), { p.x, p.y, 0, 0 }, top);
            }

            return enclosing;
        }
    }

    // The root owns the popups, so there is one current popup per tree and it is the root's
    // listeners that hear of changes.
    if (auto* root = getRoot(); root != this)
        return root->showComponentInPopup (std::move (component), attachedComponent, point);

    auto& animator = juce::Desktop::getInstance().getAnimator();

    if (component != nullptr)
    {
        // The animator fades a snapshot of the popup, so the popup itself can be deleted right
        // away.
        if (currentPopup != nullptr && currentPopup->isVisible())
            animator.fadeOut (currentPopup.get(), 150);

        // Taken before the move, after which the argument is null; the size and the colours below
        // still need it.
        auto* shown = component.get();
        auto popup = std::make_unique<FloatingTilePopup> (std::move (component), attachedComponent, point);

        popup->setColour (FloatingTilePopup::itemColourId, juce::Colour (0x99ffffff));

        if (auto* shownTile = dynamic_cast<FloatingTile*> (shown))
        {
            if (auto* panel = shownTile->getCurrentContent())
            {
                popup->setColour (FloatingTilePopup::backgroundColourId, panel->getColour (FloatingTileContent::ColourHolder::bgColour));
                popup->setColour (FloatingTilePopup::itemColourId, panel->getColour (FloatingTileContent::ColourHolder::itemColour3));
            }
        }

        // Content of 300 by 200 under a title of 20 makes a popup of 340 by 260.
        popup->setSize (shown->getWidth() + 40, shown->getHeight() + 40 + popup->getTitleHeight());

        // Deletes the previous popup. The new one is positioned only after it has its size and its
        // parent, and since the animation's target is its current bounds, only the opacity
        // changes.
        currentPopup = std::move (popup);
        addAndMakeVisible (*currentPopup);
        currentPopup->updatePosition();
        animator.animateComponent (currentPopup.get(), currentPopup->getBounds(), 1.0f, 150, false, 1.0, 1.0);
        floatingTileHelpers::grabFocusAsync (currentPopup.get());
    }
    else if (currentPopup != nullptr)
    {
        if (currentPopup->isVisible() && currentPopup->getWidth() > 0 && currentPopup->getHeight() > 0)
            animator.fadeOut (currentPopup.get(), 150);

        currentPopup.reset();
    }

    auto* shownComponent = currentPopup != nullptr ? currentPopup->getContent() : nullptr;

    // Runs backwards because entries of listeners that are gone are removed on the way. Listeners
    // receive null when the popup was closed.
    for (int i = popupListeners.size(); --i >= 0;)
    {
        if (auto* l = popupListeners.getReference (i).get())
            l->popupChanged (shownComponent);
        else
            popupListeners.remove (i);
    }

    return currentPopup.get();
}

// Hands ownership from the current popup to the detached ones without deleting it, so the next
// popup no longer replaces it. Any other popup is ignored.
void FloatingTile::detachPopup (FloatingTilePopup* popup)
{
    if (popup != nullptr && currentPopup.get() == popup)
        detachedPopups.add (currentPopup.release());
}

void FloatingTile::attachPopup (FloatingTilePopup* popup)
{
    if (popup == nullptr || ! detachedPopups.contains (popup))
        return;

    // Removed without deleting, as the current popup takes over ownership. The popup it displaces
    // is deleted when this method returns.
    detachedPopups.removeObject (popup, false);

    auto previous = std::move (currentPopup);
    currentPopup.reset (popup);

    if (previous.get() == popup)
        previous.release();
}

void FloatingTile::closePopup (FloatingTilePopup* popup)
{
    if (popup == nullptr)
        return;

    // The current popup closes through the usual path, with fade and notice to the listeners; a
    // detached one is deleted at once without either. The null attached component avoids the
    // call-out branch.
    if (currentPopup.get() == popup)
        showComponentInPopup (nullptr, nullptr, {});
    else if (detachedPopups.contains (popup))
        detachedPopups.removeObject (popup, true);
}

void FloatingTile::addPopupListener (PopupListener* listener)
{
    if (listener != nullptr)
        popupListeners.addIfNotAlreadyThere (listener);
}

void FloatingTile::removePopupListener (PopupListener* listener)
{
    popupListeners.removeAllInstancesOf (listener);
}

//==============================================================================
// Keys

bool FloatingTile::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets the key travel on to the parents until it reaches the root, which
    // searches the whole tree once.
    if (! isRootTile())
        return false;

    return visitPanels (this, [key] (FloatingTileContent& panel)
    {
        auto* tile = panel.getParentTile();
        auto* component = panel.asComponent();

        // Tiles that are not on screen, such as those on a hidden tab, do not react to their keys.
        if (tile == nullptr || component == nullptr || ! tile->isShowing())
            return false;

        if (auto* tabs = dynamic_cast<FloatingTabComponent*> (&panel); tabs != nullptr && tabs->getCycleKeyPress().isNotEmpty())
        {
            const auto cycleKey = TopLevelWindowWithKeyMappings::getFirstKeyPress (tabs, juce::Identifier (tabs->getCycleKeyPress()));

            // An invalid key press counts as no key. The first match in the walk wins, so an outer
            // tab container goes before the ones inside it.
            if (cycleKey.isValid() && cycleKey == key)
            {
                tabs->selectNextTab();
                floatingTileHelpers::grabFocusAsync (tabs);
                return true;
            }
        }

        const auto& layout = tile->getLayoutData();
        const auto focusKey = TopLevelWindowWithKeyMappings::getKeyPressFromString (tile, layout.getProperty (LayoutData::FocusKeyPress).toString());
        const auto foldKey = TopLevelWindowWithKeyMappings::getKeyPressFromString (tile, layout.getProperty (LayoutData::FoldKeyPress).toString());

        // Tested before the fold key: if both are the same key, the panel gets the focus and does
        // not fold.
        if (focusKey.isValid() && focusKey == key)
        {
            floatingTileHelpers::grabFocusAsync (component);
            return true;
        }

        if (foldKey.isValid() && foldKey == key)
        {
            // The key counts as used even when toggleFold returns no tile to focus.
            if (auto* t = tile->toggleFold())
                floatingTileHelpers::grabFocusAsync (t);

            return true;
        }

        return false;
    });
}

} // namespace kobu
