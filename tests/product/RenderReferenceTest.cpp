// Renders that must stay sample for sample what they were: the product's module tree as the
// plug-in builds it, playing a fixed MIDI phrase through its processBlock(), and a tree of sine
// wave generators with gain effects fed engine events directly (voice stealing, a saturated
// generator, an envelope, an LFO on the pitch and one on an effect's gain, volume and pitch
// fades). Work on the engine's speed must not change a single sample of either.
//
// The reference holds one hash per block of each render. After a deliberate change of the
// sound, write it anew with
//   KOBU_WRITE_RENDER_REFERENCE=1 build/tests/quillmere_product_tests --gtest_filter='RenderReference*'
// and say in the commit why the sound changed.

#include "core/effects/EffectProcessorChain.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynthChain.h"
#include "plugin/FrontendProcessor.h"
#include "plugin/PluginCreation.h"
#include "frontend/controller/MainController.h"
#include "modules/effects/GainEffect.h"
#include "modules/generators/SineSynth.h"
#include "modules/modulators/SimpleEnvelope.h"
#include "modules/modulators/TimeVariantModulators.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "support/SourceTree.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace kobu::test
{

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numBlocks = 48;

const juce::File referenceFile { juce::String (KOBU_RENDER_REFERENCE_FILE) };

/** One block's fingerprint: an FNV-1a hash of every sample's value (both zeros count as the
    same value) and the peak of each channel, which only serves the failure message.
*/
struct BlockPrint
{
    uint64_t hash = 0;
    float peaks[2] {};

    bool operator== (const BlockPrint& other) const noexcept    { return hash == other.hash; }
};

BlockPrint fingerprint (const juce::AudioBuffer<float>& buffer)
{
    BlockPrint print;
    uint64_t h = 14695981039346656037ull;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* data = buffer.getReadPointer (c);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float value = data[i] == 0.0f ? 0.0f : data[i];
            uint32_t bits;
            std::memcpy (&bits, &value, sizeof (bits));

            for (int b = 0; b < 4; ++b)
            {
                h ^= (bits >> (8 * b)) & 0xFFu;
                h *= 1099511628211ull;
            }
        }

        if (c < 2)
            print.peaks[c] = buffer.getMagnitude (c, 0, buffer.getNumSamples());
    }

    print.hash = h;
    return print;
}

using Render = std::vector<BlockPrint>;

/** The stored renders by name, as lines "<name> <block> <hash> <peak left> <peak right>". */
std::map<juce::String, Render> readReference()
{
    std::map<juce::String, Render> renders;
    juce::StringArray lines;
    lines.addLines (referenceFile.loadFileAsString());

    for (const auto& line : lines)
    {
        if (line.startsWithChar ('#') || line.trim().isEmpty())
            continue;

        auto tokens = juce::StringArray::fromTokens (line, false);

        if (tokens.size() != 5)
            continue;

        auto& render = renders[tokens[0]];
        BlockPrint print;
        print.hash = (uint64_t) std::strtoull (tokens[2].toRawUTF8(), nullptr, 16);
        print.peaks[0] = tokens[3].getFloatValue();
        print.peaks[1] = tokens[4].getFloatValue();

        if (tokens[1].getIntValue() == (int) render.size())
            render.push_back (print);
    }

    return renders;
}

void writeReference (const std::map<juce::String, Render>& renders)
{
    juce::String text ("# Block hashes of the renders of RenderReferenceTest.cpp: name, block, hash, peaks.\n");

    for (const auto& [name, render] : renders)
        for (size_t b = 0; b < render.size(); ++b)
            text << name << " " << (int) b << " " << juce::String::toHexString ((juce::int64) render[b].hash).paddedLeft ('0', 16)
                 << " " << juce::String (render[b].peaks[0], 7) << " " << juce::String (render[b].peaks[1], 7) << "\n";

    ASSERT_TRUE (referenceFile.replaceWithText (text));
}

