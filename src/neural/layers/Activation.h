/*
 * Maps activation names to kinds and back, and applies a kind to a buffer in place. Layers keep
 * the kind they were built with and call apply() on their finished output, so no name is looked up
 * while frames run. There is no state; every function is static.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <Eigen/Core>

#include <cmath>

namespace kobu::nn
{

/** The element-wise non-linearities of the layers. */
struct Activation
{
    enum class Kind
    {
        none,
        tanh,
        relu,
        sigmoid,
        elu,
        softmax
    };

    /** The kind for a name as the model documents write it ("" or "linear" for none); false
        for a name we do not know.
    */
    static bool fromName (const juce::String& name, Kind& kind) noexcept
    {
        if (name.isEmpty() || name == "linear")  { kind = Kind::none; return true; }
        if (name == "tanh")                      { kind = Kind::tanh; return true; }
        if (name == "relu")                      { kind = Kind::relu; return true; }
        if (name == "sigmoid")                   { kind = Kind::sigmoid; return true; }
        if (name == "elu")                       { kind = Kind::elu; return true; }
        if (name == "softmax")                   { kind = Kind::softmax; return true; }
        // kind is left untouched here, so a caller must test the result before using it.
        return false;
    }

    static const char* getName (Kind k) noexcept
    {
        switch (k)
        {
            case Kind::tanh:     return "tanh";
            case Kind::relu:     return "relu";
            case Kind::sigmoid:  return "sigmoid";
            case Kind::elu:      return "elu";
            case Kind::softmax:  return "softmax";
            case Kind::none:     break;
        }

        // Kind::none breaks out of the switch to here; fromName() accepts this text, so the name
        // survives a round trip.
        return "linear";
    }

    static float sigmoid (float x) noexcept     { return 1.0f / (1.0f + std::exp (-x)); }

    /** Applies the kind to n values in place. */
    static void apply (Kind k, float* x, int n) noexcept
    {
        switch (k)
        {
            case Kind::none:     return;
            case Kind::tanh:     Eigen::Map<Eigen::ArrayXf> (x, n) = Eigen::Map<Eigen::ArrayXf> (x, n).tanh(); return;
            case Kind::relu:     for (int i = 0; i < n; ++i) x[i] = x[i] > 0.0f ? x[i] : 0.0f; return;
            case Kind::sigmoid:  for (int i = 0; i < n; ++i) x[i] = sigmoid (x[i]); return;
            case Kind::elu:      for (int i = 0; i < n; ++i) x[i] = x[i] > 0.0f ? x[i] : std::exp (x[i]) - 1.0f; return;
            case Kind::softmax:
            {
                // x[0] is read next, so an empty buffer has to leave here.
                if (n <= 0)
                    return;

                float m = x[0], sum = 0.0f;

                for (int i = 1; i < n; ++i)
                    m = juce::jmax (m, x[i]);

                // With finite input, subtracting the maximum keeps every exponent at or below 0,
                // so exp() cannot overflow and sum is at least 1: { 1000, 1000 } becomes { 1, 1 },
                // then { 0.5, 0.5 }.
                for (int i = 0; i < n; ++i)
                    sum += (x[i] = std::exp (x[i] - m));

                for (int i = 0; i < n; ++i)
                    x[i] /= sum;

                return;
            }
        }
    }
};

} // namespace kobu::nn
