// The hosts that drive one compiled network for many voices: the polyphonic effect, the
// envelope modulator and the synthesiser with their voice event stack, and the time-variant
// modulator at control rate. Also what they do with a network that cannot be prepared and
// while a network change holds the network.

#include "../../core/effects/EffectTestHelpers.h"
#include "../../core/synth/SynthTestHelpers.h"
#include "VoiceProbeNetwork.h"

#include "core/synth/ModulatorSynthChainFactoryType.h"
#include "modules/generators/HardcodedSynthesiser.h"
#include "modules/modulators/HostedModulators.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "support/AudioThreadWhileHeld.h"
#include "support/MessageLoop.h"
#include "support/WriterThread.h"

#include "networks/hosts/VoiceRefusalReporter.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace kobu::test
{

namespace
{
    using voiceprobe::makeNote;
    using Type = KobuEvent::Type;

    /** The deliveries of the probe log as (voice, event type, event id). */
    std::vector<std::tuple<int, Type, int>> deliveries()
    {
        std::vector<std::tuple<int, Type, int>> result;

        for (int i = 0; i < voiceprobe::log.numDeliveries; ++i)
        {
            const auto& d = voiceprobe::log.deliveries[(size_t) i];
            result.emplace_back (d.voice, d.event.getType(), (int) d.event.getEventId());
        }

        std::sort (result.begin(), result.end());
        return result;
    }

    /** An event of a type on MIDI channel 1 (a controller, a program change, a fade) at a time stamp. */
    KobuEvent eventAt (Type type, int number, int value, int timestamp)
    {
        KobuEvent e (type, 1, (uint8_t) number, (uint8_t) value);
        e.setTimestamp (timestamp);
        return e;
    }

    KobuEvent controller (int number, int value, int timestamp)
    {
        return eventAt (Type::Controller, number, value, timestamp);
    }

    /** (type, number, value) of what the probe network heard, in order; a pitch bend as its
        position.
    */
    using Heard = std::vector<std::tuple<Type, int, int>>;

    Heard heardInOrder()
    {
        Heard heard;

        for (int i = 0; i < voiceprobe::log.numDeliveries; ++i)
        {
            const auto& e = voiceprobe::log.deliveries[(size_t) i].event;
            heard.emplace_back (e.getType(), e.isPitchBend() ? 0 : e.getNumber(), e.isPitchBend() ? e.getPitchBendValue() : e.getValue());
        }

        return heard;
    }

    /** The texts a broadcaster sent. */
    struct Reports
    {
        juce::StringArray texts;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Reports)
    };
} // namespace

/** A polyphonic effect that lets the test take its network lock. */
struct LockablePolyFX : public HardcodedPolyphonicFX
{
    using HardcodedPolyphonicFX::HardcodedPolyphonicFX;
    using HardcodedSwappableEffect::getNetworkLock;
};

/** A master effect that lets the test take its network lock. */
struct LockableMasterFX : public HardcodedMasterFX
{
    using HardcodedMasterFX::HardcodedMasterFX;
    using HardcodedSwappableEffect::getNetworkLock;
};

/** A time-variant modulator that lets the test take its network lock. */
struct LockableTimeVariantModulator : public HardcodedTimeVariantModulator
{
    LockableTimeVariantModulator (MainController* mc, const juce::String& id)
        : Modulation (Modulation::Gain), HardcodedTimeVariantModulator (mc, id, Modulation::Gain) {}

    using HardcodedSwappableEffect::getNetworkLock;
};

/** An envelope modulator that lets the test take its network lock. */
struct LockableEnvelopeModulator : public HardcodedEnvelopeModulator
{
    LockableEnvelopeModulator (MainController* mc, const juce::String& id, int numVoices)
        : Modulation (Modulation::Gain), HardcodedEnvelopeModulator (mc, id, numVoices, Modulation::Gain) {}

    using HardcodedSwappableEffect::getNetworkLock;
};

/** A synthesiser that lets the test take its network lock. */
struct LockableSynth : public HardcodedSynthesiser
{
    using HardcodedSynthesiser::HardcodedSynthesiser;
    using HardcodedSwappableEffect::getNetworkLock;
};

/** A polyphonic effect with 256 voices on the probe networks, prepared at 44100 Hz / 256. */
class HardcodedPolyFXTest : public EffectTest
{
protected:
    void SetUp() override
    {
        voiceprobe::log.clear();
        fx = std::make_unique<LockablePolyFX> (&mc, "Poly", 256);
        fx->setNetworkFactory (std::make_unique<voiceprobe::Factory>());
        fx->prepareToPlay (44100.0, 256);
    }

    void TearDown() override
    {
        fx.reset();
        EffectTest::TearDown();
    }

    std::unique_ptr<LockablePolyFX> fx;
};

