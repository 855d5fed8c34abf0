// A host that plays changes a slot's network, as an automation lane or a user in the window
// does, and a note comes with the change (in its block or the next) or once the change is made.
// The plug-in hands the host's setting to its script thread, which loads the network while the
// host goes on playing; the slot's audio thread then fades from the old network to the new one.
//
// A note that comes once the change is made sounds as the same note 0.5 s after the change:
// the peaks of their first 100 ms are within 1 dB (the Gate's rhythm, which counts its phases
// from the moment the slot took the network, is compared with the same note one period of it
// later, 4 s, in the same instance, where it is in the same phase). A note that comes with the change starts under the old network and ends under the
// new one, whenever the script thread gets to the change: it must neither burst nor be lost.
// Once the voices were silenced for every change, the note of the change's block was cut off
// after that block, the notes of the next 140 ms were dropped, and the slots then came back
// fading from their unprocessed input, 23 dB above what they let through. Its first 100 ms
// peak at no more than 1 dB above the louder of the same note through the old and through the
// new network, and from 25 ms on at no less than 6 dB below the softer (the new Gate, which
// starts closed, is left out of that).

#include "HostedPluginTestHelpers.h"
#include "PluginHostTestHelpers.h"

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <tuple>

namespace quillmere::test
{

namespace hostedEffectChange
{
    const char* const effectNames[] = { "Wobble", "Width", "Tone", "Saturation", "Reverb", "Gate", "Filter", "Delay", "Chorus" };

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int noteNumber = 69;

    /** The blocks the host plays before it changes anything. */
    constexpr int firstChangeBlock = 24;

    /** How long after the slot holds what it will hold the note comes. */
    constexpr int settleBlocks = 2;

    /** Where the body of the note's first 100 ms starts. */
    constexpr int bodySample = 1200;

    constexpr int windowSamples = 4800;

    /** The slot that changes: the first, whose own network is the Wobble; the Wobble goes into
        the second.
    */
    int getSlot (size_t effect)
    {
        return effect == 0 ? 2 : 1;
    }

    bool isGate (size_t effect)
    {
        return juce::String (effectNames[effect]) == "Gate";
    }

    /** How far after the change the note that another is compared with comes: 0.5 s, and for
        the Gate 4 s, a whole number of periods of its rhythm at every note value from 1/1 to
        1/16 at 120 beats per minute (375 blocks, each a step of its rhythm).
    */
    int getBlocksUntilReference (size_t effect)
    {
        const double seconds = isGate (effect) ? 4.0 : 0.5;
        return juce::roundToInt (seconds * sampleRate / blockSize);
    }

    /** The host's audio thread, paced as a DAW's: a block every block's duration, each with
        the changes and notes due at it. The test thread may ask for a note at the next block.
    */
    class PlayingHost
    {
    public:
        PlayingHost (juce::AudioPluginInstance& p, juce::AudioProcessorParameter* parameter, float value, int changeBlock)
            : plugin (p), effectParameter (parameter), changeValue (value), changeAt (changeBlock),
              recording (2, maxBlocks * blockSize)
        {
            recording.clear();
            thread = std::thread ([this] { run(); });
        }

        ~PlayingHost()
        {
            stop.store (true);
            thread.join();
        }

        void playNoteAt (int block)                 { noteAt.store (block); }

        /** Asks for the note a number of blocks after the ones rendered so far; returns its
            block.
        */
        int playNoteNext (int blocksLater)
        {
            const int block = numBlocks.load() + blocksLater;
            noteAt.store (block);
            return block;
        }

        /** Runs the message loop until the block has been rendered. */
        [[nodiscard]] ::testing::AssertionResult renderUntil (int block)
        {
            return kobu::test::runMessageLoopUntil ("block " + std::to_string (block) + " to be rendered",
                                                    [this, block] { return numBlocks.load() > block; });
        }

        int getNumBlocks() const noexcept           { return numBlocks.load(); }

        /** The peak of the first 100 ms from the start of a block on, or of a part of them. */
        float getPeakFrom (int block, int fromSample = 0) const
        {
            return recording.getMagnitude (block * blockSize + fromSample, windowSamples - fromSample);
        }

        static constexpr int maxBlocks = 600;

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumOutputChannels()), blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (256);
            const double blockMilliseconds = 1000.0 * blockSize / sampleRate;
            auto due = juce::Time::getMillisecondCounterHiRes();

