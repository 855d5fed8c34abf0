// Damaged saved states that a host hands the built plug-ins: every byte of a saved VST3 and LV2
// state, and of the plug-in's own bytes inside it, changed to a sign, a digit, 0, 0xFF, a
// flipped bit and more, damaged sizes of the encoded bytes, random bytes, an empty file and a
// 50 MB file are restored or refused without a crash, and the instrument still sounds
// afterwards; a state whose MIDI channel filter cannot be read, or would close every channel,
// leaves the filter as it was.

#include "PluginHostTestHelpers.h"
#include "support/SourceTree.h"

#include <random>

namespace quillmere::test
{

class PluginStateFuzz : public ::testing::TestWithParam<const char*>
{
protected:
    kobu::test::TemporaryFolder folder;

    juce::String writeState (const juce::String& name, const void* data, size_t size)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (data, size));
        return file.getFullPathName();
    }
};

/** The changes tried at every byte: a sign, the smallest and the largest digit, bits that flip
    a number's sign or size, a character's case or its meaning, and bytes that end a string or
    a Turtle term.
*/
juce::Array<juce::uint8> changesOf (juce::uint8 original)
{
    juce::Array<juce::uint8> values;

    for (int value : { (int) '-', (int) '0', (int) '9', 0x00, 0xff, original ^ 0x01, original ^ 0x20, original ^ 0x80,
                       original ^ 0xff, (int) '"', (int) '.', (int) '>' })
        values.addIfNotAlreadyThere ((juce::uint8) value);

    values.removeFirstMatchingValue (original);
    return values;
}

TEST (PluginStateFuzzChanges, EveryByteGetsASignBothDigitsZeroFfAndABitFlip)
{
    for (int original = 0; original < 256; ++original)
    {
        const auto changes = changesOf ((juce::uint8) original);

        for (int value : { (int) '-', (int) '0', (int) '9', 0x00, 0xff, original ^ 0x01 })
        {
            if (value != original)
            {
                EXPECT_TRUE (changes.contains ((juce::uint8) value)) << original << " -> " << value;
            }
        }

        EXPECT_FALSE (changes.contains ((juce::uint8) original));
    }
}

TEST_P (PluginStateFuzz, EverySingleByteChangeRestoresAndTheInstrumentStillSounds)
{
    const auto saved = saveState (folder, GetParam());
    ASSERT_GT (saved.getSize(), 0u);

    const auto formatState = FormatState::read (saved);
    ASSERT_GT (formatState.payload.getSize(), 0u);

    // Every state goes to a file; a host restores a batch of them in turn, and then renders.
    juce::StringArray stateFiles;

    auto addState = [&] (const void* data, size_t size)
    {
        stateFiles.add (writeState ("state-" + juce::String (stateFiles.size()), data, size));
    };

    // The file as the host saved it, and the plug-in's own bytes inside it.
    for (const auto* block : { &saved, &formatState.payload })
    {
        for (size_t i = 0; i < block->getSize(); ++i)
        {
            for (auto value : changesOf ((juce::uint8) (*block)[i]))
            {
                auto changed = *block;
                changed[i] = (char) value;

                if (block == &saved)
                    addState (changed.getData(), changed.getSize());
                else
                {
                    const auto wrapped = formatState.withPayload (changed);
                    addState (wrapped.getData(), wrapped.getSize());
                }
            }
        }
    }

    // A damaged size in front of the payload's text, as the reports had it: "-040.", "-100.".
    for (const auto* damagedSize : { "-", "-0", "-1", "99999999999", "3000000000", "2147483647", "" })
    {
        const auto encoded = formatState.payload.toBase64Encoding();
        const auto text = damagedSize + encoded.fromFirstOccurrenceOf (".", true, false);
        juce::MemoryBlock state;

        if (formatState.isVst3)
        {
            juce::XmlElement xml ("VST3PluginState");
            xml.createNewChildElement ("IComponent")->addTextElement (text);
            juce::AudioProcessor::copyXmlToBinary (xml, state);
        }
        else
        {
            const auto replaced = formatState.text.replace (formatState.literal, text);
            state.append (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
        }

        addState (state.getData(), state.getSize());
    }

    // Random bytes, a 50 MB file and an empty file.
    std::mt19937 random (17);
    juce::MemoryBlock noise (4096);

    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) (random() & 0xff);

    addState (noise.getData(), noise.getSize());

    juce::MemoryBlock large (50 * 1024 * 1024);

    for (size_t i = 0; i < large.getSize(); i += 4096)
        large.copyFrom (noise.getData(), i, 4096);

    addState (large.getData(), large.getSize());
    addState (nullptr, 0);

    const auto savedFile = writeState ("saved.state", saved.getData(), saved.getSize());

    // Batches small enough for one command line, several hosts at a time.
    constexpr int statesPerHost = 3000;
    const auto numHosts = (size_t) (stateFiles.size() + statesPerHost - 1) / statesPerHost;

    auto makeCommand = [&] (size_t i)
    {
        const auto home = folder.getChildFile ("home-" + juce::String ((int) i));
        EXPECT_TRUE (home.createDirectory());

        HostCommand command { { "HOME=" + home.getFullPathName() },
                              { "--plugin", GetParam(), "--rate", "48000", "--block", "512", "--tail", "0.2" } };

        for (auto s = (int) i * statesPerHost; s < juce::jmin (stateFiles.size(), ((int) i + 1) * statesPerHost); ++s)
            command.arguments.addArray ({ "--state-in", stateFiles[s] });

        // Last, the state as it was saved: the damaged ones before it broke nothing.
        command.arguments.addArray ({ "--state-in", savedFile });
        return command;
    };

    int numHostsChecked = 0;

    runHostsInBatches (numHosts, makeCommand, [&] (size_t i, const HostOutput& host)
    {
        // Every state was restored or refused, and the demo phrase still sounds.
        SCOPED_TRACE ("states " + juce::String ((int) i * statesPerHost) + " to "
                      + juce::String (juce::jmin (stateFiles.size(), ((int) i + 1) * statesPerHost) - 1));
        ASSERT_EQ (host.summaries.size(), 1) << host.output.getLastCharacters (4000);
        EXPECT_GT ((double) host.summaries[0]["peak"], 0.01) << host.output.getLastCharacters (4000);
        ++numHostsChecked;
    });

    EXPECT_EQ (numHostsChecked, (int) numHosts);
    EXPECT_GT (stateFiles.size(), (int) (saved.getSize() + formatState.payload.getSize()) * 8);
}

