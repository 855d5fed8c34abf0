/*
 * Loads a compiled network from the static factory, sets and prepares it, then runs audio through
 * it in host-sized blocks and measures the output. render() refuses bad settings, ids and
 * parameter values before it prepares the node, and hands renderInBlocks() a callback that
 * processes one block in place. renderInBlocks() knows nothing of networks, so other processing
 * can be timed and measured in the same way. Results gather in the caller's Result, which toJson()
 * turns into one line of text.
 */
#include "NetworkRender.h"

#include "networks/compiled/Factory.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/network/DllBoundaryTempoSyncer.h"

#include <cmath>
#include <new>

namespace quillmere::network
{

namespace
{
    /** A network as a slot holds it: its factory, and the tempo source (120 bpm, stopped)
        that its tempo-synced nodes join when they are first prepared, which outlives them.
    */
    struct LoadedNetwork
    {
        // Members are destroyed in reverse order, so the tempo source goes last, after the node
        // that may still be joined to it.
        brel::Types::DllBoundaryTempoSyncer tempo;
        std::unique_ptr<vantra::dll::FactoryBase> factory;
        std::unique_ptr<vantra::OpaqueNode> node;

        // The factory has to deinitialise the node while both exist, and only then is the node's
        // object destroyed. The unique_ptrs free their memory after this body has run.
        ~LoadedNetwork()
        {
            if (node != nullptr && factory != nullptr)
                factory->deinitialiseNode (node.get());

            if (node != nullptr)
                node->callDestructor();
        }
    };

    /** The network of an id, in its single-voice form; null node for an unknown id. */
    std::unique_ptr<LoadedNetwork> load (const juce::String& id)
    {
        auto n = std::make_unique<LoadedNetwork>();
        n->factory = project::createStaticNetworkFactory();

        for (int i = 0; i < n->factory->getNumEntries(); ++i)
        {
            if (n->factory->getEntryId (i) == id)
            {
                auto node = std::make_unique<vantra::OpaqueNode>();

                // The node is handed over only once it holds an object. An entry that fails here
                // leaves the node null, which callers treat like an unknown id.
                if (n->factory->initialiseNode (node.get(), i, false) && node->hasObject())
                    n->node = std::move (node);

                break;
            }
        }

        return n;
    }

