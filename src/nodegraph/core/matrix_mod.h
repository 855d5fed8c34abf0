#pragma once

#include "nodegraph/core/global_mod.h"
#include "nodegraph/dsp/ParameterLimits.h"

#include <vector>

namespace vantra::core
{

/** "matrix_mod": one connection of a modulation matrix inside a network. A main modulator of
    the global modulator container ("SourceIndex") is combined with an intensity, which an aux
    modulator ("AuxIndex", weighted by "AuxIntensity") may scale, in one of three modes, and
    changes the first channel:

    - "Scale": c = J·x + 1 - J, s = (s - z)·c + z with z the "ZeroPosition" (0 or 0.5);
    - "Unipolar": c = J·x, s = s + c;
    - "Bipolar": c = J·(2x - 1), s = s + c;
    - any other mode: c = x, the audio is left.

    with x the main value (1 - x when "Inverted") and J = Intensity·(A·a + 1 - A) for an aux
    value a (J = Intensity without an aux signal). The first combined value is the normalised
    modulation output; at the defaults the audio passes and the output is 1.

    The node is the runtime target (kind 4, hash 1); the source's table goes to both pickups.
    The module tree's matrix modulator drives a 256-voice one as its engine: it prepares it,
    sends it the voices' events and reads the combined values with processModulationBlock().

    Parameters: "SourceIndex", "Intensity", "Mode", "Inverted", "AuxIndex", "AuxIntensity",
    "ZeroPosition".
*/
template <int NV>
class matrix_mod : public data::display_buffer_base<true>,
                   public polyphonic_base,
                   public modulation::signal_target
{
public:
    using MainPickup = global_mod<NV, modulation::config::matrix_internal<4>>;
    using AuxPickup = global_mod<NV, modulation::config::matrix_internal<5>>;

    matrix_mod() : polyphonic_base ("matrix_mod", true),
                   signal_target (4, 1)
    {
        NodePropertyRegistry::addNodeWithProperty ("matrix_mod", "IsFixRuntimeTarget");
        NodePropertyRegistry::addNodeWithProperty ("matrix_mod", "NeedsModConfig");
        mainPickup.setIndex (-1.0);
        auxPickup.setIndex (-1.0);
    }

    ~matrix_mod() override
    {
        disconnectFromSource();
    }

    static constexpr bool isPolyphonic()            { return NV > 1; }
    static constexpr bool isProcessingKobuEvent()   { return true; }
    static juce::String getDescription()            { return "A modulator that connects to global modulators with the feature set of the modulation matrix"; }

    kobu::runtime_target::target_base* getRuntimeTarget() noexcept { return this; }

    //==============================================================================
    void onValue (const modulation::SignalSource& s) override
    {
        mainPickup.onValue (s);
        auxPickup.onValue (s);
    }

    void prepare (PrepareSpecs newSpecs) override
    {
        display_buffer_base::prepare (newSpecs);
        specs = newSpecs;
        voiceIndex = newSpecs.voiceIndex;
        mainPickup.prepare (newSpecs);
        auxPickup.prepare (newSpecs);

        const auto size = (size_t) std::max (0, newSpecs.blockSize);

        if (mainBuffer.size() < size)
            mainBuffer.assign (size, 0.0f);

        if (intensityBuffer.size() < size)
            intensityBuffer.assign (size, 0.0f);
    }

    void setExternalData (const brel::ExternalData& newData, int slotIndex) override
    {
        display_buffer_base::setExternalData (newData, slotIndex);

        if (ringBuffer != nullptr)
            ringBuffer->refreshPropertyObject();
    }

    void reset() noexcept
    {
        mainPickup.refresh();
        auxPickup.refresh();
    }

    /** Computes the combined values of n samples into the main buffer (no more than the
        prepared block size) and returns it; null when the node is not prepared for n.
    */
    const float* processModulationBlock (int n) noexcept
    {
        if (n <= 0 || (size_t) n > mainBuffer.size())
            return nullptr;

        auto* x = mainBuffer.data();
        auto* j = intensityBuffer.data();

        // A pickup that stops being valid must not combine the previous block again.
        if (! mainPickup.processBlock (x, n))
            std::fill (x, x + n, 0.0f);

        if (! auxPickup.processBlock (j, n))
            std::fill (j, j + n, 0.0f);

        if (inverted)
            for (int i = 0; i < n; ++i)
                x[i] = 1.0f - x[i];

        for (int i = 0; i < n; ++i)
            x[i] = combine (x[i], j[i]);

        return x;
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        const int n = d.numSamples;

        if (n <= 0)
            return;

        // A block longer than prepared is done in prepared-size pieces.
        const int chunk = std::max (1, (int) mainBuffer.size());

        for (int start = 0; start < n; start += chunk)
        {
            const int num = std::min (chunk, n - start);
            const auto* c = processModulationBlock (num);

            if (c == nullptr)
                return;

            if (d.numChannels > 0)
                applyToSignal (d.channels[0] + start, c, num);

            if (start == 0)
                output.value = c[0];

            if (getCurrentVoice() == eventVoice)
                updateBuffer (c, num);
        }

        output.set (output.value);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        float x = 0.0f, j = 0.0f;
        mainPickup.processFrameValue (x);
        auxPickup.processFrameValue (j);

        if (inverted)
            x = 1.0f - x;

        const auto c = combine (x, j);

        if (frame.size() > 0)
            applyToSignal (&frame[0], &c, 1);

        updateBuffer ((double) c, 1);
        output.set (c);
    }

    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        eventVoice = getCurrentVoice();
        mainPickup.handleKobuEvent (e);
        auxPickup.handleKobuEvent (e);
    }