/** Compares a render with the stored one of that name, or stores it when asked to. */
void checkAgainstReference (const juce::String& name, const Render& render)
{
    // The render must be worth keeping: sound, and not the same block over and over.
    float loudest = 0.0f;

    for (const auto& b : render)
        loudest = juce::jmax (loudest, b.peaks[0], b.peaks[1]);

    ASSERT_GT (loudest, 0.01f) << name << " is silent";

    auto stored = readReference();

    if (std::getenv ("KOBU_WRITE_RENDER_REFERENCE") != nullptr)
    {
        stored[name] = render;
        writeReference (stored);
        GTEST_SKIP() << "wrote the reference of " << name << " to " << referenceFile.getFullPathName();
    }

    const auto it = stored.find (name);
    ASSERT_NE (it, stored.end()) << "no reference for " << name << " in " << referenceFile.getFullPathName();
    ASSERT_EQ (it->second.size(), render.size()) << name;

    for (size_t b = 0; b < render.size(); ++b)
    {
        const auto& expected = it->second[b];
        const auto& actual = render[b];

        ASSERT_EQ (expected, actual) << name << " differs from block " << b << " on: peaks "
                                     << actual.peaks[0] << ", " << actual.peaks[1] << " instead of "
                                     << expected.peaks[0] << ", " << expected.peaks[1];
    }
}

//==============================================================================
/** One event of a phrase, at a block and a sample within it. */
struct PhraseEvent
{
    enum Kind { noteOn, noteOff, sustain, pitchWheel, volumeFade, pitchFade };

    int block;
    int sample;
    Kind kind;
    int note;       // also the fade's target (dB or semitones) and the controller value
    int velocity;   // also the fade time in ms
};

/** A few bars of overlapping notes, sustained and released, with a bent pitch. */
const std::vector<PhraseEvent> midiPhrase {
    { 0,   0, PhraseEvent::noteOn, 48, 100 },   { 0,   0, PhraseEvent::noteOn, 55, 90 },
    { 0, 130, PhraseEvent::noteOn, 64, 70 },    { 2, 300, PhraseEvent::noteOn, 67, 127 },
    { 4,  17, PhraseEvent::noteOff, 64, 0 },    { 5, 511, PhraseEvent::noteOn, 72, 40 },
    { 6,   0, PhraseEvent::sustain, 127, 0 },   { 7, 200, PhraseEvent::noteOff, 55, 0 },
    { 8,   5, PhraseEvent::noteOff, 67, 0 },    { 9, 444, PhraseEvent::pitchWheel, 12000, 0 },
    { 10, 64, PhraseEvent::noteOn, 60, 110 },   { 12, 100, PhraseEvent::sustain, 0, 0 },
    { 13, 250, PhraseEvent::pitchWheel, 8192, 0 }, { 14, 0, PhraseEvent::noteOff, 48, 0 },
    { 15, 256, PhraseEvent::noteOn, 60, 80 },   { 17, 1, PhraseEvent::noteOff, 72, 0 },
    { 20, 333, PhraseEvent::noteOff, 60, 0 },   { 24, 0, PhraseEvent::noteOn, 36, 100 },
    { 24, 8, PhraseEvent::noteOn, 84, 100 },    { 30, 480, PhraseEvent::noteOff, 36, 0 },
    { 31, 0, PhraseEvent::noteOff, 84, 0 },     { 36, 100, PhraseEvent::noteOn, 76, 64 },
    { 40, 200, PhraseEvent::noteOff, 76, 0 },
};

