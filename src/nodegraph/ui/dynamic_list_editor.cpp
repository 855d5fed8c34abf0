/*
 * Runs the strip of output handles of a multi-output node and the popups that list and edit the
 * connections of its outputs. The add and delete buttons leave the handles alone: they write the
 * node's "NumParameters", and the timer later compares the list's output count with the handles
 * and rebuilds them. The popups work on the node's "SwitchTargets" tree, where child i belongs to
 * output i and its "Connections" child holds one entry per row. Edits go into that tree, and its
 * change callbacks schedule the rebuild of the rows, so a removal and its undo take the same path.
 */
#include "nodegraph/ui/dynamic_list_editor.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/Parameter.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/PropertyHelpers.h"
#include "nodegraph/routing/ui/local_cable_editor.h"
#include "ui/widgets/ZoomableViewport.h"

namespace vantra::parameter::ui
{

// The buttons are handed the factory in their constructors, so it has to stay declared ahead of
// them in the class.
dynamic_list_editor::dynamic_list_editor (dynamic_list* l, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<dynamic_list> (l, updater),
      addButton ("add", this, factory),
      deleteButton ("delete", this, factory),
      editButton ("edit", this, factory)
{
    addButton.setTooltip ("Add a connection output");
    deleteButton.setTooltip ("Remove the last connection output");

    for (auto* b : { &addButton, &deleteButton, &editButton })
        addAndMakeVisible (*b);
}

dynamic_list_editor::~dynamic_list_editor()
{
    // The handles are child components; they go here, while the rest of the editor still exists.
    dragComponents.clear();
}

void dynamic_list_editor::setTextFunction (int outputIndex, DragComponent::TextFunction f)
{
    // Pads with empty functions up to the index: index 2 on an empty array adds three entries,
    // then the last is replaced. The texts are kept here and not just in the handles, so they
    // outlive a rebuild of the handles and may be set before any handle exists.
    while (textFunctions.size() <= outputIndex)
        textFunctions.add ({});

    textFunctions.set (outputIndex, std::move (f));
}

void dynamic_list_editor::timerCallback()
{
    // Once the list is gone the existing handles stay as they are; they hold the list weakly
    // themselves.
    auto* list = getObject();

    if (list == nullptr)
        return;

    // Only the count is compared, since a handle knows nothing of its output but the index.
    if (dragComponents.size() != list->getNumOutputs())
    {
        dragComponents.clear();

        for (int i = 0; i < list->getNumOutputs(); ++i)
            addAndMakeVisible (dragComponents.add (new DragComponent (list, i)));

        // The editor's own bounds have not changed, so JUCE would not call this by itself and the
        // new handles would keep empty bounds.
        resized();
    }

    for (int i = 0; i < dragComponents.size(); ++i)
        if (i < textFunctions.size() && textFunctions.getReference (i))
            dragComponents[i]->setTextFunction (textFunctions.getReference (i));
}

// Each length is cut to what is left, so a small strip gives empty areas and not negative ones.
// With a height of 100 the button row starts at 5 and is 22 high, a gap of 5 follows, and the
// handles run from y = 32 for 58 pixels, leaving 10 at the bottom. With the add button hidden the
// whole row is dropped and the handles run from 5 to the bottom edge.
void dynamic_list_editor::resized()
{
    const int w = getWidth(), h = getHeight();
    const int top = juce::jmin (h, 5);
    int r = h - top;
    int y = top;

    if (addButton.isVisible())
    {
        const int row = juce::jmin (r, 22);
        r -= row;
        const int gap = juce::jmin (r, 5);
        r -= gap;
        r -= juce::jmin (r, 10);

        int x = 0;

        for (auto* b : { &addButton, &deleteButton, &editButton })
        {
            // A full cell of 22 holds a button of 18, with a margin of 2 on each side.
            const int cell = juce::jmin (juce::jmax (0, w - x), 22);
            b->setBounds (x + 2, top + 2, juce::jmax (0, cell - 4), juce::jmax (0, row - 4));
            x += cell;
        }

        y = top + row + gap;
    }

    const int n = dragComponents.size();

    // Also keeps the division below from dividing by zero; there are no handles before the first
    // tick.
    if (n == 0)
        return;

    // Whole pixels: 100 wide with 3 handles gives 33 each and leaves 1 pixel free at the right.
    const int cell = w / n;
    int x = 0;

    for (auto* d : dragComponents)
    {
        const int width = juce::jmin (juce::jmax (0, w - x), cell);
        d->setBounds (x, y, width, r);
        x += width;
    }
}

void dynamic_list_editor::buttonClicked (juce::Button* b)
{
    auto* list = getObject();

    if (list == nullptr)
        return;

    // Counts from the list and not from the handles, which may lag behind by a tick. At the limits
    // the same number is written again: 0 stays 0 on delete, 8 stays 8 on add.
    const int n = list->getNumOutputs();

    if (b == &addButton)
        setNumOutputs (juce::jmin (n + 1, maxNumOutputs));
    else if (b == &deleteButton)
        setNumOutputs (juce::jmax (n - 1, 0));
    else if (b == &editButton)
        showConnectionEditor();
}

juce::Colour dynamic_list_editor::getOutputColour (int outputIndex, int numOutputs)
{
    if (numOutputs <= 0)
        return juce::Colours::transparentBlack;

    // The index is below the count, so the hue stays under 0.8 and does not come round to the
    // first one again. Output 2 of 4 gets 0.2 + 0.6 * 2 / 4 = 0.5. The hue depends on the count
    // too: output 1 has 0.5 of 2 outputs but 0.35 of 4, so existing outputs change colour when one
    // is added.
    return juce::Colour::fromHSV (0.2f + 0.6f * (float) outputIndex / (float) numOutputs, 0.3f, 1.0f, 1.0f);
}

bool dynamic_list_editor::showPopup (juce::Component& over, juce::Rectangle<int> area, std::unique_ptr<juce::Component> popup)
{
    auto* viewport = over.findParentComponentOfClass<kobu::ZoomableViewport>();

    // On this way out the unique_ptr still owns the popup and deletes it.
    if (viewport == nullptr || popup == nullptr)
        return false;

    // The area is given in the coordinates of the component it lies on and has to be converted to
    // those of the viewport.
    viewport->showModalComponent (popup.release(), viewport->getLocalArea (&over, area));
    return true;
}

void dynamic_list_editor::showConnectionEditor()
{
    auto* list = getObject();
    auto* node = list != nullptr ? list->getParentNode() : nullptr;

    if (node == nullptr)
        return;

    showPopup (*this, getLocalBounds(), std::make_unique<MultiConnectionEditor> (node));
}

//==============================================================================
dynamic_list_editor::MultiConnectionEditor::MultiConnectionEditor (NodeBase* node)
{
    setName ("Edit Connections");

    int largest = 0;

    if (node != nullptr)
        for (const auto& switchTarget : node->getValueTree().getChildWithName ("SwitchTargets"))
        {
            // Held by a unique_ptr until it is known to be wanted; an output without rows is
            // dropped at the end of the iteration. The choice is made once: a column whose last
            // connection is removed while the popup is open stays, empty.
            auto wrapped = std::make_unique<WrappedOutputEditor> (node, switchTarget);

            if (! wrapped->hasConnections())
                continue;

            largest = juce::jmax (largest, wrapped->getHeight());
            addAndMakeVisible (*wrapped);
            editors.add (wrapped.release());
        }

    // Set after the columns are added, so that the resulting resized() call places them. Two
    // columns, one of 2 rows (48 pixels) and one of 30 (capped at 500), make a popup of 832 x 500.
    setSize (editors.size() * WrappedOutputEditor::width, juce::jmin (largest, WrappedOutputEditor::maxHeight));
}

dynamic_list_editor::MultiConnectionEditor::WrappedOutputEditor* dynamic_list_editor::MultiConnectionEditor::getList (int index) const
{
    return editors[index];
}

dynamic_list_editor::MultiConnectionEditor::OutputEditor* dynamic_list_editor::MultiConnectionEditor::WrappedOutputEditor::getOutputEditor() const
{
    return dynamic_cast<OutputEditor*> (viewport.getViewedComponent());
}

dynamic_list_editor::MultiConnectionEditor::ConnectionEditor* dynamic_list_editor::MultiConnectionEditor::OutputEditor::getRow (int index) const
{
    return rows[index];
}

void dynamic_list_editor::MultiConnectionEditor::resized()
{
    int x = 0;

    for (auto* e : editors)
    {
        // A popup narrower than its columns cuts the last ones: at 600 wide, two columns get 416
        // and 184.
        const auto w = juce::jmin (juce::jmax (0, getWidth() - x), (int) WrappedOutputEditor::width);
        e->setBounds (x, 0, w, getHeight());
        x += w;
    }
}

dynamic_list_editor::MultiConnectionEditor::WrappedOutputEditor::WrappedOutputEditor (NodeBase* node, const juce::ValueTree& switchTarget)
{
    const auto parent = switchTarget.getParent();
    // The position among the siblings is the output's index; a tree without a parent gives -1 and
    // a count of 0, for which the rows draw no colour.
    outputIndex = parent.isValid() ? parent.indexOf (switchTarget) : -1;
    setName ("Output " + juce::String (outputIndex + 1));

    auto* editor = new OutputEditor (outputIndex, parent.isValid() ? parent.getNumChildren() : 0, node, switchTarget);
    // The viewport takes ownership of the editor (the true), so the raw pointer is not deleted
    // here.
    viewport.setViewedComponent (editor, true);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    connected = editor->getNumRows() > 0;
    // The 16 pixels by which this is wider than a row leave room for the vertical scroll bar. The
    // height is fixed here; later rows change the viewed component's size and are reached by
    // scrolling.
    setSize (width, juce::jmin (editor->getHeight(), (int) maxHeight));
}

dynamic_list_editor::MultiConnectionEditor::OutputEditor::OutputEditor (int index, int n, NodeBase* owner, const juce::ValueTree& target)
    : outputIndex (index),
      numOutputs (n),
      node (owner),
      switchTarget (target)
{
    // Runs before the listener is added, so a "Connections" child made here does not schedule a
    // second build.
    rebuildConnectionEditors();

    // The output's tree is watched, not its "Connections" child: the changes of the child's
    // rows reach it as well, and a child that is replaced as a whole (a paste, an undo) is
    // seen and followed at the next rebuild.
    switchTarget.addListener (this);
}

dynamic_list_editor::MultiConnectionEditor::OutputEditor::~OutputEditor()
{
    // The listener goes first, so that no change can trigger a new update after the pending one is
    // cancelled.
    switchTarget.removeListener (this);
    cancelPendingUpdate();
}

bool dynamic_list_editor::MultiConnectionEditor::OutputEditor::changesRows (const juce::ValueTree& parent, const juce::ValueTree& child) const
{
    // The trees are compared by identity, not by content. The second test catches the
    // "Connections" child itself coming or going, when its parent is the output's tree; changes
    // deeper down, inside a single connection, match neither.
    return parent == connections || (parent == switchTarget && child.hasType ("Connections"));
}

void dynamic_list_editor::MultiConnectionEditor::OutputEditor::rebuildConnectionEditors()
{
    rows.clear();

    auto* n = node.get();
    auto* um = n != nullptr ? n->getUndoManager() : nullptr;

    // A missing list is made as the rows are built, outside the undo history: showing the rows
    // is no step of the user's, and its undo would take away nothing that shows. A connection
    // made to an output without a list makes the list in the connection's own step instead.
    // Nothing is made while the user can redo: the step to redo may be the one that makes the
    // list, which would then be there twice. The rows are the same either way (none).
    connections = switchTarget.getChildWithName ("Connections");

    // Outside the constructor this creation is itself seen by the listener and schedules one more
    // rebuild, which finds the child and makes nothing, so it ends there.
    if (! connections.isValid() && (um == nullptr || ! um->canRedo()))
        connections = switchTarget.getOrCreateChildWithName ("Connections", nullptr);

    // Rows are stacked without gaps: 3 connections give 400 x 72.
    int y = 0;

    for (const auto& c : connections)
    {
        auto* row = rows.add (new ConnectionEditor (outputIndex, numOutputs, n, c));
        row->setBounds (0, y, ConnectionEditor::width, ConnectionEditor::height);
        addAndMakeVisible (row);
        y += ConnectionEditor::height;
    }

    setSize (ConnectionEditor::width, y);
}

dynamic_list_editor::MultiConnectionEditor::ConnectionEditor::ConnectionEditor (int index, int n, NodeBase* owner, const juce::ValueTree& c)
    : outputIndex (index),
      numOutputs (n),
      node (owner),
      connection (c),
      deleteButton ("delete", this, factory),
      localButton ("local", this, factory)
{
    deleteButton.setTooltip ("Remove connection");
    localButton.setTooltip ("Replace connection with local cable node");

    // Has to come before the check below, which may hide the local button again. If the network or
    // the target node is not found, the button stays visible.
    for (auto* b : { &deleteButton, &localButton })
        addAndMakeVisible (*b);

    // A connection that already ends at a local cable needs no second one.
    if (auto* network = owner != nullptr ? owner->getRootNetwork() : nullptr)
        if (auto* target = network->getNodeWithId (connection["NodeId"].toString()))
            localButton.setVisible (! pathToString (target->getPath()).contains ("local_cable"));
}

dynamic_list_editor::MultiConnectionEditor::ConnectionEditor::~ConnectionEditor() = default;

juce::String dynamic_list_editor::MultiConnectionEditor::ConnectionEditor::getText() const
{
    return connection["NodeId"].toString() + "." + connection["ParameterId"].toString();
}

// Colour square and local button at the left, delete button at the right edge. A row of 400 x 24
// has the square at 0 to 24, local at x = 26 and delete at x = 378, both 20 x 20. When space runs
// out delete is served first: at 40 wide it gets 12 pixels and local none.
void dynamic_list_editor::MultiConnectionEditor::ConnectionEditor::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto s = juce::jmin (h, 24);
    const auto square = juce::jmin (w, s);
    const auto rest = w - square;
    const auto b = juce::jmin (rest, 24);
    const auto b2 = juce::jmin (rest - b, 24);

    deleteButton.setBounds (w - b + 2, 2, juce::jmax (0, b - 4), juce::jmax (0, s - 4));
    localButton.setBounds (square + 2, 2, juce::jmax (0, b2 - 4), juce::jmax (0, s - 4));
}

void dynamic_list_editor::MultiConnectionEditor::ConnectionEditor::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto s = juce::jmin (h, 24);
    const auto square = juce::jmin (w, s);