    bool handleModulation (double& value) noexcept  { return output.handleModulation (value); }

    //==============================================================================
    void setSourceIndex (double v) noexcept         { mainPickup.setIndex (v); }
    void setAuxIndex (double v) noexcept            { auxPickup.setIndex (v); }
    void setIntensity (double v) noexcept           { auxPickup.template setSmootherTarget<0> ((float) juce::jlimit (-1.0, 1.0, v)); }
    void setAuxIntensity (double v) noexcept        { auxPickup.template setSmootherTarget<1> ((float) juce::jlimit (-1.0, 1.0, v)); }
    void setMode (double v) noexcept                { mode = kobu::ParameterLimits::toInt (std::nearbyint (v)); }
    void setInverted (double v) noexcept            { inverted = v > 0.5; }
    void setZeroPosition (double v) noexcept        { zeroPosition = v > 0.5 ? 0.5f : 0.0f; }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)      setSourceIndex (v);
        else if constexpr (P == 1) setIntensity (v);
        else if constexpr (P == 2) setMode (v);
        else if constexpr (P == 3) setInverted (v);
        else if constexpr (P == 4) setAuxIndex (v);
        else if constexpr (P == 5) setAuxIntensity (v);
        else if constexpr (P == 6) setZeroPosition (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<matrix_mod> b (*this, list);
        b.template add<0> ("SourceIndex", -1.0f, 64.0f, 1.0f, 1.0f, -1.0f);
        b.template add<1> ("Intensity", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template addWithNames<2> ("Mode", { "Scale", "Unipolar", "Bipolar" }, 0.0f);
        b.template addWithNames<3> ("Inverted", { "Normal", "Inverted" }, 0.0f);
        b.template add<4> ("AuxIndex", -1.0f, 64.0f, 1.0f, 1.0f, -1.0f);
        b.template add<5> ("AuxIntensity", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template addWithNames<6> ("ZeroPosition", { "Left", "Center" }, 0.0f);
    }

    //==============================================================================
    MainPickup& getMainPickup() noexcept            { return mainPickup; }
    AuxPickup& getAuxPickup() noexcept              { return auxPickup; }
    float getOutputValue() const noexcept           { return output.value; }
    int getMode() const noexcept                    { return mode; }

private:
    /** The combined value of a main value x and an intensity j. */
    float combine (float x, float j) const noexcept
    {
        switch (mode)
        {
            case 0:  return j * x + 1.0f - j;
            case 1:  return j * x;
            case 2:  return j * (2.0f * x - 1.0f);
            default: return x;
        }
    }

    void applyToSignal (float* s, const float* c, int n) const noexcept
    {
        switch (mode)
        {
            case 0:
                for (int i = 0; i < n; ++i)
                    s[i] = (s[i] - zeroPosition) * c[i] + zeroPosition;
                break;

            case 1:
            case 2:
                juce::FloatVectorOperations::add (s, c, n);
                break;

            default:
                break;
        }
    }

    int getCurrentVoice() const noexcept
    {
        return voiceIndex != nullptr ? voiceIndex->getVoiceIndex() : -1;
    }

    float zeroPosition = 0.0f;
    int eventVoice = -1;
    int mode = 0;
    PrepareSpecs specs;
    const brel::Types::PolyHandler* voiceIndex = nullptr;
    std::vector<float> mainBuffer, intensityBuffer;
    MainPickup mainPickup;
    AuxPickup auxPickup;
    modulation::PendingModulationValue output;
    bool inverted = false;
};

} // namespace vantra::core
