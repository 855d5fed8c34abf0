/*
 * Shows which of two inputs is selected as a pair of bars below a drag handle. Each tick repaints,
 * and painting reads the selection from the node's display record, so no state is kept here.
 */
#include "nodegraph/control/ui/input_toggle_editor.h"

#include "nodegraph/ui/NodeComponent.h"

namespace vantra::control
{

input_toggle_editor::input_toggle_editor (input_toggle_base* node, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<input_toggle_base> (node, updater),
      dragHandle (updater)
{
    addAndMakeVisible (dragHandle);
    setSize (300, 59);
}

input_toggle_editor::~input_toggle_editor() = default;

juce::Component* input_toggle_editor::createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
{
    // A void pointer can't be cast dynamically, so it is first taken as the mothernode it must
    // point to; a node of another kind then gives null.
    auto* node = object != nullptr ? dynamic_cast<input_toggle_base*> (static_cast<mothernode*> (object)) : nullptr;
    return new input_toggle_editor (node, updater);
}

void input_toggle_editor::resized()
{
    const int d = juce::jmin (getHeight(), 10);
    dragHandle.setBounds (0, d, getWidth(), juce::jmin (getHeight() - d, 24));
}

std::array<juce::Rectangle<float>, 2> input_toggle_editor::getBarAreas() const noexcept
{
    // The left third stays free and the rest is split in two. At 300 x 59, m and s are 100 and t
    // is 25, so the bars start at x = 103 and 203, y = 44, each 94 wide and 5 high.
    const auto w = (float) juce::jmax (getWidth(), 0);
    const auto hgt = (float) getHeight();

    const auto m = w / 3.0f;
    const auto s = (w - m) / 2.0f;
    const auto t = juce::jmin (hgt, 25.0f);
    const auto y = hgt - t + 10.0f;
    const auto h = juce::jmax (t - 20.0f, 0.0f);

    return { juce::Rectangle<float> (m + 3.0f, y, juce::jmax (s - 6.0f, 0.0f), h),
             juce::Rectangle<float> (m + s + 3.0f, y, juce::jmax (w - m - s - 6.0f, 0.0f), h) };
}

void input_toggle_editor::paint (juce::Graphics& g)
{
    const auto* nc = NodeComponent::findEnclosing (getParentComponent());
    const auto colour = nc != nullptr ? nc->getColour() : 0u;
    const auto rgb = colour == 0 ? 0xadadadu : (colour & 0x00ffffffu);

    const auto* record = getObject() != nullptr ? getObject()->getUIData() : nullptr;
    // Without a record this is false, so the second bar is drawn as the selected one.
    const bool first = record != nullptr && record->useValue1;
    const auto bars = getBarAreas();

    for (int i = 0; i < 2; ++i)
    {
        const bool selected = (i == 0) == first;
        g.setColour (juce::Colour (rgb | (selected ? 0xff000000u : 0x33000000u)));
        g.fillRoundedRectangle (bars[(size_t) i], bars[(size_t) i].getHeight() * 0.5f);
    }
}

} // namespace vantra::control
