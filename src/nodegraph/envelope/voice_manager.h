#pragma once

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/envelope/voice_manager_base.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

namespace vantra::envelope
{

/** "envelope.voice_manager": ends the voice being rendered when its "Kill Voice" parameter is
    set below 0.5. Every such setting sends one more reset; a setting outside a voice's
    rendering (voice -1, the all-voices scope) sends nothing. The audio passes unchanged.

    It has no voice dimension: it reads the voice from the handler, so one type serves
    monophonic and polyphonic networks.
*/
class voice_manager : public voice_manager_base
{
public:
    voice_manager()
    {
        NodePropertyRegistry::addNodeWithProperty ("voice_manager", "OutsideSignalPath");
    }

    static juce::String getDescription()            { return "Sends a voice reset message when `Value < 0.5`"; }

    void reset() noexcept                           {}

    template <typename PD>
    void process (PD&) noexcept                     {}

    template <typename FD>
    void processFrame (FD&) noexcept                {}

    bool handleModulation (double&) noexcept        { return false; }

    /** "Kill Voice": below 0.5 while a voice renders, a reset for that voice. */
    void setKillVoice (double v) noexcept
    {
        if (voiceHandler == nullptr)
            return;

        if (v < 0.5 && voiceHandler->getVoiceIndex() != -1)
            voiceHandler->sendVoiceResetMessage (false);
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        static_assert (P == 0, "the voice manager has one parameter");
        setKillVoice (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<voice_manager> b (*this, list);
        b.template add<0> ("Kill Voice", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    }
};

} // namespace vantra::envelope
