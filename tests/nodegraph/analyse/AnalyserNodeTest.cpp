// The analyser nodes: what reaches their display ring (the spectrum's first channel, the
// oscilloscope's one or two, the goniometer's two), the oscilloscope's note sync, the audio
// passing unchanged, nodes without a ring, and the family's interpreted nodes.

#include "AnalyserTestNetwork.h"

#include "update/events/KobuEvent.h"
#include "nodegraph/interpreted/InterpretedNode.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace vantra::analyse_tests
{

namespace
{
    /** A compiled analyser connected to its own ring. */
    template <class T>
    struct Connected
    {
        // The ring already exists here, because members are initialised before the constructor's
        // body runs. Slot 0 is the one the analyser shows its ring through.
        Connected()
        {
            analyser.setExternalData (brel::ExternalData (ring.get()), 0);
        }

        // An empty block disconnects the analyser while both members are still alive.
        ~Connected()          { analyser.setExternalData ({}, 0); }

        /** The ring as a display would read it, before its property object transforms it. */
        juce::AudioSampleBuffer rawRing() const
        {
            // Copies from the internal buffer because the ring's read() may hand back transformed
            // data: for a spectrum that would be magnitudes, not the samples the node wrote.
            const auto& b = ring->getInternalBuffer();
            juce::AudioSampleBuffer copy (b.getNumChannels(), b.getNumSamples());

            for (int c = 0; c < b.getNumChannels(); ++c)
                copy.copyFrom (c, 0, b, c, 0, b.getNumSamples());

            return copy;
        }

        // The ring stands before the analyser so that it is destroyed after it.
        kobu::SimpleRingBuffer::Ptr ring { new kobu::SimpleRingBuffer() };
        analyse_base<T> analyser;
    };

    // The largest absolute value, so negative samples count as well.
    float peakOf (const juce::AudioSampleBuffer& b, int channel, int numSamples)
    {
        return b.getMagnitude (channel, 0, numSamples);
    }
} // namespace

TEST (AnalyserNodes, EachAsksForItsPropertyObjectAndShapesTheRing)
{
    Connected<Helpers::FFT> fft;
    Connected<Helpers::Oscilloscope> osc;
    Connected<Helpers::GonioMeter> gon;

    EXPECT_EQ (fft.ring->getPropertyObject()->getClassIndex(), 3001);
    EXPECT_EQ (osc.ring->getPropertyObject()->getClassIndex(), 3002);
    EXPECT_EQ (gon.ring->getPropertyObject()->getClassIndex(), 3003);

    // Only the oscilloscope's ring follows the channel count of the prepare call. The spectrum
    // stays at one and the goniometer at two, also when the count goes from 1 to 2 on the same
    // ring.
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        fft.analyser.prepare ({ 44100.0, 512, channels, nullptr });
        osc.analyser.prepare ({ 44100.0, 512, channels, nullptr });
        gon.analyser.prepare ({ 44100.0, 512, channels, nullptr });

        EXPECT_EQ (fft.ring->getNumChannels(), 1);
        EXPECT_EQ (osc.ring->getNumChannels(), channels);
        EXPECT_EQ (gon.ring->getNumChannels(), 2);
        // The length stays that of the ring, whatever the block size: blocks of 512 leave it at
        // 8192.
        EXPECT_EQ (osc.ring->getRingBufferSize(), 8192);
        EXPECT_EQ (fft.ring->getSamplerate(), 44100.0);
    }
}