    // The zero case is tested here although getOutputColour() covers it: withAlpha() would turn
    // its transparent black into a visible dark square.
    g.setColour (numOutputs == 0 ? juce::Colours::transparentBlack : getOutputColour (outputIndex, numOutputs).withAlpha ((juce::uint8) 0x66));
    g.fillRoundedRectangle (juce::Rectangle<float> (1.0f, 1.0f, (float) juce::jmax (0, square - 2), (float) juce::jmax (0, s - 2)), 2.0f);

    g.setColour (juce::Colours::white);
    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (getText(), juce::Rectangle<int> (square, 0, w - square, s), juce::Justification::centred, true);
}

void dynamic_list_editor::MultiConnectionEditor::ConnectionEditor::buttonClicked (juce::Button* b)
{
    auto* n = node.get();

    // The row holds its node weakly; without it there is no undo manager and no network to work
    // with.
    if (n == nullptr)
        return;

    if (b == &deleteButton)
    {
        // Removing the connection does not delete this row at once: the rebuild is asynchronous,
        // so the row and the clicked button still exist when this callback returns. The parent is
        // invalid if the connection has already been taken out of the tree.
        auto parent = connection.getParent();

        if (parent.isValid())
            parent.removeChild (connection, n->getUndoManager());
    }
    else if (b == &localButton)
    {
        if (auto* network = n->getRootNetwork())
            routing::local_cable_base::editor::replaceWithLocalCable (*network, connection);
    }
}

