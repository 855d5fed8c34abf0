#pragma once

#include "nodegraph/NodeProperty.h"
#include "nodegraph/core/PrepareSpecs.h"

#include <atomic>

namespace vantra::conversion_logic
{

/** Converts a control value from one unit into another; which conversion applies is chosen at
    run time by the node property "Mode" (one of getModeNames(), compared exactly; any other
    text passes values through unchanged).

    The converter node owns one and converts every value of its "Value" with it; the converter
    editor keeps one of its own to show the result. The sample rates used by the three sample
    conversions come from prepare() and are 0 until then.

    Threads: setMode() runs where the property changes, prepare() where the node is prepared,
    getValue() wherever a value is converted (the audio thread included); the mode and the
    rates are single words that each side reads or writes whole.
*/
class dynamic
{
public:
    enum class Mode
    {
        Ms2Freq = 0,
        Freq2Ms,
        Freq2Samples,
        Ms2Samples,
        Samples2Ms,
        Ms2BPM,
        Pitch2St,
        St2Pitch,
        Pitch2Cent,
        Cent2Pitch,
        Midi2Freq,
        Freq2Norm,
        Gain2dB,
        db2Gain,
        numModes
    };

    dynamic();
    ~dynamic();

    /** The fourteen mode names in index order (the editor's item order). */
    static const juce::StringArray& getModeNames();

    /** The conversion of one mode index (-1 or any other index: x unchanged). */
    static double convert (int modeIndex, double x, double sampleRate) noexcept;

    /** x converted by the current mode, with that mode's sample rate. No side effects. */
    double getValue (double x) const noexcept;

    /** The property callback: the mode becomes the index of the value's text, -1 for a text
        that names no mode.
    */
    void setMode (juce::Identifier id, juce::var newValue);

    /** Binds "Mode" to the node and applies its current text at once. */
    void initialise (ObjectWithValueTree* node);

    /** Takes the sample rate for the sample conversions. */
    void prepare (const PrepareSpecs& specs) noexcept;

    int getModeIndex() const noexcept                   { return mode.load (std::memory_order_relaxed); }

    NodePropertyT<juce::String> modeProperty { "Mode", "Ms2Freq" };

private:
    std::atomic<int> mode { 0 };
    std::atomic<double> ms2SamplesRate { 0.0 };
    std::atomic<double> samples2MsRate { 0.0 };
    std::atomic<double> freq2SamplesRate { 0.0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (dynamic)
    JUCE_DECLARE_NON_COPYABLE (dynamic)
};

} // namespace vantra::conversion_logic