TEST_F (HardcodedPolyFXTest, StartsBeyond255VoicesAreRefusedCountedAndReportedOnce)
{
    ASSERT_TRUE (fx->setEffect ("Stereo", false));

    Reports reports;
    fx->getErrorBroadcaster().addListener (reports, [] (Reports& r, const juce::String& text)
    {
        if (text.startsWith ("Too many voices"))
            r.texts.add (text);
    }, false);

    for (int i = 0; i < 300; ++i)
        fx->startVoice (i % 256, makeNote (Type::NoteOn, 1, 60, i + 1));

    const auto& stack = fx->getVoiceEventStack();
    EXPECT_EQ (stack.getNumActiveVoices(), 255);
    EXPECT_EQ (stack.getNumRefusedStarts(), 45);

    // Nothing was overwritten: the last entry holds the 255th start, and the network heard of
    // exactly the voices that were stored.
    EXPECT_EQ (stack.getEntry (254).voiceIndex, 254);
    EXPECT_EQ (stack.getEntry (254).startEvent.getEventId(), 255);
    EXPECT_EQ (voiceprobe::log.numDeliveries, 255);

    ASSERT_TRUE (runMessageLoopUntil ("the refusals to be reported", [&] { return reports.texts.size() > 0; }));
    EXPECT_EQ (reports.texts[0], VoiceRefusalReporter::getMessage (45));

    // Every stored voice is still routed and removed; a freed place takes a new start.
    voiceprobe::log.clear();
    fx->handleKobuEvent (makeNote (Type::NoteOff, 1, 60, 255));
    EXPECT_EQ (deliveries(), (std::vector<std::tuple<int, Type, int>> { { 254, Type::NoteOff, 255 } }));

    fx->resetVoice (254);
    EXPECT_EQ (stack.getNumActiveVoices(), 254);
    fx->startVoice (7, makeNote (Type::NoteOn, 1, 60, 1000));
    EXPECT_EQ (stack.getNumActiveVoices(), 255);

    fx->startVoice (8, makeNote (Type::NoteOn, 1, 60, 1001));
    EXPECT_EQ (stack.getNumRefusedStarts(), 46);

    runMessageLoopFor (200);
    EXPECT_EQ (reports.texts.size(), 1) << "the report is made once";
    fx->getErrorBroadcaster().removeListener (reports);
}

TEST_F (HardcodedPolyFXTest, EventsReachTheVoicesTheyConcern)
{
    ASSERT_TRUE (fx->setEffect ("Stereo", false));

    fx->startVoice (0, makeNote (Type::NoteOn, 1, 60, 10));
    fx->startVoice (1, makeNote (Type::NoteOn, 2, 62, 11));
    fx->startVoice (2, makeNote (Type::NoteOn, 1, 64, 10));

    struct Case
    {
        KobuEvent event;
        std::vector<std::tuple<int, Type, int>> expected;
    };

    KobuEvent controller (Type::Controller, 1, 1, 64);
    KobuEvent allNotesOff (Type::AllNotesOff, 1, 0, 0);

    const Case cases[] = {
        { makeNote (Type::NoteOn, 1, 70, 12), {} },
        { makeNote (Type::NoteOff, 1, 60, 10), { { 0, Type::NoteOff, 10 }, { 2, Type::NoteOff, 10 } } },
        { makeNote (Type::NoteOff, 1, 60, 99), {} },
        { controller, { { 0, Type::Controller, 0 }, { 2, Type::Controller, 0 } } },
        { allNotesOff, { { 0, Type::NoteOff, 10 }, { 1, Type::NoteOff, 11 }, { 2, Type::NoteOff, 10 } } },
    };

    for (const auto& c : cases)
    {
        voiceprobe::log.clear();
        fx->handleKobuEvent (c.event);
        EXPECT_EQ (deliveries(), c.expected) << "event type " << (int) c.event.getType();
    }

    // An all-notes-off reaches each voice as a NoteOff of its own note with value 0.
    const auto& last = voiceprobe::log.deliveries[0].event;
    EXPECT_EQ (last.getValue(), 0);

    // Without voices a controller is delivered once, to no voice in particular.
    for (int v : { 0, 1, 2 })
        fx->resetVoice (v);

    voiceprobe::log.clear();
    fx->handleKobuEvent (controller);
    EXPECT_EQ (deliveries(), (std::vector<std::tuple<int, Type, int>> { { -1, Type::Controller, 0 } }));
}

TEST_F (HardcodedPolyFXTest, EachVoiceRendersWithItsOwnState)
{
    ASSERT_TRUE (fx->setEffect ("Stereo", false));

    fx->startVoice (3, makeNote (Type::NoteOn, 1, 64, 1));
    fx->startVoice (9, makeNote (Type::NoteOn, 1, 32, 2));

    juce::AudioBuffer<float> buffer (2, 256);

    for (auto [voice, expected] : { std::pair { 3, 0.75f }, std::pair { 9, 0.5f }, std::pair { 4, 0.25f } })
    {
        buffer.clear();
        fx->renderVoice (voice, buffer, 0, 256);
        EXPECT_FLOAT_EQ (buffer.getSample (0, 17), expected) << "voice " << voice;
        EXPECT_FLOAT_EQ (buffer.getSample (1, 255), expected) << "voice " << voice;
    }

    EXPECT_EQ (voiceprobe::log.lastBlockLength, 256) << "one call for the whole span";
}

TEST_F (HardcodedPolyFXTest, NetworkEndsItsVoicesAndTheirTail)
{
    ASSERT_TRUE (fx->setEffect ("Ending", false));
    EXPECT_TRUE (fx->hasTail());
    EXPECT_TRUE (fx->usesVoiceResets());

    fx->startVoice (5, makeNote (Type::NoteOn, 1, 60, 21));
    fx->startVoice (6, makeNote (Type::NoteOn, 1, 61, 22));

    juce::AudioBuffer<float> buffer (2, 64);
    fx->renderVoice (5, buffer, 0, 64);
    EXPECT_TRUE (fx->isTailActive());

    fx->handleKobuEvent (makeNote (Type::NoteOff, 1, 60, 21));
    EXPECT_FALSE (fx->getVoiceEventStack().containsVoice (5));
    EXPECT_TRUE (fx->getVoiceEventStack().containsVoice (6));
    EXPECT_EQ (fx->getNumActiveVoices(), 1);

    fx->renderVoice (5, buffer, 0, 64);
    EXPECT_FALSE (fx->isTailActive()) << "the ended voice has no tail left";

    // A reset of every voice is the main controller's all-notes-off, the stack stays.
    mc.takeAllNotesOffRequest();
    fx->onVoiceReset (true, -1);
    EXPECT_TRUE (mc.isAllNotesOffRequested());
    EXPECT_EQ (fx->getNumActiveVoices(), 1);
}

