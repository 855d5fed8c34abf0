/*
 * Shows the tiles of a container as tabs, one tab per tile, with buttons and a menu to add, close,
 * move, rename and sort them. Adding or removing a tile reaches tileAdded() or tileRemoved(),
 * which keep the tab bar in step with the container's list. Tab index and tile index are used as
 * the same number, so a move has to change both lists. The tiles belong to the container and not
 * to the tabbed component. Questions and menus answer later, so their callbacks hold weak
 * pointers. resized() renews the tab names and places the add button.
 */
#include "ui/tiles/FloatingTabComponent.h"

#include "identifiers/StaticTypefaces.h"
#include "ui/tiles/EmptyComponent.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/PanelWithProcessorConnection.h"
#include "ui/widgets/MouseNavigationButtons.h"
#include "ui/widgets/NameEntryWindow.h"
#include "update/PresetHandler.h"

namespace kobu
{

namespace tabHelpers
{
    // Both icons are drawn in a unit square; the button scales them to its own size.
    juce::Path createPlusIcon()
    {
        juce::Path p;
        p.addRoundedRectangle (0.0f, 0.4f, 1.0f, 0.2f, 0.05f);
        p.addRoundedRectangle (0.4f, 0.0f, 0.2f, 1.0f, 0.05f);
        return p;
    }

    juce::Path createCloseIcon()
    {
        juce::Path p;
        p.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, 0.18f);
        p.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, 0.18f);
        return p;
    }

    /** The first floating-tile panel from the component up through its parents. */
    FloatingTileContent* findPanel (juce::Component* c)
    {
        // The search begins with the component itself, so a panel passed in finds itself.
        for (; c != nullptr; c = c->getParentComponent())
            if (auto* panel = dynamic_cast<FloatingTileContent*> (c))
                return panel;

        return nullptr;
    }

    juce::Colour getPanelColour (juce::Component* c, int colourId, juce::Colour fallback)
    {
        if (auto* panel = findPanel (c))
            return panel->getColour (colourId);

        return fallback;
    }

    int toIndex (const juce::var& v)
    {
        // Numbers are taken directly and other values through their text, so "2" gives 2 and an
        // empty text gives 0.
        const auto d = (v.isInt() || v.isInt64() || v.isDouble() || v.isBool()) ? (double) v : v.toString().getDoubleValue();
        // The limit comes before the cast, since converting a double outside the range of int is
        // undefined: 1e12 becomes 10000000. Infinity and NaN give -1, which selects no tab.
        return std::isfinite (d) ? (int) juce::jlimit (-1.0e7, 1.0e7, d) : -1;
    }
}

//==============================================================================
// The tab bar's look-and-feel

int FloatingTabComponent::LookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int)
{
    // The extra 48 pixels leave room for the margins and the close button: a text 52 wide makes a
    // tab of 100.
    return (int) (StaticTypefaces::getDefaultFont (14.0f).getStringWidthFloat (button.getButtonText()) + 48.0f);
}

juce::Rectangle<int> FloatingTabComponent::LookAndFeel::getTabButtonExtraComponentBounds (const juce::TabBarButton& button,
                                                                                            juce::Rectangle<int>&, juce::Component&)
{
    // Keeps the close button 2 pixels from the right edge; in a tab 120 wide it covers 102 to 118.
    return { button.getWidth() - 18, 2, 16, 16 };
}

void FloatingTabComponent::LookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool)
{
    const auto w = (float) button.getWidth();

    if (isMouseOver)
    {
        // The highlight ends at 20, above the 4-pixel line that paint() draws along the bottom of
        // the bar.
        juce::Path p;
        p.startNewSubPath (0.0f, 4.0f);
        p.lineTo (3.0f, 1.0f);
        p.lineTo (w - 3.0f, 1.0f);
        p.lineTo (w, 4.0f);
        p.lineTo (w, 20.0f);
        p.lineTo (0.0f, 20.0f);
        p.closeSubPath();

        g.setColour (juce::Colour (0x13ffffff));
        g.fillPath (p);
    }

    // The colour is looked up at each paint, so a changed panel colour shows with the next
    // repaint.
    g.setColour (tabHelpers::getPanelColour (&button, FloatingTileContent::ColourHolder::textColour, juce::Colours::white));
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (button.getButtonText(), juce::Rectangle<int> (5, 2, button.getWidth() - 10, button.getHeight() - 4),
                juce::Justification::centredLeft, true);
}

