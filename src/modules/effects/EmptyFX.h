#pragma once

#include "modules/effects/BuiltInEffect.h"

namespace kobu
{

/** "EmptyFX": what an empty effect slot holds. It has no attributes, chains or children,
    passes the audio unchanged and takes no part in the soft bypass (a slot does not tell it).
*/
class EmptyFX : public BuiltInEffect<MasterEffectProcessor>
{
public:
    EmptyFX (MainController* mc, const juce::String& id);
    ~EmptyFX() override;

    juce::Identifier getType() const override               { return "EmptyFX"; }
    juce::String getName() const override                   { return "Empty"; }
    juce::String getDescription() const override            { return "A simple effect that does nothing."; }

    /** Nothing to fade: the effect stays active. */
    void setSoftBypass (bool, bool) override                {}

    void applyEffect (juce::AudioBuffer<float>&, int, int) KOBU_NONBLOCKING override {}

    JUCE_DECLARE_NON_COPYABLE (EmptyFX)
};

} // namespace kobu
