#pragma once

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/parameter/Definition.h"

#include <array>
#include <type_traits>

namespace vantra::core
{

/** Runs a compiled expression class on every sample that passes: a waveshaper whose curve is
    the expression's.

    The expression class Expression offers

    @code
    float op (int channel, float input) noexcept;   // one sample of one channel
    @endcode

    and, when it has state or a control, any of prepare (PrepareSpecs), reset(),
    setParameter<P> (double) and createParameters (list), which the shaper forwards. A block
    is shaped channel by channel (every sample of channel 0, then of channel 1, ...), a frame
    sample by sample, so an expression that keeps state per channel advances it once per
    sample of that channel either way.

    An expression may also offer processChannel (int channel, float* samples, int numSamples):
    a block then hands it each channel's samples whole, which it must shape exactly as
    op() would one after the other (a loop that the compiler can vectorise, say).

    Making one enters "brel_shaper" under "TemplateArgumentIsPolyphonic" in the node property
    registry (once).
*/
template <typename Expression>
class brel_shaper
{
public:
    static juce::Identifier getStaticId()           { return "brel_shaper"; }

    brel_shaper()
    {
        if (! NodePropertyRegistry::hasProperty (getStaticId(), "TemplateArgumentIsPolyphonic"))
            NodePropertyRegistry::addNodeWithProperty (getStaticId(), "TemplateArgumentIsPolyphonic");
    }

    void prepare (PrepareSpecs specs)
    {
        if constexpr (requires { expression.prepare (specs); })
            expression.prepare (specs);
    }

    void reset() noexcept
    {
        if constexpr (requires { expression.reset(); })
            expression.reset();
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        for (int c = 0; c < d.numChannels; ++c)
        {
            auto* samples = d.channels[c];

            if constexpr (requires { expression.processChannel (c, samples, d.numSamples); })
            {
                expression.processChannel (c, samples, d.numSamples);
            }
            else
            {
                for (int i = 0; i < d.numSamples; ++i)
                    samples[i] = expression.op (c, samples[i]);
            }
        }
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        for (int c = 0; c < (int) frame.size(); ++c)
            frame[(size_t) c] = expression.op (c, frame[(size_t) c]);
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (requires { expression.template setParameter<P> (v); })
            expression.template setParameter<P> (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        if constexpr (requires { expression.createParameters (list); })
            expression.createParameters (list);
    }

    Expression& getExpression() noexcept            { return expression; }

private:
    Expression expression;
};

} // namespace vantra::core
