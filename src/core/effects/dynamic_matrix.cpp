/*
 * Routes up to 16 source channels to a destination and a send each, and keeps that routing both as
 * text in a node property and as packed atomic words for the audio thread. A change of the matrix
 * runs through updateFromMatrix(), which stores the text and rewrites the words; a change of the
 * text runs through updateData(), which decodes and checks it, restores the matrix and then calls
 * updateFromMatrix() itself. The flag `updating` breaks the circle between the two. While
 * processing, takeRoutes() turns the words into a plain table that process() and routeFrame() work
 * from.
 */
#include "core/effects/dynamic_matrix.h"

#include "complexdata/ComplexDataBase64.h"

#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/routing/Factory.h"

#include "core/modules/Processor.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkHolder.h"

namespace vantra::routing
{

namespace
{
    constexpr int maxEmbeddedBytes = 65536;

    /** Checks a value-tree stream: one "RoutingMatrix" tree, plain properties, no children. */
    bool isPlainMatrixStream (const juce::MemoryBlock& bytes)
    {
        // The stream reads straight from the given block without copying it, so nothing is
        // allocated for the check apart from the names.
        juce::MemoryInputStream in (bytes, false);

        if (in.readString() != "RoutingMatrix")
            return false;

        const int numProperties = in.readCompressedInt();

        // Zero properties pass; a negative count or one above 64 is refused before the loop runs.
        if (! juce::isPositiveAndNotGreaterThan (numProperties, 64))
            return false;

        for (int i = 0; i < numProperties; ++i)
        {
            const auto name = in.readString();

            if (name.isEmpty() || in.isExhausted())
                return false;

            const int size = in.readCompressedInt();

            // The size counts the marker byte as well as the data, hence at least 1. Comparing it
            // with the bytes left keeps the skip below inside the block.
            if (size < 1 || size > 256 || in.getNumBytesRemaining() < size)
                return false;

            // int, true, false, double, string, int64: nothing that nests.
            const auto marker = (int) (juce::uint8) in.readByte();

            if (marker < 1 || marker > 6)
                return false;

            // The marker has been read already, so a property of size 5 (a marker and a 4-byte
            // int) has 4 bytes left to skip.
            in.skipNextBytes (size - 1);
        }

        // The child count must be zero and must be the last thing in the stream, so data appended
        // behind the tree is refused too.
        return in.readCompressedInt() == 0 && in.isExhausted();
    }
} // namespace

void dynamic_matrix::registerNodeType()
{
    Factory::setMatrixCreator (InterpretedNode::createNode<dynamic_matrix>);
}

dynamic_matrix::dynamic_matrix()
{
    // Until the first updateFromMatrix() every source leads nowhere: pack (-1, -1) is 0xFFFF,
    // which unpacks to -1 for both halves.
    for (auto& r : routes)
        r.store (pack (-1, -1));
}

dynamic_matrix::~dynamic_matrix()
{
    // The callback captures `this`, so it is removed before the members go.
    embeddedData.setCallback ({}, false);
    masterReference.clear();
}

juce::String dynamic_matrix::encodeEmbeddedData (const juce::ValueTree& matrixTree)
{
    juce::MemoryOutputStream out;

    {
        // The inner scope ends the compressor before `out` is read; its destructor flushes the
        // last compressed bytes, which would otherwise be absent from the text.
        juce::GZIPCompressorOutputStream zipper (out, 9);
        matrixTree.writeToStream (zipper);
    }

    return out.getMemoryBlock().toBase64Encoding();
}

juce::ValueTree dynamic_matrix::decodeEmbeddedData (const juce::String& text)
{
    // The limit is inclusive: 65536 bytes of text are still decoded, 65537 are not.
    if (text.isEmpty() || text.getNumBytesAsUTF8() > (size_t) maxEmbeddedBytes)
        return {};

    juce::MemoryBlock compressed;

    if (! kobu::ComplexDataBase64::decode (text, compressed, (juce::uint64) maxEmbeddedBytes) || compressed.isEmpty())
        return {};

    juce::MemoryInputStream compressedIn (compressed, false);
    juce::GZIPDecompressorInputStream unzipper (&compressedIn, false, juce::GZIPDecompressorInputStream::zlibFormat);

    juce::MemoryBlock inflated;
    char chunk[4096];

    // Inflates in chunks and tests the total before each append, so a small text cannot expand
    // into a huge block: sixteen full chunks make 65536 bytes and pass, one more byte gives an
    // invalid tree.
    for (;;)
    {
        const int n = unzipper.read (chunk, (int) sizeof (chunk));

        if (n <= 0)
            break;

        if ((int) inflated.getSize() + n > maxEmbeddedBytes)
            return {};

        inflated.append (chunk, (size_t) n);
    }

    if (inflated.getSize() == 0 || ! isPlainMatrixStream (inflated))
        return {};

    return juce::ValueTree::readFromData (inflated.getData(), inflated.getSize());
}

void dynamic_matrix::initialise (void* ownerNode)
{
    // The pointer arrives untyped and must have been an ObjectWithValueTree*; only from that type
    // can the dynamic cast find the NodeBase. Without a node the matrix still routes but nothing
    // is stored.
    wrappingNode = dynamic_cast<NodeBase*> (static_cast<ObjectWithValueTree*> (ownerNode));

    if (wrappingNode != nullptr)
        undoManager = wrappingNode->getUndoManager();

    kobu::Processor* module = nullptr;

    if (wrappingNode != nullptr)
        if (auto* network = wrappingNode->getRootNetwork())
            module = dynamic_cast<kobu::Processor*> (network->getHolder());

    // The default matrix comes first, so that empty or refused stored text leaves a usable routing
    // in place.
    getMatrix().resetMatrixToDefault (module);
    updateFromMatrix();

    embeddedData.setCallback ([this] (juce::Identifier id, juce::var v) { updateData (id, v); }, false);

    if (wrappingNode != nullptr)
    {
        embeddedData.initialise (wrappingNode);
        updateData ("Value", embeddedData.getValue());
    }
}

void dynamic_matrix::prepare (const PrepareSpecs& specs)
{
    // Room for up to 8 channels of the largest block, for routing whole channels.
    if (specs.blockSize > scratchSize)
    {
        // The scratch buffer only grows. Channel c starts at c * scratchSize, so a largest block
        // of 512 samples takes 4096 floats and channel 2 starts at 1024.
        scratch.allocate ((size_t) specs.blockSize * 8, true);
        scratchSize = specs.blockSize;
    }

    getMatrix().setNumSourceChannels (specs.numChannels);
    getMatrix().setNumDestinationChannels (specs.numChannels);
}

void dynamic_matrix::updateFromMatrix()
{
    // Storing the text below can call updateData() through the property callback; the flag makes
    // that nested call, and any nested rebuild, return at once.
    if (updating)
        return;

    const juce::ScopedValueSetter<bool> svs (updating, true);
    auto& m = getMatrix();

    if (wrappingNode != nullptr)
        embeddedData.storeValue (encodeEmbeddedData (m.exportAsValueTree()), wrappingNode->getUndoManager());

    const int numSources = juce::jmin (16, m.getNumSourceChannels());
    const int numDestinations = m.getNumDestinationChannels();

    // All 16 words are written, so a source channel that no longer exists loses its old route.
    for (int i = 0; i < 16; ++i)
    {
        int destination = -1, send = -1;

        if (i < numSources)
        {
            const int d = m.getConnectionForSourceChannel (i);
            const int s = m.getSendForSourceChannel (i);
            destination = juce::isPositiveAndBelow (d, numDestinations) ? d : -1;
            send = juce::isPositiveAndBelow (s, numDestinations) ? s : -1;
        }

        // Both halves go out in one store: destination 2 without a send is packed as 0xFF02.
        routes[(size_t) i].store (pack (destination, send));
    }
}

void dynamic_matrix::updateData (const juce::Identifier&, const juce::var& newValue)
{
    if (updating)
        return;

    const auto text = newValue.toString();

    if (text.isEmpty())
        return;

    auto tree = decodeEmbeddedData (text);

    if (! tree.isValid())
        return;

    // The rebuild afterwards also writes the restored matrix back to the property as freshly
    // encoded text.
    getMatrix().restoreFromValueTree (tree);
    updateFromMatrix();
}

dynamic_matrix::RouteTable dynamic_matrix::takeRoutes (int numChannels) const noexcept
{
    RouteTable t;
    t.numChannels = juce::jlimit (0, 8, numChannels);
    t.identity = true;

    for (int c = 0; c < t.numChannels; ++c)
    {
        // Relaxed order is enough because each word is complete in itself and guards no other
        // memory.
        const auto packed = routes[(size_t) c].load (std::memory_order_relaxed);
        const int d = unpackDestination (packed);
        const int s = unpackSend (packed);
        // A stereo block drops a route to channel 5, and that source then adds nothing; `identity`
        // turns false as well, since the channel no longer feeds itself.
        t.destination[c] = juce::isPositiveAndBelow (d, t.numChannels) ? d : -1;
        t.send[c] = juce::isPositiveAndBelow (s, t.numChannels) ? s : -1;
        t.identity = t.identity && t.destination[c] == c && t.send[c] == -1;
    }

    return t;
}

void dynamic_matrix::routeFrame (float* frame, int numChannels) noexcept
{
    const auto t = takeRoutes (numChannels);
    // Sums go into a separate array because a destination may be a source that is still to be
    // read, as when channels 0 and 1 are swapped. A channel whose destination and send agree is
    // added twice.
    float out[8] {};

    for (int c = 0; c < t.numChannels; ++c)
    {
        if (t.destination[c] >= 0)
            out[t.destination[c]] += frame[c];

        if (t.send[c] >= 0)
            out[t.send[c]] += frame[c];
    }

    for (int c = 0; c < t.numChannels; ++c)
        frame[c] = out[c];
}

void dynamic_matrix::process (ProcessData& d) noexcept
{
    const int n = juce::jmin (d.numChannels, (int) kobu::RoutableProcessor::maxNumChannels);
    const bool metered = getMatrix().isAnyChannelMetered();
    float peaks[kobu::RoutableProcessor::maxNumChannels] {};

    // Peaks are measured only while a meter watches the matrix.
    auto measure = [&] (bool sourceSide)
    {
        if (! metered)
            return;

        for (int c = 0; c < n; ++c)
        {
            const auto r = juce::FloatVectorOperations::findMinAndMax (d.channels[c], d.numSamples);
            peaks[c] = juce::jmax (std::abs (r.getStart()), std::abs (r.getEnd()));
        }

        getMatrix().setPeakValues (peaks, sourceSide);
    };

    measure (true);

    // One consistent set of routes for the whole block; a block that routes every channel to
    // itself is left as it is.
    if (d.numChannels >= 1 && d.numChannels <= 8)
    {
        const auto t = takeRoutes (d.numChannels);

        if (! t.identity)
        {
            // A block that fits is routed with vector operations through the scratch copy; a
            // longer one than prepare() allowed for goes frame by frame, which needs no scratch
            // memory.
            if (d.numSamples <= scratchSize)
            {
                using fvo = juce::FloatVectorOperations;

                for (int c = 0; c < t.numChannels; ++c)
                    fvo::copy (scratch.get() + (size_t) c * (size_t) scratchSize, d.channels[c], d.numSamples);

                // Clearing waits until every input is copied, so destinations start from silence
                // and no source is lost.
                for (int c = 0; c < t.numChannels; ++c)
                    fvo::clear (d.channels[c], d.numSamples);

                for (int c = 0; c < t.numChannels; ++c)
                {
                    const auto* in = scratch.get() + (size_t) c * (size_t) scratchSize;

                    if (t.destination[c] >= 0)
                        fvo::add (d.channels[t.destination[c]], in, d.numSamples);

                    if (t.send[c] >= 0)
                        fvo::add (d.channels[t.send[c]], in, d.numSamples);
                }
            }
            else
            {
                for (int i = 0; i < d.numSamples; ++i)
                {
                    float frame[8];

                    for (int c = 0; c < t.numChannels; ++c)
                        frame[c] = d.channels[c][i];

                    routeFrame (frame, t.numChannels);

                    for (int c = 0; c < t.numChannels; ++c)
                        d.channels[c][i] = frame[c];
                }
            }
        }
    }

    measure (false);
}

} // namespace vantra::routing
