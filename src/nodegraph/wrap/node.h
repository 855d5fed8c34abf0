#pragma once

#include "nodegraph/core/NodeTraits.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/modulation/ParameterProperties.h"
#include "nodegraph/parameter/Definition.h"

#include <iterator>
#include <utility>

namespace vantra::wrap
{

/** The wrapper that makes a compiled network class a node of its own: the network instance
    with its parameter list and its modulation properties.

    The network class N derives from a container::chain and carries two constant streams,
    each an array of 32-bit words whose low 16 bits hold two bytes (the first in the low
    half):

    - N::parameterDescriptors: the descriptor stream of its parameters (parameter::Descriptor);
    - N::modulationProperties: the modulation-properties stream (modulation::ParameterProperties).

    It takes no external data.
*/
template <typename N>
struct node
{
    static constexpr int NumChannels = NodeTraits::getFixedChannelAmount<N>();
    static constexpr int NumParameters = N::NumParameters;

    static constexpr bool isPolyphonic()            { return NodeTraits::isPolyphonic<N>(); }
    static constexpr bool isProcessingKobuEvent()   { return NodeTraits::isProcessingKobuEvent<N>(); }
    static constexpr bool hasTail()                 { return NodeTraits::hasTail<N>(); }

    /** The bytes of a word stream. */
    static juce::MemoryBlock decodeWords (const int32_t* words, size_t numWords)
    {
        juce::MemoryBlock bytes (numWords * 2);
        auto* b = static_cast<uint8_t*> (bytes.getData());

        for (size_t i = 0; i < numWords; ++i)
        {
            b[2 * i] = (uint8_t) (words[i] & 0xff);
            b[2 * i + 1] = (uint8_t) ((words[i] >> 8) & 0xff);
        }

        return bytes;
    }

    /** One record per parameter in index order, each with the defaults ("plainUnNamed",
        0 ... 1, index -1) and the setter of its connection; then the descriptors of the stream
        overwrite the records of their indices (an index without a parameter is ignored).
    */
    static void fillParameters (juce::Array<parameter::Definition>& list, N& network)
    {
        addDefaultParameters (list, network, std::make_index_sequence<(size_t) NumParameters>());

        const auto bytes = decodeWords (N::parameterDescriptors, std::size (N::parameterDescriptors));

        for (const auto& d : parameter::Descriptor::readAll (bytes))
            if (juce::isPositiveAndBelow (d.index, list.size()))
                list.getReference (d.index).descriptor = d;
    }

    static void readModulationStream (modulation::ParameterProperties& p)
    {
        const auto bytes = decodeWords (N::modulationProperties, std::size (N::modulationProperties));
        p.readFromStream (bytes.getData(), bytes.getSize());
    }

    void createParameters (juce::Array<parameter::Definition>& list)   { fillParameters (list, obj); }
    void readModulationProperties (modulation::ParameterProperties& p) { readModulationStream (p); }

    void prepare (PrepareSpecs specs)               { obj.prepare (specs); }
    void reset()                                    { obj.reset(); }

    template <typename PD>
    void process (PD& data)                         { obj.process (data); }

    template <typename FD>
    void processFrame (FD& frame)                   { obj.processFrame (frame); }

    void handleKobuEvent (kobu::KobuEvent& e)       { NodeTraits::forwardEvent (obj, e); }
    void initialise (void* ownerNode)               { NodeTraits::forwardInitialise (obj, ownerNode); }
    void connectToRuntimeTarget (bool shouldAdd, const kobu::runtime_target::connection& c) requires (NodeTraits::hasRuntimeTargets<N>())
    {
        NodeTraits::forwardRuntimeConnection (obj, shouldAdd, c);
    }

    /** Compiled networks take no complex data. */
    void setExternalData (const void*, int) noexcept {}

    template <int P>
    void setParameter (double v)                    { obj.template setParameter<P> (v); }

    N& getObject() noexcept                         { return obj; }

    N obj;

private:
    template <size_t... I>
    static void addDefaultParameters (juce::Array<parameter::Definition>& list, N& network, std::index_sequence<I...>)
    {
        (list.add (makeDefault<(int) I> (network)), ...);
    }

    template <int I>
    static parameter::Definition makeDefault (N& network)
    {
        parameter::Definition d;
        d.descriptor.setId ("plainUnNamed");
        d.setterObject = &network;
        d.setter = [] (void* o, double v) { static_cast<N*> (o)->template setParameter<I> (v); };
        return d;
    }
};

} // namespace vantra::wrap