/** The phrase of the engine tree: more notes at once than its generators have voices, and
    fades of the notes' volume and pitch.
*/
const std::vector<PhraseEvent> enginePhrase {
    { 0,   0, PhraseEvent::noteOn, 48, 100 },   { 0,  16, PhraseEvent::noteOn, 52, 90 },
    { 0,  40, PhraseEvent::noteOn, 55, 80 },    { 1,   0, PhraseEvent::noteOn, 60, 127 },
    { 1, 200, PhraseEvent::noteOn, 64, 60 },    { 2,  77, PhraseEvent::noteOn, 67, 100 },
    { 3,   0, PhraseEvent::volumeFade, -12, 20 }, { 4, 300, PhraseEvent::pitchFade, 7, 50 },
    { 5,   8, PhraseEvent::noteOff, 48, 0 },    { 6, 130, PhraseEvent::noteOff, 52, 0 },
    { 7,   0, PhraseEvent::noteOn, 72, 110 },   { 8, 400, PhraseEvent::noteOff, 55, 0 },
    { 9,   0, PhraseEvent::volumeFade, -100, 0 }, { 12, 50, PhraseEvent::noteOff, 60, 0 },
    { 14, 0, PhraseEvent::noteOff, 64, 0 },     { 16, 256, PhraseEvent::noteOff, 67, 0 },
    { 18, 0, PhraseEvent::noteOn, 40, 100 },    { 18, 8, PhraseEvent::noteOn, 91, 100 },
    { 20, 0, PhraseEvent::noteOff, 72, 0 },     { 22, 100, PhraseEvent::pitchFade, -5, 0 },
    { 28, 0, PhraseEvent::noteOff, 40, 0 },     { 29, 0, PhraseEvent::noteOff, 91, 0 },
    { 34, 0, PhraseEvent::noteOn, 57, 100 },    { 44, 0, PhraseEvent::noteOff, 57, 0 },
};

juce::MidiBuffer midiOfBlock (int block)
{
    juce::MidiBuffer midi;

    for (const auto& e : midiPhrase)
    {
        if (e.block != block)
            continue;

        switch (e.kind)
        {
            case PhraseEvent::noteOn:     midi.addEvent (juce::MidiMessage::noteOn (1, e.note, (juce::uint8) e.velocity), e.sample); break;
            case PhraseEvent::noteOff:    midi.addEvent (juce::MidiMessage::noteOff (1, e.note), e.sample); break;
            case PhraseEvent::sustain:    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, e.note), e.sample); break;
            case PhraseEvent::pitchWheel: midi.addEvent (juce::MidiMessage::pitchWheel (1, e.note), e.sample); break;
            default: break;
        }
    }

    return midi;
}

/** The engine events of a block; a note's id is that of the phrase's note-on, and a fade goes
    to the last note started.
*/
KobuEventBuffer eventsOfBlock (int block)
{
    KobuEventBuffer events;
    std::map<int, uint16_t> idOfNote;
    uint16_t nextId = 1, lastId = 0;

    for (const auto& e : enginePhrase)
    {
        if (e.block > block)
            break;

        KobuEvent event;

        switch (e.kind)
        {
            case PhraseEvent::noteOn:
                idOfNote[e.note] = lastId = nextId++;
                event = KobuEvent (KobuEvent::Type::NoteOn, 1, (uint8_t) e.note, (uint8_t) e.velocity);
                event.setEventId (idOfNote[e.note]);
                break;

            case PhraseEvent::noteOff:
                event = KobuEvent (KobuEvent::Type::NoteOff, 1, (uint8_t) e.note, 0);
                event.setEventId (idOfNote[e.note]);
                break;

            case PhraseEvent::volumeFade:
                event = KobuEvent (KobuEvent::Type::VolumeFade, 1, 0, 0);
                event.setEventId (lastId);
                event.setGain (e.note);
                event.setFadeTime (e.velocity);
                break;

            case PhraseEvent::pitchFade:
                event = KobuEvent (KobuEvent::Type::PitchFade, 1, 0, 0);
                event.setEventId (lastId);
                event.setCoarseDetune (e.note);
                event.setFadeTime (e.velocity);
                break;

            default:
                continue;
        }

        if (e.block == block)
        {
            event.setTimestamp (e.sample);
            events.addEvent (event);
        }
    }

    return events;
}


