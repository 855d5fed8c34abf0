#pragma once

#include "core/presets/MacroControlBroadcaster.h"
#include "nodegraph/routing/CableTargetIcons.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

namespace kobu
{

class MainController;

/** Drives a macro control of the root module chain from a global cable: the cable's value
    times 127. Owned by the cable it is registered with; a macro slot that does not exist yet
    is looked up again at every value.
*/
class MacroCableTarget : public vantra::routing::GlobalRoutingManager::CableTargetBase
{
public:
    MacroCableTarget (MainController& mc, int macroIndex, bool filterRepetitions);

    juce::String getTargetId() const override               { return "Macro " + juce::String (macroIndex + 1); }
    void sendValue (double v) override;
    juce::Path getTargetIcon() const override               { return vantra::routing::CableTargetIcons::parameter(); }

    int getMacroIndex() const noexcept                      { return macroIndex; }

private:
    void resolve();

    MainController& mc;
    const bool filterRepetitions;
    float lastValue = -1.0f;
    const int macroIndex;
    juce::WeakReference<MacroControlBroadcaster::MacroControlData> macroData;
};

} // namespace kobu
