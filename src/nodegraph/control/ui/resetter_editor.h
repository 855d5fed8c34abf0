#pragma once

#include "nodegraph/control/resetter.h"
#include "nodegraph/parameter/dynamic_base_holder.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/VantraExtraComponent.h"

namespace vantra::control
{

/** The editor of "control.resetter": a circle that flashes at every reset pulse and fades
    out over the following ticks (0.7, then 0.8 times the last alpha, resting at 0.1), with
    the output's drag handle over the whole editor.

    Several pulses within one tick give one flash. The circle is drawn in the node colour
    (white when the node has none). 100 x 30 pixels; repaints only when the alpha changed.
    Message thread only.
*/
class resetter_editor : public VantraExtraComponent<mothernode>
{
public:
    using NodeType = resetter<parameter::dynamic_base_holder>;

    resetter_editor (NodeType* object, kobu::PooledUIUpdater* updater);
    ~resetter_editor() override;

    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    float getAlpha() const noexcept                         { return alpha; }
    juce::Rectangle<float> getCircleArea() const noexcept   { return circleArea; }
    ModulationSourceBaseComponent& getDragger() noexcept    { return dragger; }

private:
    NodeType* getResetter() const noexcept                  { return static_cast<NodeType*> (getObject()); }

    int lastCounter = 0;
    float alpha = 0.0f;
    juce::Rectangle<float> circleArea;
    ModulationSourceBaseComponent dragger;

    JUCE_DECLARE_NON_COPYABLE (resetter_editor)
};

} // namespace vantra::control
