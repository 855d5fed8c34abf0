#include "nodegraph/ui/dynamic_list_editor.h"

#include "nodegraph/NodeBase.h"

namespace vantra::parameter::ui
{

namespace
{
    juce::Path createPlus()
    {
        juce::Path p;
        p.addRectangle (4.0f, 0.0f, 2.0f, 10.0f);
        p.addRectangle (0.0f, 4.0f, 10.0f, 2.0f);
        return p;
    }

    juce::Path createMinus()
    {
        juce::Path p;
        p.addRectangle (0.0f, 4.0f, 10.0f, 2.0f);
        p.addRectangle (0.0f, 0.0f, 0.0f, 10.0f);   // the plus sign's bounds, so both icons scale alike
        return p;
    }
} // namespace

dynamic_list_editor::dynamic_list_editor (dynamic_list* l, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<dynamic_list> (l, updater),
      addButton ("add", juce::Colours::white.withAlpha (0.5f), juce::Colours::white.withAlpha (0.8f), juce::Colours::white),
      deleteButton ("delete", juce::Colours::white.withAlpha (0.5f), juce::Colours::white.withAlpha (0.8f), juce::Colours::white)
{
    addButton.setShape (createPlus(), false, true, false);
    deleteButton.setShape (createMinus(), false, true, false);
    addButton.setTooltip ("Add a connection output");
    deleteButton.setTooltip ("Remove the last connection output");

    for (auto* b : { &addButton, &deleteButton })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }
}

dynamic_list_editor::~dynamic_list_editor()
{
    dragComponents.clear();
}

void dynamic_list_editor::setTextFunction (int outputIndex, DragComponent::TextFunction f)
{
    while (textFunctions.size() <= outputIndex)
        textFunctions.add ({});

    textFunctions.set (outputIndex, std::move (f));
}

void dynamic_list_editor::timerCallback()
{
    auto* list = getObject();

    if (list == nullptr)
        return;

    if (dragComponents.size() != list->getNumOutputs())
    {
        dragComponents.clear();

        for (int i = 0; i < list->getNumOutputs(); ++i)
            addAndMakeVisible (dragComponents.add (new DragComponent (list, i)));

        resized();
    }

    for (int i = 0; i < dragComponents.size(); ++i)
        if (i < textFunctions.size() && textFunctions.getReference (i))
            dragComponents[i]->setTextFunction (textFunctions.getReference (i));
}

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

        for (auto* b : { &addButton, &deleteButton })
        {
            const int cell = juce::jmin (juce::jmax (0, w - x), 22);
            b->setBounds (x + 2, top + 2, juce::jmax (0, cell - 4), juce::jmax (0, row - 4));
            x += cell;
        }

        y = top + row + gap;
    }

    const int n = dragComponents.size();

    if (n == 0)
        return;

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

    const int n = list->getNumOutputs();

    if (b == &addButton)
        setNumOutputs (juce::jmin (n + 1, maxNumOutputs));
    else if (b == &deleteButton)
        setNumOutputs (juce::jmax (n - 1, 0));
}

void dynamic_list_editor::setNumOutputs (int numOutputs)
{
    auto* list = getObject();
    auto* node = list != nullptr ? list->getParentNode() : nullptr;

    if (node == nullptr)
        return;

    auto property = node->getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", "NumParameters");

    if (property.isValid())
        property.setProperty ("Value", numOutputs, node->getUndoManager());
}

//==============================================================================
dynamic_list_editor::DragComponent::DragComponent (dynamic_list* l, int outputIndex)
    : ModulationSourceBaseComponent (nullptr),
      list (l),
      index (outputIndex)
{
}

dynamic_list_editor::DragComponent::~DragComponent() = default;

juce::String dynamic_list_editor::DragComponent::getText() const
{
    return textFunction ? textFunction (index) : juce::String (index + 1);
}

juce::var dynamic_list_editor::DragComponent::getDragDescription() const
{
    auto* source = getSourceNode();

    if (source == nullptr)
        return {};

    auto* d = new juce::DynamicObject();
    d->setProperty ("ID", source->getId());
    d->setProperty ("ParameterId", juce::String (index));
    d->setProperty ("SwitchTarget", true);
    return juce::var (d);
}

} // namespace vantra::parameter::ui