// A voice of a network that suspends on silence is skipped once its output has been silent
// for longer than the wait (500 ms of blocks) and its input is silent too; sound at its input,
// or a new start, wakes it.
TEST_F (HardcodedPolyFXTest, ASilentVoiceIsSkippedUntilSoundReachesIt)
{
    ASSERT_TRUE (fx->setEffect ("Suspending", false));
    ASSERT_TRUE (fx->isSuspendedOnSilence());
    fx->setAttribute (1, 0.0f, dispatch::dontDispatch);

    // Note 0 adds nothing: the network's output is its input.
    fx->startVoice (2, makeNote (Type::NoteOn, 1, 0, 7));

    const int wait = fx->getNumSilentBlocksToWait();
    ASSERT_GT (wait, 0);

    juce::AudioBuffer<float> silent (2, 256);
    const auto render = [this] (juce::AudioBuffer<float>& b)
    {
        const int before = voiceprobe::log.numBlocks.load();
        fx->renderVoice (2, b, 0, b.getNumSamples());
        return voiceprobe::log.numBlocks.load() - before;
    };

    for (int i = 0; i <= wait; ++i)
    {
        silent.clear();
        ASSERT_EQ (render (silent), 1) << "silent block " << i << " of a wait of " << wait;
    }

    silent.clear();
    EXPECT_EQ (render (silent), 0) << "after the wait a silent voice is skipped";
    EXPECT_TRUE (fx->getVoiceState (2).suspended);

    juce::AudioBuffer<float> sound (2, 256);
    sound.clear();
    sound.setSample (0, 10, 0.5f);
    EXPECT_EQ (render (sound), 1) << "sound at the input wakes the voice";
    EXPECT_FLOAT_EQ (sound.getSample (0, 10), 0.5f);

    silent.clear();
    EXPECT_EQ (render (silent), 1) << "its silence counts from the start again";

    for (int i = 0; i < wait; ++i)
    {
        silent.clear();
        render (silent);
    }

    silent.clear();
    ASSERT_EQ (render (silent), 0);
    fx->startVoice (2, makeNote (Type::NoteOn, 1, 0, 8));
    silent.clear();
    EXPECT_EQ (render (silent), 1) << "a new start wakes the voice";
}

TEST_F (HardcodedPolyFXTest, WithoutANetworkTheAudioPasses)
{
    auto input = juce::AudioBuffer<float> (2, 64);
    input.clear();
    input.setSample (0, 3, 0.5f);

    auto output = input;
    fx->startVoice (0, makeNote (Type::NoteOn, 1, 60, 1));
    fx->renderVoice (0, output, 0, 64);

    EXPECT_FLOAT_EQ (output.getSample (0, 3), 0.5f);
    EXPECT_FLOAT_EQ (output.getSample (1, 3), 0.0f);
    EXPECT_FALSE (fx->isTailActive());
    EXPECT_EQ (fx->getNumActiveVoices(), 0);
    EXPECT_TRUE (fx->isSuspendedOnSilence());
}

TEST_F (HardcodedPolyFXTest, WhatMeetsAWriterOnTheNetworkReachesItAfterwardsInOrder)
{
    ASSERT_TRUE (fx->setEffect ("Stereo", false));
    fx->startVoice (1, makeNote (Type::NoteOn, 1, 60, 1));
    voiceprobe::log.clear();

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();

    {
        WriterThread writer (fx->getNetworkLock());
        ASSERT_TRUE (waitUntil ("the writer to hold the lock", [&] { return writer.holding.load(); }));

        fx->startVoice (2, makeNote (Type::NoteOn, 1, 62, 2));
        fx->handleKobuEvent (makeNote (Type::NoteOff, 1, 60, 1));

        // A voice that the generator resets before the change is over never reaches the network.
        fx->startVoice (3, makeNote (Type::NoteOn, 1, 64, 3));
        fx->resetVoice (3);

        fx->renderVoice (1, buffer, 0, 64);

        EXPECT_FALSE (fx->getVoiceEventStack().containsVoice (2)) << "the network is not touched during the change";
        EXPECT_EQ (voiceprobe::log.numDeliveries, 0);
        EXPECT_EQ (voiceprobe::log.numBlocks.load(), 0);
        EXPECT_FLOAT_EQ (buffer.getSample (0, 10), 0.0f);
    }

    // The next call that holds the network hands it the start and the end first, as they came.
    fx->renderVoice (1, buffer, 0, 64);
    EXPECT_EQ (voiceprobe::log.numBlocks.load(), 1);
    ASSERT_EQ (voiceprobe::log.numDeliveries, 2);
    EXPECT_EQ (voiceprobe::log.deliveries[0].voice, 2);
    EXPECT_TRUE (voiceprobe::log.deliveries[0].event.isNoteOn());
    EXPECT_EQ (voiceprobe::log.deliveries[1].voice, 1);
    EXPECT_TRUE (voiceprobe::log.deliveries[1].event.isNoteOff());
    EXPECT_TRUE (fx->getVoiceEventStack().containsVoice (2));
    EXPECT_FALSE (fx->getVoiceEventStack().containsVoice (3));

    // The kept voice renders with the state of its own note-on.
    buffer.clear();
    fx->renderVoice (2, buffer, 0, 64);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 10), 62.0f / 128.0f + 0.25f);
}

