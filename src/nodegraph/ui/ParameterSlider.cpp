/*
 * Ties a rotary slider to one parameter of a node. Listeners on the parameter's tree bring changes
 * of value, range, default, text converter and connections into the slider, while user edits go
 * through sliderValueChanged() back to the "Value" property. A slider with an external modulation
 * slot writes to a modulation chain instead, and timerCallback() polls what that modulation does
 * for the look-and-feel to draw. checkEnabledState() decides whether the knob is enabled and
 * whether the timer runs. The mouse handlers sort out special gestures first and hand the rest to
 * juce::Slider.
 */
#include "nodegraph/ui/ParameterSlider.h"

#include "core/modulation/ModulationBuffers.h"
#include "core/modulation/ModulatorChain.h"
#include "nodegraph/network/DspNetworkHolder.h"

#include "frontend/controller/LearnTarget.h"
#include "frontend/controller/MainController.h"
#include "core/modules/Processor.h"
#include "update/PresetHandler.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/container/CloneNode.h"
#include "nodegraph/network/CloneTreeSearch.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/MacroPropertyEditor.h"
#include "ui/widgets/ZoomableViewport.h"
#include "nodegraph/ui/RangeComponent.h"

#include <cmath>

namespace vantra
{

namespace parameterSliderHelpers
{
    // Runs in the constructor's initialiser list, before the node has been checked, so a null node
    // is allowed for here.
    kobu::PooledUIUpdater* findUpdater (NodeBase* n, kobu::PooledUIUpdater* given)
    {
        if (given != nullptr)
            return given;

        if (auto* mc = n != nullptr ? n->getMainController() : nullptr)
            return mc->getGlobalUIUpdater();

        return nullptr;
    }

    juce::ValueTree getTopmost (juce::ValueTree t)
    {
        while (t.getParent().isValid())
            t = t.getParent();

        return t;
    }
} // namespace parameterSliderHelpers

// The order matters: the name and the tree are set before the listeners and the first
// checkEnabledState(), which use them, and the slider's style is complete before the value box is
// made. The node must not be null, since its root network and id are read without a test.
ParameterSlider::ParameterSlider (NodeBase* n, int parameterIndex, kobu::PooledUIUpdater* updater)
    : kobu::PooledUIUpdater::SimpleTimer (parameterSliderHelpers::findUpdater (n, updater), false)
{
    jassert (n != nullptr && n->getParameter (parameterIndex) != nullptr);

    addAndMakeVisible (rangeButton);

    parameter = n->getParameter (parameterIndex);
    parameterTree = parameter != nullptr ? parameter->getTreeWithValue() : juce::ValueTree();
    node = n;

    setName (parameterTree["ID"].toString());

    auto* network = n->getRootNetwork();
    learnable = network != nullptr && network->getRootNode() == n;

    setTooltip (n->getId() + "." + getName());

    // The source of a connection can sit in any other node, so this listener is attached to the
    // topmost tree rather than to the parameter.
    connectionListener.setParentTypes ({ "Connections", "ModulationTargets", "Nodes" });
    connectionListener.setCallback (parameterSliderHelpers::getTopmost (parameterTree), kobu::valuetree::Asynchronously,
                                    [this] (juce::ValueTree& child, bool wasAdded) { updateOnConnectionChange (child, wasAdded); });

    rangeListener.setCallback (parameterTree, RangeHelpers::getRangeIds (false, RangeHelpers::IdSet::vantra),
                               kobu::valuetree::Coallescated,
                               [this] (const juce::Identifier&, const juce::var&) { updateRange(); });

    converterListener.setCallback (parameterTree, { "TextToValueConverter" }, kobu::valuetree::Asynchronously,
                                   [this] (const juce::Identifier&, const juce::var& v)
                                   {
                                       valueToTextConverter = kobu::ValueToTextConverter::createForMode (v.toString());
                                   });

    valueListener.setCallback (parameterTree, { "Value" }, kobu::valuetree::Asynchronously,
                               [this] (const juce::Identifier&, const juce::var& v)
                               {
                                   // An external modulation slot takes the slider away from the
                                   // tree: sliderValueChanged() does not write "Value" then, so a
                                   // change of that property must not move the knob.
                                   if (externalModulationIndex == -1)
                                   {
                                       setValue ((double) v, juce::dontSendNotification);
                                       repaint();
                                   }
                               });

    // A parameter without a default gets its present value as one: a tree with Value 0.7 and no
    // DefaultValue resets to 0.7 from now on.
    if (parameterTree.isValid() && ! parameterTree.hasProperty ("DefaultValue"))
        parameterTree.setProperty ("DefaultValue", parameterTree["Value"], n->getUndoManager());

    defaultValueListener.setCallback (parameterTree, { "DefaultValue" }, kobu::valuetree::Asynchronously,
                                      [this] (const juce::Identifier&, const juce::var& v) { defaultValueChanged (v); });

    automationListener.setCallback (parameterTree, { "Automated" }, kobu::valuetree::Asynchronously,
                                    [this] (const juce::Identifier&, const juce::var&) { checkEnabledState(); });

    addListener (this);

    // Each of these steps would make the value box again (two times for the look-and-feel):
    // it is made once, from the final setup.
    holdLookAndFeelUpdates = true;
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, 100, 18);
    setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    setLookAndFeel (&laf.get());
    holdLookAndFeelUpdates = false;
    lookAndFeelChanged();

