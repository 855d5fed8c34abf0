#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace vantra
{

/** A streaming resampler of one channel for the repitch container: it reads an input array
    and writes an output array of another length, stepping through the input by a given number
    of input samples per output sample, and keeps its state (a short history, the fractional
    position and the write index) from call to call.

    It holds the state of each of its three qualities: Catmull-Rom cubic (a history of 4),
    linear (2) and none, a sample and hold (1); only the quality in use advances. Input that a
    call does not read is dropped; input that it runs out of reads as 0.

    @code
    RepitchResampler r;
    r.process (input, 512, output, 341, 512.0 / 341.0);
    @endcode

    Never allocates; the state is a few values.
*/
class RepitchResampler
{
public:
    enum Quality
    {
        cubic = 0,
        linear,
        none,
        numQualities
    };

    /** The quality in use (a value outside the three leaves the state as it is, and the
        resampler then writes silence).
    */
    void setQuality (int newQuality) noexcept               { quality = newQuality; }
    int getQuality() const noexcept                         { return quality; }

    /** Resets the state of the quality in use: a silent history, position 1, write index 0. */
    void reset() noexcept
    {
        switch (quality)
        {
            case cubic:  cubicState.reset(); break;
            case linear: linearState.reset(); break;
            case none:   noneState.reset(); break;
            default:     break;
        }
    }

    /** Resets the state of one quality. */
    void reset (int qualityToReset) noexcept
    {
        const auto previous = quality;
        quality = qualityToReset;
        reset();
        quality = previous;
    }

    /** Writes numOutputs samples from up to numInputs samples, step input samples per output. */
    void process (const float* input, int numInputs, float* output, int numOutputs, double step) noexcept
    {
        switch (quality)
        {
            case cubic:  cubicState.process (input, numInputs, output, numOutputs, step); break;
            case linear: linearState.process (input, numInputs, output, numOutputs, step); break;
            case none:   noneState.process (input, numInputs, output, numOutputs, step); break;
            default:     juce::FloatVectorOperations::clear (output, numOutputs); break;
        }
    }

private:
    template <int K>
    struct State
    {
        void reset() noexcept
        {
            history.fill (0.0f);
            position = 1.0;
            writeIndex = 0;
        }

        void process (const float* input, int available, float* output, int numOutputs, double step) noexcept
        {
            int next = 0;
            bool exhausted = available < 1;

            auto push = [&]
            {
                if (exhausted)
                {
                    history[(size_t) writeIndex] = 0.0f;
                }
                else
                {
                    history[(size_t) writeIndex] = input[next++];

                    if (available < 2)
                        exhausted = true;
                }

                --available;
                writeIndex = (writeIndex + 1) % K;
            };

            if (step < 1.0)
            {
                for (int i = 0; i < numOutputs; ++i)
                {
                    if (position >= 1.0)
                    {
                        push();
                        position -= 1.0;
                    }

                    output[i] = interpolate ((float) position);
                    position += step;
                }
            }
            else
            {
                for (int i = 0; i < numOutputs; ++i)
                {
                    while (position < step)
                    {
                        push();
                        position += 1.0;
                    }

                    position -= step;
                    output[i] = interpolate (juce::jmax (0.0f, (float) (1.0 - position)));
                }
            }
        }

        /** The history from the write index on: the oldest sample first. */
        float y (int j) const noexcept                      { return history[(size_t) ((writeIndex + j) % K)]; }

        float interpolate (float t) const noexcept
        {
            if constexpr (K == 4)
            {
                const auto y0 = y (0), y1 = y (1), y2 = y (2), y3 = y (3);
                const auto c1 = 0.5f * (y2 - y0);
                const auto c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
                const auto c3 = 1.5f * (y1 - y2) + 0.5f * (y3 - y0);
                return ((c3 * t + c2) * t + c1) * t + y1;
            }
            else if constexpr (K == 2)
            {
                return (1.0f - t) * y (0) + t * y (1);
            }
            else
            {
                juce::ignoreUnused (t);
                return history[0];
            }
        }

        std::array<float, (size_t) K> history {};
        double position = 1.0;
        int writeIndex = 0;
    };

    int quality = cubic;
    State<4> cubicState;
    State<2> linearState;
    State<1> noneState;
};

} // namespace vantra
