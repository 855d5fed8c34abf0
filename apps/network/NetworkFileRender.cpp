#include "NetworkFileRender.h"
#include "NetworkFileHolder.h"

#include "../common/MessagePump.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/NetworkFile.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "update/PresetHandler.h"

#include <new>

namespace quillmere::network
{

namespace
{
    /** While a file is loaded, checked or rendered, the boxes that building its nodes shows
        (an unknown node, say) are shown to nobody: what they say is in the network's errors,
        which the tool reports on its own lines. A question is answered as where nobody can
        be asked (OK), a folder choice is cancelled.
    */
    struct SilentDialogs : public kobu::PresetHandler::DialogHandler
    {
        SilentDialogs()              { kobu::PresetHandler::addDialogHandler (this); }
        ~SilentDialogs() override    { kobu::PresetHandler::removeDialogHandler (this); }

        void showMessage (const juce::String&, const juce::String&, int) override {}

        void askYesNo (const juce::String&, const juce::String&, int, kobu::PresetHandler::Answer onAnswer) override
        {
            if (onAnswer)
                onAnswer (true);
        }

        void chooseDirectory (const juce::String&, const juce::File&, kobu::PresetHandler::ChosenFolder onChosen) override
        {
            if (onChosen)
                onChosen ({});
        }
    };

    /** A network file loaded into a holder of its own, on a thread that is the message thread
        of the process (made here when there is none yet), so that what its nodes post for the
        message thread is kept for settle().
    */
    struct LoadedFile
    {
        LoadedFile()    { juce::MessageManager::getInstance(); }

        SilentDialogs dialogs;
        vantra::NodePropertyRegistry::ScopedReference registry;
        NetworkFileHolder holder;
        vantra::DspNetwork* network = nullptr;
    };

    juce::Result load (const juce::File& file, LoadedFile& loaded)
    {
        juce::Result r = juce::Result::ok();
        loaded.network = loaded.holder.loadNetworkFile (file, &r);
        return r;
    }

    /** Prepares the network, turning a failed allocation into an error. */
    juce::Result prepare (vantra::DspNetwork& network, int numChannels, double sampleRate, int blockSize)
    {
        try
        {
            network.setNumChannels (numChannels);
            network.prepareToPlay (sampleRate, blockSize);
        }
        catch (const std::bad_alloc&)
        {
            return juce::Result::fail ("the network " + network.getId() + " can't be prepared at " + juce::String (sampleRate)
                                       + " Hz and " + juce::String (blockSize) + " samples (not enough memory for its buffers)");
        }

        return juce::Result::ok();
    }

    int getNumChannels (const vantra::DspNetwork& network)
    {
        return juce::jlimit (1, vantra::ProcessData::maxChannels, (int) network.getValueTree().getProperty ("CompileChannelAmount", 2));
    }

    /** The errors of the network: the nodes that could not be made, the stored parameter lists
        that differ from their nodes' definitions when asked for, then the nodes' errors, and
        their notices when asked for (each text once).
    */
    juce::Array<std::pair<juce::String, juce::String>> collectErrors (const vantra::DspNetwork& network, bool withParameterLists,
                                                                      bool withNotices)
    {
        juce::Array<std::pair<juce::String, juce::String>> errors;

        for (const auto& e : network.getCreationErrors())
            errors.addIfNotAlreadyThere ({ e.nodeId, e.message });

        if (withParameterLists)
            for (const auto& e : network.getParameterListErrors())
                errors.addIfNotAlreadyThere ({ e.nodeId, e.message });

        const auto& handler = network.getErrorHandler();

        for (const auto& e : handler.getEntries())
            if (auto* node = e.node.get(); node != nullptr && (withNotices || e.stopsProcessing))
                errors.addIfNotAlreadyThere ({ node->getId(), handler.getErrorMessage (e) });

        return errors;
    }

