#pragma once

#include "complexdata/ui/ComplexDataEditorComponent.h"

namespace kobu
{

/** Shows a slider pack: one bar per slider, from the bottom of the pack's range to its value,
    the slider that the audio side read last marked.

    The values are read on every paint; the pack repaints on every event of its data.
    Editing with the mouse comes with the full editor.
*/
class SliderPack : public ComplexDataEditorComponent
{
public:
    static constexpr int defaultWidth = 256;
    static constexpr int defaultHeight = 128;

    SliderPack();
    ~SliderPack() override;

    void paint (juce::Graphics& g) override;

    /** The bar of one slider inside the area, or an empty rectangle without data or outside
        the pack.
    */
    juce::Rectangle<float> getBarArea (juce::Rectangle<float> area, int sliderIndex) const;

private:
    JUCE_DECLARE_NON_COPYABLE (SliderPack)
};

} // namespace kobu
