#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/laf/PopupLookAndFeel.h"
#include "ui/tiles/ComponentWithBackendConnection.h"
#include "ui/tiles/FloatingTileContent.h"
#include "ui/widgets/ScrollbarFader.h"
#include "update/ui/DummyProfiledComponent.h"

#include <functional>
#include <memory>

namespace kobu
{

class MainController;
class FloatingTileContainer;
class FloatingTilePopup;

/** The dockable frame of the interface: a component that hosts exactly one panel.

    A tile carries its layout data (LayoutData), an 18-pixel title bar with the panel's
    display title and two buttons (fold and close), the registry of panel types
    (FloatingTileContent::Factory) and, on the root tile, the popups of the whole tree. Tiles
    nest through containers: a container panel (FloatingTileContainer) owns further tiles, so
    a layout is a tree of tiles whose leaves are panels and whose top, the root tile, has no
    parent container. The whole tree is built from one JSON description (setContent()) and
    written back by the root panel's toDynamicObject().

    The root tile handles the keys of the whole tree: the focus and fold keys of every tile and
    the cycle keys of the tab containers. Every tile always holds a panel; a tile without
    content holds an empty panel (EmptyComponent).

    Building a tree from a description lays it out once, when the outermost tile has read it;
    the tiles and containers inside do not lay out the tree while it is being read.

    Message thread only.
*/
class FloatingTile : public juce::Component,
                     public dummy::DummyProfiledComponent,
                     public juce::TooltipClient
{
public:
    /** The registry, under the name its installers use: FloatingTile::ContentFactory. */
    using ContentFactory = FloatingTileContent::Factory;

    //==============================================================================
    /** The layout properties of one tile, kept in a JSON object (the layout object).

        The object is the description's "LayoutData" object itself, not a copy, so the tile's
        later layout changes show in it; a tile built without a description holds all nine
        properties at their defaults. Every read goes through getPropertyWithDefault(), so a
        missing key (or a missing object) reads as its default, and a store into a missing
        object changes nothing.
    */
    class LayoutData : public ObjectWithDefaultProperties
    {
    public:
        enum LayoutDataIds
        {
            ID = 0,             ///< "ID": the tile's id ("anonymous")
            Size,               ///< "Size": above 0 pixels, 0 or below a relative share (-0.5)
            Folded,             ///< "Folded": above 0 folded, 0 open, below 0 cannot fold (0)
            Visible,            ///< "Visible": takes part in its container's layout (true)
            ForceFoldButton,    ///< "ForceFoldButton" (0)
            ForceShowTitle,     ///< "ForceShowTitle": 0 by the rules, 2 always, others never (0)
            MinSize,            ///< "MinSize": -1 for none
            FocusKeyPress,      ///< "FocusKeyPress": a key that gives the panel the focus ("")
            FoldKeyPress,       ///< "FoldKeyPress": a key that folds the tile ("")
            numLayoutDataIds
        };

        LayoutData();
        ~LayoutData() override;

        /** The layout object itself. */
        juce::var toDynamicObject() const override                  { return layoutObject; }

        /** The layout object becomes the value's object; none when it holds none. */
        void fromDynamicObject (const juce::var& object) override;

        juce::var getDefaultProperty (int index) const override;
        int getNumDefaultableProperties() const override            { return numLayoutDataIds; }
        juce::Identifier getDefaultablePropertyId (int index) const override;

        /** A new layout object with all nine defaults, in index order. */
        void reset();

        /** A property read from the layout object (its default when missing). */
        juce::var getProperty (int index) const                     { return getPropertyWithDefault (layoutObject, index); }

        /** The properties as numbers; values that are no finite number read as 0. */
        double getCurrentSize() const;
        int getFoldState() const;
        int getMinSize() const;
        bool isVisible() const;
        bool isFoldButtonForced() const;
        int getForceShowTitle() const;

        /** "ID", "anonymous" when it is empty. */
        juce::String getIdOrAnonymous() const;

        /** Stores "Size" (always written) and keeps it. */
        void setCurrentSize (double newSize);

        /** Stores "Visible" (always written) and keeps it. */
        void setVisible (bool shouldBeVisible);

        /** Stores "Folded" (always written) and keeps it. */
        void setFolded (int newFoldState);

        /** The last values stored (the defaults after a reset). */
        int folded = 0;
        double currentSize = -0.5;
        int minSize = -1;
        bool visible = true;
        juce::String id { "anonymous" };

    private:
        juce::var layoutObject;

        JUCE_DECLARE_NON_COPYABLE (LayoutData)
    };

    //==============================================================================
    /** The close button of the title bar: empties the tile, or removes an empty tile from its
        container. While the mouse is over it the tile shows a red warning veil.
    */
    class CloseButton : public juce::ShapeButton,
                        private juce::Button::Listener
    {
    public:
        CloseButton();
        ~CloseButton() override;

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;

    private:
        void buttonClicked (juce::Button*) override;

        JUCE_DECLARE_NON_COPYABLE (CloseButton)
    };

    /** The fold button: spans the title bar (its arrow in the leftmost pixels) and folds or
        unfolds the tile.
    */
    class FoldButton : public juce::ShapeButton,
                       private juce::Button::Listener
    {
    public:
        FoldButton();
        ~FoldButton() override;

    private:
        void buttonClicked (juce::Button*) override;

        JUCE_DECLARE_NON_COPYABLE (FoldButton)
    };

    /** The look-and-feel of a tile's popup menus: section headers on a faint white band,
        items 26 pixels high and 52 pixels wider than their text.
    */
    class TilePopupLookAndFeel : public PopupLookAndFeel
    {
    public:
        TilePopupLookAndFeel() = default;

        void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                         const juce::String& sectionName) override;

        void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                        int& idealWidth, int& idealHeight) override;
    };

    /** Told about every change of the root tile's current popup (held by weak reference). */
    class PopupListener
    {
    public:
        virtual ~PopupListener()                                    { masterReference.clear(); }

        /** The component now shown in the current popup; null when the popup closed. */
        virtual void popupChanged (juce::Component* newComponent) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (PopupListener)
    };

    //==============================================================================
    /** The height of the title bar. */
    static constexpr int titleBarHeight = 18;

    /** A tile for the main controller (may be null) inside the container (null for a root
        tile), with its panel built from the description (void: an empty panel).
    */
    explicit FloatingTile (MainController* mc, FloatingTileContainer* parentContainer = nullptr,
                           const juce::var& description = {});

    ~FloatingTile() override;

    //==============================================================================
    /** Replaces the panel by the one the description names ("Type"; empty: "Empty", unknown:
        the spacer; a description that is not an object: an empty panel), reads the panel's
        properties from the description and lays the tile out. A void description gives an
        empty panel and keeps the layout object.
    */
    void setContent (const juce::var& description);

    /** Shows a ready-made panel (it must be a FloatingTileContent). Passing the current panel
        keeps it and refreshes. A container makes the tile unfoldable ("Folded" -1).
    */
    void setContentComponent (std::unique_ptr<juce::Component> newPanel);

    /** The panel's content side and its component (never null after construction). */
    FloatingTileContent* getCurrentContent() const noexcept;
    juce::Component* getCurrentPanelComponent() const noexcept         { return content.get(); }

    /** The tooltip of a panel that leaves its clicks to the tile (the empty placeholder's
        "Right click to create a Panel"): the mouse finds the tile there, not the panel.
        Empty for every other panel, which answers for itself.
    */
    juce::String getTooltip() override;

    MainController* getMainController() const noexcept                  { return mainController; }
    FloatingTileContainer* getParentContainer() const noexcept          { return parentContainer; }
    LayoutData& getLayoutData() noexcept                                { return layoutData; }
    const LayoutData& getLayoutData() const noexcept                    { return layoutData; }
    FloatingTileContent::Factory& getPanelFactory() noexcept            { return panelFactory; }
    const FloatingTileContent::Factory& getPanelFactory() const noexcept { return panelFactory; }
    juce::UndoManager& getUndoManager() noexcept                        { return undoManager; }

    /** The popup-menu look-and-feel of the tile and the look-and-feel of the scroll bars in
        it (made on first use).
    */
    juce::LookAndFeel& getPopupLookAndFeel();
    ScrollbarFader::Laf& getScrollbarLookAndFeel();

    /** The tile at the top of this tile's tree (this tile when it has no container). */
    FloatingTile* getRoot();
    bool isRootTile() const noexcept                                    { return parentContainer == nullptr; }

    /** Marks the tile as one that a script interface shows (the script floating tile's
        wrapper sets it): panels read it to build themselves for the interface. Off after
        construction.
    */
    void setInterfaceMark (bool isInScriptInterface) noexcept          { interfaceMark = isInScriptInterface; }
    bool hasInterfaceMark() const noexcept                              { return interfaceMark; }

    /** The tile that holds the container of this tile; null for the root tile. */
    FloatingTile* getParentTile() const;

    //==============================================================================
    /** The area of the panel: empty while folded, below the title bar when one is shown,
        else the whole tile.
    */
    juce::Rectangle<int> getContentBounds() const;

    /** Whether the 18-pixel title bar is shown. */
    bool showTitle() const;

    /** Whether the tile may fold at all: "Folded" is 0 or more. */
    bool canBeFolded() const;

    /** Whether the tile shows its fold button (and its container and tab bar make room for
        it): forced by "ForceFoldButton"; never when the title is forced off on an open tile
        or the tile cannot fold; otherwise always beside its siblings in a side-by-side
        container, never in tabs, and elsewhere exactly when the title bar is shown. A tile
        without a title bar thus never lays an invisible button over its panel.
    */
    bool showFoldButton() const;

    /** "Folded" is above 0. */
    bool isFolded() const                                               { return layoutData.getFoldState() > 0; }

    /** Asks the root tile's container to lay out the tree (nothing while the tree is being
        read, or when a container on the way has lost its tile).
    */
    void refreshRootLayout();

    /** The panel's fixed size along a resizable parent container's axis becomes "Size". */
    void applyFixedSizeOfContent();

    /** The fold arrow of the current state. */
    void refreshFoldButton();

    /** "Delete " and the display title as the close button's tooltip. */
    void refreshButtonTooltips();

    /** An empty panel leaves every click to the tile; other panels take their own clicks. */
    void refreshMouseClickTarget();

    /** Folds or unfolds the tile (or, when it is the only visible tile of its container, the
        nearest enclosing tile that can fold); returns the tile whose state changed last, or
        null when nothing changed.
    */
    FloatingTile* toggleFold();

    /** Stores the fold state when the tile can fold ("Folded" 0 or more). */
    void setFoldedIfFoldable (int newFoldState);

    /** What the close button does: empties the tile, or removes it when it is empty. */
    void closeTile();

    /** The icon of the tile: its icon id's, else that of the registry for its panel type (a
        container: that of its first tile).
    */
    juce::Path getIcon() const;

    void setIconId (int newIconId) noexcept                             { iconId = newIconId; }
    int getIconId() const noexcept                                      { return iconId; }

    /** Whether the mouse is over the close button (the red veil). */
    bool isCloseButtonHovered() const noexcept                          { return closeButtonHovered; }
    void setCloseButtonHovered (bool isHovered);

    int getTitleLeft() const noexcept                                   { return titleLeft; }
    int getTitleRight() const noexcept                                  { return titleRight; }

    juce::Component& getCloseButton() noexcept                          { return closeButton; }
    juce::Component& getFoldButton() noexcept                           { return foldButton; }

    //==============================================================================
    /** Offers the function the panels of the tree, depth first, a panel before the tiles it
        contains; true as soon as the function returns true.
    */
    static bool visitPanels (FloatingTile* tile, const std::function<bool (FloatingTileContent&)>& f);

    /** The tab containers found in a tree, outer first. */
    struct TabCollector
    {
        FloatingTile* excludedTile = nullptr;
        juce::Array<class FloatingTabComponent*> tabs;
    };

    static void collectTabComponents (TabCollector& collector, FloatingTile* tile);

    //==============================================================================
    /** Shows the component in a popup on the root tile next to the point of the attached
        component (null closes the current popup); returns the popup. A component asked for
        from inside a popup is shown in a call-out box instead.
    */
    FloatingTilePopup* showComponentInPopup (std::unique_ptr<juce::Component> component,
                                             juce::Component* attachedComponent, juce::Point<int> point);

    /** The root tile's current popup and the popups the user detached. */
    FloatingTilePopup* getCurrentPopup() const noexcept                 { return currentPopup.get(); }
    int getNumDetachedPopups() const noexcept                           { return detachedPopups.size(); }
    FloatingTilePopup* getDetachedPopup (int index) const noexcept      { return detachedPopups[index]; }

    /** Moves a popup between the current place and the detached list (its move button). */
    void detachPopup (FloatingTilePopup* popup);
    void attachPopup (FloatingTilePopup* popup);

    /** Closes a popup whose attached component is gone: the current one through
        showComponentInPopup(), a detached one by deleting it.
    */
    void closePopup (FloatingTilePopup* popup);

    void addPopupListener (PopupListener* listener);
    void removePopupListener (PopupListener* listener);

    //==============================================================================
    /** Whether this tile or one above it is reading a description now. */
    bool isLayoutDeferred() const;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** Only the root tile uses keys: the cycle key of a tab container, the focus and the fold
        key of a tile, the first panel of the tree that takes the key ending the search.

        The keys are resolved in the nearest window with key mappings
        (TopLevelWindowWithKeyMappings): a tab container's "CycleKeyPress" is always the name
        of a mapping; a tile's "FoldKeyPress" and "FocusKeyPress" are a mapping's name after a
        "$", else a key description.
    */
    bool keyPressed (const juce::KeyPress& key) override;

    /** The deepest JSON nesting that a layout text may have. */
    static constexpr int maxLayoutTextDepth = 128;

    /** Parses a layout text (JSON). A text that is not valid JSON, or is nested deeper than
        maxLayoutTextDepth, is refused with a message and leaves the result untouched.
    */
    static juce::Result parseLayoutText (const juce::String& text, juce::var& description);

    /** A description as layout text: JSON over several lines with at most 8 decimal places. */
    static juce::String toLayoutText (const juce::var& description);