void FloatingTabComponent::LookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar& bar, juce::Graphics& g, int, int)
{
    auto* current = bar.getTabButton (bar.getCurrentTabIndex());

    if (current == nullptr)
        return;

    // The graphics context here is the bar's, so the outline starts at the button's position in
    // the bar and not at 0. The current tab index is -1 when no tab is selected, and then nothing
    // is drawn.
    const auto b = current->getBounds().toFloat();
    const auto x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();

    juce::Path p;
    p.startNewSubPath (x, y + 4.0f);
    p.lineTo (x + 3.0f, y + 1.0f);
    p.lineTo (x + w - 3.0f, y + 1.0f);
    p.lineTo (x + w, y + 4.0f);
    p.lineTo (x + w, y + h);
    p.lineTo (x, y + h);
    p.closeSubPath();

    // The same colour as the line below the tabs, which makes the front tab run into it.
    g.setColour (tabHelpers::getPanelColour (&bar, FloatingTileContent::ColourHolder::itemColour1, juce::Colour (0xff666666)));
    g.fillPath (p);
}

//==============================================================================
// A tab's close button

FloatingTabComponent::CloseButton::CloseButton()
    : juce::ShapeButton ("Close", juce::Colour (0x33ffffff), juce::Colour (0xccffffff), juce::Colours::white)
{
    setShape (tabHelpers::createCloseIcon (), false, true, true);
    addListener (this);
}

FloatingTabComponent::CloseButton::~CloseButton()
{
    removeListener (this);
}

void FloatingTabComponent::CloseButton::buttonClicked (juce::Button*)
{
    // The tab is found through the parents at the time of the click. An index stored at creation
    // would be wrong once tabs are moved or removed.
    auto* tabButton = findParentComponentOfClass<juce::TabBarButton>();
    auto* tabs = findParentComponentOfClass<FloatingTabComponent>();

    if (tabButton == nullptr || tabs == nullptr)
        return;

    // May delete this button.
    tabs->closeTab (tabs->getComponent (tabButton->getIndex()));
}

//==============================================================================
// The container

FloatingTabComponent::FloatingTabComponent (FloatingTile* parentTile)
    : FloatingTileContainer (parentTile),
      juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop),
      addButton ("Add Column", juce::Colours::white.withAlpha ((juce::uint8) 0xb2), juce::Colours::white, juce::Colours::white)
{
    setDefaultColour (ColourHolder::bgColour, juce::Colour (0xff515151));
    setDefaultColour (ColourHolder::textColour, juce::Colours::white);
    setDefaultColour (ColourHolder::itemColour1, juce::Colour (0xff666666));

    addAndMakeVisible (addButton);
    addButton.setShape (tabHelpers::createPlusIcon (), false, false, true);
    addButton.setWantsKeyboardFocus (false);
    // Capturing this is sound because the button is a member and goes away with the container.
    addButton.onClick = [this] { addNewTile(); };

    setOutline (0);
    setTabBarDepth (24);
    getTabbedButtonBar().setLookAndFeel (&tabLookAndFeel);
    setColour (juce::TabbedComponent::outlineColourId, juce::Colours::transparentBlack);

    // A new container starts with one tile; fromDynamicObject() removes it before it restores a
    // description.
    addNewTile();
}

FloatingTabComponent::~FloatingTabComponent()
{
    // Set before the tiles are removed, so that tileRemoved() only detaches each one and does not
    // select tabs, notify panels or lay out a dying component.
    beingDeleted = true;
    // The bar belongs to a base class and outlives the member look-and-feel, so it has to let go
    // of it here.
    getTabbedButtonBar().setLookAndFeel (nullptr);

    for (int i = getNumComponents(); --i >= 0;)
        removeFloatingTile (getComponent (i));
}