    // The range and value are known at once, so that a slider painted before the first
    // message delivery already shows the parameter.
    updateRange();
    setValue ((double) parameterTree["Value"], juce::dontSendNotification);

    if (auto* l = getValueLabel())
        l->updateText();

    checkEnabledState();
    // With the wheel off, JUCE passes wheel events on to the parent component.
    setScrollWheelEnabled (false);
}

ParameterSlider::~ParameterSlider()
{
    // The range component was made with a reference to this slider, so it goes while the slider is
    // still whole.
    currentRangeComponent = nullptr;
    removeListener (this);

    // The callbacks capture this, so they are cancelled before any member is destroyed.
    connectionListener.cancel();
    valueListener.cancel();
    defaultValueListener.cancel();
    rangeListener.cancel();
    automationListener.cancel();
    converterListener.cancel();

    stop();

    // The value box goes with the slider: no new one for the default look-and-feel.
    holdLookAndFeelUpdates = true;
    setLookAndFeel (nullptr);
    masterReference.clear();
}

void ParameterSlider::lookAndFeelChanged()
{
    if (! holdLookAndFeelUpdates)
        juce::Slider::lookAndFeelChanged();
}

//==============================================================================
ParameterKnobLookAndFeel::SliderLabel* ParameterSlider::getValueLabel() const
{
    // Looked up at each use, since a look-and-feel change replaces the label; null when the slider
    // has no such child, which callers have to test for.
    for (auto* c : getChildren())
        if (auto* l = dynamic_cast<ParameterKnobLookAndFeel::SliderLabel*> (c))
            return l;

    return nullptr;
}

void ParameterSlider::updateRange()
{
    const auto r = RangeHelpers::getDoubleRange (parameterTree, RangeHelpers::IdSet::vantra).range;

    // An end below the start is raised to the start, so 1 to 0 becomes the one-value range at 1.
    // The step below then adds an epsilon scaled by the start's size: a bare epsilon added to 1000
    // would be lost in rounding.
    juce::NormalisableRange<double> sliderRange (r.start, juce::jmax (r.end, r.start), r.interval);
    sliderRange.skew = r.skew;
    sliderRange.symmetricSkew = false;

    // A slider range needs an end above its start: a one-value range keeps its start.
    if (sliderRange.end <= sliderRange.start)
        sliderRange.end = sliderRange.start + std::numeric_limits<double>::epsilon() * juce::jmax (1.0, std::abs (sliderRange.start));

    setNormalisableRange (sliderRange);

    if (parameterTree.hasProperty ("DefaultValue"))
        defaultValueChanged (parameterTree["DefaultValue"]);

    repaint();
}

void ParameterSlider::defaultValueChanged (const juce::var& value)
{
    const auto d = (double) value;
    const auto inside = getMinimum() <= d && d <= getMaximum();
    // A default of 2 in a range of 0 to 1 turns the reset off instead of being clamped. Alt makes
    // a single click reset as well.
    setDoubleClickReturnValue (inside, inside ? d : getMinimum(), juce::ModifierKeys::altModifier);
}

// The "Automated" property alone decides whether an existing parameter counts as connected; the
// source is looked up just for the tooltip, so a source without a name still disables the knob.
void ParameterSlider::checkEnabledState()
{
    connected = parameter != nullptr && (bool) parameterTree.getProperty ("Automated", false);
    setEnabled (! connected);

    auto tooltip = (node != nullptr ? node->getId() : juce::String()) + "." + getName();

    if (connected)
        if (const auto source = getConnectionSourceName(); source.isNotEmpty())
            tooltip << " - connected to: " << source;

    setTooltip (tooltip);
    startOrStop (connected || externalModulationIndex != -1);
    repaintGraph();
}

