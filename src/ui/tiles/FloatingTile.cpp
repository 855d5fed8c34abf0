#include "ui/tiles/FloatingTile.h"

#include "identifiers/StaticTypefaces.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "ui/tiles/EmptyComponent.h"
#include "ui/tiles/FloatingTabComponent.h"
#include "ui/tiles/FloatingTileContainer.h"
#include "ui/tiles/FloatingTilePopup.h"
#include "ui/tiles/ResizableFloatingTileContainer.h"
#include "ui/tiles/SpacerPanel.h"

#include <cmath>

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

    /** The fold arrow: a triangle pointing right; turned a quarter it points down. */
    juce::Path createFoldArrow()
    {
        juce::Path p;
        p.addTriangle (0.0f, 0.0f, 0.6f, 0.5f, 0.0f, 1.0f);
        return p;
    }

    /** A number from a layout value: values that are no finite number read as 0, the rest
        limited to a range that fits the pixel arithmetic.
    */
    double toFiniteNumber (const juce::var& v)
    {
        double d = 0.0;

        if (v.isDouble() || v.isInt() || v.isInt64() || v.isBool())
            d = (double) v;
        else if (v.isString())
            d = v.toString().getDoubleValue();

        return std::isfinite (d) ? juce::jlimit (-1.0e7, 1.0e7, d) : 0.0;
    }

    int toInt (const juce::var& v)
    {
        return (int) toFiniteNumber (v);
    }

    bool liesInScriptContent (const juce::Component& c)
    {
        return c.findParentComponentOfClass<ScriptContentComponent>() != nullptr;
    }

    /** Posts a focus request that does nothing when the component is gone by then. */
    void grabFocusAsync (juce::Component* c)
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (c)]
        {
            if (safe != nullptr)
                safe->grabKeyboardFocus();
        });
    }
}

//==============================================================================
// The layout data

FloatingTile::LayoutData::LayoutData()
{
    reset();
}

FloatingTile::LayoutData::~LayoutData() = default;

juce::Identifier FloatingTile::LayoutData::getDefaultablePropertyId (int index) const
{
    static const juce::Identifier ids[] = { "ID", "Size", "Folded", "Visible", "ForceFoldButton", "ForceShowTitle",
                                            "MinSize", "FocusKeyPress", "FoldKeyPress" };

    return juce::isPositiveAndBelow (index, (int) numLayoutDataIds) ? ids[index] : juce::Identifier();
}

juce::var FloatingTile::LayoutData::getDefaultProperty (int index) const
{
    switch (index)
    {
        case ID:                return juce::String ("anonymous");
        case Size:              return -0.5;
        case Folded:            return 0;
        case Visible:           return true;
        case ForceFoldButton:   return 0;
        case ForceShowTitle:    return 0;
        case MinSize:           return -1;
        case FocusKeyPress:     return juce::String();
        case FoldKeyPress:      return juce::String();
        default:                return {};
    }
}

void FloatingTile::LayoutData::reset()
{
    auto* o = new juce::DynamicObject();
    layoutObject = juce::var (o);

    for (int i = 0; i < numLayoutDataIds; ++i)
        o->setProperty (getDefaultablePropertyId (i), getDefaultProperty (i));

    folded = 0;
    currentSize = -0.5;
    minSize = -1;
    visible = true;
    id = "anonymous";
}

void FloatingTile::LayoutData::fromDynamicObject (const juce::var& object)
{
    layoutObject = object.getDynamicObject() != nullptr ? object : juce::var();
}

double FloatingTile::LayoutData::getCurrentSize() const     { return floatingTileHelpers::toFiniteNumber (getProperty (Size)); }
int FloatingTile::LayoutData::getFoldState() const          { return floatingTileHelpers::toInt (getProperty (Folded)); }
int FloatingTile::LayoutData::getMinSize() const            { return floatingTileHelpers::toInt (getProperty (MinSize)); }
bool FloatingTile::LayoutData::isVisible() const            { return (bool) getProperty (Visible); }
bool FloatingTile::LayoutData::isFoldButtonForced() const   { return floatingTileHelpers::toInt (getProperty (ForceFoldButton)) != 0; }
int FloatingTile::LayoutData::getForceShowTitle() const     { return floatingTileHelpers::toInt (getProperty (ForceShowTitle)); }

juce::String FloatingTile::LayoutData::getIdOrAnonymous() const
{
    const auto text = getProperty (ID).toString();
    return text.isNotEmpty() ? text : juce::String ("anonymous");
}