    juce::String toOneLine (const juce::String& text)
    {
        return text.replaceCharacters ("\r\n", "  ");
    }
} // namespace

juce::Result NetworkFileRender::render (const juce::File& file, NetworkRender::Settings& settings,
                                        const juce::AudioBuffer<float>& input, NetworkRender::Result& result)
{
    result = {};

    if (auto r = NetworkRender::checkSettings (settings, input); r.failed())
        return r;

    LoadedFile loaded;

    if (auto r = load (file, loaded); r.failed())
        return r;

    auto& network = *loaded.network;
    auto* root = network.getRootNode();
    settings.networkId = network.getId();
    settle (network);

    if (root == nullptr)
    {
        const auto& problems = network.getCreationErrors();
        return juce::Result::fail (toOneLine ("the network " + settings.networkId + " has no root container"
                                              + (problems.isEmpty() ? juce::String() : ": " + problems.getLast().message)));
    }

    juce::StringArray names;

    for (int i = 0; i < root->getNumParameters(); ++i)
        names.add (root->getParameter (i)->getId());

    for (const auto& [name, value] : settings.parameters)
    {
        auto* p = root->getParameter (name);

        if (p == nullptr)
            return juce::Result::fail ("unknown parameter '" + name + "' of " + settings.networkId + " (valid: "
                                       + (names.isEmpty() ? juce::String ("none") : names.joinIntoString (", ")) + ")");

        const auto range = vantra::RangeHelpers::getDoubleRange (p->getTreeWithValue()).range;

        if (! std::isfinite (value) || value < range.start || value > range.end)
            return juce::Result::fail ("bad value " + juce::String (value) + " for " + name + " (valid: "
                                       + juce::String (range.start) + " to " + juce::String (range.end) + ")");
    }

    int maxBlockSize = 0;

    for (auto b : settings.blockSizes)
        maxBlockSize = juce::jmax (maxBlockSize, b);

    const int numChannels = getNumChannels (network);

    if (auto r = NetworkRender::checkRenderSize (settings, input, numChannels); r.failed())
        return r;

    // The values come before the network is prepared and reset: it starts from them.
    for (const auto& [name, value] : settings.parameters)
        root->getParameter (name)->setValueSync (value);

    if (auto r = prepare (network, numChannels, settings.sampleRate, maxBlockSize); r.failed())
        return r;

    settle (network);

    // A stored parameter list that differs does not stop a render: the node was built and its
    // list completed, and it plays as in a script module. Nor does a notice (a node that goes
    // on with what it has), which a script module plays on with too.
    if (const auto errors = collectErrors (network, false, false); ! errors.isEmpty())
    {
        juce::StringArray texts;

        for (const auto& [node, message] : errors)
            texts.add ("node `" + node + "`: " + message);

        return juce::Result::fail (toOneLine ("the network " + settings.networkId + " can't be prepared: " + texts.joinIntoString ("; ")));
    }

    // A setting that a node drove during a block (a block size, an oversampling factor) waits
    // for the message thread, which this thread is: it is applied before the next block.
    return NetworkRender::renderInBlocks (settings, input, numChannels, result,
                                          [&network] (vantra::ProcessData& data) { network.process (data); },
                                          [&network] { network.applyPendingSetupChanges(); });
}

juce::Result NetworkFileRender::check (const juce::File& file, CheckReport& report)
{
    report = {};
    juce::ValueTree tree;

    if (auto r = vantra::NetworkFile::readFile (file, tree); r.failed())
        return r;

    report = check (tree);
    return juce::Result::ok();
}

NetworkFileRender::CheckReport NetworkFileRender::check (const juce::ValueTree& networkTree)
{
    juce::MessageManager::getInstance();
    SilentDialogs dialogs;
    vantra::NodePropertyRegistry::ScopedReference registry;
    NetworkFileHolder holder;
    CheckReport report;

    auto* network = holder.addNetwork (networkTree);

    if (network == nullptr)
    {
        report.networkId = networkTree["ID"].toString();
        report.errors.add ({ report.networkId, "the network can't be built" });
        return report;
    }

    constexpr int blockSize = 512;
    const int numChannels = getNumChannels (*network);
    report.networkId = network->getId();
    settle (*network);

    if (auto r = prepare (*network, numChannels, 48000.0, blockSize); r.failed())
    {
        report.errors.add ({ report.networkId, r.getErrorMessage() });
        return report;
    }

    settle (*network);

    juce::AudioBuffer<float> silence (numChannels, blockSize);
    silence.clear();

    vantra::ProcessData data;
    data.channels = silence.getArrayOfWritePointers();
    data.numChannels = numChannels;
    data.numSamples = blockSize;
    network->process (data);

    report.errors = collectErrors (*network, true, true);
    return report;
}

void NetworkFileRender::settle (vantra::DspNetwork& network)
{
    for (int turn = 0; turn < maxSettleTurns; ++turn)
    {
        const auto numDelivered = kobu::tool::MessagePump::dispatchPendingMessages();
        const auto numPending = network.getNumPendingCallbacks();

        network.runPendingCallbacks();

        if (numDelivered == 0 && network.getNumPendingCallbacks() >= numPending)
            break;
    }
}

juce::String NetworkFileRender::CheckReport::toJson() const
{
    juce::Array<juce::var> list;

    for (const auto& [node, message] : errors)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("node", node);
        o->setProperty ("message", message);
        list.add (juce::var (o));
    }

    auto* o = new juce::DynamicObject();
    o->setProperty ("network", networkId);
    o->setProperty ("errors", list);
    return juce::JSON::toString (juce::var (o), true);
}

} // namespace quillmere::network