TEST (AnalyserNodes, TheRegistryMakesEachNodesPropertyObjectWhichSetsUpTheRing)
{
    // Made by the ring buffers' registry for the node as the ring's writer; a new (empty) ring
    // takes what the object stores, a ring that was sized keeps its shape within the kind's
    // limits.
    Connected<Helpers::FFT> fft;
    Connected<Helpers::Oscilloscope> osc;
    Connected<Helpers::GonioMeter> gon;

    // The order matters, since arrays are compared element by element.
    const juce::Array<juce::Identifier> spectrumNames { "BufferLength", "WindowType", "Overlap", "DecibelRange", "UsePeakDecay",
                                                        "UseDecibelScale", "YGamma", "Decay", "UseLogarithmicFreqAxis" };

    // A failed ASSERT leaves only this lambda, so the checks of the other analysers still run.
    const auto check = [] (auto& connected, const juce::Array<juce::Identifier>& stored, int channels, int length)
    {
        auto* object = connected.ring->getPropertyObject();
        ASSERT_NE (object, nullptr);
        EXPECT_EQ (object->getWriter(), &connected.analyser) << "made with the ring's writer";
        EXPECT_EQ (object->getPropertyList(), stored);
        EXPECT_EQ (connected.ring->getNumChannels(), channels);
        EXPECT_EQ (connected.ring->getRingBufferSize(), length);
    };

    check (fft, spectrumNames, 1, 8192);
    check (osc, { "BufferLength", "NumChannels" }, 1, 8192);
    check (gon, {}, 2, 512);   // it stores no length: its shortest

    // Rings that a script sized to two channels of 1024 before the node connected.
    Connected<Helpers::FFT> sizedFft;
    Connected<Helpers::Oscilloscope> sizedOsc;
    Connected<Helpers::GonioMeter> sizedGon;

    // The order is the point here: the analyser lets go of the old ring before it is replaced, and
    // the new ring is sized before it is connected, so that the property object meets a ring that
    // already has a shape.
    const auto reconnect = [] (auto& connected)
    {
        connected.analyser.setExternalData ({}, 0);
        connected.ring = new kobu::SimpleRingBuffer();
        connected.ring->setRingBufferSize (2, 1024);
        connected.analyser.setExternalData (brel::ExternalData (connected.ring.get()), 0);
    };

    reconnect (sizedFft);
    reconnect (sizedOsc);
    reconnect (sizedGon);

    // All three keep the length of 1024, but the spectrum cuts the two channels to one. For the
    // goniometer, 1024 instead of the 512 above shows that the length came from the ring.
    check (sizedFft, spectrumNames, 1, 1024);
    check (sizedOsc, { "BufferLength", "NumChannels" }, 2, 1024);
    check (sizedGon, {}, 2, 1024);
}