// Needs a parameter: checkEnabledState() calls it only when connected is true, which includes that
// test. The walk goes up from the source and puts each name in front, stopping at the first tree
// that also holds this parameter. A source parameter "Depth" in a node "ctrl" beside this one
// gives "ctrl.Depth", without the container both sit in.
juce::String ParameterSlider::getConnectionSourceName()
{
    auto c = parameter->getConnectionSourceTree();

    if (! c.isValid())
        return {};

    juce::StringArray names;

    for (auto t = c; t.isValid() && ! parameterTree.isAChildOf (t); t = t.getParent())
    {
        if (t.hasType ("Parameter") || t.hasType ("Node"))
        {
            const auto name = t["Name"].toString();
            names.insert (0, name.isNotEmpty() ? name : t["ID"].toString());
        }
    }

    return names.joinIntoString (".");
}

void ParameterSlider::updateOnConnectionChange (const juce::ValueTree& child, bool wasAdded)
{
    // A removed node can take the connection to this parameter with it, so removals of nodes go on
    // to the match below.
    if (child.hasType ("Node") && wasAdded)
        return;

    if (parameter != nullptr && parameter->matchesConnection (child))
        checkEnabledState();
}

bool ParameterSlider::isEnabledWithParents() const
{
    for (auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return false;

    return true;
}

void ParameterSlider::repaintGraph()
{
    if (auto* graph = findParentComponentOfClass<DspNetworkGraph>())
        graph->repaint();
}

void ParameterSlider::setExternalModulation (int slot, kobu::ModulationDisplayValue::QueryFunction::Ptr query,
                                             kobu::Processor* processor)
{
    // Slot -1 drops the query function and the processor, whatever was passed. lastDisplayValue is
    // cleared so that a report of the old source is not compared with the new one's, and
    // checkEnabledState() comes last because it reads the slot to start or stop the timer.
    externalModulationIndex = slot;
    modulationQueryFunction = slot != -1 ? query : nullptr;
    modulationProcessor = slot != -1 ? processor : nullptr;
    lastDisplayValue = {};
    checkEnabledState();
}

//==============================================================================
void ParameterSlider::timerCallback()
{
    if (externalModulationIndex != -1 && modulationQueryFunction != nullptr)
    {
        const auto& r = getRange();
        const juce::NormalisableRange<double> range (r.getStart(), juce::jmax (r.getStart(), r.getEnd()), 0.0, getSkewFactor());
        const auto d = modulationQueryFunction->getModulationDisplayValue (modulationProcessor.get(), range, getValue());

        if (d.valueNormalized != lastDisplayValue.valueNormalized || d.scaledValue != lastDisplayValue.scaledValue
            || d.addValue != lastDisplayValue.addValue || d.modulationActive != lastDisplayValue.modulationActive
            || d.modMinValue != lastDisplayValue.modMinValue || d.modMaxValue != lastDisplayValue.modMaxValue)
        {
            lastDisplayValue = d;
            // The look-and-feel reads these properties back in drawRotarySlider(), so they are
            // written before the repaint.
            d.writeToDynamicObject (getProperties());
            repaint();
        }

        // The module's report is what the knob shows: no change ring.
        return;
    }

    const auto v = parameter != nullptr ? parameter->getValue() : getValue();

    if (v == lastValue && changeRingAlpha <= 0.0f)
        return;

    const auto span = getMaximum() - getMinimum();

    // lastValue moves on only with a jump of more than 1 % of the span. In a range of 0 to 100 a
    // drift of 0.3 per tick therefore adds up and lights the ring at the fourth tick, when it has
    // reached 1.2.
    if (span > 0.0 && std::abs (v - lastValue) / span > 0.01)
    {
        changeRingAlpha = 1.0f;
        lastValue = v;

        if (auto* l = getValueLabel())
            l->updateText();
    }
    else
    {
        // From 1 the ring takes 13 ticks to fade out; smaller moves in the meantime still repaint
        // the knob.
        changeRingAlpha = juce::jmax (changeRingAlpha - 0.08f, 0.0f);
    }

    repaint();
}

juce::Rectangle<float> ParameterSlider::getChangeRingArea (int width, int height) noexcept
{
    // Follows getKnobArea() without rounding to whole pixels, then goes 8.8 pixels in from each
    // side: 100 by 66 gives a 30.4 pixel square at (34.8, 11.8).
    const auto y0 = height < 48 ? (float) (height - 48) * 0.5f : 0.0f;
    return juce::Rectangle<float> ((float) (width - 48) * 0.5f, y0 + 3.0f, 48.0f, 48.0f).reduced (8.8f);
}

bool ParameterSlider::isShownAsMarked() const
{
    auto* graph = findParentComponentOfClass<DspNetworkGraph>();
    auto* p = parameter.get();
    return graph != nullptr && graph->isInMarkingMode() && p != nullptr && p->marked;
}

void ParameterSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);

    if (parameterTree.getParent().isValid() && NodePropertyRegistry::isUnscaledParameter (parameterTree))
    {
        auto icon = ParameterIcons().createPath ("unscaled");
        const auto w = juce::jmin (getWidth(), 10), h = juce::jmin (getHeight(), 10);
        kobu::PathFactory::scalePath (icon, juce::Rectangle<int> (getWidth() - w, 0, w, h).toFloat());
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
        g.fillPath (icon);
    }

    if (changeRingAlpha > 0.0f && connected)
    {
        g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, changeRingAlpha * 0.7f)));
        g.drawEllipse (getChangeRingArea (getWidth(), getHeight()), 4.0f);
    }

    if (isShownAsMarked())
    {
        g.setColour (juce::Colour (markColour));
        g.drawEllipse (ParameterKnobLookAndFeel::getKnobArea (getWidth(), getHeight()).reduced (1.0f), 2.0f);
    }

    if (dragOverState != -1)
    {
        g.setColour (juce::Colour (0xff90ffb1));
        g.drawRect (getLocalBounds(), 1);
    }

    // The sign is bound to a pressed mouse button; a paint without one clears the flag, so one
    // left over from a finished drag does not show at the next press.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
    {
        if (dropNotAllowed)
        {
            const auto w = (float) juce::jmin (getWidth(), 16), h = (float) juce::jmin (getHeight(), 16);
            const juce::Rectangle<float> area ((float) getWidth() - w, 0.0f, w, h);

            juce::Path sign;
            sign.addEllipse (area.reduced (1.0f));
            // Even-odd filling makes the inner ellipse a hole, which leaves a ring 2 pixels wide.
            sign.setUsingNonZeroWinding (false);
            sign.addEllipse (area.reduced (3.0f));
            juce::Path bar;
            bar.addLineSegment ({ area.getX() + 3.5f, area.getBottom() - 3.5f, area.getRight() - 3.5f, area.getY() + 3.5f }, 2.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
            g.fillPath (sign);
            g.fillPath (bar);
        }
    }
    else
    {
        dropNotAllowed = false;
    }
}