void dynamic_list_editor::setNumOutputs (int numOutputs)
{
    // The list's parent node may be null even while the list exists; nothing is written then.
    auto* list = getObject();

    if (auto* node = list != nullptr ? list->getParentNode() : nullptr)
        PropertyHelpers::setNodePropertyValue (node, "NumParameters", numOutputs);
}

//==============================================================================
dynamic_list_editor::DragComponent::DragComponent (dynamic_list* l, int outputIndex)
    : ModulationSourceBaseComponent (nullptr),
      list (l),
      index (outputIndex),
      dragPath (Factory().createPath ("drag"))
{
}

dynamic_list_editor::DragComponent::~DragComponent() = default;

// A handle of 100 x 60 puts the icon at (10, 20) and the text at x = 40, 50 wide, with offsets of
// -30 and -33. One of 30 x 60 counts as 40 wide, which gives x = 5 and so a centred icon, with the
// text below it at y = 46.
void dynamic_list_editor::DragComponent::resized()
{
    ModulationSourceBaseComponent::resized();

    const auto w = getWidth(), h = getHeight();
    const auto m = juce::jmax (w, 40);
    const auto x = (w - m + 20) / 2;
    const auto y = (h - 20) / 2;

    getProperties().set ("circleOffsetX", (double) (x + 10) - (double) w / 2.0);
    getProperties().set ("circleOffsetY", (double) (y + 10 - h - 3));

    iconArea = juce::Rectangle<int> (x, y, 20, 20).toFloat();
    // The path is scaled when the size changes, so paint() can fill it as it is.
    kobu::PathFactory::scalePath (dragPath, iconArea);

    if (w < h)
    {
        textArea = juce::Rectangle<int> (x, y + 26, 20, 20).toFloat();
    }
    else
    {
        const auto k = juce::jmin (m - 40, 10);
        textArea = juce::Rectangle<int> (x + 20 + k, y, m - 40 - k, 20).toFloat();
    }
}