            for (int b = 0; b < maxBlocks && ! stop.load(); ++b)
            {
                buffer.clear();
                midi.clear();

                // The host hands a parameter it sets with the next block.
                if (b == changeAt && effectParameter != nullptr)
                    effectParameter->setValue (changeValue);

                const int note = noteAt.load();

                if (b == note)
                    midi.addEvent (juce::MidiMessage::noteOn (1, noteNumber, (juce::uint8) 100), 0);
                else if (note >= 0 && b == note + 5)
                    midi.addEvent (juce::MidiMessage::noteOff (1, noteNumber), 0);

                {
                    const juce::ScopedLock sl (plugin.getCallbackLock());
                    plugin.processBlock (buffer, midi);
                }

                for (int c = 0; c < 2; ++c)
                    recording.copyFrom (c, b * blockSize, buffer, c, 0, blockSize);

                numBlocks.store (b + 1);

                due = juce::jmax (due + blockMilliseconds, juce::Time::getMillisecondCounterHiRes() - blockMilliseconds);
                const auto wait = due - juce::Time::getMillisecondCounterHiRes();

                if (wait > 0.0)
                    std::this_thread::sleep_for (std::chrono::microseconds ((int) (wait * 1000.0)));
            }
        }

        juce::AudioPluginInstance& plugin;
        juce::AudioProcessorParameter* effectParameter;
        const float changeValue;
        const int changeAt;
        juce::AudioBuffer<float> recording;
        std::atomic<int> noteAt { -1 }, numBlocks { 0 };
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    /** The slot's stored state in the plug-in's state right now. */
    juce::ValueTree readSlot (juce::AudioPluginInstance& plugin, int slot)
    {
        juce::MemoryBlock data;
        plugin.getStateInformation (data);
        return FormatState::read (data).readProcessorTree().getChildWithName ("Modules")
                   .getChildWithProperty ("ID", "Effect Slot " + juce::String (slot)).createCopy();
    }

    /** What one render gave: the peak of the note's first 100 ms, and the slot as the plug-in
        stored it at the end.
    */
    struct Played
    {
        float peak = 0.0f;

        /** The peak from 25 ms to 100 ms: a note cut off after its first block has none. */
        float bodyPeak = 0.0f;

        /** The Gate's note after the change: the peak of the same note one period of its
            rhythm later, in the same instance.
        */
        float samePhaseLaterPeak = 0.0f;

        juce::ValueTree slot;
    };
} // namespace hostedEffectChange

class HostedEffectChange : public ::testing::TestWithParam<std::tuple<HostedFormat, size_t>>
{
protected:
    using Played = hostedEffectChange::Played;

    enum class Note
    {
        withoutChange,      // through the old network: no change
        inTheChangesBlock,
        inTheNextBlock,
        afterTheChange,     // a few blocks after the slot holds what it holds at the end of the reference
        later               // 0.5 s after the change (the Gate: 4 s)
    };

    /** A fresh instance that plays, changes the slot at its block and plays the note. */
    Played play (Note note, const juce::ValueTree& settledSlot = {})
    {
        using namespace hostedEffectChange;
        const auto [format, effect] = GetParam();
        const int slot = getSlot (effect);

        auto plugin = host.create (format, sampleRate, blockSize);

        if (plugin == nullptr)
            return {};

        prepareToPlay (*plugin, sampleRate, blockSize);
        auto* parameter = note == Note::withoutChange ? nullptr : findPluginParameter (*plugin, "Slot " + juce::String (slot) + " Effect");

        Played played;

        {
            PlayingHost playing (*plugin, parameter, (float) effect / 8.0f, firstChangeBlock);
            int noteBlock = firstChangeBlock;

            if (note == Note::later)
                noteBlock += getBlocksUntilReference (effect);

            if (note == Note::inTheNextBlock)
                ++noteBlock;

            if (note == Note::afterTheChange)
            {
                EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the slot to hold the new network as it will stay", [&]
                {
                    return playing.getNumBlocks() > firstChangeBlock && readSlot (*plugin, slot).isEquivalentTo (settledSlot);
                }));

                noteBlock = playing.playNoteNext (settleBlocks);
            }
            else
            {
                playing.playNoteAt (noteBlock);
            }

            const int lastBlock = noteBlock + windowSamples / blockSize + 1;

            if (lastBlock >= PlayingHost::maxBlocks)
            {
                ADD_FAILURE() << "the note comes too late to be recorded";
                return {};
            }

