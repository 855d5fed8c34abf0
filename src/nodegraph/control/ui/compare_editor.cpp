/*
 * Evaluates a comparison for display from three watched parameters: two operands and a comparator.
 * getComparator() turns the third into an index that getSymbol() and getResult() both use, so
 * their orders must agree. paint() draws the pair and symbol first, then a dot for each operand
 * and for the result.
 */
#include "nodegraph/control/ui/compare_editor.h"

#include "nodegraph/control/ui/NodeEditorPainter.h"

namespace vantra::control
{

compare_editor::compare_editor (mothernode* object, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<mothernode> (object, updater)
{
    const int watched[] = { 0, 1, 2 };
    setWatchedParameters (watched, 3);
    setSize (256, 60);
}

compare_editor::~compare_editor() = default;

void compare_editor::timerCallback()
{
    if (checkWatchedParameters())
        repaint();
}

int compare_editor::getComparator (double value) noexcept
{
    // Written as a negation so that NaN also gives 0.
    if (! (value > 0.0))
        return 0;

    // The limit is tested before the cast, so a huge value never reaches int; 4.9 becomes 4, which
    // is ">=".
    return value >= 7.0 ? 7 : (int) value;
}

juce::String compare_editor::getSymbol (int comparator)
{
    static const char* const symbols[] = { "==", "!=", ">", "<", ">=", "<=", "min", "max" };
    return symbols[juce::jlimit (0, 7, comparator)];
}

double compare_editor::getResult (int comparator, double a, double b) noexcept
{
    switch (comparator)
    {
        // Equality is exact, with no tolerance: 0.5 and 0.5001 give 0.
        case 0:  return a == b ? 1.0 : 0.0;
        case 1:  return a != b ? 1.0 : 0.0;
        case 2:  return a > b ? 1.0 : 0.0;
        case 3:  return a < b ? 1.0 : 0.0;
        case 4:  return a >= b ? 1.0 : 0.0;
        case 5:  return a <= b ? 1.0 : 0.0;
        case 6:  return juce::jmin (a, b);
        default: return juce::jmax (a, b);
    }
}

float compare_editor::getDotInset (double value) noexcept
{
    // A value of 0.25 gives 3 + 5 * 0.75 = 6.75, which leaves a dot 2.5 wide in a 16 wide cell.
    return 3.0f + 5.0f * (float) juce::jlimit (0.0, 1.0, 1.0 - value);
}

juce::String compare_editor::getCurrentSymbol() const
{
    return getSymbol (getComparator (getWatchedValue (2)));
}

double compare_editor::getCurrentResult() const
{
    return getResult (getComparator (getWatchedValue (2)), getWatchedValue (0), getWatchedValue (1));
}

void compare_editor::paint (juce::Graphics& g)
{
    const auto cells = createCellLayout (*this, 3, 16.0f);

    // The code below reads three cells, so a shorter layout draws nothing.
    if (cells.size() < 3)
        return;

    NodeEditorPainter::paintInputPair (g, cells, getCurrentSymbol());

    const double values[] = { getWatchedValue (0), getWatchedValue (1), getCurrentResult() };

    for (int i = 0; i < 3; ++i)
        g.fillEllipse (NodeEditorPainter::reduced (cells[i], getDotInset (values[i])));
}

} // namespace vantra::control
