/*
 * Binds the names a script can call to lambdas that unpack an argument array, call the network and
 * wrap the result in a var. The lambdas capture this, so they must not be called once the network
 * is gone. When a node cannot be created, reportScriptCreationFailure hands the holder the text
 * that createNode left in lastCreationError; processBlock throws a juce::String instead.
 */
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkHelpers.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

#include "frontend/controller/MainController.h"
#include "nodegraph/analyse/Factory.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/container/NodeContainerFactory.h"
#include "nodegraph/control/Factory.h"
#include "nodegraph/core/Factory.h"
#include "nodegraph/dynamics/Factory.h"
#include "nodegraph/envelope/Factory.h"
#include "nodegraph/filters/Factory.h"
#include "nodegraph/fx/Factory.h"
#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/jdsp/Factory.h"
#include "nodegraph/math/Factory.h"
#include "nodegraph/network/DynamicParameterModulationProperties.h"
#include "nodegraph/routing/Factory.h"

#include <algorithm>
#include <optional>

/*  The methods the network offers to scripts.
*/

namespace vantra
{

//==============================================================================
void DspNetwork::registerScriptMethods()
{
    auto& m = scriptMethods;

    // No lambda here reads a past the number given beside its name; the two must stay in step when
    // an argument is added.
    m.addMethod ("processBlock", 1, [this] (const juce::var* a)
    {
        auto* list = a[0].getArray();

        if (list == nullptr)
            return juce::var::undefined();

        std::array<float*, maxChannels> buffers {};
        std::array<int, maxChannels> sizes {};
        int numBuffers = 0;

        for (const auto& element : *list)
        {
            if (auto* b = ScriptMethodTable::FloatBuffer::fromVar (element))
            {
                if (numBuffers >= maxChannels)
                {
                    // Past the limit only the count goes on: the writes stay inside the arrays,
                    // and the error below can name the full number, such as maxChannels + 2.
                    ++numBuffers;
                    continue;
                }

                buffers[(size_t) numBuffers] = b->getChannelData();
                sizes[(size_t) numBuffers] = b->getNumSamples();
                ++numBuffers;
            }
        }

        if (numBuffers > maxChannels)
            throw juce::String ("Too many buffers: " + juce::String (numBuffers) + " (at most " + juce::String (maxChannels) + " channels)");

        // The first buffer's length is the measure for the others. With one buffer or none there
        // is nothing to compare, and the call goes on to processBlock.
        for (int i = 1; i < numBuffers; ++i)
            if (sizes[(size_t) i] != sizes[0])
                throw juce::String ("Buffer mismatch");

        // This waits for the checks above, so a call they refuse leaves the buffers' state alone.
        // It comes before the processing, so the buffers stay marked even if that fails.
        for (const auto& element : *list)
            if (auto* b = ScriptMethodTable::FloatBuffer::fromVar (element))
                b->markAsNotClear();

        if (auto r = processBlock (buffers.data(), sizes.data(), numBuffers); r.failed())
            throw r.getErrorMessage();

        return juce::var::undefined();
    });

    m.addMethod ("prepareToPlay", 2, [this] (const juce::var* a)
    {
        prepareToPlay ((double) a[0], (double) a[1]);
        return juce::var::undefined();
    });

    m.addMethod ("create", 2, [this] (const juce::var* a)
    {
        // An empty id lets create() derive one: container.chain gives chain, or chain1 if the
        // network has a root and chain is taken. An id that is already in use returns the existing
        // node, whatever its path.
        auto* node = create (a[0].toString(), a[1].toString());

        if (node == nullptr)
            reportScriptCreationFailure (a[0].toString());

        return NetworkHelpers::toVar (node);
    });

    m.addMethod ("createAndAdd", 3, [this] (const juce::var* a)
    {
        // An existing node with this id is not built again, but setParent is still called on it
        // with the new parent.
        auto* node = createAndAdd (a[0].toString(), a[1].toString(), a[2]);

        if (node == nullptr)
            reportScriptCreationFailure (a[0].toString());

        return NetworkHelpers::toVar (node);
    });

    m.addMethod ("get", 1, [this] (const juce::var* a) { return get (a[0]); });

    m.addMethod ("setForwardControlsToParameters", 1, [this] (const juce::var* a)
    {
        setForwardControlsToParameters ((bool) a[0]);
        return juce::var::undefined();
    });

    m.addMethod ("setParameterDataFromJSON", 1, [this] (const juce::var* a) { return juce::var (setParameterDataFromJSON (a[0])); });
    m.addMethod ("createTest", 1, [] (const juce::var*) { return juce::var(); });

    m.addMethod ("clear", 2, [this] (const juce::var* a)
    {
        // With both flags the chain is emptied first, so the nodes taken out of it can then count
        // as unused. On the audio thread the deletion is left to the message thread.
        clear ((bool) a[0], (bool) a[1]);
        return juce::var::undefined();
    });

    // Nothing is reported here, because createFromJSONAtDepth already reports a node it cannot
    // create, with that node's own path, which may be a nested child's.
    m.addMethod ("createFromJSON", 2, [this] (const juce::var* a) { return createFromJSON (a[0], a[1]); });
    m.addMethod ("undo", 0, [this] (const juce::var*) { return juce::var (undo()); });
}

// Call this right after the failure: the next successful createNode empties lastCreationError, and
// only the general text with the path would be left.
void DspNetwork::reportScriptCreationFailure (const juce::String& path)
{
    auto* h = holder.get();

    if (h == nullptr)
        return;

    h->reportNodeCreationFailure (lastCreationError.isNotEmpty() ? lastCreationError
                                                                  : "Can't create node with factory path `" + path + "`");
}

} // namespace vantra