            EXPECT_TRUE (playing.renderUntil (lastBlock));
            played.peak = playing.getPeakFrom (noteBlock);
            played.bodyPeak = playing.getPeakFrom (noteBlock, bodySample);

            // The Gate's rhythm runs from the moment its slot took the network, which the
            // script thread's timing moves by a few blocks from one instance to the next: the
            // note after the change is compared with the same note one period of the rhythm
            // later in the same instance, where the rhythm is in the same phase. A note comes
            // between the two, so that the later one plays the same round-robin group of the
            // demo set (two groups, taken in turn).
            if (note == Note::afterTheChange && isGate (effect))
            {
                const int laterBlock = noteBlock + getBlocksUntilReference (effect);
                const int betweenBlock = (noteBlock + laterBlock) / 2;
                playing.playNoteAt (betweenBlock);
                EXPECT_TRUE (playing.renderUntil (betweenBlock + 6));
                playing.playNoteAt (laterBlock);
                EXPECT_TRUE (playing.renderUntil (laterBlock + windowSamples / blockSize + 1));
                played.samePhaseLaterPeak = playing.getPeakFrom (laterBlock);
            }
        }

        played.slot = readSlot (*plugin, slot);
        plugin->releaseResources();
        return played;
    }

    PluginHost host;
};

TEST_P (HostedEffectChange, ANoteNeitherBurstsNorIsLostAndOneAfterTheChangeSoundsAsOneLater)
{
    using namespace hostedEffectChange;
    const auto [format, effect] = GetParam();
    SCOPED_TRACE (juce::String (getFormatName (format)) + ", " + effectNames[effect] + " into slot " + juce::String (getSlot (effect)));

    const auto later = play (Note::later);
    ASSERT_EQ (later.slot.getProperty ("Network").toString(), juce::String (effectNames[effect]));

    const auto withoutChange = play (Note::withoutChange);
    const auto afterTheChange = play (Note::afterTheChange, later.slot);

    auto decibels = [] (float a, float b) { return 20.0 * std::log10 (juce::jmax (1.0e-9, (double) a) / juce::jmax (1.0e-9, (double) b)); };

    ASSERT_GT (withoutChange.peak, 1.0e-3f) << "the note sounds through the old network";

    const auto reference = isGate (effect) ? afterTheChange.samePhaseLaterPeak : later.peak;

    if (isGate (effect) && reference < 1.0e-4f)
    {
        EXPECT_LT (afterTheChange.peak, 1.0e-4f) << "a closed gate later, but not at the same phase after the change";
    }
    else
    {
        ASSERT_GT (reference, 1.0e-3f) << "the note sounds through the new network";
        EXPECT_LE (std::abs (decibels (afterTheChange.peak, reference)), 1.0)
            << "once the change is made the note peaks at " << afterTheChange.peak << ", " << reference << " later";
    }

    // The Gate starts closed for the first phase of its rhythm after its reset: a note that
    // comes with the change meets the closed gate, which says nothing of what the slot does.
    const bool mayBeSilenced = isGate (effect);

    for (auto note : { Note::inTheChangesBlock, Note::inTheNextBlock })
    {
        const auto played = play (note);
        SCOPED_TRACE (note == Note::inTheChangesBlock ? "the note in the change's block" : "the note in the block after the change's");

        const auto louder = juce::jmax (withoutChange.peak, later.peak);
        EXPECT_LE (decibels (played.peak, louder), 1.0)
            << "the note peaks at " << played.peak << "; through the old network at " << withoutChange.peak
            << ", through the new one at " << later.peak;

        const auto softerBody = juce::jmin (withoutChange.bodyPeak, later.bodyPeak);

        if (softerBody > 1.0e-3f && ! mayBeSilenced)
        {
            EXPECT_GE (decibels (played.bodyPeak, softerBody), -6.0)
                << "from 25 ms on the note peaks at " << played.bodyPeak << "; through the old network at "
                << withoutChange.bodyPeak << ", through the new one at " << later.bodyPeak;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEffectChange,
                          ::testing::Combine (::testing::Values (HostedFormat::vst3, HostedFormat::lv2),
                                              ::testing::Range ((size_t) 0, std::size (hostedEffectChange::effectNames))),
                          [] (const auto& info)
                          {
                              return std::string (getFormatName (std::get<0> (info.param))) + "_"
                                   + hostedEffectChange::effectNames[std::get<1> (info.param)];
                          });

} // namespace quillmere::test
