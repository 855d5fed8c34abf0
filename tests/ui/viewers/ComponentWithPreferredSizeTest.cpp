/*
 * Runs the layout of ComponentWithPreferredSize on small boxes whose preferred sizes are fixed
 * numbers. One test fills a parent from a table of layout settings, gives it a size and compares
 * the bounds its visible children end up with. The other adds a child that already has children of
 * its own and checks that the add itself lays them out. Both rely on the box passing each resize
 * on to resizeChildren and counting it.
 */
#include "ui/viewers/ComponentWithPreferredSize.h"

#include <gtest/gtest.h>

namespace
{

using kobu::ComponentWithPreferredSize;

struct PreferredBox : public juce::Component,
                      public ComponentWithPreferredSize
{
    PreferredBox (int w, int h) : width (w), height (h) {}

    int getPreferredWidth() const override      { return width; }
    int getPreferredHeight() const override     { return height; }
    // Without the call to resizeChildren a new size would never reach the children. The counter
    // lets a test tell a repeated layout from none, even where the bounds come out the same.
    void resized() override                     { ++layouts; resizeChildren (this); }

    int width, height, layouts = 0;
};

PreferredBox* preferredChild (PreferredBox& parent, int w, int h, bool visible = true)
{
    auto* c = new PreferredBox (w, h);
    parent.addChildWithPreferredSize (c);
    // Visibility is set after the add because adding makes a child visible, as the last test
    // checks; set earlier, a hidden case would be lost.
    c->setVisible (visible);
    return c;
}

TEST (ComponentWithPreferredSizeTest, StacksChildrenWithPaddingAndCapsThemToTheSpace)
{
    struct Case
    {
        int layout; bool stretch; int padding, margins; juce::Rectangle<int> size;
        std::vector<std::tuple<int, int, bool>> children;
        std::vector<juce::Rectangle<int>> expected;
    };

    // In the first case 60 + 10 puts the second child at y = 70, where 30 of its 60 pixels remain.
    // A hidden child or one of height 0 takes no padding either: 20 + 10 = 30 for the third child
    // of the second case. Margins of 80 in a space of 100 leave nothing, so the sizes become 0 and
    // not negative.
    const Case cases[] = {
        { 1, true, 10, 0, { 0, 0, 50, 100 }, { { 20, 60, true }, { 20, 60, true } }, { { 0, 0, 50, 60 }, { 0, 70, 50, 30 } } },
        { 1, true, 10, 0, { 0, 0, 50, 100 }, { { 20, 20, true }, { 20, 20, false }, { 20, 20, true } },
          { { 0, 0, 50, 20 }, {}, { 0, 30, 50, 20 } } },
        { 1, false, 10, 0, { 0, 0, 50, 100 }, { { 20, 0, true }, { 80, 20, true } }, { { 0, 0, 20, 0 }, { 0, 0, 50, 20 } } },
        { 2, false, 0, 0, { 0, 0, 300, 40 }, { { 100, 500, true } }, { { 0, 0, 100, 40 } } },
        { 2, true, 5, 0, { 0, 0, 300, 40 }, { { 100, 10, true }, { 100, 10, true } }, { { 0, 0, 100, 40 }, { 105, 0, 100, 40 } } },
        { 1, true, 0, 80, { 0, 0, 100, 100 }, { { 20, 20, true }, { 20, 20, true } }, { { 80, 80, 0, 0 }, { 80, 80, 0, 0 } } },
    };

    for (const auto& c : cases)
    {
        PreferredBox parent (0, 0);
        parent.childLayout = c.layout;
        parent.stretchChildren = c.stretch;
        parent.padding = c.padding;
        parent.marginTop = parent.marginBottom = parent.marginLeft = parent.marginRight = c.margins;

        std::vector<PreferredBox*> kids;
        for (auto [w, h, visible] : c.children)
            kids.push_back (preferredChild (parent, w, h, visible));

        // The settings and children must be in place by now: the parent starts at 0 x 0, so this
        // is the size change that runs the layout under test.
        parent.setBounds (c.size);

        for (size_t i = 0; i < kids.size(); ++i)
        {
            // A hidden child has just an empty placeholder in the expected list, which keeps the
            // indices of both lists in step.
            if (! kids[i]->isVisible())
                continue;

            EXPECT_EQ (kids[i]->getBounds(), c.expected[i]) << "case layout " << c.layout << ", child " << i;
        }
    }
}

TEST (ComponentWithPreferredSizeTest, AnAddedChildTakesItsSizeAndLaysOutItsOwnChildren)
{
    PreferredBox parent (0, 0);
    auto* child = new PreferredBox (30, 40);
    // The child already has its preferred size, so a mere size change on adding could not explain
    // the extra layout counted below.
    child->setSize (30, 40);
    child->childLayout = 1;
    auto* grandChild = preferredChild (*child, 10, 15);
    // Deliberately wrong bounds: only a new layout can bring them to 0, 0, 30, 15, the child's
    // width and the grandchild's preferred height.
    grandChild->setBounds (5, 5, 1, 1);
    const auto before = child->layouts;

    parent.addChildWithPreferredSize (child);

    EXPECT_EQ (child->layouts, before + 1);
    EXPECT_EQ (grandChild->getBounds(), juce::Rectangle<int> (0, 0, 30, 15));
    EXPECT_EQ (child->getParentComponent(), &parent);
    EXPECT_TRUE (child->isVisible());
    EXPECT_EQ (parent.getNumChildrenWithPreferredSize(), 1);
}

} // namespace
