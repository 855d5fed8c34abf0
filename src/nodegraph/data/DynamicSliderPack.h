#pragma once

#include "nodegraph/data/DynamicT.h"

namespace vantra::data::dynamic
{

/** The data holder of a slider-pack slot. Its own pack starts with 16 sliders; the slot
    child's "NumParameters" sets the number of sliders of the pack in use (its own or the
    network's).
*/
class sliderpack : public pimpl::dynamicT<kobu::SliderPackData>
{
public:
    static constexpr int defaultNumSliders = 16;

    sliderpack (data::base& receiver, int slotIndex);
    ~sliderpack() override;

    void initialise (ObjectWithValueTree* node) override;

private:
    void onNumSlidersChange (const juce::Identifier& id, const juce::var& value);

    kobu::valuetree::PropertyListener numSlidersListener;

    JUCE_DECLARE_NON_COPYABLE (sliderpack)
};

} // namespace vantra::data::dynamic
