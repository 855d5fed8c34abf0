/*
 * Looks up a voice's start value in a slider pack, with one slider picked by the note number. The
 * data pointer is fetched again whenever the first pack is linked anew, and the accessors check it
 * for null. Attributes are the sliders themselves, and the whole pack is saved as one Base64 text.
 */
#include "modules/modulators/ArrayModulator.h"

#include "complexdata/SliderPackData.h"

namespace kobu
{

namespace arrayIds
{
    const juce::Identifier SliderPackData ("SliderPackData");
} // namespace arrayIds

ArrayModulator::ArrayModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      VoiceStartModulator (mc, id, numVoices, m),
      SliderPackProcessor (mc, 1)
{
    updateSliderPack();

    // Sliders start at 0 without notifying, so a new modulator outputs 0 until values are set.
    if (data != nullptr)
        for (int i = 0; i < numSliders; ++i)
            data->setValue (i, 0.0f, juce::dontSendNotification, false);
}

ArrayModulator::~ArrayModulator() = default;

void ArrayModulator::updateSliderPack()
{
    // A linked pack replaces the old one, so its size and range are set again here.
    data = getSliderPack (0);

    if (data != nullptr)
    {
        data->setNumSliders (numSliders);
        data->setRange (0.0, 1.0, 0.001);
    }
}

void ArrayModulator::dataObjectLinked (DataType t, int localIndex)
{
    if (t == DataType::SliderPack && localIndex == 0)
        updateSliderPack();
}

float ArrayModulator::getAttribute (int index) const
{
    return data != nullptr ? data->getValue (index) : 0.0f;
}

void ArrayModulator::setInternalAttribute (int index, float newValue)
{
    if (data != nullptr)
        data->setValue (index, newValue, juce::sendNotificationAsync, false);
}

float ArrayModulator::computeStartValue (const KobuEvent& noteOn)
{
    // The mask keeps the index within 0 ... 127: 60 stays 60, 128 would become 0.
    const int note = noteOn.getNoteNumber() & 127;

    if (data == nullptr)
        return 0.0f;

    data->setDisplayedIndex (note);
    data->setDisplayIndex ((double) note);
    return data->getValue (note);
}

juce::ValueTree ArrayModulator::storeAsValueTree() const
{
    auto v = VoiceStartModulator::storeAsValueTree();

    if (data != nullptr)
        v.setProperty (arrayIds::SliderPackData, data->toBase64(), nullptr);

    return v;
}

void ArrayModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceStartModulator::restoreFromValueTree (v);

    if (data != nullptr)
        data->fromBase64 (v.getProperty (arrayIds::SliderPackData, juce::String()).toString());
}

} // namespace kobu
