#pragma once

#include "nodegraph/NodeFactory.h"
#include "nodegraph/data/FlexAhdsrBase.h"

namespace vantra
{
class NodeBase;
}

namespace vantra::envelope
{

/** The "envelope" node family: the node types that turn note events into control signals.
    Its table, in registration order (both lists keep it):

    - "simple_ar": the attack/release envelope, one voice and 256 voices;
    - "ahdsr": the AHDSR envelope, one voice and 256 voices;
    - "flex_ahdsr": the AHDSR with draggable curves and playback modes, one voice and 256;
    - "voice_manager": sends a voice reset when its value falls below 0.5 (one form for all
      networks);
    - "global_mod_gate", "extra_mod_gate": on/off signals while a global or an extra
      modulator of the module plays the voice, one voice and 256;
    - "silent_killer": sends a voice reset once the voice is silent, one voice and 256.

    The three envelopes are modulation-source nodes whose single modulation output never
    fires: their signals leave through the two outputs of their envelope base ("CV", "Gate").
    Each has one display-buffer slot. Their displays are listed with the shared editor map by
    the interface side (installEditors, defined with the displays); the product's editor calls
    it at start-up.

    The lists are filled by the constructor and do not change afterwards.
*/
class Factory : public NodeFactory
{
public:
    /** Applies a value that the user drags on a flexible AHDSR graph to the node's parameter:
        an undoable write of the parameter tree's "Value", which reaches the node through the
        parameter's listener. The node gives the handler its weak reference when it is
        initialised. Message thread.
    */
    class parameter_handler : public kobu::flex_ahdsr_base::DragHandlerBase
    {
    public:
        parameter_handler() = default;
        ~parameter_handler() override;

        /** The node whose parameters the handler sets (null: none). */
        void setNode (NodeBase* node);
        NodeBase* getNode() const;

        /** False without a living node or for an index that is not a parameter of it. */
        bool setParameterValue (int index, double value) override;

    private:
        juce::WeakReference<NodeBase> node;
    };

    explicit Factory (DspNetwork* network);

    juce::Identifier getId() const override;

    /** The family's node ids in the order of its table. */
    static juce::StringArray getNodeIds();

    /** Lists the envelope displays with the shared editor map (interface side, once). */
    static void installEditors();
};

} // namespace vantra::envelope
