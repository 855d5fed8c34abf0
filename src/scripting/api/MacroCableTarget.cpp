/*
 * Scales a cable value by 127, limits it to 0..127 and hands it to the macro control at the stored
 * index, which is looked up again while the weak reference is empty.
 */
#include "scripting/api/MacroCableTarget.h"

#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"

namespace kobu
{

MacroCableTarget::MacroCableTarget (MainController& m, int index, bool filter)
    : mc (m), filterRepetitions (filter), macroIndex (index)
{
    resolve();
}

void MacroCableTarget::resolve()
{
    macroData = nullptr;

    if (auto* chain = dynamic_cast<ModulatorSynthChain*> (mc.getMainSynthChain()))
        if (juce::isPositiveAndBelow (macroIndex, chain->getNumMacroControls()))
            macroData = chain->getMacroControlData (macroIndex);
}

void MacroCableTarget::sendValue (double v)
{
    if (macroData.get() == nullptr)
        resolve();

    auto m = (float) v;
    m = m > 1.0f ? 127.0f : m * 127.0f;

    // Negative values and NaN both end as 0, while 0.5 gives 63.5 and 2.0 gives 127.
    if (m < 0.0f || std::isnan (m))
        m = 0.0f;

    if (filterRepetitions && m == lastValue)
        return;

    if (auto* data = macroData.get())
    {
        lastValue = m;
        data->setValue (m);
    }
}

} // namespace kobu
