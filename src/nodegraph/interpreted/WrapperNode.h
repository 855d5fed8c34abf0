#pragma once

#include "nodegraph/NodeBase.h"

#include <functional>

namespace juce { class Component; }
namespace kobu { class PooledUIUpdater; }

namespace vantra
{

class OpaqueNodeDataHolder;

/** A node that wraps one compiled object and may show an extra editor component for it.

    The editor side installs extraComponentFunction (the engine never makes components
    itself); it is called with the object's address (plus extraComponentObjectOffset) and the
    UI updater.
*/
class WrapperNode : public NodeBase
{
public:
    using ExtraComponentFunction = std::function<juce::Component* (void* object, kobu::PooledUIUpdater* updater)>;

    WrapperNode (DspNetwork* network, juce::ValueTree nodeTree) : NodeBase (network, std::move (nodeTree)) {}
    ~WrapperNode() override = default;

    /** The wrapped object's address. */
    virtual void* getObjectPtr() = 0;

    /** Hands a frame of one or two channels to the mono or stereo frame call; other channel
        counts leave the frame as it is (compiled objects have frame entries for those two).
    */
    void processFrame (float* frame, int numChannels) override
    {
        if (numChannels == 1)
            processMonoFrame (*reinterpret_cast<span<1>*> (frame));
        else if (numChannels == 2)
            processStereoFrame (*reinterpret_cast<span<2>*> (frame));
    }

    /** Connects the target to the switch target whose index the source gives (a
        "Connection" in its "Connections"); an index without a switch target gives a
        connection object that is not connected.
    */
    juce::var addModulationConnection (const juce::var& source, Parameter* target) override;

    /** Makes the extra component (null when the type has none). */
    juce::Component* createExtraComponent (kobu::PooledUIUpdater* updater)
    {
        if (! extraComponentFunction)
            return nullptr;

        return extraComponentFunction (static_cast<char*> (getObjectPtr()) + extraComponentObjectOffset, updater);
    }

    /** The editors that the UI side installs at start-up (the engine makes no components):
        the editor of a compiled node's complex data, and the modulation dragger of a node
        with a modulation output. Either may be empty.
    */
    struct EditorCreators
    {
        std::function<juce::Component* (OpaqueNodeDataHolder& holder, kobu::PooledUIUpdater* updater, bool addDragger)> dataEditor;
        std::function<juce::Component* (WrapperNode& node, kobu::PooledUIUpdater* updater)> modulationDragger;
    };

    static void setEditorCreators (EditorCreators creators);
    static EditorCreators getEditorCreators();

    ExtraComponentFunction extraComponentFunction;
    int64_t extraComponentObjectOffset = 0;
    int extraComponentSize[2] { -1, -1 };
};

} // namespace vantra
