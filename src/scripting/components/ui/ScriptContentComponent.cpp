#include "scripting/components/ui/ScriptContentComponent.h"

#include "core/modules/Processor.h"

namespace kobu
{

ScriptContentComponent::ScriptContentComponent (Processor* scriptProcessor)
    : juce::Component ("Content"),
      ownerProcessor (scriptProcessor)
{
    setOpaque (true);
}

ScriptContentComponent::~ScriptContentComponent() = default;

Processor* ScriptContentComponent::getScriptProcessor() const noexcept
{
    return ownerProcessor.get();
}

void ScriptContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff252525));
}

} // namespace kobu