constexpr int numEffectSlots = 9;

/** The product's effect slots that hold a network. */
juce::Array<HardcodedMasterFX*> findLoadedSlots (MainController& mc)
{
    juce::Array<HardcodedMasterFX*> slots;

    for (int slot = 1; slot <= numEffectSlots; ++slot)
        if (auto* fx = dynamic_cast<HardcodedMasterFX*> (ProcessorHelpers::getFirstProcessorWithId (mc.getMainSynthChain(), "Effect Slot " + juce::String (slot))))
            if (fx->hasLoadedNetwork())
                slots.add (fx);

    return slots;
}

/** The product's module tree playing the MIDI phrase; with acrossEvents false its sampler
    renders every voice once per span between the events of a block. With allSlotsOn every
    effect slot plays its network (the interface starts the gate's slot switched off). Keeps
    every block when asked to.
*/
Render renderProduct (bool acrossEvents, std::vector<juce::AudioBuffer<float>>* blocks = nullptr, bool allSlotsOn = false)
{
    std::unique_ptr<juce::AudioProcessor> instance (createPluginFromSource (PluginCreationSource::fromEmbeddedData()));
    auto* mc = dynamic_cast<MainController*> (instance.get());
    EXPECT_NE (dynamic_cast<FrontendProcessor*> (instance.get()), nullptr);

    if (mc == nullptr)
        return {};

    auto* sampler = dynamic_cast<ModulatorSynth*> (ProcessorHelpers::getFirstProcessorWithId (mc->getMainSynthChain(), "Sampler"));
    EXPECT_NE (sampler, nullptr);

    if (sampler != nullptr)
        sampler->setRendersVoicesAcrossEvents (acrossEvents);

    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

    if (allSlotsOn)
    {
        EXPECT_TRUE (runMessageLoopUntil ("the nine slots to load their networks",
                                          [mc] { return findLoadedSlots (*mc).size() == numEffectSlots; }));

        for (auto* slot : findLoadedSlots (*mc))
        {
            slot->setBypassed (false, dispatch::dispatchSync);

            // The gate starts closed for a whole note after its reset (at its default 1/1,
            // longer than the phrase): at its shortest note value, from a reset with it (as a
            // restored state starts it), its phases come and go within the phrase.
            if (slot->getCurrentEffectId() == "Gate")
            {
                slot->setAttribute (slot->getAttributeIndex ("Tempo"), 18.0f, dispatch::dispatchSync);
                slot->resetTail();
            }
        }

        for (auto* slot : findLoadedSlots (*mc))
            EXPECT_FALSE (slot->isBypassed()) << slot->getId();
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    Render render;

    for (int b = 0; b < numBlocks; ++b)
    {
        buffer.clear();
        auto midi = midiOfBlock (b);
        instance->processBlock (buffer, midi);
        render.push_back (fingerprint (buffer));

        if (blocks != nullptr)
            blocks->push_back (buffer);
    }

    instance->releaseResources();
    return render;
}

} // namespace

//==============================================================================
TEST (RenderReference, TheProductPlaysItsPhraseAsBefore)
{
    checkAgainstReference ("product", renderProduct (true));
}

// The voices rendered once per span, as they all were before the sampler's steady voices
// rendered across events: the render of that code, sample for sample.
TEST (RenderReference, TheProductPlaysItsPhraseAsBeforeWithItsVoicesRenderedPerSpan)
{
    checkAgainstReference ("product_per_span", renderProduct (false));
}

// The product as it starts plays through eight of its networks (the gate's slot is off); here
// the gate's network plays too, as in a host that switched every slot on before it played,
// at its shortest note value: its hashes hold every bit of the quiet samples of its closed
// phases.
TEST (RenderReference, TheProductPlaysItsPhraseThroughAllNineNetworksAsBefore)
{
    checkAgainstReference ("product_all_slots", renderProduct (true, nullptr, true));
}

