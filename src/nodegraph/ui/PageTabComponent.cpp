/*
 * Lays out and paints pages of parameter widgets and switches between them. Tab buttons and pages
 * sit in two arrays that addTab() fills in step, so one index names both, and a click stores that
 * index and shows that page alone. A size change runs from resized() to each page's
 * TabComponent::resized(), which hands its groups to layoutTab() and so to layoutFunction. Groups
 * therefore have to be filled before the size is set: ones added later are placed on this path
 * only when the size changes again.
 */
#include "nodegraph/ui/PageTabComponent.h"

#include "identifiers/StaticTypefaces.h"

#include <cmath>

namespace kobu
{

//==============================================================================
void PageTabComponent::Group::draw (juce::Graphics& g, juce::Component& page)
{
    // As long as no widget has a size yet, the area stays empty and the next paint measures again.
    if (area.getWidth() < 1 || area.getHeight() < 1)
    {
        juce::Rectangle<int> u;
        bool any = false;

        for (auto& c : components)
        {
            // Deleted widgets and those without a size are left out, so they can't stretch the
            // union.
            if (auto* comp = c.getComponent(); comp != nullptr && comp->getWidth() > 0 && comp->getHeight() > 0)
            {
                // A widget's bounds are relative to its own parent, so they are converted to the
                // page that is being painted.
                const auto b = page.getLocalArea (comp->getParentComponent(), comp->getBounds());
                u = any ? u.getUnion (b) : b;
                any = true;
            }
        }

        area = any ? u : juce::Rectangle<int>();
    }

    // The band lies directly above the widgets, in the 20 pixels that layoutGroups() takes off
    // when titles are shown.
    const juce::Rectangle<int> band (area.getX(), area.getY() - 20, juce::jmax (area.getWidth(), 0), 20);

    g.setColour (juce::Colour (0x1affffff));
    g.fillRoundedRectangle (band.toFloat().reduced (2.0f, 0.0f).withHeight (16.0f).withY ((float) band.getY() + 2.0f), 4.0f);

    g.setColour (juce::Colour (0x66ffffff));
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (title, band, juce::Justification::centred, true);
}

void PageTabComponent::TabComponent::resized()
{
    // One titled group is enough to give every group of the page a band, including the untitled
    // ones.
    bool showTitles = false;

    for (const auto& group : groups)
        showTitles = showTitles || group.title.isNotEmpty();

    // Goes through the owner because layoutTab() is virtual; a page outside a PageTabComponent
    // lays out nothing.
    if (auto* owner = findParentComponentOfClass<PageTabComponent>())
        owner->layoutTab (*this, showTitles);
}

void PageTabComponent::TabComponent::paint (juce::Graphics& g)
{
    for (auto& group : groups)
        group.draw (g, *this);
}

// Paints the text as well, since drawButtonText() is overridden to do nothing. The hover and
// pressed flags are ignored.
void PageTabComponent::Laf::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool, bool)
{
    const auto selected = b.getToggleState();

    g.setColour (juce::Colour (selected ? 0x1affffffu : 0x33000000u));
    g.fillRoundedRectangle (b.getLocalBounds().toFloat(), 4.0f);

    g.setColour (juce::Colour (selected ? 0x66ffffffu : 0x1affffffu));
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
PageTabComponent::PageTabComponent (juce::UndoManager* um)
    : undoManager (um),
      expandButton ("expand", this, *this)
{
    addAndMakeVisible (expandButton);
    expandButton.setTooltip ("Expand and show all sliders at once");
}

PageTabComponent::~PageTabComponent()
{
    // The buttons point to laf, a member of this object, so they let go of it before the members
    // are destroyed.
    for (auto* b : tabButtons)
        b->setLookAndFeel (nullptr);
}

void PageTabComponent::addTab (const juce::String& tabName)
{
    const auto name = tabName.isEmpty() ? juce::String ("Unassigned") : tabName;

    auto* b = tabButtons.add (new juce::TextButton (name, {}));
    b->setButtonText (name);
    // The shared group id makes the buttons exclusive: switching one on switches its siblings off.
    b->setRadioGroupId (radioGroupId);
    b->setClickingTogglesState (true);
    b->setLookAndFeel (&laf);
    b->addListener (this);
    addAndMakeVisible (b);

    // Every page starts out visible. Only buttonClicked() hides the others, so a tab has to be
    // selected once the pages are added.
    addAndMakeVisible (tabs.add (new TabComponent (name)));
}

void PageTabComponent::layoutComponentGrid (juce::Rectangle<int>& area,
                                            const juce::Array<juce::Component::SafePointer<juce::Component>>& components,
                                            int n)
{
    constexpr int cellWidth = 100, rowHeight = 76;

    // As many columns as fit the width, but no more than there are widgets, and at least one.
    int columns = area.getWidth() < cellWidth ? 1 : juce::jmin (juce::jmax (n, 1), area.getWidth() / cellWidth);
    // The 10 added pixels stand for the gap that the last row doesn't need: a height of 142 gives
    // 152 / 76 = 2 rows, each with widgets 66 high.
    const int rowsThatFit = juce::jmax ((area.getHeight() + 10) / rowHeight, 1);

    // With room for exactly two rows, the widgets are split evenly: 6 widgets in an area 650 wide
    // and 142 high would take 6 columns, but become two rows of 3.
    if (rowsThatFit == 2 && columns >= 4)
        columns = (int) std::ceil ((float) n * 0.5f);

    const int remainder = n % juce::jmax (columns, 1);

    // The row is taken before the check for an empty group, so a group without widgets still uses
    // up 76 pixels.
    auto row = area.removeFromTop (rowHeight);

    if (n == 0)
        return;

    // Centres the full rows: 3 columns in a width of 650 leave (650 - 300) / 2 = 175 on each side.
    const int pad = (area.getWidth() - cellWidth * columns) / 2;
    row.removeFromLeft (pad);
    row.removeFromRight (pad);

    int rowIndex = 0;

    for (auto& c : components)
    {
        // A widget that its owner deleted leaves its cell empty.
        if (row.getWidth() < cellWidth)
        {
            ++rowIndex;
            // A shifted row is 50 narrower and so holds one cell fewer: 5 widgets in 3 columns
            // give a row of 3 and, centred below it, a row of 2.
            const int leftPad = (remainder != 0 && (rowIndex % 2) == 1) ? pad + 50 : pad;
            row = area.removeFromTop (rowHeight);
            row.removeFromLeft (leftPad);
            row.removeFromRight (pad);
        }

        auto cell = row.removeFromLeft (cellWidth);

        // The gap below a widget is only cut off while some area is left under its row; the last
        // row may use its full height.
        if (area.getHeight() > 0)
            cell.removeFromBottom (juce::jmin (10, cell.getHeight()));

        if (auto* comp = c.getComponent())
            comp->setBounds (cell);
    }
}

void PageTabComponent::layoutGroups (juce::Rectangle<int> area, GroupList& groups, bool showTitles)
{
    // The area is a copy that shrinks with each grid, which is what stacks the groups downwards.
    for (auto& group : groups)
    {
        if (showTitles)
            area.removeFromTop (20);

        layoutComponentGrid (area, group.components, group.components.size());
    }
}

int PageTabComponent::getGroupsHeight (const GroupList& groups)
{
    int h = 0;

    // Counts a single row per group, however many widgets it has: one titled and one untitled
    // group give 116 + 86 = 202.
    for (const auto& group : groups)
        h += 86 + (group.title.isNotEmpty() ? 30 : 0);

    return h;
}

juce::Path PageTabComponent::createPath (const juce::String&) const
{
    // Two arrows pointing away from each other.
    juce::Path p;
    p.startNewSubPath (0.0f, 4.0f);
    p.lineTo (0.0f, 0.0f);
    p.lineTo (4.0f, 0.0f);
    p.closeSubPath();
    p.startNewSubPath (10.0f, 6.0f);
    p.lineTo (10.0f, 10.0f);
    p.lineTo (6.0f, 10.0f);
    p.closeSubPath();
    p.addLineSegment ({ 0.5f, 0.5f, 9.5f, 9.5f }, 1.5f);
    return p;
}

int PageTabComponent::getTabContentHeight (TabComponent& t)
{
    // Without a height function the content counts as 0 high.
    return heightFunction ? heightFunction (t.groups) : 0;
}

void PageTabComponent::layoutTab (TabComponent& t, bool showTitles)
{
    if (layoutFunction)
        layoutFunction (t.getLocalBounds(), t.groups, showTitles);
}

void PageTabComponent::buttonClicked (juce::Button* b)
{
    auto tree = getValueTree();

    if (b == &expandButton)
    {
        if (tree.isValid())
            tree.setProperty ("CurrentPageIndex", -1, undoManager);

        // The hook may make the owner rebuild itself, so nothing of this object is touched after
        // it.
        onExpandTabs();
        return;
    }

    // The cast only serves the pointer comparison; a button that isn't a tab gives -1 and is
    // ignored.
    const auto index = tabButtons.indexOf (static_cast<juce::TextButton*> (b));

    if (index == -1)
        return;

    if (tree.isValid())
        tree.setProperty ("CurrentPageIndex", index, undoManager);

    for (int i = 0; i < tabs.size(); ++i)
        tabs[i]->setVisible (i == index);
}

void PageTabComponent::resized()
{
    auto bar = getLocalBounds().removeFromTop (juce::jmin (getHeight(), tabBarHeight));
    const auto barHeight = bar.getHeight();
    const auto font = StaticTypefaces::getDefaultFont (14.0f);

    bar.removeFromLeft (2);

    for (auto* b : tabButtons)
    {
        // The text width plus 20, cut to what is left of the bar, so late tabs can shrink to
        // nothing.
        const int w = juce::jmin (bar.getWidth(), (int) (font.getStringWidthFloat (b->getButtonText()) + 20.0f));
        b->setBounds (bar.removeFromLeft (w));
        bar.removeFromLeft (juce::jmin (bar.getWidth(), 4));
    }

    auto square = bar.removeFromLeft (barHeight);
    expandButton.setBounds (square.reduced (3));

    // Hidden pages get their bounds too, so switching tabs needs no new layout.
    for (auto* t : tabs)
        t->setBounds (0, barHeight, getWidth(), getHeight() - barHeight);
}

} // namespace kobu