void ParameterSlider::resized()
{
    // The button is 14 by 14 pixels in a slider of at least 18 by 18; a smaller slider shrinks it,
    // down to 0 rather than to a negative size.
    rangeButton.setBounds (2, 2, juce::jmax (juce::jmin (getWidth(), 18) - 4, 0), juce::jmax (juce::jmin (getHeight(), 18) - 4, 0));
    juce::Slider::resized();
    // The value box is added after the button, and again with a look-and-feel change, so the
    // button has to be raised above it.
    rangeButton.toFront (false);
}

//==============================================================================
namespace parameterIconData
{
    // Outlines in a 10 x 10 box, in the stream form of juce::Path (writePathToStream).
    const unsigned char range[] =
    {
        0x6e, 0x6d, 0x00, 0x00, 0xa0, 0x40, 0x00, 0x00, 0x88, 0x40, 0x6c, 0x00, 0x00, 0xa0, 0x40, 0x00,
        0x00, 0xb8, 0x40, 0x6c, 0x00, 0x00, 0x20, 0x40, 0x00, 0x00, 0xb8, 0x40, 0x6c, 0x00, 0x00, 0x20,
        0x40, 0x00, 0x00, 0xe0, 0x40, 0x6c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xa0, 0x40, 0x6c, 0x00,
        0x00, 0x20, 0x40, 0x00, 0x00, 0x40, 0x40, 0x6c, 0x00, 0x00, 0x20, 0x40, 0x00, 0x00, 0x88, 0x40,
        0x63, 0x6d, 0x00, 0x00, 0xa0, 0x40, 0x00, 0x00, 0xb8, 0x40, 0x6c, 0x00, 0x00, 0xa0, 0x40, 0x00,
        0x00, 0x88, 0x40, 0x6c, 0x00, 0x00, 0xf0, 0x40, 0x00, 0x00, 0x88, 0x40, 0x6c, 0x00, 0x00, 0xf0,
        0x40, 0x00, 0x00, 0x40, 0x40, 0x6c, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xa0, 0x40, 0x6c, 0x00,
        0x00, 0xf0, 0x40, 0x00, 0x00, 0xe0, 0x40, 0x6c, 0x00, 0x00, 0xf0, 0x40, 0x00, 0x00, 0xb8, 0x40,
        0x63, 0x65
    };