void dynamic_list_editor::DragComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> pill (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));

    g.setColour (juce::Colour (0x1a000000));
    g.fillRoundedRectangle (pill, juce::jmin (pill.getWidth(), pill.getHeight()) * 0.5f);

    auto alpha = isMouseOver() ? 0.6f : 0.5f;

    if (isMouseButtonDown())
        alpha += 0.2f;

    auto* l = list.get();
    // Read at each paint, so the colour follows the list's current count even before the handles
    // are rebuilt.
    const auto numOutputs = l != nullptr ? l->getNumOutputs() : 0;
    g.setColour (getOutputColour (index, numOutputs).withAlpha (alpha));

    g.fillPath (dragPath);

    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
    // The same comparison of width and height as in resized(), so that the alignment fits the text
    // area chosen there.
    g.drawText (getText(), textArea, getWidth() >= getHeight() ? juce::Justification::centredLeft
                                                               : juce::Justification::centredTop, true);
}

void dynamic_list_editor::DragComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
    {
        ModulationSourceBaseComponent::mouseDown (e);
        return;
    }

    auto* l = list.get();
    auto* node = l != nullptr ? l->getParentNode() : nullptr;

    // The list may have shrunk since the last tick, which leaves handles whose index is no longer
    // an output.
    if (node == nullptr || ! juce::isPositiveAndBelow (index, l->getNumOutputs()))
        return;

    // A missing child gives an invalid tree, on which the next lookup gives an invalid one again,
    // so testing the end result is enough.
    const auto switchTarget = node->getValueTree().getChildWithName ("SwitchTargets").getChild (index);

    if (switchTarget.isValid())
        showPopup (*this, getLocalBounds(), std::make_unique<MultiConnectionEditor::WrappedOutputEditor> (node, switchTarget));
}

