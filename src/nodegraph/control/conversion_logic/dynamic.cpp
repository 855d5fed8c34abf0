/*
 * Converts control values between units by a mode index that setMode() finds from the property's
 * text. getValue() pairs that mode with the sample rate stored by prepare() and passes both to the
 * static convert(), which holds the formulas and keeps no state. Mode and rates are separate
 * relaxed atomics, so a mode or rate change counts from the next conversion and triggers none
 * itself.
 */
#include "nodegraph/control/conversion_logic/dynamic.h"

#include <cmath>

namespace vantra::conversion_logic
{

dynamic::dynamic() = default;

dynamic::~dynamic()
{
    // Weak references to this object turn null here, before its members are destroyed.
    masterReference.clear();
}

const juce::StringArray& dynamic::getModeNames()
{
    // The order must match the Mode enum, because convert() casts an index into this list straight
    // to a Mode.
    static const juce::StringArray names { "Ms2Freq", "Freq2Ms", "Freq2Samples", "Ms2Samples", "Samples2Ms",
                                           "Ms2BPM", "Pitch2St", "St2Pitch", "Pitch2Cent", "Cent2Pitch",
                                           "Midi2Freq", "Freq2Norm", "Gain2dB", "db2Gain" };
    return names;
}

double dynamic::convert (int modeIndex, double x, double sr) noexcept
{
    switch ((Mode) modeIndex)
    {
        // 2 ms gives 500 Hz; 0 would divide by zero and gives 0 instead.
        case Mode::Ms2Freq:      return x == 0.0 ? 0.0 : 1.0 / (x * 0.001);
        case Mode::Freq2Ms:      return x == 0.0 ? 0.0 : (1.0 / x) * 1000.0;
        // Zero, negative and tiny frequencies give 0 samples; 441 Hz at a rate of 44100 gives 100.
        case Mode::Freq2Samples: return x > (double) 0.001f ? sr / x : 0.0;
        case Mode::Ms2Samples:   return x * 0.001 * sr;
        case Mode::Samples2Ms:   return sr == 0.0 ? 0.0 : x / sr * 1000.0;
        // 500 ms gives 120 BPM. Below 1 ms the result stays at 60000, which is also the value at
        // exactly 1 ms, so there is no jump.
        case Mode::Ms2BPM:       return x < 1.0 ? 60000.0 : 60.0 / (x * 0.001);
        case Mode::Pitch2St:     return std::log2 (x) * 12.0;
        case Mode::St2Pitch:     return std::pow (2.0, x / 12.0);
        case Mode::Pitch2Cent:   return std::log2 (x) * 1200.0;
        case Mode::Cent2Pitch:   return std::pow (2.0, x / 1200.0);
        case Mode::Midi2Freq:
        {
            // The note is rounded in single precision, halves away from zero; a value that is
            // no number, or one far outside 0 ... 1, gives no note to round.
            const float scaled = (float) (x * 127.0);

            if (! std::isfinite (scaled))
                return 0.0;

            const auto note = (double) std::round (juce::jlimit (-1.0e6f, 1.0e6f, scaled));
            return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
        }
        case Mode::Freq2Norm:    return x * 0.00005;
        // The floor of -100 dB also stands for a gain of zero or less; db2Gain mirrors it by
        // turning -100 dB and below into a gain of 0.
        case Mode::Gain2dB:      return x > 0.0 ? std::max (20.0 * std::log10 (x), -100.0) : -100.0;
        case Mode::db2Gain:      return x > -100.0 ? std::pow (10.0, x * 0.05) : 0.0;
        case Mode::numModes:
        default:                 return x;
    }
}

double dynamic::getValue (double x) const noexcept
{
    // The mode is read once, so the rate chosen below and the conversion belong to the same mode
    // even if setMode() runs meanwhile.
    const int m = getModeIndex();

    const double sr = [&]
    {
        switch ((Mode) m)
        {
            case Mode::Ms2Samples:   return ms2SamplesRate.load (std::memory_order_relaxed);
            case Mode::Samples2Ms:   return samples2MsRate.load (std::memory_order_relaxed);
            case Mode::Freq2Samples: return freq2SamplesRate.load (std::memory_order_relaxed);
            // The other conversions ignore the rate.
            default:                 return 0.0;
        }
    }();

    return convert (m, x, sr);
}

void dynamic::setMode (juce::Identifier, juce::var newValue)
{
    mode.store (getModeNames().indexOf (newValue.toString(), false), std::memory_order_relaxed);
}

void dynamic::initialise (ObjectWithValueTree* node)
{
    modeProperty.initialise (node);
    modeProperty.setCallback ([this] (juce::Identifier id, juce::var v) { setMode (id, v); }, true);
}

void dynamic::prepare (const PrepareSpecs& specs) noexcept
{
    ms2SamplesRate.store (specs.sampleRate, std::memory_order_relaxed);
    samples2MsRate.store (specs.sampleRate, std::memory_order_relaxed);
    freq2SamplesRate.store (specs.sampleRate, std::memory_order_relaxed);
}

} // namespace vantra::conversion_logic