    const unsigned char unscaled[] =
    {
        0x7a, 0x6d, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x62, 0x00, 0x00, 0x00, 0x00, 0x66,
        0x66, 0x66, 0x3f, 0x66, 0x66, 0x66, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00,
        0x00, 0x00, 0x00, 0x6c, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x00, 0x62, 0x9a, 0x99, 0x11,
        0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x41, 0x66, 0x66, 0x66, 0x3f, 0x00, 0x00, 0x20,
        0x41, 0x00, 0x00, 0x00, 0x40, 0x6c, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x00, 0x41, 0x62, 0x00,
        0x00, 0x20, 0x41, 0x9a, 0x99, 0x11, 0x41, 0x9a, 0x99, 0x11, 0x41, 0x00, 0x00, 0x20, 0x41, 0x00,
        0x00, 0x00, 0x41, 0x00, 0x00, 0x20, 0x41, 0x6c, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x20, 0x41,
        0x62, 0x66, 0x66, 0x66, 0x3f, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x00, 0x00, 0x9a, 0x99, 0x11,
        0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x41, 0x63, 0x6d, 0x00, 0x00, 0x40, 0x40, 0x00,
        0x00, 0x00, 0x40, 0x6c, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0xc0, 0x40, 0x71, 0x00, 0x00, 0x40,
        0x40, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0xa0, 0x40, 0x00, 0x00, 0x00, 0x41, 0x71, 0x00, 0x00,
        0xe0, 0x40, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0xe0, 0x40, 0x00, 0x00, 0xc0, 0x40, 0x6c, 0x00,
        0x00, 0xe0, 0x40, 0x00, 0x00, 0x00, 0x40, 0x6c, 0x00, 0x00, 0xc0, 0x40, 0x00, 0x00, 0x00, 0x40,
        0x6c, 0x00, 0x00, 0xc0, 0x40, 0x00, 0x00, 0xc0, 0x40, 0x71, 0x00, 0x00, 0xc0, 0x40, 0x00, 0x00,
        0xe0, 0x40, 0x00, 0x00, 0xa0, 0x40, 0x00, 0x00, 0xe0, 0x40, 0x71, 0x00, 0x00, 0x80, 0x40, 0x00,
        0x00, 0xe0, 0x40, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0xc0, 0x40, 0x6c, 0x00, 0x00, 0x80, 0x40,
        0x00, 0x00, 0x00, 0x40, 0x63, 0x65
    };
} // namespace parameterIconData

juce::Path ParameterSlider::ParameterIcons::createPath (const juce::String& name) const
{
    juce::Path p;

    if (name == "range")
        p.loadPathFromData (parameterIconData::range, sizeof (parameterIconData::range));
    else if (name == "unscaled")
        p.loadPathFromData (parameterIconData::unscaled, sizeof (parameterIconData::unscaled));

    return p;
}

float ParameterSlider::RangeButton::getIconAlpha() const
{
    // The mouse over the slider hints at the button with 0.05, over the button itself the value is
    // 0.4, and a press adds 0.2, so 0.6 at most. Otherwise it stays 0 and paint() draws nothing.
    float alpha = 0.0f;

    if (isMouseOver (true))
        alpha = 0.4f;
    else if (auto* slider = findParentComponentOfClass<ParameterSlider>(); slider != nullptr && slider->isMouseOverOrDragging (true))
        alpha = 0.05f;

    if (isMouseButtonDown (true))
        alpha += 0.2f;

    return alpha;
}

void ParameterSlider::RangeButton::paint (juce::Graphics& g)
{
    auto path = ParameterIcons().createPath ("range");
    const auto inset = isMouseButtonDown (false) ? 2.0f : 1.0f;
    kobu::PathFactory::scalePath (path, { inset, inset, juce::jmax ((float) getWidth() - 2.0f * inset, 0.0f),
                                          juce::jmax ((float) getHeight() - 2.0f * inset, 0.0f) });

    const auto alpha = getIconAlpha();

    if (alpha <= 0.0f)
        return;

    g.setColour (juce::Colours::white.withAlpha (juce::jmin (1.0f, alpha)));
    g.fillPath (path);
}

