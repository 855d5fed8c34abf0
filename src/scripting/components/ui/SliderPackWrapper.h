#pragma once

#include "ui/widgets/SliderPack.h"
#include "scripting/components/ScriptSliderPack.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    Shows a script slider pack as a SliderPack editor of the data that the component shows.

    The editor edits the data itself; the data's content change reaches the component, which
    runs its control callback. The wrapper hands the editor a new data object when the
    component's source changes ("processorId", "SliderPackIndex", referToData()), the range
    when "min", "max" or "stepSize" change (not for a module's data, which keeps its range),
    the colours ("itemColour" the bars, "itemColour2" the outline, "bgColour" the
    background), the mouse-up and step-sequencer switches and the slider widths that the
    script sets with setWidthArray().
*/
class SliderPackWrapper : public ScriptCreatedComponentWrapper
{
public:
    using ScriptSliderPack = ScriptingApi::Content::ScriptSliderPack;

    SliderPackWrapper (Holder& holder, int componentIndex);
    ~SliderPackWrapper() override;

    /** Applies the colours. */
    void updateWidget() override;
    void updateWidgetProperty (int propertyIndex, const juce::var& newValue) override;

    SliderPack* getSliderPack() const noexcept              { return getWidgetAs<SliderPack>(); }

private:
    ScriptSliderPack* getScriptSliderPack() const noexcept  { return dynamic_cast<ScriptSliderPack*> (getScriptComponent()); }
    void reconnect();
    void applyRange();
    void applyWidths (const juce::var& widths);

    JUCE_DECLARE_WEAK_REFERENCEABLE (SliderPackWrapper)
    JUCE_DECLARE_NON_COPYABLE (SliderPackWrapper)
};

} // namespace kobu::ScriptCreatedComponentWrappers
