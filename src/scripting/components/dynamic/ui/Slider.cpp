/*
 * Wraps an inner slider that is replaced whenever the module connection changes.
 * onPropertyChange() is the centre: the two connection properties create a slider and pass it to
 * setSlider(), which applies the remaining properties by calling onPropertyChange() for each.
 * Values come in through updateValue() and go out through sliderValueChanged(), which writes them
 * to the value tree under the widget's id.
 */
#include "scripting/components/dynamic/ui/Slider.h"

#include "complexdata/ValueToTextConverter.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "identifiers/SharedIdentifiers.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "scripting/components/dynamic/ComponentPropertyDefaults.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/widgets/KoSlider.h"

namespace kobu::dyncomp
{

namespace C = ComponentIds;

Slider::UnconnectedSlider::UnconnectedSlider (const juce::String& name)
    : juce::Slider (name)
{
}

void Slider::UnconnectedSlider::mouseDown (const juce::MouseEvent& e)
{
    // A click that the modifier action has handled must not also start a drag.
    if (! performModifierAction (e, false, true))
        juce::Slider::mouseDown (e);
}

void Slider::UnconnectedSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // juce's own double-click handler is not called, so the reaction is left to
    // performModifierAction().
    performModifierAction (e, true, true);
}

const juce::Array<juce::Identifier>& Slider::getPropertyIds()
{
    // Both the listener and setSlider() use this list. An id added here needs its own branch in
    // onPropertyChange(), or it ends up in the range code at the bottom.
    static const juce::Array<juce::Identifier> ids { C::min, C::max, C::middlePosition, C::stepSize, C::mode, C::suffix,
                                                     C::style, C::showValuePopup, C::processorId, C::parameterId };
    return ids;
}

Slider::Slider (Data::Ptr d, const juce::ValueTree& node)
    : Base (std::move (d), node),
      ControlledObject (data->getMainController())
{
    propertyListener.setCallback (dataTree, getPropertyIds(), valuetree::AsyncMode::Asynchronously,
                                  [this] (const juce::Identifier& id, const juce::var& v) { onPropertyChange (id, v); });
    // The listener reports asynchronously, so this direct call makes the first slider before the
    // constructor returns.
    onPropertyChange (C::processorId, dataTree[C::processorId]);
}

Slider::~Slider()
{
    // Cancelled first, so that no pending property change reaches an object being destroyed.
    propertyListener.cancel();

    if (slider != nullptr)
        slider->removeListener (this);
}

void Slider::onPropertyChange (const juce::Identifier& id, const juce::var& newValue)
{
    // Both ids are read from the node rather than from newValue, so a change of either gives the
    // same result.
    if (id == C::processorId || id == C::parameterId)
    {
        Processor* module = nullptr;
        int index = -1;

        if (auto* mc = getMainController(); mc != nullptr && dataTree[C::processorId].toString().isNotEmpty())
            module = ProcessorHelpers::getFirstProcessorWithId (mc->getMainSynthChain(), dataTree[C::processorId].toString());

        if (module != nullptr)
        {
            const auto parameter = dataTree[C::parameterId];
            // Text is looked up as a parameter name, even "3"; the number 3 is used as the index
            // itself. An absent property converts to 0.
            index = parameter.isString() ? ProcessorHelpers::getParameterIndexForId (module, juce::Identifier (parameter.toString()))
                                         : (int) parameter;
        }

        auto name = dataTree[C::text].toString();

        if (name.isEmpty())
            name = dataTree[C::id].toString();

        // No module, or a parameter index of -1, gives an unconnected slider, so there is an inner
        // slider in either case.
        if (module != nullptr && index != -1)
        {
            auto* s = new KoSlider (dataTree[C::id].toString());
            // The connection is set up before setSlider(), so the node's range, style and mode are
            // applied on top of it.
            s->setup (module, index, name);
            setSlider (s);
            s->setLookAndFeel (&getLookAndFeel());
        }
        else
        {
            setSlider (new UnconnectedSlider (name));
        }

        return;
    }

    if (slider == nullptr)
        return;

    if (id == C::suffix)
    {
        if (slider->getTextValueSuffix() != newValue.toString())
            slider->setTextValueSuffix (newValue.toString());

        return;
    }

    if (id == C::style)
    {
        const auto text = newValue.toString();
        // Starts from the current style, so an unknown text changes nothing.
        auto style = slider->getSliderStyle();

        if (text == "Knob")            style = juce::Slider::RotaryHorizontalVerticalDrag;
        else if (text == "Horizontal") style = juce::Slider::LinearBar;
        else if (text == "Vertical")   style = juce::Slider::LinearHorizontal;

        if (style != slider->getSliderStyle())
            slider->setSliderStyle (style);

        return;
    }

    if (id == C::mode)
    {
        const auto converter = ValueToTextConverter::createForMode (newValue.toString());

        if (converter.active)
        {
            // The converter is captured by value because both functions are called long after this
            // local is gone.
            slider->textFromValueFunction = [converter] (double v) { return converter (v); };
            slider->valueFromTextFunction = [converter] (const juce::String& t) { return converter.textToValue (t); };
        }
        else
        {
            // Empty functions bring back juce's own text conversion, which clears what an earlier
            // mode had installed.
            slider->textFromValueFunction = nullptr;
            slider->valueFromTextFunction = nullptr;
        }

        return;
    }

    // Has no effect on the inner slider; without this return it would fall through and rebuild the
    // range.
    if (id == C::showValuePopup)
        return;

    // "min", "max", "stepSize", "middlePosition": the whole range at once.
    juce::ValueTree rangeTree ("Range");

    // One changed property is not enough for a range, so all four are collected. A node with just
    // "max" set to 10 takes the other three from the defaults.
    for (const auto& rangeId : { C::min, C::max, C::stepSize, C::middlePosition })
        rangeTree.setProperty (rangeId, dataTree.hasProperty (rangeId) ? dataTree[rangeId] : dyncomp::getDefaultProperty (rangeId), nullptr);

    const auto range = vantra::RangeHelpers::getDoubleRange (rangeTree, vantra::RangeHelpers::IdSet::ScriptComponent).range;
    const auto skew = slider->getSkewFactor();
    // The end is kept from falling below the start: a start of 5 with an end of 2 is passed as 5
    // to 5.
    slider->setRange (range.start, juce::jmax (range.end, range.start), range.interval);
    slider->setSkewFactor (skew);
    slider->setSkewFactor (range.skew);
}

