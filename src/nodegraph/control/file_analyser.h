#pragma once

#include "nodegraph/control/pimpl/no_mod_normalisation.h"
#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/control/pimpl/templated_mode.h"
#include "nodegraph/data/DataBase.h"

namespace vantra::control
{

/** "control.file_analyser": whenever the audio data of its slot arrives (a file is loaded, or
    the data changes), measures it with its Analyser (the peak level, the pitch in Hz or the
    length in ms) and sends the result, unnormalised, through its output. A result of 0 is
    not sent: the targets keep their values (a silent file in "Peak" mode sends nothing). Empty
    data (no object, no samples, no channels) is not analysed.

    Nothing happens on the audio thread: the analysis runs on the thread that delivers the
    data, under the data object's write lock, and may allocate ("Pitch").

    P is the output: a parameter::dynamic_base_holder in a network that runs from its
    description, a fixed connection in a compiled network. Analyser provides getValue (data)
    and optionally initialise (owner node); file_analysers::peak and its siblings are the
    fixed modes of compiled networks.
*/
template <typename P, typename Analyser>
class file_analyser : public data::base,
                      public pimpl::no_processing,
                      public pimpl::templated_mode,
                      public pimpl::no_mod_normalisation,
                      public pimpl::parameter_node_base<P>
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("file_analyser");
        return id;
    }

    file_analyser()
        : no_processing (getStaticId()),
          templated_mode (getStaticId(), "file_analysers"),
          no_mod_normalisation (getStaticId(), {}),
          pimpl::parameter_node_base<P> (getStaticId())
    {}

    static juce::String getDescription()            { return "Extracts file information (pitch, length, etc) and sends it as modulation signal on file load"; }
    static constexpr bool isNormalisedModulation()  { return false; }

    void initialise (void* ownerNode) override
    {
        if constexpr (requires (Analyser& a, void* n) { a.initialise (n); })
            analyser.initialise (ownerNode);
    }

    void setExternalData (const brel::ExternalData& d, int slotIndex) override
    {
        if (d.dataType == brel::ExternalData::DataType::numDataTypes || d.numSamples <= 0 || d.numChannels == 0 || d.data == nullptr)
            return;

        data::base::setExternalData (d, slotIndex);
        const double value = analyser.getValue (d);

        if (value != 0.0)
            this->p.call (value);
    }

    Analyser analyser;
};

} // namespace vantra::control
