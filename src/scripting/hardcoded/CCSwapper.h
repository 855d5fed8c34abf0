#pragma once

#include "scripting/hardcoded/HardcodedScriptProcessor.h"

namespace kobu
{

/** "CCSwapper": exchanges two controller numbers. A controller whose number is the value of
    "FirstCC" leaves with the number of "SecondCC", and the other way round; its type, channel
    and value stay. Pitch bend counts as 128 and aftertouch as 129, which the sliders (0 to 127)
    never match.
*/
class CCSwapper : public HardcodedScriptProcessor
{
public:
    CCSwapper (MainController* mc, const juce::String& id, Processor* ownerSynth);
    ~CCSwapper() override;

    juce::Identifier getType() const override           { return "CCSwapper"; }
    juce::String getName() const override               { return "CC Swapper"; }
    juce::String getDescription() const override        { return "Swaps two control change numbers."; }

    void onInit() override;

protected:
    void onController() noexcept override;

private:
    ScriptComponent* firstCC = nullptr;
    ScriptComponent* secondCC = nullptr;

    JUCE_DECLARE_NON_COPYABLE (CCSwapper)
};

} // namespace kobu