// The pointer must not be null, as it is used at once. The old slider loses its listener and is
// then deleted by the reset, so pointers from getInnerSlider() do not survive this call.
void Slider::setSlider (juce::Slider* newSlider)
{
    simple_css::setComponentClasses (newSlider, { simple_css::Selector (".scriptslider") }, false);
    newSlider->setDoubleClickReturnValue (true, (double) dataTree[C::defaultValue]);
    newSlider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    newSlider->addListener (this);

    newSlider->setColour (0xff123532, juce::Colour (0x00000000));
    newSlider->setColour (0xff123533, juce::Colour (0x66333333));
    newSlider->setColour (0xff123534, juce::Colour (0xfb111111));
    newSlider->setColour (0xff123535, juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    newSlider->setColour (0xff123536, juce::Colour (0xffffffff));

    if (slider != nullptr)
        slider->removeListener (this);

    slider.reset (newSlider);
    addAndMakeVisible (*slider);

    for (const auto& id : getPropertyIds())
        if (id != C::processorId && id != C::parameterId)
            onPropertyChange (id, dataTree.hasProperty (id) ? dataTree[id] : dyncomp::getDefaultProperty (id));

    initStyledComponent();
    // The new slider has no bounds yet, and the widget itself was not resized.
    resized();
}

void Slider::updateValue (const juce::var& newValue)
{
    if (slider == nullptr)
        return;

    // A connected slider must tell its listeners at once, and this class is one of them. With a
    // maximum of 10, a value of 12 makes it hold 10, and 10 is written back to the value tree. An
    // unconnected slider stays silent, so the stored 12 remains.
    const auto notification = dynamic_cast<KoSlider*> (slider.get()) != nullptr ? juce::sendNotificationSync : juce::dontSendNotification;
    slider->setValue ((double) newValue, notification);
}

void Slider::sliderValueChanged (juce::Slider*)
{
    const auto id = dataTree[C::id].toString();

    // The empty id is excluded because it makes no valid property name. The null undo manager
    // keeps the change out of any undo history.
    if (id.isNotEmpty() && slider != nullptr)
        valueTree.setProperty (juce::Identifier (id), slider->getValue(), nullptr);
}

void Slider::lookAndFeelChanged()
{
    if (slider != nullptr)
        slider->setLookAndFeel (&getLookAndFeel());
}

void Slider::resized()
{
    if (slider != nullptr)
        slider->setBounds (getLocalBounds());
}

} // namespace kobu::dyncomp
