// The built-in MIDI processors on the audio path, each beside the same change made on a
// juce::MidiBuffer (iterating it and building it again).
//
// BM_ArpeggiatorBesideMidiBuffer: the arpeggiator in the root's MIDI chain with 16 held notes,
// OctaveRange 4 (80 notes in its sequence), speed "1/64T" at 300 bpm: one 512-sample host block
// at 48 kHz through the main controller's callback per iteration, the steps clocked by the
// processor's timer; beside it, a buffer of the 16 held notes rebuilt with each step's note-on
// and note-off added.
//
// BM_SmallMidiProcessorsBesideMidiBuffer/<n>: 100,000 events through processKobuEvent() of
// the CC swapper (0), the channel setter (1), the transposer (2) and the choke group processor
// (3); beside it, the same events in a juce::MidiBuffer, rebuilt with the same change (number
// swapped, channel set, note number shifted, key range tested), in host blocks of 256 events.
//
// Counters (bench/BesideCounters.h): "oursNs" and "besideNs" per iteration, "ratio" and
// "allocations" (both sides, after a warm-up: must be 0).

#include "BesideCounters.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "modules/modulators/midi/ChokeGroupProcessor.h"
#include "scripting/hardcoded/HardcodedScriptProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

namespace kobu::hardcodedMidiBench
{

namespace
{
    MidiProcessor* addToRoot (ModulatorSynthChain& root, const char* type)
    {
        auto* chain = root.getMidiProcessorChain();
        auto* factory = chain->getFactoryType();
        auto* p = dynamic_cast<MidiProcessor*> (factory->createProcessor (factory->getProcessorTypeIndex (type), type));

        if (p != nullptr)
            chain->getHandler()->add (p, nullptr);

        return p;
    }

    void setByName (MidiProcessor& p, const char* name, float value)
    {
        if (auto* s = dynamic_cast<ScriptBaseMidiProcessor*> (&p))
            p.setAttribute (s->getParameterIndex (name), value, dispatch::dontDispatch);
    }

    /** The JUCE way of the small processors' changes: the block's buffer iterated and built
        again with the change of processor `which`.
    */
    void rebuildWithTheChange (const juce::MidiBuffer& source, juce::MidiBuffer& rebuilt, int which)
    {
        rebuilt.clear();

        for (const auto m : source)
        {
            auto message = m.getMessage();

            switch (which)
            {
                case 0:
                    if (message.isController() && message.getControllerNumber() == 1)
                        message = juce::MidiMessage::controllerEvent (message.getChannel(), 11, message.getControllerValue());
                    else if (message.isController() && message.getControllerNumber() == 11)
                        message = juce::MidiMessage::controllerEvent (message.getChannel(), 1, message.getControllerValue());
                    break;
                case 1: message.setChannel (5); break;
                case 2: if (message.isNoteOn()) message.setNoteNumber (juce::jmin (127, message.getNoteNumber() + 12)); break;
                default:
                    if (message.isNoteOn() && (message.getNoteNumber() < 36 || message.getNoteNumber() >= 96))
                        continue;
                    break;
            }

            rebuilt.addEvent (message, m.samplePosition);
        }

        benchmark::DoNotOptimize (rebuilt.getNumEvents());
    }
}

void BM_ArpeggiatorBesideMidiBuffer (benchmark::State& state)
{
    constexpr int blockSize = 512;
    constexpr int numHeld = 16;

    MainController mc;
    auto root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
    mc.setMainSynthChain (root.get());
    mc.setBpmOverride (300.0);
    mc.prepareToPlay (48000.0, blockSize);

    auto* arp = addToRoot (*root, "Arpeggiator");

    if (arp == nullptr)
    {
        state.SkipWithError ("no arpeggiator");
        mc.setMainSynthChain (nullptr);
        return;
    }

    setByName (*arp, "OctaveRange", 4.0f);
    setByName (*arp, "SpeedKnob", 18.0f);

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi, held, rebuilt;
    midi.ensureSize (4096);
    held.ensureSize (4096);
    rebuilt.ensureSize (4096);

    for (int i = 0; i < numHeld; ++i)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + i, (juce::uint8) 100), i);
        held.addEvent (juce::MidiMessage::noteOn (1, 36 + i, (juce::uint8) 100), i);
    }

    // The held notes, then warm-up blocks (the tempo reaches the engine with the first one).
    for (int i = 0; i < 8; ++i)
    {
        mc.getBlockRasterAdapter().processHostBlock (audio, midi);
        midi.clear();
    }

    int step = 0;
    bench::BesideTimer timer;

    for (auto _ : state)
    {
        timer.time ([&]
        {
            midi.clear();
            mc.getBlockRasterAdapter().processHostBlock (audio, midi);
        },
        [&]
        {
            rebuilt.clear();

            for (const auto m : held)
                rebuilt.addEvent (m.getMessage(), m.samplePosition);

            const auto note = 36 + (step++ % (numHeld * 5));
            rebuilt.addEvent (juce::MidiMessage::noteOn (2, note & 127, (juce::uint8) 100), 0);
            rebuilt.addEvent (juce::MidiMessage::noteOff (2, note & 127), 480);
            benchmark::DoNotOptimize (rebuilt.getNumEvents());
        });
    }

    timer.report (state);
    mc.setMainSynthChain (nullptr);
}

