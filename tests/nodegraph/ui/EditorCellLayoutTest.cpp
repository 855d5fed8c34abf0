// The square cells that editors lay out across their width.

#include "nodegraph/ui/VantraExtraComponentBase.h"

#include <gtest/gtest.h>

namespace vantra
{

// Runs createCellLayout on editors of fixed sizes and compares the cells with a table of expected
// rectangles, including areas that are narrow or empty and sides that give no cells.
TEST (EditorCellLayout, SquaresCentredInEqualSlices)
{
    using R = juce::Rectangle<float>;

    struct Case
    {
        const char* name;
        int width, height, numCells;
        float side;
        R area;
        std::vector<R> expected;
    };

    // A slice is the editor's width over the cell count in whole pixels, cut from the left of the
    // area: 256 / 3 gives 85, so the first cell starts at (85 - 16) / 2 = 34.5. In the narrow case
    // a slice of 128 takes the whole 100, and the later slices are empty at x = 300, which centres
    // their cells at 295. An area without height is replaced by the editor's bounds.
    const Case cases[] =
    {
        { "three circles", 256, 60, 3, 16.0f, {},
          { { 34.5f, 22.0f, 16.0f, 16.0f }, { 119.5f, 22.0f, 16.0f, 16.0f }, { 204.5f, 22.0f, 16.0f, 16.0f } } },
        { "branch dots beside the box", 512, 20, 2, 12.0f, { 50.0f, 0.0f, 462.0f, 20.0f },
          { { 172.0f, 4.0f, 12.0f, 12.0f }, { 403.0f, 4.0f, 12.0f, 12.0f } } },
        { "narrow area limits the slices", 512, 60, 4, 10.0f, { 200.0f, 0.0f, 100.0f, 60.0f },
          { { 245.0f, 25.0f, 10.0f, 10.0f }, { 295.0f, 25.0f, 10.0f, 10.0f }, { 295.0f, 25.0f, 10.0f, 10.0f }, { 295.0f, 25.0f, 10.0f, 10.0f } } },
        { "area without height", 256, 60, 1, 20.0f, { 10.0f, 10.0f, 100.0f, 0.0f },
          { { 118.0f, 20.0f, 20.0f, 20.0f } } },
        { "side 0", 256, 60, 3, 0.0f, {}, {} },
        { "negative side", 256, 60, 3, -4.0f, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VantraExtraComponentBase editor;
        editor.setSize (c.width, c.height);

        const auto cells = VantraExtraComponentBase::createCellLayout (editor, c.numCells, c.side, c.area);
        ASSERT_EQ (cells.size(), (int) c.expected.size());

        for (int i = 0; i < cells.size(); ++i)
            EXPECT_EQ (cells[i], c.expected[(size_t) i]) << i << ": " << cells[i].toString();
    }
}

} // namespace vantra