TEST_F (HardcodedPolyFXTest, StateKeepsTheNetworkItsValuesAndTheRouting)
{
    ASSERT_TRUE (fx->setEffect ("Stereo", false));
    fx->setAttribute (1, 0.5f, dispatch::dontDispatch);

    const auto v = fx->storeAsValueTree();
    EXPECT_EQ (v.getProperty ("Network").toString(), "Stereo");
    EXPECT_TRUE (v.getChildWithName ("RoutingMatrix").isValid());

    LockablePolyFX copy (&mc, "Copy", 4);
    copy.setNetworkFactory (std::make_unique<voiceprobe::Factory>());
    copy.restoreFromValueTree (v);
    EXPECT_EQ (copy.getCurrentEffectId(), "Stereo");
    EXPECT_FLOAT_EQ (copy.getAttribute (1), 0.5f);
    EXPECT_EQ (copy.getAttributeId (1).toString(), "Offset");
    EXPECT_FLOAT_EQ (copy.getDefaultValue (1), 1.0f);
    EXPECT_TRUE (copy.channelCountMatches());
}

//==============================================================================
TEST_F (HardcodedPolyFXTest, PreparationErrorsReachTheBroadcasterNotTheCaller)
{
    // The product's networks have no polyphonic form: preparing one for voices raises.
    auto product = std::make_unique<HardcodedPolyphonicFX> (&mc, "Product", 8);
    ASSERT_TRUE (product->setEffect ("Saturation", false));

    EXPECT_NO_THROW (product->prepareToPlay (48000.0, 128));
    EXPECT_TRUE (std::get<0> (product->getErrorBroadcaster().getLastValue()).isNotEmpty());
    EXPECT_FALSE (product->isNetworkRunnable());

    auto input = juce::AudioBuffer<float> (2, 128);
    input.clear();
    input.setSample (1, 5, 0.25f);
    auto output = input;
    product->startVoice (0, makeNote (Type::NoteOn, 1, 60, 1));
    product->renderVoice (0, output, 0, 128);
    EXPECT_FLOAT_EQ (output.getSample (1, 5), 0.25f);
    EXPECT_EQ (product->getNumActiveVoices(), 0);
}

class HardcodedVoiceModuleTest : public SynthTest
{
protected:
    /** Gives the synthesiser the probe networks, full gain and a default envelope that opens at
        once and closes in the release time (milliseconds), and prepares it.
    */
    void prepareProbeSynth (HardcodedSynthesiser& synth, float release)
    {
        synth.setNetworkFactory (std::make_unique<voiceprobe::Factory>());
        synth.addDefaultEnvelope();
        synth.setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
        prepare (synth);
        setDefaultEnvelope (synth, 0.0f, release);
    }

    /** Puts a polyphonic effect with the probe networks into the generator's effect chain,
        prepares the generator and loads the network; nullptr when the network does not load.
    */
    LockablePolyFX* addPolyFX (ModulatorSynth& synth, const char* network)
    {
        auto* fx = new LockablePolyFX (&mc, "Poly", 8);
        synth.getEffectChain()->getHandler()->add (fx, nullptr);
        fx->setNetworkFactory (std::make_unique<voiceprobe::Factory>());
        prepare (synth);
        return fx->setEffect (network, false) ? fx : nullptr;
    }

    /** Renders a block of the generator with the events on an audio thread while a network
        change holds the lock (see runOnAudioThreadWhileHeld()); the clock moves on as after a
        block.
    */
    ::testing::AssertionResult renderDuringChange (ModulatorSynth& synth, ReadWriteSpinLock& lock, const std::vector<KobuEvent>& list)
    {
        juce::AudioBuffer<float> out (2, blockSize);
        KobuEventBuffer events;

        for (const auto& e : list)
            events.addEvent (e);

        auto result = runOnAudioThreadWhileHeld (mc, lock, [&]
        {
            out.clear();
            synth.renderWithModulators (out, events);
        });

        mc.advanceUptime ((double) blockSize / sampleRate);
        return result;
    }
};

TEST_F (HardcodedVoiceModuleTest, PreparationErrorsOfTheOtherHostsStayInside)
{
    HardcodedEnvelopeModulator envelope (&mc, "Env", 8, Modulation::Gain);
    envelope.setNetworkFactory (std::make_unique<voiceprobe::Factory>());
    ASSERT_TRUE (envelope.setEffect ("Refusing", false));
    EXPECT_NO_THROW (envelope.prepareToPlay (48000.0, 512));
    EXPECT_TRUE (std::get<0> (envelope.getErrorBroadcaster().getLastValue()).isNotEmpty());
    EXPECT_FLOAT_EQ (envelope.startVoice (0), 0.0f);
    EXPECT_FALSE (envelope.isPlaying (0));

    HardcodedSynthesiser synth (&mc, "Synth", 8);
    synth.setNetworkFactory (std::make_unique<voiceprobe::Factory>());
    ASSERT_TRUE (synth.setEffect ("Refusing", false));
    EXPECT_NO_THROW (prepare (synth));
    EXPECT_TRUE (std::get<0> (synth.getErrorBroadcaster().getLastValue()).isNotEmpty());
    EXPECT_FALSE (synth.isNetworkRunnable());
}