void ParameterSlider::RangeButton::mouseUp (const juce::MouseEvent&)
{
    if (auto* slider = findParentComponentOfClass<ParameterSlider>())
        slider->showRangeComponent (false);
}

ParameterSlider::RangeComponent* ParameterSlider::showRangeComponent (bool temporary)
{
    // The old component is destroyed before the new one is built; assigning alone would let both
    // exist at once on the same slider. The slider owns the result, so the returned pointer ends
    // with the next call or with clearRangeComponent().
    currentRangeComponent = nullptr;
    currentRangeComponent = std::make_unique<RangeComponent> (*this, temporary);
    return currentRangeComponent.get();
}

void ParameterSlider::clearRangeComponent()
{
    // This deletes the component, so code running inside it must not touch its own members after
    // the call. Opacity and layout then return to the slider's normal state.
    currentRangeComponent = nullptr;
    setAlpha (1.0f);
    resized();
}

void ParameterSlider::mouseMove (const juce::MouseEvent& e)
{
    // Covers Alt being pressed after the mouse has entered. The test for an open component keeps
    // further moves from building it again.
    if (e.mods.isAltDown() && currentRangeComponent == nullptr && getParentComponent() != nullptr)
    {
        showRangeComponent (true);
        return;
    }

    juce::Slider::mouseMove (e);
}

void ParameterSlider::mouseEnter (const juce::MouseEvent& e)
{
    if (auto* l = getValueLabel())
        l->updateText();

    if (! isEnabledWithParents())
        repaintGraph();

    if (e.mods.isAltDown() && getParentComponent() != nullptr)
    {
        showRangeComponent (true);
        return;
    }

    juce::Slider::mouseEnter (e);
}

void ParameterSlider::mouseExit (const juce::MouseEvent& e)
{
    // An exit that arrives while mouseDown() is still opening the label's editor must leave the
    // text alone.
    if (! openingLabelEditor)
        if (auto* l = getValueLabel())
            l->updateText();

    if (! isEnabledWithParents())
        repaintGraph();

    // The base removes the value bubble; an open value editor stays (the mouse leaves the
    // knob for the editor itself).
    juce::Slider::mouseExit (e);
}

bool ParameterSlider::isModulationGesture (const juce::MouseEvent& e) const noexcept
{
    return e.mods.isCtrlDown() && modulationQueryFunction != nullptr;
}

// The order of the tests is the priority of the gestures: modulation drag, value editor, parameter
// editor, marking, then the normal drag. Each special case returns before
// juce::Slider::mouseDown(), so the knob does not start to move for it.
void ParameterSlider::mouseDown (const juce::MouseEvent& e)
{
    if (isModulationGesture (e))
    {
        // True opens the gesture with no distance yet; mouseDrag() follows with false and the
        // distance so far.
        modulationQueryFunction->dragModulationIntensities (modulationProcessor.get(), true, 0.0f);
        return;
    }

    // Learning does not use up the click: the tests below still run, whatever the result.
    if (learnable)
        learnIntoWaitingComponent();

    if (e.mods.isShiftDown())
    {
        // The flag is set around showEditor() for mouseExit() and goes back to its earlier value,
        // so a nested call does not clear it early.
        const auto wasOpening = std::exchange (openingLabelEditor, true);

        if (auto* l = getValueLabel())
            l->showEditor();

        openingLabelEditor = wasOpening;
        return;
    }

    if (e.mods.isRightButtonDown())
    {
        auto* viewport = findParentComponentOfClass<kobu::ZoomableViewport>();

        if (viewport != nullptr && node != nullptr)
        {
            auto editor = std::make_unique<MacroPropertyEditor> (node.get(), parameterTree, "Connections");
            editor->setName ("Edit Parameter");
            viewport->showModalComponent (editor.release(), viewport->getLocalArea (this, getLocalBounds()));
        }

        return;
    }

    // In the graph's marking mode a click on an enabled knob marks or unmarks its parameter.
    if (auto* graph = findParentComponentOfClass<DspNetworkGraph>(); graph != nullptr && graph->isInMarkingMode() && isEnabled())
    {
        if (auto* p = parameter.get())
            p->marked = ! p->marked;

        graph->repaint();
        return;
    }

    juce::Slider::mouseDown (e);
}

