#pragma once

#include "nodegraph/core/PolyHandler.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/mothernode.h"

namespace vantra::envelope
{

/** The common part of the nodes that end voices early ("voice_manager", "silent_killer"):
    it keeps the voice handler of the last prepare, through which the nodes ask the owner's
    voice resetter to end the voice being rendered, and which their editor reads to show how
    many voices the resetter reports as active.

    A node that was never prepared has no handler and sends nothing.
*/
class voice_manager_base : public mothernode
{
public:
    ~voice_manager_base() override = default;

    virtual void prepare (PrepareSpecs specs)
    {
        voiceHandler = specs.voiceHandler;
    }

    /** The handler of the last prepare (null before the first). */
    brel::Types::PolyHandler* getVoiceHandler() const noexcept  { return voiceHandler; }

protected:
    /** Asks for the end of the voice being rendered (nothing without a handler). */
    void sendResetForCurrentVoice() const noexcept
    {
        if (voiceHandler != nullptr)
            voiceHandler->sendVoiceResetMessage (false);
    }

    brel::Types::PolyHandler* voiceHandler = nullptr;
};

} // namespace vantra::envelope
