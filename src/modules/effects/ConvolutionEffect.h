#pragma once

#include "core/modulation/AudioSampleProcessor.h"
#include "core/modulation/ExternalDataOwners.h"
#include "modules/effects/BuiltInEffect.h"
#include "nodegraph/dsp/convolution/ConvolutionEffectBase.h"

namespace kobu
{

/** "Convolution": a convolution reverb with one audio file as its impulse response.

    The convolution engine is ConvolutionEffectBase, which the node graph's convolution node
    shares: it resamples the file's current range to the processing rate, damps it and cuts
    its highs, and convolves the left channel with the impulse's left channel and the right
    with its right (a mono impulse feeds both sides). The output is

        dry factor * input + 0.5 * wet factor * convolution (after the predelay).

    Attributes, in the units getAttribute() and setInternalAttribute() speak:

    | index | id                    | unit                 | initial |
    |-------|-----------------------|----------------------|---------|
    | 0     | "DryGain"             | dB (-100: silence)   | -100    |
    | 1     | "WetGain"             | dB                   | 0       |
    | 2     | "Latency"             | samples (stored)     | 0       |
    | 3     | "ImpulseLength"       | always reads 1       | 1       |
    | 4     | "ProcessInput"        | on from 0.5          | 1       |
    | 5     | "UseBackgroundThread" | on above 0.5         | 0       |
    | 6     | "Predelay"            | ms                   | 0       |
    | 7     | "HiCut"               | Hz                   | 20000   |
    | 8     | "Damping"             | dB                   | 0       |
    | 9     | "FFTType"             | type number (stored) | 5       |

    Latency and ImpulseLength store nothing the processing reads, but like HiCut, Damping and
    FFTType they rebuild the impulse once the effect has been prepared. Those rebuilds are
    posted to the message thread (several requests give one rebuild), so that an attribute set
    on the audio thread never builds convolvers there. A new file or range rebuilds at once on
    the thread that delivers its event. Every FFT type uses the same convolver; 5 is ignored.

    A one-channel routing is convolved with the impulse's left channel alone.

    Rebuilds that attributes ask for are posted through a lock-free updater (polled on the
    message thread every 30 ms): setting any attribute on the audio thread neither builds
    convolvers, nor locks, nor allocates.

    Threads: applyEffect() never waits: it passes a block unprocessed while a rebuild swaps
    the convolvers in (see ConvolutionEffectBase).
*/
class ConvolutionEffect : public BuiltInEffect<MasterEffectProcessor>,
                          public AudioSampleProcessor,
                          public MultiChannelAudioBuffer::Listener,
                          public ConvolutionEffectBase
{
public:
    enum Parameters
    {
        DryGain = 0,
        WetGain,
        Latency,
        ImpulseLength,
        ProcessInput,
        UseBackgroundThread,
        Predelay,
        HiCut,
        Damping,
        FFTType,
        numParameters
    };

    ConvolutionEffect (MainController* mc, const juce::String& id);
    ~ConvolutionEffect() override;

    juce::Identifier getType() const override               { return "Convolution"; }
    juce::String getName() const override                   { return "Convolution Reverb"; }
    juce::String getDescription() const override            { return "A convolution reverb effect."; }

    float getAttribute (int index) const override;

    /** -100, 0, 0, 1, 1, 0, 0, 20000, 0, 0; 1 beyond the attributes. */
    float getDefaultValue (int index) const override;

    void setInternalAttribute (int index, float value) override;

    /** The base's tree, the attributes in index order, then the impulse file with its range
        and loop ("FileName", "min", "max", "loopStart", "loopEnd").
    */
    juce::ValueTree storeAsValueTree() const override;

    /** The attributes in index order; a missing property restores 0, but Predelay, HiCut and
        FFTType their defaults. Then the impulse file and its range, when the tree names one
        (a tree without "FileName" keeps the file the module holds).
    */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    bool hasTail() const override                           { return true; }
    bool canBeSuspended() const override                    { return true; }

    /** The effect's preparation, then the engine's, which rebuilds the impulse at once. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** The engine returns to silence; the impulse stays. */
    void resetTail() override                               { resetEngine(); }

    /** The module's peaks: the inputs' and the convolutions' largest sample values. */
    void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;
    bool setsOwnOutputPeaks() const noexcept override       { return true; }

    /** A new file, range or content rebuilds the impulse at once (once prepared). */
    void bufferWasLoaded() override;
    void bufferWasModified() override;

    /** The module's rate (the engine's is the same once prepared). */
    using BuiltInEffect<MasterEffectProcessor>::getSampleRate;

    //==============================================================================
    MultiChannelAudioBuffer* getImpulseSource() override    { return getAudioFile (0); }
    const MultiChannelAudioBuffer* getImpulseSource() const override;

private:
    std::atomic<int> latency { 0 };

    JUCE_DECLARE_NON_COPYABLE (ConvolutionEffect)
};

} // namespace kobu
