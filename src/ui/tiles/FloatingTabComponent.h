#pragma once

#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/laf/PopupLookAndFeel.h"
#include "ui/tiles/FloatingTileContainer.h"

namespace kobu
{

/** The container "Tabs": its tiles as the pages of a tab bar, one tab per tile, only the
    current tile shown below a 24-pixel bar.

    The user adds tabs with the plus button right of the last tab, closes a tab with the small
    button on it (a tab whose panel is not empty asks first, "Delete tab"), switches tabs by
    clicking, with the mouse's back and forward buttons or with the key of the key mapping
    that "CycleKeyPress" names (the root tile handles it), and manages them through the menu of a right click on a tab:
    rename, copy the tab's layout JSON to the clipboard, replace the tab from the clipboard,
    close all or the others, move to front, sort.

    Beside the container's keys it writes "CurrentTab" and "CycleKeyPress", always. Reading a
    description rebuilds every tab; tabs never fold, so every tile's "Folded" becomes 0.
    A fresh container has one empty tab. Message thread only.
*/
class FloatingTabComponent : public FloatingTileContainer,
                             public juce::TabbedComponent
{
public:
    enum TabPropertyId
    {
        CurrentTab = FloatingTileContainer::numContainerPropertyIds,   ///< 9
        CycleKeyPress,                                                 ///< 10
        numTabPropertyIds
    };

    /** The ids of the tab menu. */
    enum TabMenuId
    {
        renameTab = 1,
        exportTab,
        replaceTab,
        closeAllTabs,
        moveToFront,
        sortTabs,
        closeOtherTabs
    };

    /** The tab bar's drawing: text in the bold font, the current tab raised in "itemColour1"
        with cut corners, a faint shape under the mouse.
    */
    class LookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        int getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth) override;
        juce::Rectangle<int> getTabButtonExtraComponentBounds (const juce::TabBarButton& button, juce::Rectangle<int>& textArea,
                                                               juce::Component& extraComponent) override;
        void drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown) override;
        void drawTabAreaBehindFrontButton (juce::TabbedButtonBar& bar, juce::Graphics& g, int w, int h) override;
    };

    /** The close button of one tab. */
    class CloseButton : public juce::ShapeButton,
                        private juce::Button::Listener
    {
    public:
        CloseButton();
        ~CloseButton() override;

    private:
        void buttonClicked (juce::Button*) override;

        JUCE_DECLARE_NON_COPYABLE (CloseButton)
    };

    explicit FloatingTabComponent (FloatingTile* parentTile);
    ~FloatingTabComponent() override;

    static juce::Identifier getPanelTypeId()                        { static const juce::Identifier id ("Tabs"); return id; }
    juce::Identifier getTypeId() const override                     { return getPanelTypeId(); }
    juce::String getTitle() const override                          { return {}; }

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var& object) override;
    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override                { return numTabPropertyIds; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    /** The area below the tab bar. */
    juce::Rectangle<int> getContainerBounds() const override;

    /** The containers below, the current tab's tile, then the tab bar. */
    void refreshLayout() override;

    void tileAdded (FloatingTile* newTile) override;
    void tileRemoved (FloatingTile* removedTile) override;

    //==============================================================================
    const juce::String& getCycleKeyPress() const noexcept           { return cycleKeyPress; }

    /** The next tab becomes current (after the last the first); nothing without tabs. */
    void selectNextTab();

    /** The mouse's back or forward button: the previous or next tab, wrapping; nothing with
        fewer than two tabs.
    */
    void mouseNavigationButtonPressed (bool forward);

    /** Closes the tab of a tile: at once when its panel is empty, else after the user says
        yes to "Delete tab".
    */
    void closeTab (FloatingTile* tile);

    /** The tab menu's items for a tab. */
    juce::PopupMenu createTabMenu (int tabIndex);

    /** Carries out a choice of the tab menu for a tab. */
    void performTabMenuAction (int result, int tabIndex);

    juce::Button& getAddButton() noexcept                           { return addButton; }

    //==============================================================================
    void popupMenuClickOnTab (int tabIndex, const juce::String& tabName) override;
    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;

    /** A press of the mouse's back or forward button on the container itself (not on a tile,
        whose events it also hears) switches tabs (MouseNavigationButtons).
    */
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** Moves a tab and its tile to another position. */
    void moveTabAndTile (int from, int to, bool animate);

    /** The sort key of a panel: the index of a panel bound to a module (-1 included); none
        for the other panels.
    */
    static std::optional<int> getSortIndex (FloatingTileContent* panel);

    juce::String cycleKeyPress;
    juce::ShapeButton addButton;
    PopupLookAndFeel tabPopupLookAndFeel;
    LookAndFeel tabLookAndFeel;
    bool beingDeleted = false;

    JUCE_DECLARE_NON_COPYABLE (FloatingTabComponent)
};

} // namespace kobu