juce::Identifier FloatingTabComponent::getDefaultablePropertyId (int index) const
{
    switch (index)
    {
        case CurrentTab:    return "CurrentTab";
        case CycleKeyPress: return "CycleKeyPress";
        default:            break;
    }

    // Indices of the base container go to the base class; beyond its range, an index not handled
    // above gives a null identifier.
    return index < FloatingTileContainer::numContainerPropertyIds ? FloatingTileContainer::getDefaultablePropertyId (index)
                                                                   : juce::Identifier();
}

juce::var FloatingTabComponent::getDefaultProperty (int index) const
{
    switch (index)
    {
        case CurrentTab:    return -1;
        case CycleKeyPress: return juce::String();
        default:            break;
    }

    return index < FloatingTileContainer::numContainerPropertyIds ? FloatingTileContainer::getDefaultProperty (index)
                                                                   : juce::var();
}

juce::var FloatingTabComponent::toDynamicObject() const
{
    // The base class makes the object first, and the two keys of the tabs are added to it.
    auto object = FloatingTileContainer::toDynamicObject();
    storePropertyInObject (object, CurrentTab, getCurrentTabIndex());
    storePropertyInObject (object, CycleKeyPress, cycleKeyPress);
    return object;
}

void FloatingTabComponent::fromDynamicObject (const juce::var& object)
{
    // Existing tiles go first, from the back so that the remaining indices stay valid. Otherwise
    // the restored tiles would be added to the old ones.
    for (int i = getNumComponents(); --i >= 0;)
        removeFloatingTile (getComponent (i));

    clearTabs();

    FloatingTileContainer::fromDynamicObject (object);

    // An empty or absent key leaves the present one in place.
    if (const auto key = getPropertyWithDefault (object, CycleKeyPress).toString(); key.isNotEmpty())
        cycleKeyPress = key;

    // Tabs never fold.
    for (int i = 0; i < getNumComponents(); ++i)
        getTile (i).getLayoutData().setFolded (0);

    // Comes last because tileAdded() selects each tab it adds, which would override the stored
    // choice. An index outside the tabs, such as the default -1, selects none.
    setCurrentTabIndex (tabHelpers::toIndex (getPropertyWithDefault (object, CurrentTab)), true);
}

juce::Rectangle<int> FloatingTabComponent::getContainerBounds() const
{
    const auto d = getTabBarDepth();
    // With a bar of 24, a container of 400 by 300 leaves 400 by 276 starting at y = 24. The height
    // stays at 0 when the container is lower than the bar.
    return { 0, d, getWidth(), juce::jmax (getHeight() - d, 0) };
}

void FloatingTabComponent::refreshLayout()
{
    FloatingTileContainer::refreshLayout();

    // Called directly, because a tile whose bounds have not changed gets no resized() from JUCE.
    if (auto* tile = dynamic_cast<FloatingTile*> (getCurrentContentComponent()))
        tile->resized();

    resized();
}

void FloatingTabComponent::tileAdded (FloatingTile* newTile)
{
    if (newTile == nullptr)
        return;

    auto* panel = newTile->getCurrentContent();
    const auto name = panel != nullptr && panel->getTitleProperty().isNotEmpty() ? panel->getTitleProperty()
                                                                                : juce::String ("Untitled");

    // The final false keeps ownership away from the tabbed component: removing the tab does not
    // delete the tile.
    addTab (name, juce::Colours::transparentBlack, newTile, false);

    const auto index = getNumTabs() - 1;

    if (auto* button = getTabbedButtonBar().getTabButton (index))
    {
        // The tab button takes ownership of the close button and deletes it with the tab or when
        // it is replaced.
        button->setExtraComponent (new CloseButton(), juce::TabBarButton::afterText);
        button->resized();
    }

    newTile->addMouseListener (this, true);

    // A tile that is added comes to the front.
    setCurrentTabIndex (index, true);

    // While the parent tile defers its layout, the notices to the panels and the layout are left
    // out, which spares repeating them for each tile of a batch.
    if (auto* tile = getParentTile(); tile != nullptr && tile->isLayoutDeferred())
        return;

    for (int i = 0; i < getNumComponents(); ++i)
        if (auto* p = getTile (i).getCurrentContent())
            p->siblingsChanged();

    resized();
    repaint();
}

