#include "NetworkFileRender.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ranges/RangeHelpers.h"

namespace quillmere::network
{

namespace
{
    struct FileHolder : public vantra::DspNetwork::Holder
    {
    };

    /** A network file loaded into a holder of its own. */
    struct LoadedFile
    {
        vantra::NodePropertyRegistry::ScopedReference registry;
        FileHolder holder;
        vantra::DspNetwork* network = nullptr;
    };

    juce::Result load (const juce::File& file, LoadedFile& loaded)
    {
        juce::Result r = juce::Result::ok();
        loaded.network = loaded.holder.loadNetworkFile (file, &r);
        return r;
    }

    int getNumChannels (const vantra::DspNetwork& network)
    {
        return juce::jlimit (1, vantra::ProcessData::maxChannels, (int) network.getValueTree().getProperty ("CompileChannelAmount", 2));
    }

    /** Every error of the network: the children that could not be made, then the nodes'. */
    juce::Array<std::pair<juce::String, juce::String>> collectErrors (const vantra::DspNetwork& network)
    {
        juce::Array<std::pair<juce::String, juce::String>> errors;

        for (const auto& e : network.getCreationErrors())
            errors.add ({ e.nodeId, e.message });

        const auto& handler = network.getErrorHandler();

        for (const auto& e : handler.getEntries())
            if (auto* node = e.node.get())
                errors.add ({ node->getId(), handler.getErrorMessage (e) });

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

    if (root == nullptr)
        return juce::Result::fail ("the network " + settings.networkId + " has no root container");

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
    network.setNumChannels (numChannels);
    network.prepareToPlay (settings.sampleRate, maxBlockSize);

    if (const auto errors = collectErrors (network); ! errors.isEmpty())
    {
        juce::StringArray texts;

        for (const auto& [node, message] : errors)
            texts.add ("node `" + node + "`: " + message);

        return juce::Result::fail (toOneLine ("the network " + settings.networkId + " can't be prepared: " + texts.joinIntoString ("; ")));
    }

    for (const auto& [name, value] : settings.parameters)
        root->getParameter (name)->setValueSync (value);

    NetworkRender::renderInBlocks (settings, input, numChannels, result,
                                   [&network] (vantra::ProcessData& data) { network.process (data); });
    return juce::Result::ok();
}

juce::Result NetworkFileRender::check (const juce::File& file, juce::String& json)
{
    LoadedFile loaded;

    if (auto r = load (file, loaded); r.failed())
        return r;

    auto& network = *loaded.network;
    constexpr int blockSize = 512;
    const int numChannels = getNumChannels (network);

    network.setNumChannels (numChannels);
    network.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> silence (numChannels, blockSize);
    silence.clear();

    vantra::ProcessData data;
    data.channels = silence.getArrayOfWritePointers();
    data.numChannels = numChannels;
    data.numSamples = blockSize;
    network.process (data);

    juce::Array<juce::var> errors;

    for (const auto& [node, message] : collectErrors (network))
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("node", node);
        o->setProperty ("message", message);
        errors.add (juce::var (o));
    }

    auto* o = new juce::DynamicObject();
    o->setProperty ("network", network.getId());
    o->setProperty ("errors", errors);
    json = juce::JSON::toString (juce::var (o), true);
    return juce::Result::ok();
}

} // namespace quillmere::network
