#pragma once

#include "scripting/api/PlaceholderApiObject.h"

namespace kobu
{
class Processor;
}

namespace kobu::ScriptingApi
{

/** The script object "Sampler": the sampler that the script's sound generator is.

    A script MIDI processor makes one per compile, with its sound generator when that is a
    sampler ("StreamingSampler") and with none otherwise. Its method table comes with the
    sampler's script API.
*/
class Sampler : public PlaceholderApiObject
{
public:
    Sampler (ProcessorWithScriptingContent* processor, Processor* soundGenerator);
    ~Sampler() override;

    juce::Identifier getObjectName() const override;

    /** The sampler, or null when the sound generator is none or is gone. */
    Processor* getSampler() const noexcept;

    /** True for the module type of the sampler. */
    static bool isSampler (const Processor* p);

private:
    juce::WeakReference<Processor> sampler;

    JUCE_DECLARE_NON_COPYABLE (Sampler)
};

} // namespace kobu::ScriptingApi
