#include "scripting/api/ScriptingApiSampler.h"

#include "core/modules/Processor.h"

namespace kobu::ScriptingApi
{

Sampler::Sampler (ProcessorWithScriptingContent* processor, Processor* soundGenerator)
    : PlaceholderApiObject (processor, 0),
      sampler (isSampler (soundGenerator) ? soundGenerator : nullptr)
{
}

Sampler::~Sampler() = default;

juce::Identifier Sampler::getObjectName() const
{
    static const juce::Identifier id ("Sampler");
    return id;
}

Processor* Sampler::getSampler() const noexcept
{
    return sampler.get();
}

bool Sampler::isSampler (const Processor* p)
{
    static const juce::Identifier samplerType ("StreamingSampler");
    return p != nullptr && p->getType() == samplerType;
}

} // namespace kobu::ScriptingApi
