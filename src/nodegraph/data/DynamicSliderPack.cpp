/*
 * Sizes the slider pack in use from a property of the slot child, starting from a default for the
 * holder's own pack. The listener is set after the base set-up, which provides the slot child and
 * resolves the pack.
 */
#include "nodegraph/data/DynamicSliderPack.h"

namespace vantra::data::dynamic
{

sliderpack::sliderpack (data::base& receiver, int slotIndex)
    : dynamicT<kobu::SliderPackData> (receiver, slotIndex)
{
    ownedData->setNumSliders (defaultNumSliders);
}

sliderpack::~sliderpack()
{
    numSlidersListener.cancel();
}

void sliderpack::initialise (ObjectWithValueTree* node)
{
    dynamicT<kobu::SliderPackData>::initialise (node);

    if (getDataTree().isValid())
        numSlidersListener.setCallback (getDataTree(), { juce::Identifier ("NumParameters") },
                                        kobu::valuetree::AsyncMode::Synchronously,
                                        [this] (const juce::Identifier& id, const juce::var& value)
                                        {
                                            onNumSlidersChange (id, value);
                                        });
}

void sliderpack::onNumSlidersChange (const juce::Identifier&, const juce::var& value)
{
    if (value.isVoid())
        return;

    const int numSliders = (int) value;

    // Numbers below 1, including text that converts to 0, leave the pack unchanged. A network's
    // pack is resized as well when the slot borrows one.
    if (auto* pack = dynamic_cast<kobu::SliderPackData*> (getCurrentData()); pack != nullptr && numSliders >= 1)
        pack->setNumSliders (numSliders);
}

} // namespace vantra::data::dynamic
