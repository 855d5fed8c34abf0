// Damaged saved states that a host hands the built plug-ins: every byte of a saved VST3 and LV2
// state, and of the plug-in's own bytes inside it, changed to a sign, a digit, 0, 0xFF, a
// flipped bit and more, damaged sizes of the encoded bytes, random bytes, an empty file and a
// 50 MB file are restored or refused without a crash, and the instrument still sounds
// afterwards (the host batches that restore them run as six tests of a format, so that ctest
// spreads them); a state whose MIDI channel filter cannot be read leaves the filter as it was,
// and one that closes every channel is kept.

#include "PluginHostTestHelpers.h"
#include "support/SourceTree.h"

#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quillmere::test
{

class PluginStateFuzz : public ::testing::TestWithParam<const char*>
{
protected:
    kobu::test::TemporaryFolder folder;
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

/** The damaged states of one format, made in a fixed order, and the host batches they go to:
    a batch of statesPerHost states is one host process. The states are made only when one of
    them is written, so that a test that runs some of the batches makes only their states.
*/
class DamagedStates
{
public:
    static constexpr int statesPerHost = 3000;

    explicit DamagedStates (const juce::MemoryBlock& savedState)
        : saved (savedState), formatState (FormatState::read (saved))
    {
        // The file as the host saved it, and the plug-in's own bytes inside it.
        for (const auto* block : { &saved, &formatState.payload })
        {
            for (size_t i = 0; i < block->getSize(); ++i)
            {
                for (auto value : changesOf ((juce::uint8) (*block)[i]))
                {
                    if (block == &saved)
                    {
                        add ([this, i, value]
                        {
                            auto changed = saved;
                            changed[i] = (char) value;
                            return changed;
                        });
                    }
                    else
                    {
                        add ([this, i, value]
                        {
                            auto changed = formatState.payload;
                            changed[i] = (char) value;
                            return formatState.withPayload (changed);
                        });
                    }
                }
            }
        }

        // A damaged size in front of the payload's text, as the reports had it: "-040.", "-100.".
        for (const auto* damagedSize : { "-", "-0", "-1", "99999999999", "3000000000", "2147483647", "" })
        {
            add ([this, damagedSize]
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

                return state;
            });
        }

        // Random bytes, a 50 MB file and an empty file.
        add ([] { return makeNoise(); });

        add ([]
        {
            const auto noise = makeNoise();
            juce::MemoryBlock large (50 * 1024 * 1024);

            for (size_t i = 0; i < large.getSize(); i += 4096)
                large.copyFrom (noise.getData(), i, 4096);

            return large;
        });

        add ([] { return juce::MemoryBlock(); });
    }

    const FormatState& getFormatState() const noexcept     { return formatState; }
    int size() const noexcept                               { return (int) makers.size(); }
    size_t getNumHosts() const noexcept                     { return (makers.size() + statesPerHost - 1) / statesPerHost; }
    int getFirstOfHost (size_t host) const noexcept         { return (int) host * statesPerHost; }
    int getEndOfHost (size_t host) const noexcept           { return juce::jmin (size(), ((int) host + 1) * statesPerHost); }

    juce::MemoryBlock make (int index) const                { return makers[(size_t) index](); }

private:
    static juce::MemoryBlock makeNoise()
    {
        std::mt19937 random (17);
        juce::MemoryBlock noise (4096);

        for (size_t i = 0; i < noise.getSize(); ++i)
            noise[i] = (char) (random() & 0xff);

        return noise;
    }

    void add (std::function<juce::MemoryBlock()> maker)     { makers.push_back (std::move (maker)); }

    const juce::MemoryBlock saved;
    const FormatState formatState;
    std::vector<std::function<juce::MemoryBlock()>> makers;

    JUCE_DECLARE_NON_COPYABLE (DamagedStates)
};

/** One share of a format's host batches: the batches whose index leaves this remainder. */
class PluginStateFuzzShare : public ::testing::TestWithParam<std::tuple<std::string, int>>
{
public:
    static constexpr int numShares = 6;

protected:
    kobu::test::TemporaryFolder folder;
};

TEST_P (PluginStateFuzzShare, EverySingleByteChangeRestoresAndTheInstrumentStillSounds)
{
    const auto& [bundlePath, share] = GetParam();
    const auto* bundle = bundlePath.c_str();
    const auto saved = saveState (folder, bundle);
    ASSERT_GT (saved.getSize(), 0u);

    const DamagedStates states (saved);
    ASSERT_GT (states.getFormatState().payload.getSize(), 0u);
    EXPECT_GT (states.size(), (int) (saved.getSize() + states.getFormatState().payload.getSize()) * 8);

    // Every state goes to a file; a host restores a batch of them in turn, and then renders.
    // This share's batches, several hosts at a time.
    std::vector<size_t> hosts;

    for (auto i = (size_t) share; i < states.getNumHosts(); i += numShares)
        hosts.push_back (i);

    const auto savedFile = folder.getChildFile ("saved.state");
    ASSERT_TRUE (savedFile.replaceWithData (saved.getData(), saved.getSize()));

    auto makeCommand = [&] (size_t run)
    {
        const auto i = hosts[run];
        const auto home = folder.getChildFile ("home-" + juce::String ((int) i));
        EXPECT_TRUE (home.createDirectory());

        HostCommand command { { "HOME=" + home.getFullPathName() },
                              { "--plugin", bundle, "--rate", "48000", "--block", "512", "--tail", "0.2", "--try-states" } };

        for (auto s = states.getFirstOfHost (i); s < states.getEndOfHost (i); ++s)
        {
            // Written straight into a new file: a temporary file renamed over it (as
            // File::replaceWithData does) costs twice the file operations, for tens of
            // thousands of files.
            const auto file = folder.getChildFile ("state-" + juce::String (s));
            const auto data = states.make (s);

            {
                juce::FileOutputStream out (file);
                EXPECT_TRUE (out.openedOk() && (data.isEmpty() || out.write (data.getData(), data.getSize()))) << file.getFullPathName();
            }

            command.arguments.addArray ({ "--state-in", file.getFullPathName() });
        }

        // Last, the state as it was saved: the damaged ones before it broke nothing.
        command.arguments.addArray ({ "--state-in", savedFile.getFullPathName() });
        return command;
    };

    int numHostsChecked = 0;

    runHostsInBatches (hosts.size(), makeCommand, [&] (size_t run, const HostOutput& host)
    {
        // Every state was restored or refused, and the demo phrase still sounds.
        const auto i = hosts[run];
        SCOPED_TRACE ("states " + juce::String (states.getFirstOfHost (i)) + " to " + juce::String (states.getEndOfHost (i) - 1));
        ASSERT_EQ (host.summaries.size(), 1) << host.output.getLastCharacters (4000);
        EXPECT_GT ((double) host.summaries[0]["peak"], 0.01) << host.output.getLastCharacters (4000);
        ++numHostsChecked;
    });

    EXPECT_EQ (numHostsChecked, (int) hosts.size());
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginStateFuzzShare,
                          ::testing::Combine (::testing::Values (std::string (QUILLMERE_VST3_BUNDLE), std::string (QUILLMERE_LV2_BUNDLE)),
                                              ::testing::Range (0, PluginStateFuzzShare::numShares)),
                          [] (const auto& info)
                          {
                              return formatName (std::get<0> (info.param).c_str()).toStdString() + "_"
                                   + std::to_string (std::get<1> (info.param) + 1) + "of"
                                   + std::to_string (PluginStateFuzzShare::numShares);
                          });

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

TEST_P (PluginStateFuzz, UnreadableChannelFilterKeepsTheInstrumentListeningAndAClosedOneIsKept)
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
        { "a text in place of the number", withFilterValue ("all") },
    };

    const auto stateIn = folder.getChildFile ("damaged.state");
    const auto stateOut = folder.getChildFile ("after.state");

    // The peak of the demo phrase after the state, and the filter of the state saved after it.
    const auto restore = [&] (const juce::MemoryBlock& payload, const juce::StringArray& environment)
    {
        const auto wrapped = formatState.withPayload (payload);
        EXPECT_TRUE (stateIn.replaceWithData (wrapped.getData(), wrapped.getSize()));

        const auto host = runHostWith (environment, { "--plugin", GetParam(), "--rate", "44100", "--block", "441", "--tail", "0.1", "--try-states",
                                                      "--state-in", stateIn.getFullPathName(), "--state-out", stateOut.getFullPathName() });
        EXPECT_EQ (host.summaries.size(), 1) << host.output;

        juce::MemoryBlock after;
        EXPECT_TRUE (stateOut.loadFileAsData (after));
        const auto restored = FormatState::read (after).readProcessorTree();
        EXPECT_TRUE (restored.hasType ("ControlData"));

        return std::pair<double, juce::var> (host.summaries.size() == 1 ? (double) host.summaries[0]["peak"] : -1.0,
                                             restored["MidiChannelFilterData"]);
    };

    for (const auto& [description, payload] : cases)
    {
        SCOPED_TRACE (description);
        const auto [peak, filter] = restore (payload, {});
        EXPECT_GT (peak, 0.01) << "the demo phrase is heard";
        EXPECT_EQ ((int) filter, (int) tree["MidiChannelFilterData"]) << "the next saved state keeps the filter that was in place";
    }

    // A state whose filter closes every channel is what the user saved: the phrase is not
    // heard, and the next saved state keeps the closed filter. (The instance leaves the closed
    // channels in the settings of its home, where the next instance starts with them: this one
    // has a home of its own.)
    const auto closedHome = folder.getChildFile ("closed-home");
    ASSERT_TRUE (closedHome.createDirectory().wasOk());
    const auto [closedPeak, closedFilter] = restore (withFilterValue (0), { "HOME=" + closedHome.getFullPathName() });
    EXPECT_LT (closedPeak, 0.001) << "the demo phrase is not heard";
    EXPECT_EQ ((int) closedFilter, 0);
    EXPECT_TRUE (closedFilter.isInt());
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginStateFuzz,
                          ::testing::Values (QUILLMERE_VST3_BUNDLE, QUILLMERE_LV2_BUNDLE),
                          [] (const auto& info) { return formatName (info.param).toStdString(); });

} // namespace quillmere::test