    juce::String listChoices (const juce::StringArray& choices)
    {
        // A network without parameters gives "(valid: none)" in the error message instead of an
        // empty pair of brackets.
        return choices.isEmpty() ? juce::String ("none") : choices.joinIntoString (", ");
    }
} // namespace

juce::StringArray NetworkRender::getNetworkIds()
{
    auto factory = project::createStaticNetworkFactory();
    juce::StringArray ids;

    for (int i = 0; i < factory->getNumEntries(); ++i)
        ids.add (factory->getEntryId (i));

    return ids;
}

juce::StringArray NetworkRender::getParameterNames (const juce::String& networkId)
{
    juce::StringArray names;
    // The network is created but not prepared: its parameter list can be read without a sample
    // rate or block size.
    auto n = load (networkId);

    if (n->node != nullptr)
        for (const auto& p : n->node->getParameterList())
            names.add (p.descriptor.getId());

    return names;
}

juce::Result NetworkRender::render (const Settings& settings, const juce::AudioBuffer<float>& input, Result& result)
{
    // Cleared first, so a failed render leaves no figures from an earlier one, and the counters
    // that renderInBlocks() adds to start at 0.
    result = {};

    // Done before the load, because the later steps rely on it: the block size list is not empty,
    // its sizes are positive and the input has at least one channel.
    if (auto r = checkSettings (settings, input); r.failed())
        return r;

    // Owns the node, its factory and the tempo source until the function returns; the raw node
    // pointer, the specs and the callback below all borrow from it.
    auto loaded = load (settings.networkId);
    auto* node = loaded->node.get();

    if (node == nullptr)
        return juce::Result::fail ("unknown network '" + settings.networkId + "' (valid: " + listChoices (getNetworkIds()) + ")");

    const auto& parameterList = node->getParameterList();
    juce::StringArray names;

    for (const auto& p : parameterList)
        names.add (p.descriptor.getId());

    // All values are checked before the first one is set. names has the order of parameterList, so
    // one index serves both.
    for (const auto& [name, value] : settings.parameters)
    {
        const int index = names.indexOf (name);

        if (index < 0)
            return juce::Result::fail ("unknown parameter '" + name + "' of " + settings.networkId + " (valid: " + listChoices (names) + ")");

        const auto& d = parameterList.getReference (index).descriptor;

        // The limits are sorted first, so a range that runs downwards, such as 1 to 0, still
        // accepts 0.5. The test for finite values is needed because NaN would pass both
        // comparisons.
        if (! std::isfinite (value) || value < (double) juce::jmin (d.min, d.max) || value > (double) juce::jmax (d.min, d.max))
            return juce::Result::fail ("bad value " + juce::String (value) + " for " + name + " (valid: " + juce::String (d.min) + " to " + juce::String (d.max) + ")");
    }

    // A node that states no channel count of its own is rendered in stereo.
    const int numChannels = node->numChannels > 0 ? node->numChannels : 2;

    // renderInBlocks() keeps its channel pointers in an array of maxChannels entries, so a wider
    // network must not get that far.
    if (numChannels > vantra::ProcessData::maxChannels)
        return juce::Result::fail ("the network has " + juce::String (numChannels) + " channels (at most 16 are rendered)");

    // The network is prepared for the largest size in the list, so its buffers fit each block:
    // sizes of 64, 512 and 100 prepare it for 512.
    int maxBlockSize = 0;

    for (auto b : settings.blockSizes)
        maxBlockSize = juce::jmax (maxBlockSize, b);

    // renderInBlocks() makes this check too, but here it stops an oversized render before the
    // network allocates its own buffers.
    if (auto r = checkRenderSize (settings, input, numChannels); r.failed())
        return r;

    vantra::PrepareSpecs specs;
    specs.sampleRate = settings.sampleRate;
    specs.blockSize = maxBlockSize;
    specs.numChannels = numChannels;
    specs.tempoSyncer = &loaded->tempo;

    // The network takes its values (its defaults, then the settings) before it is prepared and
    // reset, as an effect slot loaded with start values does: it starts from them (a rhythm
    // counts its first phase with them, a filter stands at them from its first sample).
    for (const auto& p : parameterList)
        p.callSetter ((double) p.descriptor.defaultValue);

    // Set in list order, so when a name appears twice the later value stands.
    for (const auto& [name, value] : settings.parameters)
        node->setParameter (names.indexOf (name), value);

    // Preparing is where the network allocates for the rate and block size, so a refusal or a lack
    // of memory becomes a failed result here.
    try
    {
        node->prepare (specs);
        node->reset();
    }
    catch (const vantra::Error& e)
    {
        return juce::Result::fail ("the network " + settings.networkId + " can't be prepared: " + e.toString());
    }
    catch (const std::bad_alloc&)
    {
        return juce::Result::fail ("the network " + settings.networkId + " can't be prepared at " + juce::String (settings.sampleRate)
                                   + " Hz and " + juce::String (maxBlockSize) + " samples (not enough memory for its buffers)");
    }

    return renderInBlocks (settings, input, numChannels, result, [node] (vantra::ProcessData& data) { node->process (data); });
}

juce::Result NetworkRender::checkSettings (const Settings& settings, const juce::AudioBuffer<float>& input)
{
    // Written as negated comparisons so that NaN, for which each comparison is false, is refused
    // as well.
    if (! (settings.sampleRate > 0.0) || ! (settings.sampleRate <= maxSampleRate))
        return juce::Result::fail ("the rate must be a positive number of Hz up to " + juce::String ((int) maxSampleRate)
                                   + ", not " + juce::String (settings.sampleRate));

    if (settings.blockSizes.isEmpty())
        return juce::Result::fail ("no block size given (whole numbers from 1 to " + juce::String (maxBlockSize) + ")");

    for (auto b : settings.blockSizes)
        if (b <= 0 || b > maxBlockSize)
            return juce::Result::fail ("the block size must be a whole number from 1 to " + juce::String (maxBlockSize)
                                       + ", not " + juce::String (b));

    // The first test catches negative values and NaN, the second an infinite tail.
    if (! (settings.tailSeconds >= 0.0) || ! std::isfinite (settings.tailSeconds))
        return juce::Result::fail ("the tail must be 0 or more seconds, not " + juce::String (settings.tailSeconds));

    if (input.getNumChannels() == 0)
        return juce::Result::fail ("the input has no channels (a mono or multichannel file)");

    return juce::Result::ok();
}

juce::Result NetworkRender::checkRenderSize (const Settings& settings, const juce::AudioBuffer<float>& input, int numChannels)
{
    // In doubles: a tail of many seconds at a high rate does not fit an int.
    const double numSamples = (double) input.getNumSamples() + std::ceil (settings.tailSeconds * settings.sampleRate);
    // The limit counts values, not samples: 2^28 values in stereo are 134217728 samples per
    // channel, about 46 minutes at 48 kHz. A channel count of 0 is counted as 1.
    const double numValues = numSamples * (double) juce::jmax (1, numChannels);

    if (! (numValues <= (double) maxRenderedValues))
        return juce::Result::fail ("the render of " + juce::String ((juce::int64) numSamples) + " samples (input and tail) on "
                                   + juce::String (numChannels) + " channels is larger than "
                                   + juce::String (maxRenderedValues) + " values (a shorter tail or a lower rate)");

    return juce::Result::ok();
}

// Callers must have passed checkSettings(), since the channel count of the input and the number of
// block sizes are both used as divisors, and numChannels must not exceed ProcessData::maxChannels.
// The result should be a fresh one, because the counts and the peak build on what it holds.
juce::Result NetworkRender::renderInBlocks (const Settings& settings, const juce::AudioBuffer<float>& input, int numChannels,
                                            Result& result, const std::function<void (vantra::ProcessData&)>& process,
                                            const std::function<void()>& betweenBlocks)
{
    if (auto r = checkRenderSize (settings, input, numChannels); r.failed())
        return r;

    // The size check above keeps this sum within an int. Part of a sample is rounded up: 0.5
    // seconds at 44101 Hz is 22050.5 samples, so 22051 are rendered.
    const int numTail = (int) std::ceil (settings.tailSeconds * settings.sampleRate);
    const int numSamples = input.getNumSamples() + numTail;

    auto& output = result.output;

    try
    {
        output.setSize (numChannels, numSamples);
    }
    catch (const std::bad_alloc&)
    {
        return juce::Result::fail ("not enough memory for the render of " + juce::String (numSamples) + " samples on "
                                   + juce::String (numChannels) + " channels");
    }

    // setSize() does not promise silence, and the copy below fills only the input's length, so
    // this is what makes the tail silent.
    output.clear();

    // Input channels repeat when the network is wider: a stereo input on four channels goes in as
    // 0, 1, 0, 1. Input channels beyond the network's count are left out.
    for (int c = 0; c < numChannels; ++c)
        output.copyFrom (c, 0, input, c % input.getNumChannels(), 0, input.getNumSamples());

    float* channels[vantra::ProcessData::maxChannels] {};
    double seconds = 0.0;
    int position = 0, blockIndex = 0;

    while (position < numSamples)
    {
        // The sizes are taken in turn and the last block is cut to what is left: 512 and 100 over
        // 1000 samples give blocks of 512, 100 and 388.
        const int length = juce::jmin (settings.blockSizes[blockIndex++ % settings.blockSizes.size()], numSamples - position);

        // The output already holds the input, and the network overwrites it in place, one block
        // further on each time.
        for (int c = 0; c < numChannels; ++c)
            channels[c] = output.getWritePointer (c) + position;

        vantra::ProcessData data;
        data.channels = channels;
        data.numChannels = numChannels;
        data.numSamples = length;

        const auto start = juce::Time::getHighResolutionTicks();
        process (data);
        seconds += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);

        position += length;
        ++result.numBlocks;

        if (betweenBlocks)
            betweenBlocks();
    }