void FloatingTile::LayoutData::setCurrentSize (double newSize)
{
    storePropertyInObject (layoutObject, Size, newSize);
    currentSize = newSize;
}

void FloatingTile::LayoutData::setVisible (bool shouldBeVisible)
{
    storePropertyInObject (layoutObject, Visible, shouldBeVisible);
    visible = shouldBeVisible;
}

void FloatingTile::LayoutData::setFolded (int newFoldState)
{
    storePropertyInObject (layoutObject, Folded, newFoldState);
    folded = newFoldState;
}

//==============================================================================
// The title-bar buttons

FloatingTile::CloseButton::CloseButton()
    : juce::ShapeButton ("Close", juce::Colour (0x33ffffff), juce::Colour (0xccffffff), juce::Colours::white)
{
    setShape (floatingTileHelpers::createCloseIcon (), false, true, true);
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

    juce::ShapeButton::mouseEnter (e);
}

void FloatingTile::CloseButton::mouseExit (const juce::MouseEvent& e)
{
    if (auto* tile = findParentComponentOfClass<FloatingTile>())
        tile->setCloseButtonHovered (false);

    juce::ShapeButton::mouseExit (e);
}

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
// The popup-menu look-and-feel

void FloatingTile::TilePopupLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                                     const juce::String& sectionName)
{
    g.setColour (juce::Colour (0x1affffff));
    g.fillRect (area);
    g.setFont (getPopupMenuFont());
    g.setColour (juce::Colours::white);
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16, (int) ((float) area.getHeight() * 0.8f),
                      juce::Justification::bottomLeft, 1);
}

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

    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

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

    panelFactory.registerAllTypes();

    addAndMakeVisible (closeButton);
    addAndMakeVisible (foldButton);

    setContent (description);
}

FloatingTile::~FloatingTile()
{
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

FloatingTileContent* FloatingTile::getCurrentContent() const noexcept
{
    return contentPanelPointer;
}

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

    if (newPanel.get() == content.get())
    {
        newPanel.release();
    }
    else
    {
        // The tile holds the new panel before the old one goes (see the destructor).
        auto old = std::move (content);
        content = std::move (newPanel);
        contentPanelPointer = dynamic_cast<FloatingTileContent*> (content.get());
        jassert (contentPanelPointer != nullptr);   // a panel must be a FloatingTileContent
        old.reset();
    }

    addAndMakeVisible (*content);
}

void FloatingTile::setContent (const juce::var& description)
{
    const bool outermost = ! isLayoutDeferred();

    {
        const juce::ScopedValueSetter<bool> reading (readingDescription, true);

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

                if (type.isEmpty())
                    type = "Empty";

                panel = panelFactory.createContent (juce::Identifier (type), this);
            }

            if (panel == nullptr || dynamic_cast<FloatingTileContent*> (panel.get()) == nullptr)
                panel = std::make_unique<EmptyComponent> (this);

            installPanel (std::move (panel));

            if (auto* p = getCurrentContent())
                p->fromDynamicObject (description);
        }
    }

    applyFixedSizeOfContent();
    refreshFoldButton();

    if (outermost)
        finishDeferredLayout();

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

void FloatingTile::setContentComponent (std::unique_ptr<juce::Component> newPanel)
{
    jassert (newPanel != nullptr && dynamic_cast<FloatingTileContent*> (newPanel.get()) != nullptr);

    if (newPanel == nullptr || dynamic_cast<FloatingTileContent*> (newPanel.get()) == nullptr)
        return;

    installPanel (std::move (newPanel));
    content->toFront (false);

    applyFixedSizeOfContent();

    if (dynamic_cast<FloatingTileContainer*> (getCurrentContent()) != nullptr)
    {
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

    if (auto* r = dynamic_cast<ResizableFloatingTileContainer*> (parentContainer); r != nullptr && r->stacksVertically())
        rotated = folded < 1;
    else
        rotated = folded > 0;

    if (rotated)
        arrow.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi));

    foldButton.setShape (arrow, false, true, false);
}

void FloatingTile::refreshButtonTooltips()
{
    if (auto* p = getCurrentContent())
        closeButton.setTooltip ("Delete " + p->getDisplayTitle());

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

    if (dynamic_cast<FloatingTileContainer*> (panel) != nullptr)
        return;

    setInterceptsMouseClicks (false, true);

    // A spacer lets every click through to what lies behind it.
    if (dynamic_cast<SpacerPanel*> (panel) == nullptr)
        content->setInterceptsMouseClicks (true, true);
}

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
// Title and folding