bool ParameterSlider::learnIntoWaitingComponent()
{
    auto* n = node.get();
    auto* network = n != nullptr ? n->getRootNetwork() : nullptr;
    auto* host = network != nullptr ? dynamic_cast<kobu::Processor*> (network->getHolder()) : nullptr;

    if (! learnable || host == nullptr || host->getMainController() == nullptr)
        return false;

    // What the component learns: the hosting module's id, the parameter's id and value and
    // its range; no suffix and no items.
    return host->getMainController()->getLearnTarget().learn (host->getId(), getName(), (float) getValue(),
                                                              RangeHelpers::getDoubleRange (parameterTree).range);
}

void ParameterSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (isModulationGesture (e))
    {
        const auto width = juce::jmax (1, getWidth());
        // Right and up count as positive: 30 pixels right and 20 up on a slider 100 wide give (30
        // + 20) / 100 = 0.5.
        const auto distance = (float) (e.getDistanceFromDragStartX() - e.getDistanceFromDragStartY());
        modulationQueryFunction->dragModulationIntensities (modulationProcessor.get(), false, distance / (float) width);
        return;
    }

    if (! isEnabledWithParents())
        return;

    juce::Slider::mouseDrag (e);
}

void ParameterSlider::mouseUp (const juce::MouseEvent& e)
{
    if (isModulationGesture (e))
        return;

    juce::Slider::mouseUp (e);
}

//==============================================================================
juce::String ParameterSlider::getTextFromValue (double value)
{
    if (parameter == nullptr)
        return "Empty";

    // An active converter goes before the value names, here and in getValueFromText(), so that a
    // shown text is read back the same way.
    if (valueToTextConverter.active)
        return valueToTextConverter (value);

    // The value is cut to a whole index, so 2.7 shows the third name; an index past the last name
    // shows an empty text.
    if (! parameter->valueNames.isEmpty())
        return juce::isPositiveAndBelow ((int) value, parameter->valueNames.size()) ? parameter->valueNames[(int) value]
                                                                                     : juce::String();

    // A range of 0 to 10 shows 3.5, a range of 0 to 1 shows 0.35.
    return juce::String (value, getMaximum() - getMinimum() > 4.0 ? 1 : 2);
}

double ParameterSlider::getValueFromText (const juce::String& text)
{
    if (parameter == nullptr)
        return 0.0;

    if (valueToTextConverter.active)
        return valueToTextConverter.textToValue (text);

    if (const auto index = parameter->valueNames.indexOf (text); index != -1)
        return (double) index;

    return juce::Slider::getValueFromText (text);
}

void ParameterSlider::sliderValueChanged (juce::Slider*)
{
    // The tree's listener answers this write by setting the slider without a notification, which
    // ends the round trip. With an external slot the tree keeps its value.
    if (externalModulationIndex == -1 && parameter != nullptr && node != nullptr)
        parameterTree.setProperty ("Value", getValue(), node->getUndoManager());
    else if (externalModulationIndex != -1)
        writeExternalModulationConstant();

    if (auto* l = getValueLabel())
        l->updateText();
}

void ParameterSlider::writeExternalModulationConstant()
{
    auto* n = node.get();
    auto* network = n != nullptr ? n->getRootNetwork() : nullptr;
    auto* holder = network != nullptr ? network->getHolder() : nullptr;
    auto* chains = holder != nullptr ? holder->getModulationChainList() : nullptr;
    auto* chain = chains != nullptr ? chains->getChain (externalModulationIndex) : nullptr;

    if (chain == nullptr)
        return;

    // The slider's own mapping: a custom range function, the skew and a symmetric skew.
    auto v = (float) juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));

    // jlimit() has already bounded infinities, but it passes NaN through.
    if (! std::isfinite (v))
        v = 0.0f;

    const auto mode = (int) chain->getMode();
    // Pan and Offset compare with 0, the other modes with 1. An Offset slider at the start of its
    // range gives v = 0, so the chain gets false along with that value.
    const auto neutral = (mode == kobu::Modulation::Pan || mode == kobu::Modulation::Offset) ? 0.0f : 1.0f;

    if (v == neutral)
        chain->setConstantValue (false, v);
    else if (mode == kobu::Modulation::Pitch)
        chain->setConstantValue (true, std::exp2 (v / 12.0f));
    else if (juce::isPositiveAndBelow (mode, (int) kobu::Modulation::numModes))
        chain->setConstantValue (true, v);
}

void ParameterSlider::sliderDragStarted (juce::Slider*)
{
    if (auto* l = getValueLabel())
        l->showValueText();
}

