/*
 * Computes the value each clone gets from its index, the clone count, the input and a gamma, under
 * one of nine distributions. The static getValue() does the arithmetic and keeps no state apart
 * from the counter behind the random mode. initialise() ties the node's property to setMode(),
 * which stores the index that the member getValue() passes on.
 */
#include "nodegraph/control/duplilogic/dynamic.h"

#include <cmath>

namespace vantra::duplilogic
{

namespace
{
    /** A uniform number in [0, 1) from a generator made for this call. Its seed mixes a
        shared counter with the clock, so that calls of different threads at the same time
        still differ and no generator is shared between threads.
    */
    double nextRandom() noexcept
    {
        static std::atomic<juce::uint64> counter { 0 };

        juce::Random r (1);
        // The step is odd, so the counter passes through all 64-bit values before one repeats.
        r.combineSeed ((juce::int64) counter.fetch_add (0x9e3779b97f4a7c15ull, std::memory_order_relaxed));
        r.combineSeed (juce::Time::getHighResolutionTicks());
        return r.nextDouble();
    }
} // namespace

dynamic::dynamic() = default;
dynamic::~dynamic() = default;

const juce::StringArray& dynamic::getModeNames()
{
    // The order must match the Mode enum, since setMode() stores the position in this list as the
    // mode.
    static const juce::StringArray names { "Spread", "Scale", "Harmonics", "Random", "Triangle",
                                           "Fixed", "Nyquist", "Ducker", "Toggle" };
    return names;
}

double dynamic::getValue (unsigned int mode, int i, int n, double v, double g) noexcept
{
    const auto index = (double) i;
    const auto count = (double) n;

    switch (mode)
    {
        case Spread:
        {
            // A single clone would divide 0 by 0 below, so it gets the centre; Scale, Random and
            // Triangle treat this case separately too.
            if (n == 1)
                return 0.5;

            auto x = index / (count - 1.0) - 0.5;

            // The bend keeps the ends and the centre: with a gamma of 1, x = 0.5 stays 0.5 while
            // 0.25 becomes about 0.354.
            if (g != 0.0)
                x = (1.0 - g) * x + g * 0.5 * std::sin (juce::MathConstants<double>::pi * x);

            return x * v + 0.5;
        }

        case Scale:
        {
            if (n == 1)
                return v;

            const auto x = v * (index / (count - 1.0));
            return g == 1.0 ? x : std::pow (x, g + 1.0);
        }

        case Harmonics:
            return v * (index + 1.0);

        case Random:
        {
            const auto r = nextRandom();
            const auto base = n == 1 ? 0.5 : index / (count - 1.0);
            return juce::jlimit (0.0, 1.0, base + v * (2.0 * r - 1.0));
        }

        case Triangle:
        {
            if (n == 1)
                return 1.0;

            // t is the distance from the middle, 1 at both ends: five clones give 1, 0.5, 0, 0.5,
            // 1.
            auto t = 2.0 * std::abs (index / (count - 1.0) - 0.5);

            if (g != 0.0)
            {
                const auto s = std::sin (juce::MathConstants<double>::pi * t * 0.5);
                t = (1.0 - g) * t + g * s * s;
            }

            return 1.0 - t * v;
        }

        case Fixed:
            return v;

        case Nyquist:
        {
            const auto h = v * (index + 1.0);
            // The divisor is negative, so f falls as h rises and reaches 0 at h = 1. With gamma 0,
            // v = 0.25 and i = 1, h is 0.5, f is 0.5 and the result 0.5. The limit of -0.01 keeps
            // the divisor away from zero.
            const auto d = g < 0.99 ? g - 1.0 : -0.01;
            const auto f = juce::jlimit (0.0, 1.0, (h - 1.0) / d);
            return juce::jlimit (0.0, 1.0, (3.0 - 2.0 * f) * f * f);
        }

        case Ducker:
        {
            // Four clones get 0.25 each; a gamma of 0.5 raises that to 0.5, a gamma of 1 to 1.
            const auto b = n >= 2 ? 1.0 / count : 1.0;
            return g == 0.0 ? b : std::pow (b, 1.0 - g);
        }

        case Toggle:
            // With four clones and v = 0.5, clones 0 to 2 are on; clone 0 is still on at v = 0.
            return index / count <= v ? 1.0 : 0.0;

        // An unknown mode text is stored as -1, which becomes a huge unsigned number and ends
        // here.
        default:
            return 0.0;
    }
}

void dynamic::initialise (ObjectWithValueTree* node)
{
    mode.initialise (node);
    mode.setCallback ([this] (juce::Identifier id, juce::var v) { setMode (id, v); }, true);
}

void dynamic::setMode (const juce::Identifier&, const juce::var& newValue)
{
    modeIndex.store (getModeNames().indexOf (newValue.toString()), std::memory_order_relaxed);
}

} // namespace vantra::duplilogic
