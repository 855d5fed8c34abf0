#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/modules/Processor.h"
#include "complexdata/ValueToTextConverter.h"

namespace kobu::MatrixIds::Helpers
{

/** Shows a modulation-matrix intensity as a percentage or in the unit of the modulated
    attribute, and reads it back.

    In the attribute's unit, the text says how far the intensity takes the attribute: for a
    skewed range from the attribute's current value (so the text follows the attribute while a
    slider shows it), for a linear range from the middle of the range.

    @code
    IntensityTextConverter::ConstructData cd;
    cd.modulatedModule = filter;
    cd.targetAttribute = filterFrequencyIndex;
    cd.converterModeName = "Frequency";
    cd.intensityMode = 1;
    cd.targetRange = { 20.0, 20000.0 };
    cd.targetRange.setSkewForCentre (1000.0);

    auto converter = ValueToTextConverter::createForCustomConverter (new IntensityTextConverter (cd));
    converter (0.5);   // "+1.2 kHz" or so, depending on the current frequency
    @endcode
*/
class IntensityTextConverter : public ValueToTextConverter::CustomConverter
{
public:
    /** What the converter shows. */
    enum IntensityMode
    {
        Percentage = 0,   ///< the intensity times 100, with "%"
        TargetUnit = 1,   ///< the change of the target in its unit
        TargetRange = 2   ///< the same, written as a range "+-"
    };

    /** The construction record. */
    struct ConstructData
    {
        juce::WeakReference<Processor> modulatedModule;
        int targetAttribute = -1;
        juce::String converterModeName;
        int intensityMode = Percentage;
        juce::NormalisableRange<double> targetRange { 0.0, 1.0 };
        juce::Component::SafePointer<juce::Component> slider;
    };

    /** Stores the record and creates the target's converter; with a slider, follows the
        target attribute (asynchronously) to refresh the slider's text.
    */
    explicit IntensityTextConverter (const ConstructData& data);
    ~IntensityTextConverter() override;

    juce::String valueToText (double value) override;
    double textToValue (const juce::String& text) override;

    /** When set, an intensity of exactly 0 reads "Inactive". */
    void setZeroMeansInactive (bool shouldShowInactive) noexcept { zeroMeansInactive = shouldShowInactive; }

private:
    void targetAttributeChanged (int attributeIndex);

    juce::WeakReference<Processor> modulatedModule;
    const int targetAttribute;
    const juce::String converterModeName;
    const int intensityMode;
    bool zeroMeansInactive = false;
    const juce::NormalisableRange<double> targetRange;
    juce::Component::SafePointer<juce::Component> slider;
    ValueToTextConverter targetConverter;
    std::unique_ptr<Processor::AttributeListener> attributeListener;
};

} // namespace kobu::MatrixIds::Helpers
