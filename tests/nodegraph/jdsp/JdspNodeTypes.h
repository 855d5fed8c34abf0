/*
 * Supplies the table of node kinds that the range and realtime tests loop over. Each row pairs a
 * printable name, used in failure traces, with a function that builds the node inside an
 * OpaqueNode the caller owns. Callers run create on a fresh OpaqueNode first, then prepare it,
 * passing a PolyHandler when isPoly is set. A new row is picked up by those loops without further
 * changes.
 */
#pragma once

#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/fx/reverb.h"
#include "nodegraph/jdsp/jchorus.h"
#include "nodegraph/jdsp/jdelay_base.h"
#include "nodegraph/jdsp/jpanner.h"

namespace vantra::jdsp_tests
{

/** Every node class of the jdsp family and the reverb, by name, made in an opaque node. */
struct JdspNodeType
{
    using CreateFunction = void (*) (OpaqueNode&);

    const char* name;
    CreateFunction create;
};

// Each instantiation is a plain function with the same signature, so unrelated node classes fit in
// one array.
template <typename T>
void createInOpaqueNode (OpaqueNode& n)   { n.create<T>(); }

namespace interpolation = juce::dsp::DelayLineInterpolationTypes;

template <typename I, int NV>
using DelayNode = jdsp::jdelay_base<juce::dsp::DelayLine<float, I>, NV>;

inline const JdspNodeType jdspNodeTypes[] = {
    { "jchorus", createInOpaqueNode<jdsp::jchorus> },
    { "jpanner", createInOpaqueNode<jdsp::jpanner<1>> },
    { "jpanner, 256 voices", createInOpaqueNode<jdsp::jpanner<256>> },
    { "jdelay", createInOpaqueNode<DelayNode<interpolation::Linear, 1>> },
    { "jdelay, 256 voices", createInOpaqueNode<DelayNode<interpolation::Linear, 256>> },
    { "jdelay_thiran", createInOpaqueNode<DelayNode<interpolation::Thiran, 1>> },
    { "jdelay_thiran, 256 voices", createInOpaqueNode<DelayNode<interpolation::Thiran, 256>> },
    { "jdelay_cubic", createInOpaqueNode<DelayNode<interpolation::Lagrange3rd, 1>> },
    { "jdelay_cubic, 256 voices", createInOpaqueNode<DelayNode<interpolation::Lagrange3rd, 256>> },
    { "fx.reverb", createInOpaqueNode<fx::reverb> },
};

} // namespace vantra::jdsp_tests