TEST (AnalyserNodes, TheSpectrumReceivesTheFirstChannelOnlyAndTheAudioPassesBitIdentical)
{
    Connected<Helpers::FFT> fft;
    Connected<Helpers::Oscilloscope> osc;
    Connected<Helpers::GonioMeter> gon;

    // The three analysers are different types, so the loop reaches them through the base they
    // share.
    for (auto* a : std::initializer_list<data::display_buffer_base<true>*> { &fft.analyser, &osc.analyser, &gon.analyser })
        a->prepare ({ 44100.0, 256, 2, nullptr });

    // Silence on the first channel, a signal on the second.
    StereoBlock block (256, 0.0f, 0.5f);
    // Taken before processing, as the analysers work on the block's own samples and there would be
    // nothing left to compare with.
    const auto left = block.left, right = block.right;

    auto d = block.data (2);
    fft.analyser.process (d);
    osc.analyser.process (d);
    gon.analyser.process (d);

    // Compares bytes, not values: a 0.0f turned into -0.0f would be equal as a number but fails
    // here.
    EXPECT_EQ (std::memcmp (left.data(), block.left.data(), left.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (right.data(), block.right.data(), right.size() * sizeof (float)), 0);

    // Exactly zero is expected because the first channel is silent. The other two rings are
    // checked on channel 1, where 0.4 leaves a margin below the signal's 0.5.
    EXPECT_EQ (peakOf (fft.rawRing(), 0, fft.ring->getRingBufferSize()), 0.0f) << "the second channel never reaches the spectrum";
    EXPECT_GT (peakOf (osc.rawRing(), 1, osc.ring->getRingBufferSize()), 0.4f);
    EXPECT_GT (peakOf (gon.rawRing(), 1, gon.ring->getRingBufferSize()), 0.4f);
}

TEST (AnalyserNodes, OneChannelReachesTheOscilloscopeAsOneAndTheGoniometerOnBothSides)
{
    Connected<Helpers::Oscilloscope> osc;
    Connected<Helpers::GonioMeter> gon;
    osc.analyser.prepare ({ 44100.0, 64, 1, nullptr });
    gon.analyser.prepare ({ 44100.0, 64, 1, nullptr });

    StereoBlock block (64);
    // Only one channel is handed over, matching the prepare calls, so the goniometer has to fill
    // its second side from the first.
    auto d = block.data (1);
    osc.analyser.process (d);
    gon.analyser.process (d);

    EXPECT_EQ (osc.ring->getNumChannels(), 1);

    const auto g = gon.rawRing();
    const int written = gon.ring->getWriteIndex();
    // The loop below relies on this: with 64 samples written from index 0 and no wrap, positions 0
    // to 63 hold just this block.
    ASSERT_EQ (written, 64);

    for (int i = 0; i < written; ++i)
        ASSERT_EQ (g.getSample (0, i), g.getSample (1, i)) << i;

    // Two silent sides would be equal as well, so this makes sure that a signal arrived.
    EXPECT_GT (peakOf (g, 1, written), 0.1f);
}

TEST (AnalyserNodes, TheOscilloscopeLocksToTheCycleOfEachNoteOn)
{
    using Type = kobu::KobuEvent::Type;

    Connected<Helpers::Oscilloscope> osc;
    osc.analyser.prepare ({ 44100.0, 512, 2, nullptr });
    // A sync period of -1 means that the ring runs free, with no cycle to lock to.
    EXPECT_EQ (osc.ring->getSyncPeriod(), -1.0);

    kobu::KobuEvent a4 (Type::NoteOn, 1, 69, 100);
    osc.analyser.handleKobuEvent (a4);
    // Note 69 is 440 Hz, and 44100 / 440 gives 100.227 samples for a cycle.
    EXPECT_NEAR (osc.ring->getSyncPeriod(), 100.22727272727273, 1e-9);
    EXPECT_EQ (osc.ring->getSyncPosition (0), 0.0);
    EXPECT_EQ (osc.ring->getSyncPosition (1), 0.0);

    kobu::KobuEvent up (Type::NoteOn, 1, 69, 100);
    // The note number stays 69, so the change can come only from the detune: 12 semitones up is
    // 880 Hz, half the period, about 50.11 samples.
    up.setCoarseDetune (12);
    osc.analyser.handleKobuEvent (up);
    EXPECT_NEAR (osc.ring->getSyncPeriod(), 100.22727272727273 / 2.0, 1e-9);

    // None of these may move the period. Had the note-off for note 40 (about 82.4 Hz) been taken
    // for a note-on, the period would have become about 535 samples.
    for (auto other : { kobu::KobuEvent (Type::NoteOff, 1, 40, 0), kobu::KobuEvent (Type::Controller, 1, 1, 64),
                        kobu::KobuEvent (Type::PitchBend, 1, 0, 20) })
    {
        osc.analyser.handleKobuEvent (other);
        EXPECT_NEAR (osc.ring->getSyncPeriod(), 100.22727272727273 / 2.0, 1e-9);
    }

    // The spectrum and goniometer take no events.
    Connected<Helpers::FFT> fft;
    fft.analyser.prepare ({ 44100.0, 512, 2, nullptr });
    fft.analyser.handleKobuEvent (a4);
    EXPECT_EQ (fft.ring->getSyncPeriod(), -1.0);
    EXPECT_FALSE (analyse_base<Helpers::FFT>::isProcessingKobuEvent());
    EXPECT_TRUE (analyse_base<Helpers::Oscilloscope>::isProcessingKobuEvent());
}

TEST (AnalyserNodes, AfterANoteOnTheOscilloscopeShowsOneCycleInPhaseWithTheNote)
{
    using Type = kobu::KobuEvent::Type;

    // Before prepare the rate is not known: a note-on leaves the ring running free.
    Connected<Helpers::Oscilloscope> unprepared;
    kobu::KobuEvent a4 (Type::NoteOn, 1, 69, 100);
    unprepared.analyser.handleKobuEvent (a4);
    EXPECT_EQ (unprepared.ring->getSyncPeriod(), -1.0);

    Connected<Helpers::Oscilloscope> osc;
    osc.analyser.prepare ({ 44100.0, 64, 1, nullptr });
    // Sent before the first block, so that the ring's cycle and the sine generated below both
    // start at sample 0.
    osc.analyser.handleKobuEvent (a4);

    // The note's sine from the note-on, in blocks of 64 (a block does not divide the cycle).
    const double period = 44100.0 / 440.0;
    std::vector<float> block (64);
    float* channels[] = { block.data() };

    // 100 blocks cover about 63.9 cycles, so an error in wrapping at the fractional period would
    // add up and show as a shift in phase.
    for (int n = 0; n < 6400; n += 64)
    {
        // The phase comes from the absolute position n + i, so the sine runs on across blocks: the
        // second block starts about 0.64 of the way through a cycle.
        for (int i = 0; i < 64; ++i)
            block[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * (double) (n + i) / period);

        // Points at the vector without copying it, so each pass sees the samples just filled in.
        ProcessData d;
        d.channels = channels;
        d.numChannels = 1;
        d.numSamples = 64;
        osc.analyser.process (d);
    }

    // A display reads the one cycle from the ring's start, starting at the note's phase 0
    // (within a sample of the rounding of the cycle's positions).
    EXPECT_NEAR (osc.ring->getReadSize(), period, 1e-9);
    juce::AudioSampleBuffer shown;
    osc.ring->read (shown);

    // The cycle of 100.227 samples holds 100 whole positions. One sample is 2 pi / 100.227, about
    // 0.063 in phase, which is also the most a sine of amplitude 1 can change in that step, so
    // 0.07 allows an error of one sample.
    for (int j = 0; j < 100; ++j)
        EXPECT_NEAR (shown.getSample (0, j), std::sin (juce::MathConstants<double>::twoPi * j / period), 0.07) << j;
}

TEST (AnalyserNodes, WithoutARingOrWhileInactiveNothingIsWritten)
{
    // Never given a ring: prepare, reset and process must all get by without one.
    analyse_base<Helpers::GonioMeter> alone;
    alone.prepare ({ 44100.0, 64, 2, nullptr });
    alone.reset();

    StereoBlock block (64);
    auto d = block.data (2);
    alone.process (d);

    kobu::KobuEvent e (kobu::KobuEvent::Type::NoteOn, 1, 60, 100);
    // This one has neither a ring nor a prepare call when the note-on arrives.
    analyse_base<Helpers::Oscilloscope> osc;
    osc.handleKobuEvent (e);
    EXPECT_EQ (alone.getRingBuffer(), nullptr);

    Connected<Helpers::Oscilloscope> inactive;
    inactive.analyser.prepare ({ 44100.0, 64, 2, nullptr });
    // Connected and prepared like any other, so only the inactive state can keep the write index
    // at 0. In the goniometer test above, a block of the same length moves it to 64.
    inactive.ring->setActive (false);
    inactive.analyser.process (d);
    EXPECT_EQ (inactive.ring->getWriteIndex(), 0);
}

namespace
{
    // Builds a network for each voice mode and compares the node with what the caller expects of
    // its kind. A failed ASSERT ends this call only, so the other kinds are still checked.
    template <class T>
    void checkFamilyNode (const char* id, int propertyType, const juce::String& description, bool events)
    {
        SCOPED_TRACE (id);

        for (const bool poly : { false, true })
        {
            AnalyserTestNetwork<T> n (id, poly);
            ASSERT_NE (n.node, nullptr);
            EXPECT_EQ (n.node->getNodeDescription(), description);
            EXPECT_EQ (n.node->isProcessingKobuEvent(), events);
            // The analysers have no parameters: their settings belong to the ring's property
            // object.
            EXPECT_EQ (n.node->createInternalParameterList().size(), 0);

            auto* ring = n.ring();
            ASSERT_NE (ring, nullptr);
            EXPECT_EQ (ring->getPropertyObject()->getClassIndex(), propertyType);

            // The editor is made for the slot's holder.
            auto* wrapper = dynamic_cast<InterpretedNode*> (n.node);
            ASSERT_NE (wrapper, nullptr);
            // The offset counts bytes from the start of the wrapped object, so both sides are
            // compared as byte pointers. Adding it must land exactly on the data holder, or an
            // editor made from this address would read something else.
            EXPECT_EQ (static_cast<char*> (wrapper->getObjectPtr()) + wrapper->extraComponentObjectOffset,
                       reinterpret_cast<char*> (&n.wrapped().getDataHolder()));
        }
    }
} // namespace

TEST (AnalyserNodes, TheFamilyMakesInterpretedNodesWithTheirDescriptionsAndDisplays)
{
    checkFamilyNode<Helpers::FFT> ("fft", 3001, "A FFT analyser", false);
    // The oscilloscope alone takes events, as it needs the note-ons for its sync.
    checkFamilyNode<Helpers::Oscilloscope> ("oscilloscope", 3002, "an oscilloscope with optional MIDI input sync", true);
    checkFamilyNode<Helpers::GonioMeter> ("goniometer", 3003, "A goniometer (stereo correlation display).", false);
}

TEST (AnalyserNodes, InANetworkTheAudioPassesUnchangedAndTheSpectrumSeesTheFirstChannel)
{
    AnalyserTestNetwork<Helpers::FFT> n ("fft");
    // Must come before processing, and an error found while preparing ends the test here.
    n.network->prepareToPlay (44100.0, 512);
    ASSERT_TRUE (n.network->getErrorHandler().isEmpty());

    // The first channel is silent and only the second carries a signal, so whatever shows up in
    // the spectrum's ring would have come from the wrong channel.
    StereoBlock block (512, 0.0f, 0.5f);
    const auto right = block.right;
    auto d = block.data (2);
    EXPECT_TRUE (n.network->process (d));

    EXPECT_EQ (std::memcmp (right.data(), block.right.data(), right.size() * sizeof (float)), 0);

    auto* ring = n.ring();
    ASSERT_NE (ring, nullptr);
    EXPECT_EQ (ring->getNumChannels(), 1);
    // Reads the internal buffer directly, so this checks the samples written and not a transformed
    // spectrum.
    EXPECT_EQ (ring->getInternalBuffer().getMagnitude (0, 0, ring->getRingBufferSize()), 0.0f);
    EXPECT_EQ (ring->getSamplerate(), 44100.0);
}

} // namespace vantra::analyse_tests