juce::Rectangle<int> FloatingTile::getContentBounds() const
{
    if (isFolded())
        return {};

    if (showTitle())
        return getLocalBounds().withTrimmedTop (titleBarHeight);

    return getLocalBounds();
}

bool FloatingTile::showTitle() const
{
    if (const auto force = layoutData.getForceShowTitle(); force != 0)
        return force == 2;

    auto* panel = getCurrentContent();
    auto* containerPanel = dynamic_cast<FloatingTileContainer*> (panel);
    const auto folded = layoutData.getFoldState();

    if (parentContainer == nullptr && ! (containerPanel != nullptr && containerPanel->isDynamic()))
        return false;

    if (dynamic_cast<FloatingTabComponent*> (parentContainer) != nullptr)
        return false;

    if (layoutData.isFoldButtonForced() && folded <= 0)
        return false;

    if (folded > 0)
        return dynamic_cast<HorizontalTile*> (parentContainer) != nullptr;

    if (panel == nullptr)
        return true;

    if (containerPanel != nullptr)
        return containerPanel->getTitleProperty().isNotEmpty() || folded >= 0;

    return panel->wantsTitleBar();
}

bool FloatingTile::canBeFolded() const
{
    if (layoutData.isFoldButtonForced())
        return true;

    const auto folded = layoutData.getFoldState();

    if (layoutData.getForceShowTitle() == 1 && folded <= 0)
        return false;

    if (folded < 0)
        return false;

    if (auto* r = dynamic_cast<ResizableFloatingTileContainer*> (parentContainer))
        return r->stacksVertically() ? showTitle() : true;

    if (dynamic_cast<FloatingTabComponent*> (parentContainer) != nullptr)
        return false;

    return showTitle();
}

void FloatingTile::setFoldedIfFoldable (int newFoldState)
{
    if (layoutData.getFoldState() < 0)
        return;

    layoutData.setFolded (newFoldState);
    refreshFoldButton();
}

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
        // The only visible tile: the nearest enclosing tile that can fold folds instead.
        target = nullptr;

        for (auto* t = getParentTile(); t != nullptr; t = t->getParentTile())
        {
            if (t->getLayoutData().getFoldState() >= 0)
            {
                target = t;
                break;
            }

            if (t->parentContainer == nullptr)
                break;
        }

        if (target == nullptr)
            return nullptr;
    }

    if (target->getLayoutData().getFoldState() < 0)
        return nullptr;

    const auto nowFolded = target->getLayoutData().getFoldState() < 1;
    target->setFoldedIfFoldable (nowFolded ? 1 : 0);

    auto* resizable = dynamic_cast<ResizableFloatingTileContainer*> (target->parentContainer);

    if (resizable == nullptr)
        return target;

    auto* result = target;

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

    resizable->setAnimateNextLayout (true);
    resizable->refreshLayout();
    return result;
}

