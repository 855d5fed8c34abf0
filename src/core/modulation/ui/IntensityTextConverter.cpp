/*
 * Turns a slider's intensity into text and typed text back into an intensity. Percentage mode
 * needs only the number; the other modes map it through targetRange and let targetConverter write
 * the unit. An attribute listener makes the slider ask for its text again, since with a skewed
 * range that text also depends on the attribute's current value.
 */
#include "core/modulation/ui/IntensityTextConverter.h"

#include "frontend/controller/MainController.h"

#include <cmath>

namespace kobu::MatrixIds::Helpers
{

IntensityTextConverter::IntensityTextConverter (const ConstructData& data)
    : modulatedModule (data.modulatedModule),
      targetAttribute (data.targetAttribute),
      converterModeName (data.converterModeName),
      intensityMode (data.intensityMode),
      targetRange (data.targetRange),
      slider (data.slider),
      targetConverter (ValueToTextConverter::createForMode (data.converterModeName))
{
    auto* module = modulatedModule.get();

    // Conversion works without the listener. The index has to fit the uint16_t cast below: 65536
    // would wrap to 0.
    if (slider == nullptr || module == nullptr || module->getMainController() == nullptr
        || ! juce::isPositiveAndBelow (targetAttribute, 0x10000))
        return;

    attributeListener = std::make_unique<Processor::AttributeListener> (module->getMainController()->getRootDispatcher());
    attributeListener->setCallback (*module, { (uint16_t) targetAttribute }, dispatch::dispatchAsync,
                                    [this] (int changedIndex) { targetAttributeChanged (changedIndex); });
}

IntensityTextConverter::~IntensityTextConverter()
{
    attributeListener.reset();
}

void IntensityTextConverter::targetAttributeChanged (int changedIndex)
{
    if (changedIndex != targetAttribute)
        return;

    if (auto* s = dynamic_cast<juce::Slider*> (slider.getComponent()))
    {
        s->updateText();
        s->repaint();
    }
}

juce::String IntensityTextConverter::valueToText (double value)
{
    if (value == 0.0 && zeroMeansInactive)
        return "Inactive";

    if (intensityMode == Percentage)
        return juce::String ((int) std::nearbyint (value * 100.0)) + "%";

    auto* module = modulatedModule.get();

    if (module == nullptr)
        return "disconnected";

    juce::String text;

    if (targetRange.skew != 1.0)
    {
        // For 20 to 20000 centred at 1000, with the attribute at 1000, p is 0.5; intensity 0.5
        // gives q = 1 and the change 20000 - 1000 = 19000. Larger intensities stay there.
        const double current = module->getAttribute (targetAttribute);
        const double p = juce::jlimit (0.0, 1.0, targetRange.convertTo0to1 (current));
        const double q = juce::jlimit (0.0, 1.0, p + value);
        text = targetConverter (targetRange.convertFrom0to1 (q) - current);
    }
    else
    {
        // For -12 to 12, intensity 0.5 gives q = 0.75, which is 6.
        const double q = juce::jlimit (0.0, 1.0, value * 0.5 + 0.5);
        text = targetConverter (targetRange.convertFrom0to1 (q));
    }

    if (intensityMode == TargetRange)
        return "+-" + text.removeCharacters ("+-");

    return text;
}

double IntensityTextConverter::textToValue (const juce::String& text)
{
    if (intensityMode == Percentage)
        return text.trimStart().getDoubleValue() * 0.01;

    if (modulatedModule.get() == nullptr)
        return 0.0;

    double x = targetConverter.textToValue (text);

    // A NaN would pass through jlimit below, so it is replaced first.
    if (! std::isfinite (x))
        x = 0.0;

    // Inverse of the linear branch above: 6 in -12 to 12 gives p = 0.75 and intensity 0.5.
    const double p = juce::jlimit (0.0, 1.0, targetRange.convertTo0to1 (x));
    return (p - 0.5) * 2.0;
}

} // namespace kobu::MatrixIds::Helpers
