#pragma once

#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/data/DataBase.h"
#include "nodegraph/dsp/convolution/ConvolutionEffectBase.h"
#include "nodegraph/parameter/Definition.h"

#include <array>

namespace vantra::filters
{

/** "filters.convolution": a convolution reverb on the impulse in its audio-file slot.

    The node is a thin owner of the convolution engine: it hands the engine its slot's audio
    file and maps its five parameters onto it. The output is half the convolved signal (the
    dry gain is 0, the wet gain 1); more than two channels leave the others unchanged.

    Parameters:
    - "Gate" (Off / On): processing on at 0.5 and above, with a 60 ms fade either way; opening
      restarts the convolvers from silence.
    - "Predelay" (0 ... 1000 ms, at most 4095 samples).
    - "Damping" (-100 ... 0 dB): an exponential decay laid over the impulse (-100 dB: decays
      as exp (-4 i / n)).
    - "HiCut" (20 ... 20000 Hz): a low-pass that glides down along the impulse.
    - "Multithread" (Off / On): the convolvers' tails on a background thread.

    A new file rebuilds the impulse at once (on the thread that delivers it); damping and high
    cut rebuild on the message thread. Each rebuild crossfades over 20 ms. The node cannot run
    per frame: preparing it with block size 1 throws.

    Networks hold it as wrap::data<convolution, data::dynamic::audiofile>.
*/
class convolution : public data::base,
                    public kobu::ConvolutionEffectBase
{
public:
    static const juce::Identifier& getStaticId();
    static juce::String getDescription()        { return "A convolution reverb node"; }

    convolution() = default;

    void prepare (PrepareSpecs specs);
    void reset() noexcept                       { resetEngine(); }
    void process (ProcessData& d) noexcept      { processEngine (d.channels, d.numChannels, d.numSamples); }

    /** Frames are not processed (prepare refuses block size 1). */
    template <size_t C>
    void processFrame (std::array<float, C>&) noexcept {}

    /** Stores the block; a usable audio file (no sample maps) rebuilds the impulse at once. */
    void setExternalData (const brel::ExternalData& d, int slotIndex) override;

    kobu::MultiChannelAudioBuffer* getImpulseSource() override;
    const kobu::MultiChannelAudioBuffer* getImpulseSource() const override;

    template <int P>
    void setParameter (double v)
    {
        if constexpr (P == 0)
            setGate (v);
        else if constexpr (P == 1)
            setPredelayParameter (v);
        else if constexpr (P == 2)
            setDampingParameter (v);
        else if constexpr (P == 3)
            setHiCutParameter (v);
        else if constexpr (P == 4)
            setMultithread (v);
    }

    void setGate (double v) noexcept                { setProcessInput (v >= 0.5); }
    void setPredelayParameter (double ms) noexcept  { setPredelay ((float) ms); }
    void setDampingParameter (double dB)            { setDamping (dB); }
    void setHiCutParameter (double hz)              { setHighCut (hz); }
    void setMultithread (double v)                  { setUseBackgroundThread (v > 0.5); }

    void createParameters (juce::Array<parameter::Definition>& list);
};

} // namespace vantra::filters
