#pragma once

#include "nodegraph/core/Error.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"

#include <juce_core/juce_core.h>

namespace vantra::core
{

/** "faust": the place of the Faust node in a build without Faust.

    A network that holds one still loads: the node has no parameters and no description, lets
    the audio pass and sends nothing, and preparing it fails with the error that tells the user
    why ("Faust is disabled. Enable faust and recompile KOBU."), which the network shows on the
    node.
*/
class faust
{
public:
    static juce::String getDescription()            { return {}; }

    [[noreturn]] void prepare (PrepareSpecs)        { Error::throwError (Error::FaustDisabled); }
    void reset() noexcept {}

    template <typename PD>
    void process (PD&) noexcept {}

    template <typename FD>
    void processFrame (FD&) noexcept {}
};

} // namespace vantra::core
