#pragma once

#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/math/Operations.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

namespace vantra::math
{

/** The part of every operator node that does not depend on the voice count: a node object
    (editors and compiled networks refer to it weakly as a mothernode) whose construction enters
    the operation's id under "IsPolyphonic".
*/
template <typename Op>
class OpNodeBase : public mothernode,
                   public polyphonic_base
{
public:
    OpNodeBase() : polyphonic_base (Op::id) {}
};

/** A node that applies one fixed per-sample operation (Op, one of math::Operations) to every
    channel of the signal, with one parameter, "Value", which the operation may use.

    With NumVoices 256 the Value is kept per voice: set while a voice renders it changes that
    voice's value; set outside any voice (or before prepare) it changes every voice's. The value
    is never clamped to the parameter's range.

    Compiled networks hold it as a member; an opaque node holds the one-voice form inline.
*/
template <typename Op, int NumVoices>
class OpNode : public OpNodeBase<Op>
{
public:
    static_assert (NumVoices == 1 || Op::hasPolyphonicForm, "this operation has only a one-voice form");

    static constexpr bool isPolyphonic()            { return NumVoices > 1; }
    static juce::String getDescription()            { return Op::description; }

    void prepare (PrepareSpecs specs) noexcept      { value.prepare (specs); }
    void reset() noexcept {}

    template <typename PD>
    void process (PD& d) noexcept
    {
        const auto v = value.get();

        for (int c = 0; c < d.numChannels; ++c)
            Op::applyBlock (d.channels[c], d.numSamples, v);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        const auto v = value.get();

        for (auto& s : frame)
            Op::applySample (s, v);
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        static_assert (P == 0, "an operator node has one parameter");
        const auto f = (float) v;
        value.forEach ([f] (float& element) { element = f; });
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<OpNode> b (*this, list);
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, Op::defaultValue);
    }

    /** The Value of a voice (0 for the one-voice form). */
    float getValue (int voice) noexcept             { return value[voice]; }

private:
    PolyData<float, NumVoices> value;
};

} // namespace vantra::math
