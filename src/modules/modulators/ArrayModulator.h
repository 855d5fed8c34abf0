#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/Modulator.h"

namespace kobu
{

/** "ArrayModulator": a value per note number from a slider pack of 128 sliders (range 0 ... 1,
    step 0.001, all 0 when made). Attribute i reads and sets slider i; the module lists no
    attribute ids of its own. The sliders are stored as "SliderPackData".
*/
class ArrayModulator : public VoiceStartModulator,
                       public SliderPackProcessor
{
public:
    static constexpr int numSliders = 128;

    ArrayModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~ArrayModulator() override;

    juce::Identifier getType() const override               { return "ArrayModulator"; }
    juce::String getName() const override                   { return "Array Modulator"; }
    juce::String getDescription() const override            { return "Creates a modulation signal from an array (note-number based)."; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    float computeStartValue (const KobuEvent& noteOn) override;

    /** The slider pack again (128 sliders, 0 ... 1, step 0.001) after a link replaced it. */
    void dataObjectLinked (DataType t, int localIndex) override;

private:
    void updateSliderPack();

    SliderPackData* data = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ArrayModulator)
};

} // namespace kobu