//==============================================================================
/** Where a processor state stores its value of the MIDI channel filter: after the property's
    name come the value's size (one byte for a small count) and then the value.
*/
size_t findChannelFilterValue (const juce::MemoryBlock& processorState)
{
    const juce::String name ("MidiChannelFilterData");
    const auto* bytes = static_cast<const char*> (processorState.getData());

    for (size_t i = 0; i + (size_t) name.length() + 2 < processorState.getSize(); ++i)
        if (std::memcmp (bytes + i, name.toRawUTF8(), (size_t) name.length() + 1) == 0)
            return i + (size_t) name.length() + 1;

    return 0;
}

TEST_P (PluginStateFuzz, UnreadableOrClosedChannelFilterKeepsTheInstrumentListening)
{
    const auto saved = saveState (folder, GetParam());
    const auto formatState = FormatState::read (saved);
    const auto tree = formatState.readProcessorTree();
    ASSERT_TRUE (tree.hasType ("ControlData"));

    juce::MemoryOutputStream treeBytes;
    tree.writeToStream (treeBytes);
    const auto processorState = treeBytes.getMemoryBlock();

    const auto valuePosition = findChannelFilterValue (processorState);
    ASSERT_GT (valuePosition, 0u);

    auto withFilterValue = [&tree] (const juce::var& value)
    {
        auto copy = tree.createCopy();
        copy.setProperty ("MidiChannelFilterData", value, nullptr);
        juce::MemoryOutputStream out;
        copy.writeToStream (out);
        return out.getMemoryBlock();
    };

    auto damagedSize = processorState;
    damagedSize[valuePosition] = (char) 0x7f;

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "cut off inside the filter's value", juce::MemoryBlock (processorState.getData(), valuePosition + 1) },
        { "a damaged size byte of the value", damagedSize },
        { "a value that closes every channel", withFilterValue (0) },
        { "a text in place of the number", withFilterValue ("all") },
    };

    for (const auto& [description, payload] : cases)
    {
        SCOPED_TRACE (description);

        const auto stateIn = folder.getChildFile ("damaged.state");
        const auto stateOut = folder.getChildFile ("after.state");
        const auto wrapped = formatState.withPayload (payload);
        ASSERT_TRUE (stateIn.replaceWithData (wrapped.getData(), wrapped.getSize()));

        const auto host = runHost ({ "--plugin", GetParam(), "--rate", "44100", "--block", "441", "--tail", "0.1",
                                     "--state-in", stateIn.getFullPathName(), "--state-out", stateOut.getFullPathName() });
        ASSERT_EQ (host.summaries.size(), 1) << host.output;
        EXPECT_GT ((double) host.summaries[0]["peak"], 0.01) << "the demo phrase is heard";

        juce::MemoryBlock after;
        ASSERT_TRUE (stateOut.loadFileAsData (after));
        const auto restored = FormatState::read (after).readProcessorTree();
        ASSERT_TRUE (restored.hasType ("ControlData"));
        EXPECT_EQ ((int) restored["MidiChannelFilterData"], (int) tree["MidiChannelFilterData"])
            << "the next saved state keeps the filter that was in place";
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginStateFuzz,
                          ::testing::Values (QUILLMERE_VST3_BUNDLE, QUILLMERE_LV2_BUNDLE),
                          [] (const auto& info) { return formatName (info.param).toStdString(); });

} // namespace quillmere::test