    double sumOfSquares = 0.0;
    int64_t numFinite = 0;

    for (int c = 0; c < numChannels; ++c)
    {
        const float* d = output.getReadPointer (c);

        for (int i = 0; i < numSamples; ++i)
        {
            // Counts infinities as well as NaN. They stay out of peak and rms, which a single one
            // would otherwise make useless.
            if (! std::isfinite (d[i]))
            {
                ++result.nanCount;
                continue;
            }

            result.peak = juce::jmax (result.peak, std::abs (d[i]));
            sumOfSquares += (double) d[i] * (double) d[i];
            ++numFinite;
        }
    }

    // The mean is taken over the finite samples alone, and is 0 when there are none, as with an
    // empty render.
    result.rms = numFinite > 0 ? std::sqrt (sumOfSquares / (double) numFinite) : 0.0;
    // An average over the blocks: 0.005 seconds spent in 100 blocks is 50 microseconds per block.
    // An empty input without a tail has no blocks and gives 0.
    result.microsecondsPerBlock = result.numBlocks > 0 ? seconds * 1.0e6 / (double) result.numBlocks : 0.0;
    return juce::Result::ok();
}

juce::String NetworkRender::toJson (const Settings& settings, const Result& result, double inputRate)
{
    // Reference-counted: the var made in the return statement takes it over and frees it.
    auto* o = new juce::DynamicObject();
    o->setProperty ("network", settings.networkId);
    o->setProperty ("rate", settings.sampleRate);

    if (inputRate > 0.0)
        o->setProperty ("inputRate", inputRate);

    // A single size is written as a plain number, several as an array in the order they are used.
    if (settings.blockSizes.size() == 1)
    {
        o->setProperty ("block", settings.blockSizes.getFirst());
    }
    else
    {
        juce::Array<juce::var> blocks;

        for (auto b : settings.blockSizes)
            blocks.add (b);

        o->setProperty ("block", blocks);
    }

    // JSON has no way to write infinity or NaN as a number, so -1, which no real peak or rms can
    // be, stands for them.
    o->setProperty ("peak", std::isfinite (result.peak) ? (double) result.peak : -1.0);
    o->setProperty ("rms", std::isfinite (result.rms) ? result.rms : -1.0);
    o->setProperty ("nan", result.nanCount);
    o->setProperty ("usPerBlock", result.microsecondsPerBlock);

    return juce::JSON::toString (juce::var (o), true);
}

} // namespace quillmere::network