// Both ways play the same voices at the same positions with the same modulation: they differ
// only by the rounding of the mix (the voices are added in another order) and of the positions
// within a longer run.
TEST (RenderReference, TheProductsVoicesRenderedAcrossEventsPlayAsThoseRenderedPerSpan)
{
    std::vector<juce::AudioBuffer<float>> across, perSpan;
    renderProduct (true, &across);
    renderProduct (false, &perSpan);

    ASSERT_EQ (across.size(), perSpan.size());
    float largest = 0.0f, peak = 0.0f;

    for (size_t b = 0; b < across.size(); ++b)
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                largest = juce::jmax (largest, std::abs (across[b].getSample (c, i) - perSpan[b].getSample (c, i)));
                peak = juce::jmax (peak, std::abs (perSpan[b].getSample (c, i)));
            }

    EXPECT_GT (peak, 0.01f);
    EXPECT_LE (largest, 1.0e-6f * peak) << "peak " << peak;
}

TEST (RenderReference, SineGeneratorsAndGainEffectsPlayTheirPhraseAsBefore)
{
    MainController mc;

    {
        ModulatorSynthChain root (&mc, "Root", 8);
        mc.setMainSynthChain (&root);

        // Four voices for six notes at once: the oldest are stolen.
        auto* plain = new SineSynth (&mc, "Plain", 4);
        plain->getGainChain()->getHandler()->add (new SimpleEnvelope (&mc, "Envelope", 4, Modulation::Gain), nullptr);
        root.getHandler()->add (plain, nullptr);

        auto* shaped = new SineSynth (&mc, "Shaped", 8);
        shaped->setAttribute (SineSynth::SaturationAmount, 0.4f, dispatch::dontDispatch);
        shaped->setAttribute (SineSynth::OctaveTranspose, 1.0f, dispatch::dontDispatch);
        shaped->setAttribute (ModulatorSynth::Gain, 0.5f, dispatch::dontDispatch);
        auto* vibrato = new LfoModulator (&mc, "Vibrato", Modulation::Pitch);
        vibrato->setAttribute (LfoModulator::Frequency, 5.0f, dispatch::dontDispatch);
        shaped->getPitchChain()->getHandler()->add (vibrato, nullptr);
        root.getHandler()->add (shaped, nullptr);

        // One gain effect that nothing modulates, one whose gain an LFO moves.
        auto* still = new GainEffect (&mc, "Still Gain");
        still->setAttribute (GainEffect::Gain, -3.0f, dispatch::dontDispatch);
        still->setAttribute (GainEffect::Width, 150.0f, dispatch::dontDispatch);
        still->setAttribute (GainEffect::Balance, 20.0f, dispatch::dontDispatch);
        root.getEffectChain()->getHandler()->add (still, nullptr);

        auto* moving = new GainEffect (&mc, "Moving Gain");
        moving->setAttribute (GainEffect::Balance, -30.0f, dispatch::dontDispatch);
        auto* tremolo = new LfoModulator (&mc, "Tremolo", Modulation::Gain);
        tremolo->setAttribute (LfoModulator::Frequency, 3.0f, dispatch::dontDispatch);
        moving->getModulationChains()[GainEffect::GainChain].getChain()->getHandler()->add (tremolo, nullptr);
        root.getEffectChain()->getHandler()->add (moving, nullptr);

        root.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> output (2, blockSize);
        Render render;

        for (int b = 0; b < numBlocks; ++b)
        {
            output.clear();
            auto events = eventsOfBlock (b);
            root.renderWithModulators (output, events);
            mc.advanceUptime ((double) blockSize / sampleRate);
            render.push_back (fingerprint (output));
        }

        checkAgainstReference ("sine-gain", render);
        mc.setMainSynthChain (nullptr);
    }
}

} // namespace kobu::test
