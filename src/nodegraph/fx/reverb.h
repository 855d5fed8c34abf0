#pragma once

#include "nodegraph/core/KobuDspBase.h"
#include "nodegraph/dsp/CombAllPassReverb.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/parameter/Definition.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vantra::fx
{

/** A node around JUCE's reverb algorithm (kobu::CombAllPassReverb, which computes what
    juce::Reverb computes, faster) that outputs the reverberated signal alone: the engine runs at
    a wet level of 0.33 with no dry signal, a width of 1 (until setWidth() changes it) and
    freeze off, and a network that wants the dry signal mixes it around the node.

    Parameters (each 0 ... 1, clamped; a value that is not a number acts as 0):
    - "Damping": the engine's damping;
    - "Width": the engine's damping as well (the stereo width stays 1), so of the two the one
      set last decides;
    - "Size": the room size.

    The node's own "Width" stays that second damping control in every network built from the
    node. The compiled Reverb network is the one place with a real width control:
    its "Width" does not go through the node's parameter 1 but calls setWidth(), so that there
    "Width" sets the stereo width and "Damping" alone the damping (ReverbNetwork.h).

    One channel is reverberated by the engine's mono path; two or more by its stereo path on
    the first two channels, the others pass unchanged.

    prepare() hands the sample rate to the engine, which sizes its delay lines there; a rate
    that is not positive, or too high for the engine's sizes, is ignored. Processing, reset and
    the parameters never allocate.
*/
class reverb : public KobuDspBase
{
public:
    /** The highest rate the engine's delay-line sizes are computed for without overflowing. */
    static constexpr double maxSampleRate = 1000000.0;

    reverb();

    static juce::String getDescription()        { return "The default JUCE reverb implementation"; }

    void prepare (PrepareSpecs specs);
    void reset() noexcept;
    void process (ProcessData& data) noexcept;

    template <size_t C>
    void processFrame (std::array<float, C>& frame) noexcept
    {
        if constexpr (C == 1)
            engine.processMono (frame.data(), 1);
        else
            engine.processStereo (frame.data(), frame.data() + 1, 1);
    }

    void setDamping (double v) noexcept;
    void setSize (double v) noexcept;

    /** Sets the engine's stereo width (0 ... 1, clamped; not a number acts as 0). None of the
        node's parameters reaches it; the compiled Reverb network's "Width" drives it through
        this call.
    */
    void setWidth (double v) noexcept;

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0 || P == 1)
            setDamping (v);
        else if constexpr (P == 2)
            setSize (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list);

    /** The engine's settings in force. */
    const juce::Reverb::Parameters& getSettings() const noexcept   { return engine.getParameters(); }

    kobu::CombAllPassReverb& getEngine() noexcept          { return engine; }

private:
    static float clampUnit (double v) noexcept;

    kobu::CombAllPassReverb engine;
};

} // namespace vantra::fx
