// The fuzz target of what reaches the routing family from outside: OSC messages and bundles as
// a hostile program may send them, and the "EmbeddedData" text of stored routing matrices.
//
// runRoutingInput() takes the first byte as the kind of input:
// - 0: an OSC message built from the bytes (address, then arguments whose type and payload the
//   bytes choose: int32, float32 with any bit pattern, string, blob, and types the manager
//   refuses), handed to a receiver whose manager has ranges set, and to a script reference's
//   callbacks; then the same bytes as a packet the parser refused;
// - 1: a bundle of such messages, nested as deep as the bytes say;
// - 2: the bytes as "EmbeddedData" text; 3: base-64 of the bytes; 4: base-64 of the bytes
//   compressed; each decoded text is restored into a matrix that then processes a block;
// - 5: the bytes as a global cable's data block, as another writer may have put them there:
//   read as a value of the stream form, and a value read is written and read again.
// The test run calls it over a corpus (RoutingInputFuzzTest.cpp); compiled with
// KOBU_ROUTING_INPUT_FUZZER, this file also provides the entry point of a libFuzzer binary.

#include "core/effects/dynamic_matrix.h"
#include "update/json/ValueStream.h"
#include "frontend/controller/MainController.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "nodegraph/routing/KobuOSCReceiver.h"
#include "scripting/api/GlobalRoutingManagerReference.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kobu::fuzz
{

namespace RoutingInputFuzzing
{
    /** The bytes as text: as UTF-8 when they are valid UTF-8, else their ASCII bytes. */
    juce::String toText (const char* bytes, int numBytes)
    {
        if (vantra::routing::GlobalRoutingManager::isValidUTF8 (bytes, (size_t) juce::jmax (0, numBytes)))
            return juce::String::fromUTF8 (bytes, numBytes);

        juce::String ascii;

        for (int i = 0; i < numBytes; ++i)
            if (bytes[i] > 0)
                ascii += juce::String::charToString ((juce::juce_wchar) bytes[i]);

        return ascii;
    }

    struct Reader
    {
        const std::uint8_t* data;
        std::size_t size, position = 0;

        bool empty() const noexcept             { return position >= size; }
        std::uint8_t byte() noexcept            { return empty() ? 0 : data[position++]; }

        juce::String text (std::size_t maxLength)
        {
            const auto wanted = (std::size_t) byte() % (maxLength + 1);
            const auto length = juce::jmin (wanted, size - juce::jmin (size, position));
            const auto t = toText (reinterpret_cast<const char*> (data + position), (int) length);
            position += length;
            return t;
        }

        float anyFloat() noexcept
        {
            std::uint32_t bits = 0;

            for (int i = 0; i < 4; ++i)
                bits = (bits << 8) | byte();

            float f;
            std::memcpy (&f, &bits, sizeof (f));
            return f;
        }
    };

    juce::OSCMessage makeMessage (Reader& r)
    {
        // Addresses the OSC library refuses are replaced by one it takes.
        juce::String address = "/kobu_osc_receiver" + r.text (24).retainCharacters ("abcdefghijklmnopqrstuvwxyz/[]0123456789*?");

        if (! address.startsWithChar ('/'))
            address = "/" + address;

        juce::OSCMessage message { juce::OSCAddressPattern ("/x") };

        try
        {
            message.setAddressPattern (juce::OSCAddressPattern (address));
        }
        catch (const juce::OSCFormatError&) {}

        const int numArguments = r.byte() % 6;

        for (int i = 0; i < numArguments; ++i)
        {
            switch (r.byte() % 5)
            {
                case 0:  message.addInt32 ((juce::int32) (r.byte() | (r.byte() << 8)) - 1000); break;
                case 1:  message.addFloat32 (r.anyFloat()); break;
                case 2:  message.addString (r.text (16)); break;
                case 3:  { juce::MemoryBlock b; b.append (r.data + juce::jmin (r.position, r.size), juce::jmin ((std::size_t) 8, r.size - juce::jmin (r.size, r.position))); message.addBlob (b); break; }
                default: message.addColour (juce::OSCColour::fromInt32 ((juce::uint32) r.byte())); break;
            }
        }

        return message;
    }

    juce::OSCBundle makeBundle (Reader& r, int depth)
    {
        juce::OSCBundle bundle;
        const int numElements = r.byte() % 4;

        for (int i = 0; i < numElements && ! r.empty(); ++i)
        {
            if (depth < 24 && (r.byte() & 1) != 0)
                bundle.addElement (makeBundle (r, depth + 1));
            else
                bundle.addElement (makeMessage (r));
        }

        return bundle;
    }

    juce::var rangesForTheCorpus()
    {
        auto* parameters = new juce::DynamicObject();

        auto add = [parameters] (const char* id, double min, double max, double step, double skew)
        {
            auto* range = new juce::DynamicObject();
            range->setProperty ("MinValue", min);
            range->setProperty ("MaxValue", max);
            range->setProperty ("StepSize", step);
            range->setProperty ("SkewFactor", skew);
            parameters->setProperty (id, juce::var (range));
        };

        add ("/a", 20.0, 20000.0, 0.0, 0.3);
        add ("/b", 5.0, 5.0, 0.0, 1.0);         // empty: every value is refused
        add ("/c", -1.0, 1.0, 0.25, 1.0);

        auto* o = new juce::DynamicObject();
        o->setProperty ("SourcePort", -5);       // never bound: the messages are handed in
        o->setProperty ("Parameters", juce::var (parameters));
        return juce::var (o);
    }

    void runOSC (Reader& r, bool asBundle)
    {
        MainController mc;
        ScriptingObjects::GlobalRoutingManagerReference ref (mc);
        auto& manager = ref.getManager();

        for (auto* id : { "/a", "/b", "/c", "/x", "/a[0]", "/a[1]" })
            manager.getSlotBase (id, vantra::routing::GlobalRoutingManager::SlotType::Cable);

        manager.getSlotBase ("/s", vantra::routing::GlobalRoutingManager::SlotType::Signal);
        manager.connectToOSC (rangesForTheCorpus(), &ref);

        auto* receiver = manager.getOSCReceiver();

        if (receiver == nullptr)
            return;

        if (asBundle)
            receiver->handleBundle (makeBundle (r, 0));
        else
            receiver->handleMessage (makeMessage (r));

        manager.handleParsingError (reinterpret_cast<const char*> (r.data), (int) r.size);
    }

    void runCableData (const juce::MemoryBlock& bytes)
    {
        juce::var value;

        if (ValueStream::read (bytes.getData(), bytes.getSize(), value).failed())
            return;

        juce::MemoryOutputStream out;

        if (ValueStream::write (out, value).failed())
            return;

        juce::var again;

        if (ValueStream::read (out.getData(), out.getDataSize(), again).failed())
            __builtin_trap();               // what the writer writes, the reader reads
    }

    void runMatrixText (const juce::String& text)
    {
        auto tree = vantra::routing::dynamic_matrix::decodeEmbeddedData (text);

        if (! tree.isValid())
            return;

        vantra::routing::dynamic_matrix matrix;
        matrix.initialise (nullptr);
        matrix.prepare ({ 48000.0, 16, 4 });
        matrix.updateData ("Value", text);

        std::vector<std::vector<float>> audio (4, std::vector<float> (16, 0.5f));
        float* channels[] = { audio[0].data(), audio[1].data(), audio[2].data(), audio[3].data() };
        vantra::ProcessData d;
        d.channels = channels;
        d.numChannels = 4;
        d.numSamples = 16;
        matrix.process (d);
    }
} // namespace RoutingInputFuzzing

/** Runs one input; always returns 0 (a crash or a sanitizer report is the failure). */
int runRoutingInput (const std::uint8_t* data, std::size_t size)
{
    using namespace RoutingInputFuzzing;

    if (size == 0)
        return 0;

    Reader r { data + 1, size - 1 };
    const juce::MemoryBlock rest (data + 1, size - 1);

    switch (data[0] % 6)
    {
        case 5: runCableData (rest); break;
        case 0: runOSC (r, false); break;
        case 1: runOSC (r, true); break;
        case 2: runMatrixText (toText (static_cast<const char*> (rest.getData()), (int) rest.getSize())); break;
        case 3: runMatrixText (rest.toBase64Encoding()); break;
        default:
        {
            juce::MemoryOutputStream out;

            {
                juce::GZIPCompressorOutputStream zip (out, 9);
                zip.write (rest.getData(), rest.getSize());
            }

            runMatrixText (out.getMemoryBlock().toBase64Encoding());
            break;
        }
    }

    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_ROUTING_INPUT_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runRoutingInput (data, size);
}
#endif
