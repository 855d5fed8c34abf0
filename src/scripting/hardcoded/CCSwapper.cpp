#include "scripting/hardcoded/CCSwapper.h"

#include "scripting/components/ScriptSlider.h"

namespace kobu
{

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
    const auto first = (double) firstCC->getValue();
    const auto second = (double) secondCC->getValue();

    if ((double) n == first)
        e->setNumber ((int) second);
    else if ((double) n == second)
        e->setNumber ((int) first);
}

} // namespace kobu
