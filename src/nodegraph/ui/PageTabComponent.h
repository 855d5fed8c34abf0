#pragma once

#include "ui/laf/GlobalKobuLookAndFeel.h"
#include "ui/laf/KobuShapeButton.h"
#include "ui/laf/PathFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kobu
{

/** A node's parameter widgets on pages: a bar of tab buttons with an expand button after
    them, and under it one content component per page of which only the selected one shows.

    A page holds groups of widgets, each with a title band, placed in centred rows of cells
    100 wide and 76 high (layoutComponentGrid()). The selected page is stored as
    "CurrentPageIndex" of the subclass's value tree, through the undo manager; the expand
    button stores -1, which the owner reads as "show every widget without tabs" when it
    rebuilds itself. The component never listens to that property.

    Message thread only. The groups hold weak references: widgets deleted by their owner are
    skipped by the layout and the drawing.
*/
class PageTabComponent : public juce::Component,
                         public juce::Button::Listener,
                         public PathFactory
{
public:
    /** A group of widgets with its title; the area is measured at the first paint. */
    struct Group
    {
        juce::Rectangle<int> area;
        juce::String title;
        juce::Array<juce::Component::SafePointer<juce::Component>> components;

        /** The title band above the group's area. */
        void draw (juce::Graphics& g, juce::Component& page);
    };

    using GroupList = juce::Array<Group>;

    /** The content of one page. */
    class TabComponent : public juce::Component
    {
    public:
        explicit TabComponent (const juce::String& name)    { setName (name); }

        void resized() override;
        void paint (juce::Graphics& g) override;

        GroupList groups;
    };

    /** The look of the tab buttons: rounded, the selected one brighter. */
    struct Laf : public GlobalKobuLookAndFeel
    {
        void drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool, bool) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
    };

    explicit PageTabComponent (juce::UndoManager* undoManager);
    ~PageTabComponent() override;

    /** Appends a page (an empty name reads "Unassigned"). */
    void addTab (const juce::String& name);

    int getNumTabs() const noexcept                          { return tabButtons.size(); }
    /** The tab button and page of an index, or null. */
    juce::TextButton* getTabButton (int index) const         { return tabButtons[index]; }
    TabComponent* getTab (int index) const                   { return tabs[index]; }

    const juce::OwnedArray<juce::TextButton>& getTabButtons() const noexcept { return tabButtons; }
    const juce::OwnedArray<TabComponent>& getTabs() const noexcept           { return tabs; }
    juce::Button& getExpandButton() noexcept                 { return expandButton; }

    /** Places the components in rows of 100 by 76 cells, centred, every second row shifted
        by half a cell when the last row is not full, and takes the rows off the area's top.
    */
    static void layoutComponentGrid (juce::Rectangle<int>& area,
                                     const juce::Array<juce::Component::SafePointer<juce::Component>>& components,
                                     int numComponents);

    /** layoutComponentGrid() for each group, below a 20 pixel title band when asked. */
    static void layoutGroups (juce::Rectangle<int> area, GroupList& groups, bool showTitles);

    /** 86 for each group, 30 more for each titled one. */
    static int getGroupsHeight (const GroupList& groups);

    std::function<void (juce::Rectangle<int>, GroupList&, bool)> layoutFunction;
    std::function<int (const GroupList&)> heightFunction;

    juce::Path createPath (const juce::String& name) const override;

    virtual int getTabContentHeight (TabComponent& t);
    virtual void layoutTab (TabComponent& t, bool showTitles);

    /** The tree that keeps "CurrentPageIndex" (invalid: nothing is stored). */
    virtual juce::ValueTree getValueTree() const = 0;

    /** Called after the expand button stored -1. */
    virtual void onExpandTabs() {}

    void buttonClicked (juce::Button* b) override;
    void resized() override;

    static constexpr int radioGroupId = 2155;
    static constexpr int tabBarHeight = 20;

private:
    Laf laf;
    juce::UndoManager* undoManager;
    juce::OwnedArray<juce::TextButton> tabButtons;
    juce::OwnedArray<TabComponent> tabs;
    KobuShapeButton expandButton;

    JUCE_DECLARE_NON_COPYABLE (PageTabComponent)
};

} // namespace kobu
