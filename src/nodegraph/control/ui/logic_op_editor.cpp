/*
 * Shows two inputs, a logic operator and its result, all derived from the three watched values. A
 * tick repaints when one of them changed, and painting works out the states anew.
 */
#include "nodegraph/control/ui/logic_op_editor.h"

#include "nodegraph/control/ui/NodeEditorPainter.h"

namespace vantra::control
{

logic_op_editor::logic_op_editor (mothernode* object, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<mothernode> (object, updater)
{
    const int watched[] = { 0, 1, 2 };
    setWatchedParameters (watched, 3);
    setSize (256, 60);
}

logic_op_editor::~logic_op_editor() = default;

void logic_op_editor::timerCallback()
{
    if (checkWatchedParameters())
        repaint();
}

int logic_op_editor::getOperator (double value) noexcept
{
    // The negated test also catches NaN, which has no defined conversion to int.
    if (! (value > 0.0))
        return 0;

    // The upper limit is tested before the cast, so a huge value can't overflow the int; 1.9 gives
    // 1.
    return value >= 2.0 ? 2 : (int) value;
}

juce::String logic_op_editor::getOperatorName (int op)
{
    static const char* const names[] = { "AND", "OR", "XOR" };
    return names[juce::jlimit (0, 2, op)];
}

bool logic_op_editor::getResult (int op, bool l, bool r) noexcept
{
    switch (op)
    {
        case 0:  return l && r;
        case 1:  return l || r;
        default: return l != r;
    }
}

std::array<bool, 3> logic_op_editor::getCurrentStates() const
{
    // Exactly 0.5 counts as off: inputs 1.0 and 0.5 with operator 1 give on, off, on.
    const bool l = getWatchedValue (0) > 0.5f;
    const bool r = getWatchedValue (1) > 0.5f;
    return { l, r, getResult (getOperator (getWatchedValue (2)), l, r) };
}

void logic_op_editor::paint (juce::Graphics& g)
{
    const auto cells = createCellLayout (*this, 3, 16.0f);

    if (cells.size() < 3)
        return;

    NodeEditorPainter::paintInputPair (g, cells, getOperatorName (getOperator (getWatchedValue (2))));

    const auto states = getCurrentStates();

    // No colour is set here: the dots take the one that g has after paintInputPair().
    for (int i = 0; i < 3; ++i)
        if (states[(size_t) i])
            g.fillEllipse (NodeEditorPainter::reduced (cells[i], 4.0f));
}

} // namespace vantra::control
