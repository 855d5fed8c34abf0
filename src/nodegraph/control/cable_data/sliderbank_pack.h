#pragma once

#include "nodegraph/data/DynamicSliderPack.h"
#include "update/ValueTreeChildListeners.h"

namespace vantra::control
{

/** The slider-pack holder of a slider bank: it keeps the pack in use at one slider per
    output. After the holder's own initialisation it follows the node's "SwitchTargets"
    (synchronously, so also under undo and redo) and sets the pack's number of sliders to the
    number of outputs whenever one comes or goes. A node without outputs leaves the pack at
    its length (a pack never has fewer than one slider).
*/
class sliderbank_pack : public data::dynamic::sliderpack
{
public:
    sliderbank_pack (data::base& receiver, int slotIndex);
    ~sliderbank_pack() override;

    void initialise (ObjectWithValueTree* node) override;

private:
    void switchTargetsChanged (juce::ValueTree& child, bool wasAdded);
    void resizeToOutputs();

    kobu::valuetree::ChildListener switchTargetWatcher;
    juce::ValueTree switchTargets;

    JUCE_DECLARE_NON_COPYABLE (sliderbank_pack)
};

} // namespace vantra::control
