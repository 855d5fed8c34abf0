#pragma once

#include "nodegraph/envelope/mod_voice_checker_base.h"

namespace vantra::envelope
{

/** "envelope.extra_mod_gate": 1 while the extra modulator chain in slot "Index" of the module
    that hosts the network plays the voice, 0 once it has finished it (extra-modulator source:
    kind 5, hash 5000).
*/
template <int NV>
class extra_mod_gate : public mod_voice_checker_base<NV, 5000, 5>
{
public:
    extra_mod_gate() : mod_voice_checker_base<NV, 5000, 5> ("extra_mod_gate") {}

    static juce::String getDescription()            { return "Sends a On-Off modulation signal while the extra modulator is active."; }
};

} // namespace vantra::envelope