void FloatingTabComponent::tileRemoved (FloatingTile* removedTile)
{
    for (int i = 0; i < getNumTabs(); ++i)
    {
        // The tab is found by its component, since the removed tile's index is not passed in.
        if (getTabContentComponent (i) == removedTile)
        {
            removeTab (i);
            break;
        }
    }

    if (removedTile != nullptr)
        removedTile->removeMouseListener (this);

    if (beingDeleted)
        return;

    // After a removal the last tab becomes current; with none left the index is -1.
    setCurrentTabIndex (getNumTabs() - 1, true);

    if (auto* tile = getParentTile(); tile != nullptr && tile->isLayoutDeferred())
        return;

    for (int i = 0; i < getNumComponents(); ++i)
        if (auto* p = getTile (i).getCurrentContent())
            p->siblingsChanged();

    resized();
    repaint();
}

//==============================================================================
// Switching and closing

void FloatingTabComponent::selectNextTab()
{
    const auto n = getNumTabs();

    // Wraps around: with 3 tabs, 2 leads to 0. With none selected, -1 also leads to 0.
    if (n > 0)
        setCurrentTabIndex ((getCurrentTabIndex() + 1) % n, true);
}

void FloatingTabComponent::mouseNavigationButtonPressed (bool forward)
{
    const auto n = getNumTabs();

    if (n < 2)
        return;

    const auto current = getCurrentTabIndex();
    // Adding n keeps the remainder from going negative: back from tab 0 of 3 is (0 - 1 + 3) % 3 =
    // 2.
    setCurrentTabIndex (forward ? (current + 1) % n : (current - 1 + n) % n, true);
}

void FloatingTabComponent::mouseDown (const juce::MouseEvent& e)
{
    if (getNumTabs() < 2 || e.eventComponent != this)
        return;

    if (e.mods.testFlags (MouseNavigationButtons::forwardButtonModifier))
        mouseNavigationButtonPressed (true);
    else if (e.mods.testFlags (MouseNavigationButtons::backButtonModifier))
        mouseNavigationButtonPressed (false);
}

void FloatingTabComponent::closeTab (FloatingTile* tile)
{
    // A tile that is not, or no longer, in this container is ignored.
    if (tile == nullptr || indexOf (tile) < 0)
        return;

    auto* panel = tile->getCurrentContent();

    // A tile without a real panel has nothing to lose, so it goes without a question.
    if (panel == nullptr || dynamic_cast<EmptyComponent*> (panel) != nullptr)
    {
        removeFloatingTile (tile);
        return;
    }

    // The answer arrives after this method has returned. By then the container or the tile may be
    // gone, and the weak pointers turn the answer into nothing.
    juce::Component::SafePointer<juce::Component> safeThis (this);
    juce::Component::SafePointer<FloatingTile> safeTile (tile);

    PresetHandler::showYesNoWindowAsync ("Delete tab", "Do you want to delete the tab " + panel->getTitle(), PresetHandler::Question,
                                         [safeThis, safeTile] (bool ok)
    {
        if (! ok || safeThis == nullptr || safeTile == nullptr)
            return;

        if (auto* tabs = dynamic_cast<FloatingTabComponent*> (safeThis.getComponent()))
            tabs->removeFloatingTile (safeTile.getComponent());
    });
}

//==============================================================================
// The tab menu

juce::PopupMenu FloatingTabComponent::createTabMenu (int tabIndex)
{
    juce::PopupMenu m;
    m.setLookAndFeel (&tabPopupLookAndFeel);

    const auto n = getNumTabs();

    m.addItem (renameTab, "Rename Tab");
    m.addSeparator();
    m.addItem (exportTab, "Export Tab as JSON");
    m.addItem (replaceTab, "Replace Tab with JSON in clipboard");
    m.addItem (closeAllTabs, "Close all tabs", n > 0);
    m.addItem (closeOtherTabs, "Close other tabs", n > 1);
    // The item carries a tick when the tab is already in front; choosing it then changes nothing,
    // because moveTabAndTile() returns on equal indices.
    m.addItem (moveToFront, "Move to front", getComponent (tabIndex) != nullptr, tabIndex == 0);
    m.addItem (sortTabs, "Sort tabs");
    return m;
}