private:
    friend class FloatingTileContainer;

    /** Installs a panel: the old one goes, the new one is shown as the topmost child. */
    void installPanel (std::unique_ptr<juce::Component> newPanel);

    /** The steps after a new panel: fixed size, fold arrow, siblings, tooltips, clicks, layout. */
    void panelChanged();

    /** After the outermost tile has read a tree: tells every panel of it and lays it out. */
    void finishDeferredLayout();

    MainController* mainController;
    FloatingTileContainer* parentContainer;

    bool closeButtonHovered = false;
    bool readingDescription = false;
    bool interfaceMark = false;
    int iconId = -1;
    int titleLeft = 0, titleRight = 0;

    LayoutData layoutData;
    juce::UndoManager undoManager;
    std::unique_ptr<TilePopupLookAndFeel> popupLookAndFeel;
    std::unique_ptr<ScrollbarFader::Laf> scrollbarLookAndFeel;

    CloseButton closeButton;
    FoldButton foldButton;

    FloatingTileContent::Factory panelFactory;
    std::unique_ptr<juce::Component> content;
    FloatingTileContent* contentPanelPointer = nullptr;

    juce::OwnedArray<FloatingTilePopup> detachedPopups;
    std::unique_ptr<FloatingTilePopup> currentPopup;
    juce::Array<juce::WeakReference<PopupListener>> popupListeners;

    JUCE_DECLARE_NON_COPYABLE (FloatingTile)
};

} // namespace kobu
