/*
 * Keeps what a slider's matrix connection needs whatever its kind, and describes the slider to the
 * modulation display. Range, index and mode text are read from the slider on each call, so
 * property changes show up in the next result.
 */
#include "scripting/components/ScriptSliderMatrixConnectionBase.h"

#include "core/modulation/GlobalModulationLinks.h"
#include "core/modules/Processor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingApi
{

// The container is held twice: the weak reference becomes null when the module is deleted, the raw
// links pointer does not.
Content::ScriptSlider::MatrixConnectionBase::MatrixConnectionBase (ScriptSlider& s, GlobalModulationLinks& c, const juce::String& id)
    : ControlledObject (s.getMainControllerOfComponent()),
      slider (&s),
      container (dynamic_cast<Processor*> (&c)),
      links (&c),
      matrixData (c.getMatrixConnectionData()),
      targetId (id)
{
}

Content::ScriptSlider::MatrixConnectionBase::~MatrixConnectionBase() = default;

juce::NormalisableRange<double> Content::ScriptSlider::MatrixConnectionBase::getSliderRange (ScriptSlider& s)
{
    const auto lo = (double) s.getPropertyValueByIndex (ScriptComponent::min);
    const auto hi = (double) s.getPropertyValueByIndex (ScriptComponent::max);
    const auto step = juce::jlimit (0.0, 1.0, (double) s.getPropertyValueByIndex (ScriptSlider::stepSize));
    const auto middle = (double) s.getPropertyValueByIndex (ScriptSlider::middlePosition);

    // Written as a negation so that a NaN limit also falls back to 0 ... 1.
    if (! (hi > lo))
        return { 0.0, 1.0 };

    juce::NormalisableRange<double> r (lo, hi, step);

    // The centre must lie strictly inside the limits, or the skew's logarithms degenerate; 0 ...
    // 100 with middle 25 gives log 0.5 / log 0.25 = 0.5.
    if (middle > lo && middle < hi)
        r.setSkewForCentre (middle);

    return r;
}

int Content::ScriptSlider::MatrixConnectionBase::getSliderIndex() const
{
    auto* s = slider.get();
    auto* sp = s != nullptr ? s->getScriptProcessor() : nullptr;
    auto* content = sp != nullptr ? sp->getScriptingContent() : nullptr;
    return content != nullptr ? content->getComponentIndex (s->getName()) : -1;
}

ProcessorRangeReference Content::ScriptSlider::MatrixConnectionBase::makeTargetData (int rowMode) const
{
    ProcessorRangeReference r;

    // Once the slider is gone, only the row mode is filled in.
    if (auto* s = slider.get())
    {
        r.processor = dynamic_cast<Processor*> (s->getScriptProcessor());
        r.index = getSliderIndex();
        r.textMode = s->getPropertyValueByIndex (ScriptSlider::mode).toString();
        r.range = vantra::ParameterRange (getSliderRange (*s));
    }

    r.mode = rowMode;
    return r;
}

} // namespace kobu::ScriptingApi
