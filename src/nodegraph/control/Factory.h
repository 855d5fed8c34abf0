#pragma once

#include "nodegraph/NodeFactory.h"

namespace vantra::control
{

/** The "control" node family: nodes that carry values rather than audio and send them to the
    parameters their outputs are connected to (tempo sync, timer, crossfader ...), in their
    one-voice and (where they have one) 256-voice forms.

    Its lists are filled by the constructor and do not change afterwards.

    The editors that the family's nodes show come from the interface side: it lists their
    creators with the shared editor map once (installEditors, defined with the editors);
    until it does, the nodes have none.
*/
class Factory : public NodeFactory
{
public:
    explicit Factory (DspNetwork* network);

    juce::Identifier getId() const override;

    /** Lists the creators of the family's editors with the shared editor map, once (message
        thread, at start-up).
    */
    static void installEditors();
};

} // namespace vantra::control