TEST_F (HardcodedVoiceModuleTest, AVoiceEndThatMeetsANetworkChangeStillEndsTheVoice)
{
    struct Case
    {
        const char* name;
        KobuEvent end;
    };

    auto allNotesOff = KobuEvent (Type::AllNotesOff, 1, 0, 0);
    allNotesOff.setEventId (1);

    for (const auto& c : { Case { "NoteOff", noteOff (60, 0, 1) }, Case { "AllNotesOff", allNotesOff } })
    {
        SCOPED_TRACE (c.name);

        // A generator whose effect chain holds the polyphonic effect on a network that ends its
        // voices at their NoteOff and keeps their tail until then.
        auto synth = makeDcSynth (8);
        auto* fx = addPolyFX (*synth, "Ending");
        ASSERT_NE (fx, nullptr);

        render (*synth, { noteOn (60, 0, 1) });
        ASSERT_EQ (synth->getNumActiveVoices(), 1);
        ASSERT_EQ (fx->getNumActiveVoices(), 1);

        // The block of the voice's end runs on the audio thread while a network change holds
        // the network.
        ASSERT_TRUE (renderDuringChange (*synth, fx->getNetworkLock(), { c.end }));

        // The network hears of the end once the change is over, and ends the voice.
        for (int block = 0; block < 8 && synth->getNumActiveVoices() > 0; ++block)
            render (*synth);

        EXPECT_EQ (fx->getNumActiveVoices(), 0) << "the network never heard of the voice's end";
        EXPECT_EQ (synth->getNumActiveVoices(), 0) << "the voice hangs";
        EXPECT_FALSE (fx->isTailActive());
    }
}

