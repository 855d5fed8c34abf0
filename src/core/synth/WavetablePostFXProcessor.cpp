#include "core/synth/WavetablePostFXProcessor.h"

#include <cmath>

namespace kobu
{

double WavetablePostFXProcessor::getValue (double position) const
{
    double v = position;

    if (table != nullptr)
    {
        constexpr int size = SampleLookupTable::sampleLookupTableSize;
        const auto* values = table->getReadPointer();
        const double x = position * (double) size;

        if (x >= (double) (size - 1))
            v = values[size - 1];
        else
        {
            const int i = juce::jmax (0, (int) x);
            const double f = x - (double) i;
            v = (1.0 - f) * values[i] + f * values[i + 1];
        }

        v = juce::jlimit (0.0, 1.0, v);
    }

    if (raw)
        return v;

    const double g = inverted ? 1.0 - v : v;

    if (skew != 1.0)
        return minimum + (maximum - minimum) * std::exp (std::log (g) / skew);

    v = minimum + (maximum - minimum) * g;

    if (step != 0.0)
        v -= std::fmod (v, step);

    return v;
}

} // namespace kobu
