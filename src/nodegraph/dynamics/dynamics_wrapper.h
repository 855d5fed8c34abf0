#pragma once

#include "nodegraph/core/KobuDspBase.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/data/DisplayBufferBase.h"
#include "nodegraph/dsp/SimpleDynamics.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

namespace vantra::dynamics
{

/** A node around one processor of the simple dynamics kit (chunkware_simple::SimpleGate,
    SimpleComp or SimpleLimit): it runs the processor on the audio in place and sends how far
    the processor pulls the level down (the ducking amount: 0 untouched, 1 silenced) as a
    normalised modulation signal and into its display buffer.

    Channels and key, by the "Sidechain" mode:
    - one channel: processed, keyed by its own magnitude (in every mode: a single channel has
      no sidechain half);
    - two channels, "Disabled": both processed with one gain, keyed by the louder one;
      "Original": channel 1 processed, keyed by itself, channel 2 passes; "Sidechain":
      channel 1 processed, keyed by channel 2, which passes;
    - four channels: channels 1 and 2 processed with one gain, 3 and 4 pass; keyed by the
      louder of 1 and 2 ("Disabled" and "Original") or of 3 and 4 ("Sidechain");
    - any other count: the block passes unchanged and the ducking amount stays as it was.

    A block sends one ducking amount (that of its last frame) and writes it into the display
    for the block's length; a frame sends and writes its own. A value is only sent when it
    differs, as a float, from the one sent before.

    The limiter's look-ahead follows its attack time at the prepared sample rate: prepare()
    sets the attack again after the rate, since the network applies parameters before it
    prepares its nodes.

    Processing, reset and handleModulation() never allocate; the limiter's look-ahead lines
    are allocated when the node is made.
*/
template <typename Processor>
class dynamics_wrapper : public KobuDspBase,
                         public data::display_buffer_base<true>
{
public:
    enum SidechainMode
    {
        Disabled = 0,
        Original,
        Sidechain
    };

    static constexpr bool isLimiter = std::is_same_v<Processor, chunkware_simple::SimpleLimit>;
    static constexpr bool hasRatio = requires (Processor& p) { p.setRatio (1.0); };

    dynamics_wrapper() = default;

    static juce::String getDescription()
    {
        if constexpr (std::is_same_v<Processor, chunkware_simple::SimpleGate>)
            return "A gate effect with the ducking amount as modulation signal";
        else if constexpr (std::is_same_v<Processor, chunkware_simple::SimpleComp>)
            return "A compressor with the ducking amount as modulation signal";
        else
            return "A limiter with the ducking amount as modulation signal";
    }

    //==============================================================================
    void prepare (PrepareSpecs specs) override
    {
        display_buffer_base::prepare (specs);
        processor.setSampleRate (specs.sampleRate);

        // The attack was applied before the rate was known: its look-ahead is recomputed.
        if constexpr (isLimiter)
            processor.setAttack (processor.getAttack());
    }

    void reset() noexcept                           { processor.resetState(); }

    /** Connects the display buffer and switches it to the property object this node asks for. */
    void setExternalData (const brel::ExternalData& newData, int slotIndex) override
    {
        display_buffer_base::setExternalData (newData, slotIndex);

        if (ringBuffer != nullptr)
            ringBuffer->refreshPropertyObject();
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        float* const* ch = d.channels;
        const int n = d.numSamples;

        switch (d.numChannels)
        {
            case 1:
                for (int i = 0; i < n; ++i)
                    stepMono (ch[0][i]);
                break;

            case 2:
                for (int i = 0; i < n; ++i)
                    stepStereo (ch[0][i], ch[1][i]);
                break;

            case 4:
                for (int i = 0; i < n; ++i)
                    stepQuad (ch[0][i], ch[1][i], ch[2][i], ch[3][i]);
                break;

            default:
                break;
        }

        sendDuckingAmount (n);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        if constexpr (std::tuple_size_v<FD> == 1)
            stepMono (frame[0]);
        else if constexpr (std::tuple_size_v<FD> == 2)
            stepStereo (frame[0], frame[1]);
        else if constexpr (std::tuple_size_v<FD> == 4)
            stepQuad (frame[0], frame[1], frame[2], frame[3]);

        sendDuckingAmount (1);
    }

    bool handleModulation (double& value) noexcept
    {
        if (modulationChanged == 0)
            return false;

        modulationChanged = 0;
        value = (double) modulationValue;
        return true;
    }

    //==============================================================================
    void setThreshold (double dB) noexcept          { processor.setThreshold (dB); }
    void setAttack (double ms) noexcept             { processor.setAttack (ms); }
    void setRelease (double ms) noexcept            { processor.setRelease (ms); }

    /** The compressor's ratio (n:1); the other processors have none. */
    void setRatio (double ratio) noexcept
    {
        if constexpr (hasRatio)
            processor.setRatio (ratio == 0.0 ? 1.0 : 1.0 / ratio);
    }

    void setSidechainMode (double v) noexcept
    {
        // Truncated to a mode; a value outside the names takes the nearest, one that is not a
        // number "Disabled".
        sidechainMode = std::isnan (v) ? (int) Disabled : (int) juce::jlimit ((double) Disabled, (double) Sidechain, v);
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setThreshold (v);
        else if constexpr (P == 1)
            setAttack (v);
        else if constexpr (P == 2)
            setRelease (v);
        else if constexpr (P == 3)
            setRatio (v);
        else if constexpr (P == 4)
            setSidechainMode (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<dynamics_wrapper> b (*this, list);
        b.template add<0> ("Threshhold", -100.0f, 0.0f, 0.1f, 5.4222708f, 0.0f, "Decibel");
        b.template add<1> ("Attack", 0.0f, 250.0f, 0.1f, 0.43067655f, 50.0f, "Time");
        b.template add<2> ("Release", 0.0f, 250.0f, 0.1f, 0.43067655f, 50.0f, "Time");
        b.template add<3> ("Ratio", 1.0f, 32.0f, 0.1f, 0.29680339f, 1.0f);
        b.template addWithNames<4> ("Sidechain", { "Disabled", "Original", "Sidechain" }, 0.0f);
    }

    //==============================================================================
    Processor& getProcessor() noexcept              { return processor; }
    const Processor& getProcessor() const noexcept  { return processor; }
    int getSidechainMode() const noexcept           { return sidechainMode; }

    /** The ducking amount last computed (sent or waiting to be sent). */
    float getDuckingAmount() const noexcept         { return modulationValue; }

private:
    static double magnitude (double x) noexcept     { return std::abs (x); }

    /** The larger of two magnitudes, as std::fmax gives it (a magnitude that is not a number
        gives way to the other), without the call to the library that std::fmax makes.
    */
    static double louder (double a, double b) noexcept { return std::isnan (b) || a > b ? a : b; }

    void stepMono (float& s) noexcept
    {
        double x = s;
        processor.processWithKey (x, magnitude (x));
        s = (float) x;
    }

    void stepStereo (float& l, float& r) noexcept
    {
        double a = l;

        if (sidechainMode == Disabled)
        {
            double b = r;
            processor.processWithKey (a, b, louder (magnitude (a), magnitude (b)));
            r = (float) b;
        }
        else
        {
            processor.processWithKey (a, magnitude (sidechainMode == Sidechain ? (double) r : a));
        }

        l = (float) a;
    }

    void stepQuad (float& l, float& r, float keyL, float keyR) noexcept
    {
        double a = l, b = r;
        const auto key = sidechainMode == Sidechain ? louder (magnitude (keyL), magnitude (keyR))
                                                    : louder (magnitude (a), magnitude (b));
        processor.processWithKey (a, b, key);
        l = (float) a;
        r = (float) b;
    }

    void sendDuckingAmount (int numSamples) noexcept
    {
        const auto amount = (float) juce::jlimit (0.0, 1.0, 1.0 - processor.getLastGain());

        if (amount != modulationValue || std::isnan (amount))
        {
            modulationValue = amount;
            modulationChanged = 1;
        }

        updateBuffer ((double) modulationValue, numSamples);
    }

    Processor processor;
    int32_t modulationChanged = 0;
    float modulationValue = 0.0f;
    int32_t sidechainMode = Disabled;

    JUCE_DECLARE_NON_COPYABLE (dynamics_wrapper)
};

} // namespace vantra::dynamics