TEST_F (HardcodedVoiceModuleTest, EventsThatMeetANetworkChangeReachTheVoicesNetworkAfterIt)
{
    auto bend = [] (int position, int timestamp)
    {
        KobuEvent e (Type::PitchBend, 1, 0, 0);
        e.setPitchBendValue (position);
        e.setTimestamp (timestamp);
        return e;
    };

    auto pressure = [] (int value, int timestamp)
    {
        return eventAt (Type::Aftertouch, value, value, timestamp);
    };

    auto fade = [] (Type type, int timestamp)
    {
        auto e = eventAt (type, 0, 0, timestamp);
        e.setEventId (1);
        e.setFadeTime (100);
        return e;
    };

    // Every controller of five channels, in blocks of events that a block holds.
    std::vector<std::vector<KobuEvent>> everyController (4);
    Heard everyControllerHeard;

    for (int channel = 1; channel <= 5; ++channel)
    {
        for (int number = 0; number < 128; ++number)
        {
            auto& block = everyController[(size_t) ((channel - 1) * 128 + number) / 160];
            auto e = controller (number, 1 + (number % 100), (int) block.size());
            e.setChannel (channel);
            block.push_back (e);
            everyControllerHeard.emplace_back (Type::Controller, number, 1 + (number % 100));
        }
    }

    struct Case
    {
        const char* name;
        std::vector<std::vector<KobuEvent>> blocksDuringChange;
        Heard expected;
        bool withVoice = true;      ///< a voice on channel 1 plays; without, the network hears the values once, as no voice's
    };

    const Case cases[] = {
        { "a sustain pedal released", { { controller (64, 127, 0), controller (64, 0, 10) } },
          { { Type::Controller, 64, 0 } } },
        { "the latest of each controller", { { controller (1, 10, 0), controller (7, 90, 5), controller (1, 20, 10) } },
          { { Type::Controller, 7, 90 }, { Type::Controller, 1, 20 } } },
        { "a pitch bend", { { bend (1000, 0), bend (12000, 20) } },
          { { Type::PitchBend, 0, 12000 } } },
        { "an aftertouch", { { pressure (40, 0), pressure (70, 30) } },
          { { Type::Aftertouch, 40, 40 }, { Type::Aftertouch, 70, 70 } } },
        { "a pedal pressed before the note's release", { { controller (64, 127, 0), noteOff (60, 10, 1) } },
          { { Type::Controller, 64, 127 }, { Type::NoteOff, 60, 64 } } },
        { "a program change, the fades and a value between them",
          { { eventAt (Type::ProgramChange, 5, 0, 0), fade (Type::VolumeFade, 5), controller (64, 127, 8), fade (Type::PitchFade, 10), controller (64, 0, 12) } },
          { { Type::ProgramChange, 5, 0 }, { Type::VolumeFade, 100, 0 }, { Type::Controller, 64, 127 }, { Type::PitchFade, 100, 0 }, { Type::Controller, 64, 0 } } },
        { "every controller of five channels, over four blocks", everyController, everyControllerHeard, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        voiceprobe::log.clear();

        // A generator whose effect chain holds the polyphonic effect.
        auto synth = makeDcSynth (8);
        auto* fx = addPolyFX (*synth, "Stereo");
        ASSERT_NE (fx, nullptr);

        if (c.withVoice)
        {
            render (*synth, { noteOn (60, 0, 1) });
            ASSERT_EQ (fx->getNumActiveVoices(), 1);
        }

        // The blocks of the events run on the audio thread while a network change holds the
        // network.
        voiceprobe::log.clear();

        for (const auto& block : c.blocksDuringChange)
            ASSERT_TRUE (renderDuringChange (*synth, fx->getNetworkLock(), block));

        EXPECT_EQ (voiceprobe::log.numDeliveries, 0) << "the network was reached during the change";

        // The next block's own controller comes after what met the change.
        render (*synth, { controller (2, 33, 0) });

        auto expected = c.expected;
        expected.emplace_back (Type::Controller, 2, 33);
        EXPECT_EQ (heardInOrder(), expected);
    }
}

TEST_F (HardcodedVoiceModuleTest, EventsThatMeetANetworkChangeReachANetworkWithoutVoicesAfterIt)
{
    // A host of the generator that hands its events to a network without voices, its lock, the
    // network it runs and one that it cannot run (the channels differ).
    struct Case
    {
        const char* name;
        std::function<HardcodedSwappableEffect* (ModulatorSynth&, ReadWriteSpinLock*&)> add;
        const char* network;
        const char* networkThatCannotRun;
    };

    const Case cases[] = {
        { "a time-variant modulator of the gain chain", [this] (ModulatorSynth& synth, ReadWriteSpinLock*& lock) -> HardcodedSwappableEffect*
          {
              auto* lfo = new LockableTimeVariantModulator (&mc, "Lfo");
              synth.getGainChain()->getHandler()->add (lfo, nullptr);
              lfo->setNetworkFactory (std::make_unique<voiceprobe::Factory>());
              lock = &lfo->getNetworkLock();
              return lfo->setEffect ("Mono", false) ? lfo : nullptr;
          }, "Mono", "Stereo" },
        { "a master effect of the effect chain", [this] (ModulatorSynth& synth, ReadWriteSpinLock*& lock) -> HardcodedSwappableEffect*
          {
              auto* slot = new LockableMasterFX (&mc, "Slot");
              synth.getEffectChain()->getHandler()->add (slot, nullptr);
              slot->setNetworkFactory (std::make_unique<voiceprobe::Factory>());
              lock = &slot->getNetworkLock();
              return slot->setEffect ("Stereo", false) ? slot : nullptr;
          }, "Stereo", "Mono" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto synth = makeDcSynth (8);
        ReadWriteSpinLock* lock = nullptr;
        auto* host = c.add (*synth, lock);
        prepare (*synth);
        ASSERT_NE (host, nullptr);
        ASSERT_TRUE (host->isNetworkRunnable());

        // The block of a note, a released pedal and a program change runs on the audio thread
        // while a network change holds the network.
        voiceprobe::log.clear();
        ASSERT_TRUE (renderDuringChange (*synth, *lock, { noteOn (60, 0, 1), controller (64, 0, 10), eventAt (Type::ProgramChange, 5, 0, 20) }));
        EXPECT_EQ (voiceprobe::log.numDeliveries, 0) << "the network was reached during the change";

        // The next block hands the network what met the change, as it came.
        render (*synth);
        const Heard expected { { Type::NoteOn, 60, 100 }, { Type::Controller, 64, 0 }, { Type::ProgramChange, 5, 0 } };
        EXPECT_EQ (heardInOrder(), expected);

        // What meets a change that leaves a network that cannot run is dropped with the events
        // after it: the network loaded later never hears those old notes.
        ASSERT_TRUE (renderDuringChange (*synth, *lock, { noteOn (62, 0, 1), controller (1, 0, 10) }));
        ASSERT_TRUE (host->setEffect (c.networkThatCannotRun, false));
        ASSERT_FALSE (host->isNetworkRunnable());
        render (*synth, { noteOff (62, 0, 1) });
        ASSERT_TRUE (host->setEffect (c.network, false));
        ASSERT_TRUE (host->isNetworkRunnable());

        voiceprobe::log.clear();
        render (*synth);
        EXPECT_EQ (heardInOrder(), Heard {}) << "the network heard events from before it was loaded";
    }
}

TEST_F (HardcodedVoiceModuleTest, EventsKeptForAChangeThatLeavesANetworkThatCannotRunNeverReachALaterOne)
{
    // A generator whose effect chain holds the polyphonic effect, with a voice playing.
    auto synth = makeDcSynth (8);
    auto* fx = addPolyFX (*synth, "Stereo");
    ASSERT_NE (fx, nullptr);
    render (*synth, { noteOn (60, 0, 1) });

    // The pedal goes down while a change holds the network; the change brings a network that
    // cannot run (one channel), which misses the pedal's release.
    ASSERT_TRUE (renderDuringChange (*synth, fx->getNetworkLock(), { controller (64, 127, 0) }));
    ASSERT_TRUE (fx->setEffect ("Mono", false));
    ASSERT_FALSE (fx->isNetworkRunnable());
    render (*synth, { controller (64, 0, 0), noteOff (60, 10, 1) });

    // A network loaded later hears the next note as the first thing, not a pedal held down.
    ASSERT_TRUE (fx->setEffect ("Stereo", false));
    ASSERT_TRUE (fx->isNetworkRunnable());
    voiceprobe::log.clear();
    render (*synth, { noteOn (62, 0, 2) });

    const Heard expected { { Type::NoteOn, 62, 100 } };
    EXPECT_EQ (heardInOrder(), expected);
}

TEST_F (HardcodedVoiceModuleTest, AnEnvelopeVoiceThatStartsDuringANetworkChangeStartsInTheNetworkAfterIt)
{
    // A generator whose gain chain holds the envelope, beside its own, on a network that ends
    // its voices at their NoteOff. A voice plays while both envelopes play it.
    auto synth = makeDcSynth (8);
    auto* envelope = new LockableEnvelopeModulator (&mc, "Env", 8);
    synth->getGainChain()->getHandler()->add (envelope, nullptr);
    envelope->setNetworkFactory (std::make_unique<voiceprobe::Factory>());
    prepare (*synth);
    ASSERT_TRUE (envelope->setEffect ("MonoEnding", false));

    voiceprobe::log.clear();
    ASSERT_TRUE (renderDuringChange (*synth, envelope->getNetworkLock(), { noteOn (64, 0, 7) }));
    EXPECT_EQ (voiceprobe::log.numDeliveries, 0);
    EXPECT_EQ (synth->getNumActiveVoices(), 1) << "the voice ended before its network heard of it";

    // The next block starts the voice in the network with its note-on; it plays until the
    // network ends it after its NoteOff.
    render (*synth);
    const Heard started { { Type::NoteOn, 64, 100 } };
    EXPECT_EQ (heardInOrder(), started);
    EXPECT_EQ (envelope->getNumActiveVoices(), 1);

    render (*synth);
    EXPECT_EQ (synth->getNumActiveVoices(), 1);

    render (*synth, { noteOff (64, 0, 7) });

    for (int block = 0; block < 8 && synth->getNumActiveVoices() > 0; ++block)
        render (*synth);

    EXPECT_EQ (envelope->getNumActiveVoices(), 0);
    EXPECT_EQ (synth->getNumActiveVoices(), 0) << "the voice hangs";

    // A voice whose start met a change that brought a network that cannot run (two channels)
    // never reaches a network; it ends.
    ASSERT_TRUE (renderDuringChange (*synth, envelope->getNetworkLock(), { noteOn (65, 0, 8) }));
    ASSERT_TRUE (envelope->setEffect ("Stereo", false));
    ASSERT_FALSE (envelope->isNetworkRunnable());

    for (int block = 0; block < 4 && synth->getNumActiveVoices() > 0; ++block)
        render (*synth);

    EXPECT_EQ (synth->getNumActiveVoices(), 0) << "the voice plays on for a network that cannot run";
}

TEST_F (HardcodedVoiceModuleTest, AVoiceEndThatMeetsANetworkThatCannotRunEndsTheVoice)
{
    // A generator with a release of 50 ms whose effect chain holds the polyphonic effect on a
    // network that keeps its voices' tails until it ends them at their NoteOff.
    auto synth = makeDcSynth (8);
    setDefaultEnvelope (*synth, 0.0f, 50.0f);
    auto* fx = addPolyFX (*synth, "Ending");
    ASSERT_NE (fx, nullptr);

    render (*synth, { noteOn (60, 0, 1) });
    ASSERT_EQ (fx->getNumActiveVoices(), 1);

    // The routing leaves the two-channel network one channel: it cannot run when the note ends.
    fx->getMatrix().removeConnection (1, 1);
    ASSERT_FALSE (fx->isNetworkRunnable());

    render (*synth, { noteOff (60, 0, 1) });
    EXPECT_EQ (fx->getNumActiveVoices(), 0) << "the voice outlasts its note in the network's stack";

    // The network runs again while the voice releases; the voice ends with its release.
    fx->getMatrix().addConnection (1, 1);
    ASSERT_TRUE (fx->isNetworkRunnable());

    for (int block = 0; block < 40 && synth->getNumActiveVoices() > 0; ++block)
        render (*synth);

    EXPECT_EQ (synth->getNumActiveVoices(), 0) << "the voice hangs on the network's tail";
    EXPECT_FALSE (fx->isTailActive());
}

TEST_F (HardcodedVoiceModuleTest, ASynthesiserNetworkHearsANoteOffThatMetANetworkChange)
{
    // A release of a second: the network's end of the voice ends it at once.
    LockableSynth synth (&mc, "Synth", 8);
    prepareProbeSynth (synth, 1000.0f);
    ASSERT_TRUE (synth.setEffect ("Ending", false));

    render (synth, { noteOn (64, 0, 2) });
    ASSERT_EQ (synth.getNumActiveVoices(), 1);

    voiceprobe::log.clear();
    ASSERT_TRUE (renderDuringChange (synth, synth.getNetworkLock(), { noteOff (64, 0, 2) }));

    for (int block = 0; block < 8 && synth.getNumActiveVoices() > 0; ++block)
        render (synth);

    EXPECT_EQ (synth.getNumActiveVoices(), 0) << "the network did not end the voice";

    // The network heard of the note's end once, after the change.
    const auto heard = deliveries();
    EXPECT_EQ (std::count_if (heard.begin(), heard.end(), [] (const auto& d) { return std::get<1> (d) == Type::NoteOff && std::get<2> (d) == 2; }), 1);

    // The generator plays its next note as usual.
    auto next = render (synth, { noteOn (60, 0, 3) });
    EXPECT_EQ (synth.getNumActiveVoices(), 1);
    EXPECT_NEAR (next.getSample (0, 300), 60.0f / 128.0f + 0.25f, 1.0e-4f);
}

TEST_F (HardcodedVoiceModuleTest, ASynthesiserVoiceThatStartsDuringANetworkChangeStartsInTheNetworkAfterIt)
{
    LockableSynth synth (&mc, "Synth", 8);
    prepareProbeSynth (synth, 0.0f);
    ASSERT_TRUE (synth.setEffect ("Stereo", false));

    voiceprobe::log.clear();
    ASSERT_TRUE (renderDuringChange (synth, synth.getNetworkLock(), { noteOn (64, 0, 5) }));
    EXPECT_EQ (voiceprobe::log.numDeliveries, 0);

    // The voice's first block after the change resets the network for it and hands it the
    // note-on: the voice plays its own note.
    auto next = render (synth);
    ASSERT_GT (voiceprobe::log.numDeliveries, 0) << "the network never heard the voice's note-on";
    EXPECT_TRUE (voiceprobe::log.deliveries[0].event.isNoteOn());
    EXPECT_NEAR (next.getSample (0, 300), 64.0f / 128.0f + 0.25f, 1.0e-4f);
}

//==============================================================================
TEST_F (HardcodedVoiceModuleTest, TimeVariantModulatorRunsAtControlRateOnOneChannel)
{
    voiceprobe::log.clear();

    HardcodedTimeVariantModulator lfo (&mc, "Lfo", Modulation::Gain);
    lfo.setNetworkFactory (std::make_unique<voiceprobe::Factory>());
    lfo.prepareToPlay (44100.0, 64);
    ASSERT_TRUE (lfo.setEffect ("Mono", false));

    EXPECT_DOUBLE_EQ (voiceprobe::log.lastSpecs.sampleRate, 5512.5);
    EXPECT_EQ (voiceprobe::log.lastSpecs.blockSize, 8);
    EXPECT_EQ (voiceprobe::log.lastSpecs.numChannels, 1);
    EXPECT_EQ (voiceprobe::log.lastSpecs.voiceIndex, nullptr) << "a monophonic host names no voice";
    EXPECT_EQ (lfo.getAttributeId (0).toString(), "Scale") << "attribute 0 is the first network parameter";

    float values[8];
    std::fill (std::begin (values), std::end (values), 7.0f);
    lfo.setComputedValuesBuffer (values, 8);
    lfo.calculateBlock (0, 8);

    EXPECT_EQ (voiceprobe::log.lastBlockLength, 8);
    EXPECT_FLOAT_EQ (values[0], 0.25f);
    EXPECT_FLOAT_EQ (values[7], 0.25f);

    // A two-channel network is never run: the values stay as they were.
    ASSERT_TRUE (lfo.setEffect ("Stereo", false));
    EXPECT_FALSE (lfo.channelCountMatches());
    const int blocksBefore = voiceprobe::log.numBlocks.load();

    std::fill (std::begin (values), std::end (values), 7.0f);
    lfo.calculateBlock (0, 8);
    lfo.handleKobuEvent (makeNote (Type::NoteOn, 1, 60, 1));
    EXPECT_EQ (voiceprobe::log.numBlocks.load(), blocksBefore);
    EXPECT_FLOAT_EQ (values[3], 7.0f);
    EXPECT_TRUE (lfo.getReservedParameterIds().contains ("Intensity"));
}

TEST_F (HardcodedVoiceModuleTest, EnvelopeStartValueIsTheNetworksFirstSample)
{
    HardcodedEnvelopeModulator envelope (&mc, "Env", 8, Modulation::Gain);
    envelope.setNetworkFactory (std::make_unique<voiceprobe::Factory>());
    envelope.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (envelope.setEffect ("MonoEnding", false));
    EXPECT_EQ (voiceprobe::log.lastSpecs.blockSize, 64);

    const auto note = makeNote (Type::NoteOn, 1, 64, 31);
    envelope.handleKobuEvent (note);
    const float startValue = envelope.startVoice (3);

    EXPECT_FLOAT_EQ (startValue, 0.75f);
    EXPECT_TRUE (envelope.isPlaying (3));

    float values[64];
    envelope.setComputedValuesBuffer (values, 64);
    envelope.setCurrentVoice (3);
    envelope.calculateBlock (0, 64);
    envelope.setCurrentVoice (-1);
    EXPECT_FLOAT_EQ (values[0], startValue) << "the first sample of the voice's block";

    // The network ends the voice after its NoteOff; the envelope then stops playing it.
    envelope.handleKobuEvent (makeNote (Type::NoteOff, 1, 64, 31));
    EXPECT_FALSE (envelope.isPlaying (3));

    EXPECT_EQ (envelope.getAttributeId (2).toString(), "Scale");
    EXPECT_FLOAT_EQ (envelope.getDefaultValue (3), 0.25f) << "a parameter's default is its current value";
    EXPECT_EQ (envelope.getNumAttributes(), 4);
}

//==============================================================================
TEST_F (HardcodedVoiceModuleTest, SynthesiserIsCreatableAndRendersItsVoicesThroughTheNetwork)
{
    std::unique_ptr<Processor> created (SoundGeneratorTypes::create (ModulatorSynthChainFactoryType::HardcodedSynth, &mc, "Made", 8));
    ASSERT_NE (dynamic_cast<HardcodedSynthesiser*> (created.get()), nullptr);
    EXPECT_EQ (created->getNumChildProcessors(), 6);
    EXPECT_EQ (created->getChildProcessor (4)->getId(), "Extra1");
    EXPECT_EQ (created->getChildProcessor (5)->getId(), "Extra2");
    EXPECT_EQ (created->getChildProcessor (4)->getColour(), juce::Colour (0xff888888));

    for (auto [index, expected] : { std::pair { 0, 1.0f }, std::pair { 1, 0.0f }, std::pair { 2, 64.0f }, std::pair { 3, 20.0f } })
        EXPECT_FLOAT_EQ (created->getDefaultValue (index), expected) << "attribute " << index;

    voiceprobe::log.clear();
    HardcodedSynthesiser synth (&mc, "Synth", 8);
    prepareProbeSynth (synth, 0.0f);

    // A voice started without a network never enters the stack.
    render (synth, { noteOn (60, 0, 1) });
    EXPECT_EQ (synth.getNumActiveVoices(), 0);
    render (synth, { noteOff (60, 0, 1) });

    ASSERT_TRUE (synth.setEffect ("Ending", false));
    ASSERT_TRUE (synth.isNetworkRunnable());
    EXPECT_EQ (synth.getAttributeId (5).toString(), "Offset");
    EXPECT_FLOAT_EQ (synth.getDefaultValue (5), 0.25f);

    // A network may not name a parameter after an attribute of the generator.
    EXPECT_TRUE (synth.getReservedParameterIds().contains ("KillFadeTime"));

    auto out = render (synth, { noteOn (64, 0, 2) });
    EXPECT_EQ (synth.getNumActiveVoices(), 1);
    EXPECT_NEAR (out.getSample (0, 300), 0.75f, 1.0e-4f);
    EXPECT_NEAR (out.getSample (1, 300), 0.75f, 1.0e-4f);

    // The NoteOff reaches the voice by its event id; the network ends it.
    render (synth, { noteOff (64, 0, 2) });
    EXPECT_EQ (synth.getNumActiveVoices(), 0);
}

} // namespace kobu::test
