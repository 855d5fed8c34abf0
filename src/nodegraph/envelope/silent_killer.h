#pragma once

#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/dsp/NoteEvent.h"
#include "nodegraph/envelope/voice_manager_base.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <cmath>

namespace vantra::envelope
{

/** "envelope.silent_killer": ends a voice once it has gone quiet. While it is "Active" and
    the voice holds no note (no note-on since its last note-off, or none at all), every silent
    block asks the voice resetter to end the voice; the audio passes unchanged.

    A block is silent when every sample of every channel has a magnitude of at most
    silenceLevel (-90 dB); a block without channels or samples is silent. "Threshold" is kept
    as a gain but does not move that level.

    NV is 1 or 256: with 256 each voice has its own note flag; note flags survive prepare and
    reset.
*/
template <int NV>
class silent_killer : public voice_manager_base,
                      public polyphonic_base
{
public:
    static constexpr float silenceLevel = 3.1622778e-5f;

    silent_killer() : polyphonic_base ("silent_killer", true) {}

    static constexpr bool isPolyphonic()            { return NV > 1; }
    static constexpr bool isProcessingKobuEvent()   { return true; }

    static juce::String getDescription()            { return "Send a voice reset message as soon when silence is detected"; }

    void prepare (PrepareSpecs specs) override
    {
        voice_manager_base::prepare (specs);
        noteHeld.prepare (specs);
    }

    void reset() noexcept                           {}

    template <typename FD>
    void processFrame (FD&) noexcept                {}

    bool handleModulation (double&) noexcept        { return false; }

    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        if (NoteEvent::isNoteOn (e))
            noteHeld.get() = true;
        else if (NoteEvent::isNoteOff (e))
            noteHeld.get() = false;
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        if (active && ! noteHeld.get() && isSilent (d.channels, d.numSamples, d.numChannels))
            sendResetForCurrentVoice();
    }

    /** True when no sample is louder than silenceLevel. */
    static bool isSilent (float* const* channels, int numSamples, int numChannels) noexcept
    {
        if (channels == nullptr)
            return true;

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                if (! (std::abs (channels[c][i]) <= silenceLevel))
                    return false;

        return true;
    }

    void setThreshold (double v) noexcept           { thresholdGain = v > -100.0 ? std::pow (10.0, v * 0.05) : 0.0; }
    void setActive (double v) noexcept              { active = v > 0.5; }

    double getThresholdGain() const noexcept        { return thresholdGain; }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)      setThreshold (v);
        else if constexpr (P == 1) setActive (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<silent_killer> b (*this, list);
        b.template add<0> ("Threshold", -120.0f, -60.0f, 1.0f, 1.0f, -100.0f, "Decibel");
        b.template addWithNames<1> ("Active", { "Off", "On" }, 1.0f);
    }

private:
    PolyData<bool, NV> noteHeld;
    bool active = false;
    double thresholdGain = 0.0;
};

} // namespace vantra::envelope
