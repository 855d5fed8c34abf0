/*
 * Lists chosen attributes of one module as rows of live text. create() finds the module through
 * the parent's main controller and adds a row for each id it can resolve to an attribute index.
 * From then on each row works alone: its tick compares the attribute with lastValue to drive the
 * flash, while getText() reads the module afresh for painting and measuring. The viewer itself
 * only stacks the rows and sums up their sizes.
 */
#include "scripting/api/broadcaster/ui/ModuleConnectionViewer.h"

#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/ControlledObject.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/broadcaster/ui/ScriptBroadcasterDisplay.h"

#include <cmath>

namespace kobu::ScriptingObjects
{

namespace
{
    PooledUIUpdater* getUpdaterOfModule (Processor* module)
    {
        auto* mc = module != nullptr ? module->getMainController() : nullptr;
        return mc != nullptr ? mc->getGlobalUIUpdater() : nullptr;
    }
}

juce::Font ModuleConnectionViewer::getRowFont()
{
    return ScriptingObjects::ScriptBroadcaster::Display::getMonospacedFont();
}

//==============================================================================
ModuleConnectionViewer::ParameterConnection::ParameterConnection (Processor* m, int index)
    : SimpleTimer (getUpdaterOfModule (m)), attributeIndex (index), module (m)
{
}

juce::String ModuleConnectionViewer::ParameterConnection::getText() const
{
    auto* m = module.get();

    if (m == nullptr)
        return {};

    // For a module "Synth" with an attribute "Gain" at 0.5 this gives "Synth.Gain: 0.5".
    return m->getId() + "." + m->getAttributeId (attributeIndex).toString() + ": "
            + juce::String (m->getAttribute (attributeIndex), 1);
}

int ModuleConnectionViewer::ParameterConnection::getPreferredWidth() const
{
    // paint() insets the text by 9 on both sides, so 12 of the 30 extra pixels are spare.
    return (int) std::ceil (getRowFont().getStringWidthFloat (getText())) + 30;
}

void ModuleConnectionViewer::ParameterConnection::timerCallback()
{
    // lastValue starts at 0, so an attribute with another value flashes on the first tick. Once
    // the module is gone the comparison is skipped, but a running flash still fades out below.
    if (auto* m = module.get())
    {
        const auto v = m->getAttribute (attributeIndex);

        // NaN differs from everything, itself included.
        if (! (v == lastValue))
        {
            lastValue = v;
            flash = 1.0f;
        }
    }

    const auto next = juce::jmax (flash - 0.05f, 0.0f);

    if (next != flash)
    {
        flash = next;
        repaint();
    }
}

void ModuleConnectionViewer::ParameterConnection::paint (juce::Graphics& g)
{
    const auto alpha = juce::jlimit (0.0f, 1.0f, 0.3f + 0.7f * flash);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (alpha * 255.0f)));
    g.setFont (getRowFont());

    // The limits at 0 keep the area valid for a row smaller than 18 pixels.
    const auto area = juce::Rectangle<int> (9, 9, juce::jmax (0, getWidth() - 18), juce::jmax (0, getHeight() - 18));
    g.drawText (getText(), area, juce::Justification::centredLeft, true);
}

//==============================================================================
ModuleConnectionViewer::ModuleConnectionViewer()
{
    // getPreferredHeight() relies on these values: with no padding between rows, their heights and
    // the top margin add up to the total.
    childLayout = verticalStack;
    stretchChildren = true;
    padding = 0;
    marginTop = 10;
}

ComponentWithPreferredSize* ModuleConnectionViewer::create (juce::Component* parent, const juce::var& child)
{
    // The parent is the only way to the main controller, so a parent that isn't a ControlledObject
    // gives no viewer.
    auto* controlled = dynamic_cast<ControlledObject*> (parent);
    auto* mc = controlled != nullptr ? controlled->getMainController() : nullptr;

    if (mc == nullptr)
        return nullptr;

    auto* module = ProcessorHelpers::getFirstProcessorWithId (mc->getMainSynthChain(), child["processorId"].toString());

    if (module == nullptr)
        return nullptr;

    const auto ids = child["parameterIds"];

    if (! ids.isArray())
        return nullptr;

    auto viewer = std::make_unique<ModuleConnectionViewer>();

    for (const auto& id : *ids.getArray())
    {
        const auto text = id.toString();

        // A juce::Identifier must not be formed from an empty string, so such ids are dropped
        // before the lookup.
        if (text.isEmpty())
            continue;

        const auto index = module->getAttributeIndex (juce::Identifier (text));

        // An id that names no attribute gives -1 and gets no row. If this happens to all ids, the
        // viewer is still returned, with a preferred size of 0 x 0.
        if (index != -1)
            viewer->addChildWithPreferredSize (new ParameterConnection (module, index));
    }

    return viewer.release();
}

int ModuleConnectionViewer::getPreferredWidth() const
{
    int w = 0;

    // Hidden rows don't count, here or in the height.
    for (auto* row : children)
        if (auto* c = dynamic_cast<juce::Component*> (row); c != nullptr && c->isVisible())
            w = juce::jmax (w, row->getPreferredWidth());

    return w;
}

int ModuleConnectionViewer::getPreferredHeight() const
{
    int h = 0;

    for (auto* row : children)
        if (auto* c = dynamic_cast<juce::Component*> (row); c != nullptr && c->isVisible())
            h += row->getPreferredHeight();

    // Three visible rows need 3 * 24 + 10 = 82; with none the margin is dropped too, so the item
    // takes no space.
    return h != 0 ? h + marginTop : 0;
}

} // namespace kobu::ScriptingObjects