void FloatingTabComponent::popupMenuClickOnTab (int tabIndex, const juce::String&)
{
    juce::Component::SafePointer<juce::Component> safeThis (this);

    auto options = juce::PopupMenu::Options();

    if (auto* button = getTabbedButtonBar().getTabButton (tabIndex))
        options = options.withTargetComponent (button);

    // A menu that is dismissed reports 0, an id that JUCE reserves for this case, so the action
    // falls through to the default branch.
    createTabMenu (tabIndex).showMenuAsync (options, [safeThis, tabIndex] (int result)
    {
        if (auto* tabs = dynamic_cast<FloatingTabComponent*> (safeThis.getComponent()))
            tabs->performTabMenuAction (result, tabIndex);
    });
}

void FloatingTabComponent::moveTabAndTile (int from, int to, bool animate)
{
    if (from == to)
        return;

    // Both orders change together. With only one moved, getComponent (i) would no longer be the
    // tile behind tab i, and closing or renaming would hit the wrong one.
    moveTab (from, to, animate);
    moveTile (from, to);
}

std::optional<int> FloatingTabComponent::getSortIndex (FloatingTileContent* panel)
{
    // Panels bound to a module sort by the index they show (-1 for those without one); the
    // others have no key and never count as the smallest, so they keep their order after them.
    if (auto* bound = dynamic_cast<PanelWithProcessorConnection*> (panel))
        return bound->getCurrentIndex();

    return std::nullopt;
}

void FloatingTabComponent::performTabMenuAction (int result, int tabIndex)
{
    // The tile is looked up now and not when the menu opened, so the index may no longer have one;
    // the branches that use the tile or its panel test for null.
    auto* tile = getComponent (tabIndex);
    auto* panel = tile != nullptr ? tile->getCurrentContent() : nullptr;

    switch (result)
    {
        case renameTab:
        {
            if (panel == nullptr)
                return;

            juce::Component::SafePointer<FloatingTile> safeTile (tile);
            juce::Component::SafePointer<juce::Component> safeThis (this);

            // The name is entered later, so the tile is checked again before its title is set. The
            // container is only needed for the repaint and may be gone while the tile lives on.
            NameEntryWindow::askForName ("Tab", "Enter the tab name", this, [safeTile, safeThis] (juce::String name)
            {
                if (safeTile == nullptr)
                    return;

                if (auto* p = safeTile->getCurrentContent())
                    p->setTitleProperty (name);

                if (auto* tabs = dynamic_cast<FloatingTabComponent*> (safeThis.getComponent()))
                    tabs->getTabbedButtonBar().repaint();
            });

            return;
        }

        case exportTab:
            if (panel != nullptr)
                juce::SystemClipboard::copyTextToClipboard (FloatingTile::toLayoutText (panel->toDynamicObject()));

            return;

        case replaceTab:
        {
            juce::var description;

            // Clipboard text that does not parse leaves the tile as it was.
            if (tile != nullptr && FloatingTile::parseLayoutText (juce::SystemClipboard::getTextFromClipboard(), description).wasOk())
                tile->setContent (description);

            return;
        }

        case closeAllTabs:
            // Both counts are tested, so the loop also ends if tabs and tiles differ in number.
            // Index 0 is the next tile each time, as the rest move up.
            while (getNumTabs() > 0 && getNumComponents() > 0)
                removeFloatingTile (getComponent (0));

            return;

        case moveToFront:
            if (tile != nullptr)
                moveTabAndTile (tabIndex, 0, true);

            return;

        case sortTabs:
        {
            // Selection sort by the panels' sort keys; a panel without a key never counts as
            // the smallest.
            for (int i = 0; i < getNumComponents(); ++i)
            {
                // Keys 2, none, 0, 1 become 0, 2, none, 1, then 0, 1, 2, none. The chosen tab is
                // moved and not swapped, so the tabs in between keep their order.
                int best = -1, bestKey = 0;

                for (int j = i; j < getNumComponents(); ++j)
                {
                    const auto key = getSortIndex (getTile (j).getCurrentContent());

                    // The strict comparison takes the first of several equal keys, which keeps
                    // their order.
                    if (key.has_value() && (best < 0 || *key < bestKey))
                    {
                        best = j;
                        bestKey = *key;
                    }
                }

                if (best >= 0 && best != i)
                    moveTabAndTile (best, i, true);
            }

            return;
        }

        case closeOtherTabs:
            if (tile == nullptr)
                return;

            // With the chosen tab at index 0, all others can be removed from index 1 until one is
            // left. The move is not animated, as the tabs it passes are removed at once.
            moveTabAndTile (tabIndex, 0, false);

            while (getNumTabs() >= 2 && getNumComponents() >= 2)
                removeFloatingTile (getComponent (1));

            return;

        default:
            return;
    }
}

