/*
 * Shows which of a node's outputs is selected as a row of dots next to a box that sets their
 * number. initialise() binds the box and listens to the switch targets; targetsChanged() counts
 * them into numOutputs and updates the index range. getDotAreas() lays out that many dots, and
 * paint() highlights the one matching getCurrentIndex().
 */
#include "nodegraph/control/ui/branch_editor.h"

#include <cmath>

namespace vantra::control
{

branch_editor::branch_editor (mothernode* object, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<mothernode> (object, updater)
{
    addAndMakeVisible (outputsBox);

    const int watched[] = { 0 };
    setWatchedParameters (watched, 1);
    setSize (512, 20);
}

branch_editor::~branch_editor()
{
    // The callback captures this, and the listener is declared before the other members, so it
    // would be destroyed after them; cancelling here keeps it from reaching them.
    targetsListener.cancel();
}

juce::Component* branch_editor::createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
{
    return new branch_editor (static_cast<mothernode*> (object), updater);
}

void branch_editor::initialise (ObjectWithValueTree* node)
{
    outputsBox.initialiseFromNode ({ "2", "3", "4", "5", "6", "7", "8" }, node);

    const auto tree = node->getValueTree();
    undoManager = node->getUndoManager();
    switchTargets = tree.getChildWithName ("SwitchTargets");
    indexParameter = tree.getChildWithName ("Parameters").getChildWithProperty ("ID", "Index");

    if (switchTargets.isValid())
        targetsListener.setCallback (switchTargets, kobu::valuetree::Asynchronously,
                                     [this] (juce::ValueTree&, bool) { targetsChanged(); });
}

void branch_editor::targetsChanged()
{
    if (switchTargets.isValid())
    {
        numOutputs = switchTargets.getNumChildren();

        // Indices start at 0, so four outputs give a maximum of 3.
        if (numOutputs > 1 && indexParameter.isValid())
            indexParameter.setProperty ("MaxValue", numOutputs - 1, undoManager);
    }
    else
    {
        numOutputs = 0;
    }

    resized();
    repaint();
}

void branch_editor::resized()
{
    const int w = getWidth(), h = getHeight();
    const int c = juce::jmin (w, 50);

    outputsBox.setBounds (0, 0, c, juce::jmin (h, 28));
    dotArea = { c, 0, w - c, h };
}

void branch_editor::timerCallback()
{
    if (checkWatchedParameters())
        repaint();
}

juce::Array<juce::Rectangle<float>> branch_editor::getDotAreas() const
{
    if (numOutputs <= 0)
        return {};

    return createCellLayout (*this, numOutputs, dotSize, dotArea.toFloat());
}

int branch_editor::getCurrentIndex() const
{
    const auto v = getWatchedValue (0);
    // 2147483648 is 2^31, beyond the range of int. Values of that size and NaN fail the test and
    // give -1, which matches no dot; 2.9 gives 2.
    return std::abs (v) < 2147483648.0f ? (int) v : -1;
}

void branch_editor::paint (juce::Graphics& g)
{
    const auto dots = getDotAreas();
    const auto colour = getNodeColour (*this);
    const int current = getCurrentIndex();

    for (int i = 0; i < dots.size(); ++i)
    {
        // The cast selects the overload that takes alpha as 0 to 255 rather than as a float from 0
        // to 1.
        g.setColour (colour.withAlpha ((juce::uint8) (i == current ? 0xff : 0x1a)));
        g.fillEllipse (dots[i]);
    }
}

} // namespace vantra::control