void FloatingTile::closeTile()
{
    if (content == nullptr)
        return;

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

    if (auto* c = dynamic_cast<FloatingTileContainer*> (getCurrentContent()))
        for (int i = c->getNumComponents(); --i >= 0;)
            c->removeFloatingTile (c->getComponent (i));

    installPanel (std::make_unique<EmptyComponent> (this));
    content->setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().animateComponent (content.get(), content->getBounds(), 1.0f, 300, false, 1.0, 1.0);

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

//==============================================================================
// Tree walks

bool FloatingTile::visitPanels (FloatingTile* tile, const std::function<bool (FloatingTileContent&)>& f)
{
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

    if (auto* root = getRoot(); root != this)
        return root->showComponentInPopup (std::move (component), attachedComponent, point);

    auto& animator = juce::Desktop::getInstance().getAnimator();

    if (component != nullptr)
    {
        if (currentPopup != nullptr && currentPopup->isVisible())
            animator.fadeOut (currentPopup.get(), 150);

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

        popup->setSize (shown->getWidth() + 40, shown->getHeight() + 40 + popup->getTitleHeight());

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

    for (int i = popupListeners.size(); --i >= 0;)
    {
        if (auto* l = popupListeners.getReference (i).get())
            l->popupChanged (shownComponent);
        else
            popupListeners.remove (i);
    }

    return currentPopup.get();
}

void FloatingTile::detachPopup (FloatingTilePopup* popup)
{
    if (popup != nullptr && currentPopup.get() == popup)
        detachedPopups.add (currentPopup.release());
}

void FloatingTile::attachPopup (FloatingTilePopup* popup)
{
    if (popup == nullptr || ! detachedPopups.contains (popup))
        return;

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
// Painting and layout

void FloatingTile::paint (juce::Graphics& g)
{
    auto* panel = getCurrentContent();

    if (isOpaque())
    {
        juce::Colour c;

        if (floatingTileHelpers::liesInScriptContent (*this) || findParentComponentOfClass<FloatingTilePopup>() != nullptr)
        {
            const auto bg = panel != nullptr ? panel->getColour (FloatingTileContent::ColourHolder::bgColour) : juce::Colour();
            c = bg.getAlpha() == 0xff ? bg : juce::Colour (0xff222222);
        }
        else
        {
            c = isRootTile() ? juce::Colour (0xff666666) : juce::Colour (0xff414141);
        }

        g.fillAll (c);
    }

    if (isFolded())
    {
        if (auto* r = dynamic_cast<ResizableFloatingTileContainer*> (parentContainer); r != nullptr && ! r->stacksVertically())
        {
            if (isMouseOverOrDragging (true))
                g.fillAll (juce::Colour (0x08ffffff));

            auto icon = getIcon();

            if (! icon.isEmpty())
            {
                PathFactory::scalePath (icon, { 1.0f, 19.0f, 14.0f, 14.0f });
                g.setColour (juce::Colour (0x33ffffff));
                g.fillPath (icon);
            }
        }
    }

    if (showTitle())
    {
        const auto bandHeight = juce::jmin (getHeight(), titleBarHeight);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff222222), 0.0f, 0.0f,
                                                 juce::Colour (0xff151515), 0.0f, 16.0f, false));
        g.fillRect (0, 0, getWidth(), bandHeight);

        g.setColour (juce::Colour (0x08ffffff));
        g.drawRect (2, 2, juce::jmax (0, getWidth() - 4), juce::jmax (0, bandHeight - 4), 1);

        if (titleRight - titleLeft > 40 && panel != nullptr)
        {
            g.setColour (juce::Colour (0xccffffff));
            g.setFont (StaticTypefaces::getDefaultFont (14.0f));
            g.drawText (panel->getDisplayTitle(), titleLeft, 0, titleRight - titleLeft, titleBarHeight,
                        juce::Justification::centred, true);
        }
    }
}

void FloatingTile::paintOverChildren (juce::Graphics& g)
{
    if (! closeButtonHovered)
        return;

    g.fillAll (juce::Colour (0x1aff0000));
    g.setColour (juce::Colour (0x4cff0000));
    g.drawRect (getLocalBounds(), 1);
}

void FloatingTile::resized()
{
    if (content == nullptr)
        return;

    setWantsKeyboardFocus (isRootTile());

    const auto folded = layoutData.getFoldState();
    content->setVisible (folded <= 0);

    // The panel covers the whole tile, title band included, in its own units.
    auto scale = 1.0f;

    if (content->isTransformed())
    {
        const auto t = content->getTransform();
        scale = (std::abs (t.mat00) + std::abs (t.mat11)) * 0.5f;

        if (! (scale > 0.0f) || ! std::isfinite (scale))
            scale = 1.0f;
    }

    content->setBounds (0, 0, (int) ((float) getWidth() / scale), (int) ((float) getHeight() / scale));
    content->resized();

    const auto w = getWidth();
    const auto h = getHeight();

    if (canBeFolded())
    {
        titleLeft = 16;

        juce::Rectangle<int> bounds (0, 0, w, juce::jmin (h, 20));
        juce::BorderSize<int> border (1, 1, juce::jmax (0, juce::jmin (h, 22) - 18), juce::jmax (0, w - 18));

        const bool inVerticalTile = dynamic_cast<VerticalTile*> (parentContainer) != nullptr;
        const bool isTabs = dynamic_cast<FloatingTabComponent*> (getCurrentContent()) != nullptr;

        if ((folded > 0 && inVerticalTile) || (isTabs && folded > 0))
        {
            bounds = { 0, 0, juce::jmin (w, 20), h };
            border = juce::BorderSize<int> (1, 1, juce::jmax (0, h - 18), 1);
        }

        if (isTabs && folded <= 0)
        {
            bounds = { 0, 0, juce::jmin (w, 20), juce::jmin (h, 20) };
            border = juce::BorderSize<int> (2);
        }

        foldButton.setBounds (bounds);
        foldButton.setBorderSize (border);
        foldButton.setVisible (true);
    }
    else
    {
        foldButton.setVisible (false);
    }

    titleRight = w;

    auto* panel = getCurrentContent();
    auto* resizable = dynamic_cast<ResizableFloatingTileContainer*> (parentContainer);

    const bool placeClose = ! floatingTileHelpers::liesInScriptContent (*this)
                            && dynamic_cast<FloatingTileContainer*> (panel) == nullptr
                            && resizable != nullptr
                            && resizable->isDynamic()
                            && ! (dynamic_cast<EmptyComponent*> (panel) != nullptr && resizable->getNumComponents() == 1)
                            && ! (dynamic_cast<VerticalTile*> (resizable) != nullptr && folded > 0);

    if (placeClose)
    {
        const bool roomForIt = titleRight >= 35;
        titleRight -= 18;
        closeButton.setBounds (titleRight, 0, 16, 16);
        closeButton.setVisible (roomForIt);
    }
    else
    {
        closeButton.setVisible (false);
    }
}