NodeBase* dynamic_list_editor::DragComponent::getDragSourceNode() const
{
    auto* l = list.get();
    return l != nullptr ? l->getParentNode() : nullptr;
}

int dynamic_list_editor::DragComponent::getNumDragOutputs() const
{
    auto* l = list.get();
    return l != nullptr ? l->getNumOutputs() : 0;
}

bool dynamic_list_editor::DragComponent::isDragOutputConnectedTo (const Parameter& p) const
{
    auto* node = getDragSourceNode();

    if (node == nullptr || ! juce::isPositiveAndBelow (index, getNumDragOutputs()))
        return false;

    // If any step is missing the tree is invalid and has no children, so the loop does not run and
    // the answer is false.
    const auto connections = node->getValueTree().getChildWithName ("SwitchTargets").getChild (index).getChildWithName ("Connections");

    for (const auto& c : connections)
        if (p.matchesConnection (c))
            return true;

    return false;
}

juce::String dynamic_list_editor::DragComponent::getText() const
{
    // The index counts from 0, the default label from 1: output 0 shows "1".
    return textFunction ? textFunction (index) : juce::String (index + 1);
}

juce::var dynamic_list_editor::DragComponent::getDragDescription() const
{
    auto* source = getDragSourceNode();

    // Without a node there is nothing to connect from, and the description is a void var.
    if (source == nullptr)
        return {};

    // The object is reference counted and the returned var holds it. "ParameterId" carries the
    // output's index as an integer here, not a parameter name.
    auto* d = new juce::DynamicObject();
    d->setProperty ("ID", source->getId());
    d->setProperty ("ParameterId", index);
    d->setProperty ("SwitchTarget", true);
    return juce::var (d);
}

} // namespace vantra::parameter::ui
