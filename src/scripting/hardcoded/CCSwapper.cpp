#include "scripting/hardcoded/CCSwapper.h"

#include "scripting/components/ScriptSlider.h"

#include <cmath>

namespace kobu
{

namespace ccSwapperHelpers
{
    /** A slider's value limited to the controller numbers 0 to 127; -1 (no number) for a
        value that is not a finite number.
    */
    inline double toControllerNumber (const juce::var& value) noexcept
    {
        const auto v = (double) value;
        return std::isfinite (v) ? juce::jlimit (0.0, 127.0, v) : -1.0;
    }
} // namespace ccSwapperHelpers

CCSwapper::CCSwapper (MainController* mc, const juce::String& id, Processor* ownerSynth)
    : HardcodedScriptProcessor (mc, id, ownerSynth)
{
}

CCSwapper::~CCSwapper() = default;

void CCSwapper::onInit()
{
    using Slider = ScriptingApi::Content::ScriptSlider;

    getContent().setHeight (50);

    auto* first = getContent().addComponentOfType<Slider> ("FirstCC", 0, 0);
    auto* second = getContent().addComponentOfType<Slider> ("SecondCC", 140, 0);

    for (auto* s : { first, second })
        if (s != nullptr)
            s->setRange (0.0, 127.0, 1.0);

    firstCC = first;
    secondCC = second;
}

void CCSwapper::onController() noexcept
{
    if (firstCC == nullptr || secondCC == nullptr)
        return;

    auto* e = getCurrentEvent();
    const auto n = getControllerNumberOf (*e);

    // Plain numbers: reading a slider's value copies a var under its value lock, which holds
    // no heap object for a number.
    // A host or a script can set a value beyond the sliders' range: it counts as the nearest
    // controller number, so that no event leaves with a number above 127 and no pitch-bend or
    // aftertouch (128, 129) has its number byte (a part of its value) overwritten.
    const auto first = ccSwapperHelpers::toControllerNumber (firstCC->getValue());
    const auto second = ccSwapperHelpers::toControllerNumber (secondCC->getValue());

    if ((double) n == first)
    {
        if (second >= 0.0)
            e->setNumber ((int) second);
    }
    else if ((double) n == second)
    {
        if (first >= 0.0)
            e->setNumber ((int) first);
    }
}

} // namespace kobu