void FloatingTile::mouseEnter (const juce::MouseEvent&)
{
    if (isFolded())
        repaint();
}

void FloatingTile::mouseExit (const juce::MouseEvent&)
{
    if (isFolded())
        repaint();
}

void FloatingTile::mouseDown (const juce::MouseEvent&)
{
    // A press on an empty tile, or on a container's background, has no effect.
}

//==============================================================================
// Keys

juce::KeyPress FloatingTile::parseKeyPress (const juce::String& description)
{
    if (description.isEmpty() || description.startsWithChar ('$'))
        return {};

    return juce::KeyPress::createFromDescription (description);
}

bool FloatingTile::keyPressed (const juce::KeyPress& key)
{
    if (! isRootTile())
        return false;

    return visitPanels (this, [key] (FloatingTileContent& panel)
    {
        auto* tile = panel.getParentTile();
        auto* component = panel.asComponent();

        if (tile == nullptr || component == nullptr || ! tile->isShowing())
            return false;

        if (auto* tabs = dynamic_cast<FloatingTabComponent*> (&panel))
        {
            const auto cycleKey = parseKeyPress (tabs->getCycleKeyPress());

            if (cycleKey.isValid() && cycleKey == key)
            {
                tabs->selectNextTab();
                floatingTileHelpers::grabFocusAsync (tabs);
                return true;
            }
        }

        const auto& layout = tile->getLayoutData();
        const auto focusKey = parseKeyPress (layout.getProperty (LayoutData::FocusKeyPress).toString());
        const auto foldKey = parseKeyPress (layout.getProperty (LayoutData::FoldKeyPress).toString());

        if (focusKey.isValid() && focusKey == key)
        {
            floatingTileHelpers::grabFocusAsync (component);
            return true;
        }

        if (foldKey.isValid() && foldKey == key)
        {
            if (auto* t = tile->toggleFold())
                floatingTileHelpers::grabFocusAsync (t);

            return true;
        }

        return false;
    });
}

//==============================================================================
// The text form

juce::Result FloatingTile::parseLayoutText (const juce::String& text, juce::var& description)
{
    // JUCE's parser descends once per level; a text nested too deep is refused before it is
    // parsed, so that no text can exhaust the stack.
    int depth = 0;
    juce::juce_wchar quote = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == '\\')
            {
                if (p.isEmpty())
                    break;

                p.getAndAdvance();
            }
            else if (c == quote)
            {
                quote = 0;
            }

            continue;
        }

        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '{' || c == '[')
            depth++;
        else if (c == '}' || c == ']')
            depth--;

        if (depth > maxLayoutTextDepth)
            return juce::Result::fail ("The layout is nested deeper than " + juce::String (maxLayoutTextDepth) + " levels");
    }

    juce::var parsed;
    const auto result = juce::JSON::parse (text, parsed);

    if (result.failed())
        return juce::Result::fail ("The layout is not valid JSON: " + result.getErrorMessage());

    description = parsed;
    return juce::Result::ok();
}

juce::String FloatingTile::toLayoutText (const juce::var& description)
{
    return juce::JSON::toString (description, false, 8);
}

} // namespace kobu