//==============================================================================
// Painting and layout

void FloatingTabComponent::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    if (auto* tile = getComponent (newCurrentTabIndex))
    {
        juce::Component::SafePointer<juce::Component> panel (tile->getCurrentPanelComponent());

        // The focus is taken in a later message, when the change of tab is complete. The panel may
        // have been deleted or hidden by then, hence both tests.
        juce::MessageManager::callAsync ([panel]
        {
            if (panel != nullptr && panel->isShowing())
                panel->grabKeyboardFocus();
        });
    }
}

void FloatingTabComponent::paint (juce::Graphics& g)
{
    g.setColour (getColour (ColourHolder::bgColour));
    g.fillRect (0, 0, getWidth(), 24);
    g.setColour (getColour (ColourHolder::itemColour1));
    // The line fills the last 4 of the bar's 24 pixels and joins the front tab to the content
    // below.
    g.fillRect (0, 20, getWidth(), 4);
}

void FloatingTabComponent::resized()
{
    auto* tile = getParentTile();

    // Tabs are added from the constructor, before this component is the panel of its tile. A
    // layout at that time is skipped.
    if (getParentComponent() == nullptr || tile == nullptr || tile->getCurrentPanelComponent() != this)
        return;

    juce::TabbedComponent::resized();

    auto& bar = getTabbedButtonBar();

    // The counts can differ for a moment while a tile is being added or removed. Only when they
    // agree does tab i stand for tile i.
    if (getNumComponents() == getNumTabs())
    {
        for (int i = 0; i < getNumTabs(); ++i)
        {
            auto* panel = getTile (i).getCurrentContent();
            const auto name = panel != nullptr ? panel->getDisplayTitle() : juce::String();
            // The names are set again at each layout, so a changed title appears in its tab after
            // the next one.
            setTabName (i, name.isNotEmpty() ? name : juce::String ("Untitled"));

            // Tabs that cannot be edited lose their close buttons. Passing null deletes the
            // button; the test avoids doing this again for tabs that have none.
            if (! dynamic)
                if (auto* button = bar.getTabButton (i); button != nullptr && button->getExtraComponent() != nullptr)
                    button->setExtraComponent (nullptr, juce::TabBarButton::afterText);
        }
    }

    if (! dynamic)
        addButton.setVisible (false);

    int x0 = 0;

    if (tile->showFoldButton())
    {
        // Has to follow the base class's layout, which puts the bar back at the left edge. The 16
        // pixels make room for the fold button.
        bar.setTopLeftPosition (16, bar.getY());
        x0 = 16;
    }

    const auto n = getNumTabs();
    // The tab's right edge is measured inside the bar, so the bar's own shift is added below. A
    // last tab ending at 210 puts the add button at 214, or at 230 with the fold button; without
    // tabs it starts at 2.
    const auto e = n > 0 && bar.getTabButton (n - 1) != nullptr ? bar.getTabButton (n - 1)->getRight() + 4 : 2;
    addButton.setBounds (x0 + e, 2, 16, 16);
}

} // namespace kobu
