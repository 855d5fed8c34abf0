#pragma once

#include "nodegraph/envelope/mod_voice_checker_base.h"

namespace vantra::envelope
{

/** "envelope.global_mod_gate": 1 while the global modulator in slot "Index" of a global
    modulator container plays the voice, 0 once it has finished it (global-modulator source:
    kind 4, hash 1).
*/
template <int NV>
class global_mod_gate : public mod_voice_checker_base<NV, 1, 4>
{
public:
    global_mod_gate() : mod_voice_checker_base<NV, 1, 4> ("global_mod_gate") {}

    static juce::String getDescription()            { return "Sends a On-Off modulation signal while the global modulator is active."; }
};

} // namespace vantra::envelope