void ParameterSlider::sliderDragEnded (juce::Slider*)
{
    // The mouse is often still over the knob when a drag ends, where updateText() would keep the
    // value; the name is therefore set directly.
    if (auto* l = getValueLabel())
        l->setText (getName(), juce::dontSendNotification);
}

//==============================================================================
bool ParameterSlider::isInsideLaterClone (NodeBase* n, const juce::ValueTree& tree)
{
    // Only the nearest clone container counts. A path that begins with 2 lies in a later clone;
    // one that begins with 0, or is empty, does not.
    for (auto* p = n != nullptr ? n->getParentNode() : nullptr; p != nullptr; p = p->getParentNode())
    {
        if (dynamic_cast<CloneNode*> (p) != nullptr)
        {
            const auto path = CloneTreeSearch::getPath (p, tree);
            return ! path.isEmpty() && path.getFirst() != 0;
        }
    }

    return false;
}

void ParameterSlider::itemDropped (const SourceDetails& details)
{
    // JUCE sends no itemDragExit() after a drop, so the drag state is reset here, before the early
    // returns.
    dragOverState = -1;
    dropNotAllowed = false;
    repaint();

    auto* n = node.get();

    if (n == nullptr)
        return;

    if (isInsideLaterClone (n, n->getValueTree()))
    {
        kobu::PresetHandler::showMessageWindow ("Must connect to first clone", "You need to connect the first clone",
                                                kobu::PresetHandler::Error);
        return;
    }

    auto* sourceBox = NodeComponent::findEnclosing (details.sourceComponent.get());

    // A drag source outside any node component gives null and is not taken for this node.
    if (sourceBox != nullptr && sourceBox == NodeComponent::findEnclosing (this))
    {
        kobu::PresetHandler::showMessageWindow ("Can't assign to itself", "You cannot modulate the node with itself",
                                                kobu::PresetHandler::Error);
        return;
    }

    if (auto* p = parameter.get())
        connectionResult = p->addConnectionFrom (details.description);
}

// On an enabled knob this is the reset to the default. A connected knob is disabled, and there the
// double click removes the connection, but only when its source is open to view; otherwise it
// first opens up the source, and the next double click removes the connection.
void ParameterSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isEnabledWithParents())
    {
        juce::Slider::mouseDoubleClick (e);
        return;
    }

    auto* n = node.get();
    auto* p = parameter.get();

    if (n == nullptr || p == nullptr)
        return;

    if (isInsideLaterClone (n, parameterTree))
    {
        kobu::PresetHandler::showMessageWindow ("Use the first clone", "Double click on the first clone parameter to remove the connection",
                                                kobu::PresetHandler::Info);
        return;
    }

    const auto c = p->getConnectionSourceTree();

    if (! c.isValid())
        return;

    // sourceNode becomes the innermost node around the source; one folded node on the way up, the
    // source node included, makes visible false.
    bool visible = true;
    juce::ValueTree sourceNode;

    for (auto t = c; t.isValid(); t = t.getParent())
    {
        if (t.hasType ("Node"))
        {
            visible = visible && ! (bool) t.getProperty ("Folded", false);

            if (! sourceNode.isValid())
                sourceNode = t;
        }
    }

    auto* network = n->getRootNetwork();
    auto* um = network != nullptr && network->isUndoEnabled() ? network->getUndoManager() : nullptr;

    const auto removeConnection = [&]
    {
        // An empty var as the source takes the connection away; the slider then moves to the
        // parameter's own value without writing it back.
        p->addConnectionFrom (juce::var());
        setValue (p->getValue(), juce::dontSendNotification);
    };

    // Here the source belongs to a node around this knob, whose parameters may be hidden. The
    // first double click shows them, the next one removes the connection.
    if (sourceNode.isValid() && parameterTree.isAChildOf (sourceNode))
    {
        if ((bool) sourceNode.getProperty ("ShowParameters", false))
            removeConnection();
        else
            sourceNode.setProperty ("ShowParameters", true, um);

        return;
    }

    if (visible)
    {
        removeConnection();
        return;
    }

    // Unfolds the nodes from the source outwards; one left folded would keep the source hidden.
    for (auto t = c; t.isValid(); t = t.getParent())
        if (t.hasType ("Node"))
            t.setProperty ("Folded", false, um);
}

void ParameterSlider::itemDragEnter (const SourceDetails&)
{
    dragOverState = 1;
    repaint();
}

void ParameterSlider::itemDragExit (const SourceDetails&)
{
    dropNotAllowed = false;
    dragOverState = -1;
    repaint();
}

} // namespace vantra