BENCHMARK (BM_ArpeggiatorBesideMidiBuffer)->Unit (benchmark::kMicrosecond);

void BM_SmallMidiProcessorsBesideMidiBuffer (benchmark::State& state)
{
    constexpr int numEvents = 100000;
    const char* const types[] = { "CCSwapper", "ChannelSetter", "Transposer", "ChokeGroupProcessor" };
    const auto which = (int) state.range (0);

    MainController mc;
    auto root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
    mc.setMainSynthChain (root.get());
    mc.prepareToPlay (48000.0, 512);

    auto* p = addToRoot (*root, types[which]);

    if (p == nullptr)
    {
        state.SkipWithError ("no processor");
        mc.setMainSynthChain (nullptr);
        return;
    }

    switch (which)
    {
        case 0: setByName (*p, "FirstCC", 1.0f); setByName (*p, "SecondCC", 11.0f); break;
        case 1: setByName (*p, "channelNumber", 5.0f); break;
        case 2: p->setAttribute (0, 12.0f, dispatch::dontDispatch); break;
        default: p->setAttribute (ChokeGroupProcessor::LoKey, 36.0f, dispatch::dontDispatch);
                 p->setAttribute (ChokeGroupProcessor::HiKey, 96.0f, dispatch::dontDispatch); break;
    }

    // The MIDI side works in host blocks of 256 events, as a plug-in gets them.
    constexpr int eventsPerBlock = 256;
    std::vector<KobuEvent> events ((size_t) numEvents);
    std::vector<juce::MidiBuffer> sources ((size_t) (numEvents + eventsPerBlock - 1) / eventsPerBlock);
    juce::MidiBuffer rebuilt;
    rebuilt.ensureSize ((size_t) eventsPerBlock * 16);

    for (auto& b : sources)
        b.ensureSize ((size_t) eventsPerBlock * 16);

    for (int i = 0; i < numEvents; ++i)
    {
        const auto isController = which == 0 || (which == 1 && i % 2 == 0);

        if (isController)
        {
            events[(size_t) i] = KobuEvent (KobuEvent::Type::Controller, 1, (uint8_t) (i % 16), 64);
            sources[(size_t) (i / eventsPerBlock)].addEvent (juce::MidiMessage::controllerEvent (1, i % 16, 64), i % eventsPerBlock);
        }
        else
        {
            events[(size_t) i] = KobuEvent (KobuEvent::Type::NoteOn, 1, (uint8_t) (24 + i % 96), 100);
            sources[(size_t) (i / eventsPerBlock)].addEvent (juce::MidiMessage::noteOn (1, 24 + i % 96, (juce::uint8) 100), i % eventsPerBlock);
        }
    }

    std::vector<KobuEvent> work (events);
    bench::BesideTimer timer;

    for (auto _ : state)
    {
        std::copy (events.begin(), events.end(), work.begin());

        timer.time ([&]
        {
            for (auto& e : work)
                p->processKobuEvent (e);
        },
        [&]
        {
            for (auto& source : sources)
                rebuildWithTheChange (source, rebuilt, which);
        });
    }

    timer.report (state);
    state.SetLabel (types[which]);
    mc.setMainSynthChain (nullptr);
}

BENCHMARK (BM_SmallMidiProcessorsBesideMidiBuffer)->DenseRange (0, 3)->Unit (benchmark::kMillisecond);

} // namespace kobu::hardcodedMidiBench
