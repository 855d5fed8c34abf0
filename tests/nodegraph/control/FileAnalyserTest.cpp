// The file analyser node: peak, pitch and length of the audio data its slot delivers, nothing
// sent for a result of 0 or for empty data, the exact mode names, a mode change that asks for
// the data again, and pitch analysis at sample rates that once hung or divided by zero.

#include "ControlNodesINetwork.h"

#include "nodegraph/control/file_analyser.h"
#include "nodegraph/control/file_analysers/dynamic.h"
#include "nodegraph/data/DynamicAudioFile.h"
#include "nodegraph/parameter/plain.h"
#include "nodegraph/wrap/data.h"

#include <map>

namespace vantra::control
{

using namespace controltest;

namespace file_analyser_test
{
    using Buffer = kobu::MultiChannelAudioBuffer;
    using Node = wrap::data<file_analyser<parameter::dynamic_base_holder, file_analysers::dynamic>, data::dynamic::audiofile>;

    /** Serves the buffers it was given by reference. */
    struct Provider : public Buffer::DataProvider
    {
        Buffer::LoadResult loadFile (const juce::String& reference) override
        {
            auto it = results.find (reference);
            return it != results.end() ? it->second : Buffer::LoadResult();
        }

        void add (const juce::String& reference, juce::AudioSampleBuffer b, double sampleRate)
        {
            Buffer::LoadResult r;
            r.reference = reference;
            r.buffer = std::move (b);
            r.sampleRate = sampleRate;
            r.ok = true;
            results[reference] = r;
        }

        std::map<juce::String, Buffer::LoadResult> results;
    };

    juce::AudioSampleBuffer sine (double hz, double sampleRate, int numSamples, int numChannels = 1)
    {
        juce::AudioSampleBuffer b (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate));

        return b;
    }

    /** A network with one analyser whose own buffer loads from the provider. */
    struct Analyser
    {
        explicit Analyser (const juce::String& mode = "Peak")
            : net (networkXml (nodeXml ("fa", "control.file_analyser",
                                        "<Properties><Property ID=\"Mode\" Value=\"" + mode + "\"/></Properties>")))
        {
            net.connect ("fa", recorder);
            buffer()->setProvider (provider.get());
        }

        Node& node() const                          { return net.object<Node> ("fa"); }
        Buffer* buffer() const                      { return node().getDataHolder().getInternalData(); }

        /** Loads a reference, which tells the node before it returns; what the node sent. A
            reference loaded already is not loaded again: its content is delivered again, as a
            later content update does.
        */
        std::vector<double> load (const juce::String& reference)
        {
            recorder.clear();

            if (buffer()->toBase64String() == reference)
                buffer()->sendEvent (kobu::ComplexDataUIUpdaterBase::EventType::ContentChange, -1, juce::sendNotificationSync, true);
            else
                EXPECT_TRUE (buffer()->fromBase64String (reference)) << reference;

            return recorder.get();
        }

        ControlNodesINetwork net;
        juce::ReferenceCountedObjectPtr<Provider> provider { new Provider() };
        ValueRecorder recorder;
    };
} // namespace file_analyser_test

using namespace file_analyser_test;

TEST (FileAnalyserNode, MeasuresPeakLengthAndPitchOfTheLoadedFile)
{
    Analyser a;
    EXPECT_EQ (a.net.node ("fa")->getNodeDescription(), "Extracts file information (pitch, length, etc) and sends it as modulation signal on file load");
    EXPECT_EQ (a.net.node ("fa")->getNumParameters(), 0);
    EXPECT_FALSE (dynamic_cast<ModulationSourceNode*> (a.net.node ("fa"))->isNormalisedModulation());

    juce::AudioSampleBuffer peak (2, 1000);
    peak.clear();
    peak.setSample (0, 10, 0.3f);
    peak.setSample (1, 500, -0.8f);
    a.provider->add ("peak", peak, 44100.0);

    juce::AudioSampleBuffer silent (1, 2000);
    silent.clear();
    a.provider->add ("silent", silent, 44100.0);
    a.provider->add ("second", sine (441.0, 44100.0, 44100), 44100.0);

    EXPECT_EQ (a.load ("peak"), std::vector<double> { (double) 0.8f }) << "the larger channel magnitude";
    EXPECT_TRUE (a.load ("silent").empty()) << "0 is not sent";
    EXPECT_DOUBLE_EQ (a.node().getWrappedObject().analyser.getLastValue(), 0.0);

    a.net.setProperty ("fa", "Mode", "Length");
    EXPECT_EQ (a.load ("second"), std::vector<double> { 1000.0 });

    a.net.setProperty ("fa", "Mode", "Pitch");
    const auto pitch = a.load ("second");
    ASSERT_EQ (pitch.size(), 1u);
    EXPECT_NEAR (pitch[0], 441.0, 1.0);
}

TEST (FileAnalyserNode, AModeNameMustMatchExactly)
{
    Analyser a;
    juce::AudioSampleBuffer b (1, 100);
    b.clear();
    b.setSample (0, 3, 0.5f);
    a.provider->add ("half", b, 44100.0);
    a.provider->add ("second", sine (441.0, 44100.0, 44100), 44100.0);

    EXPECT_EQ (a.load ("half"), std::vector<double> { 0.5 });

    a.net.setProperty ("fa", "Mode", "pitch");
    EXPECT_EQ (a.node().getWrappedObject().analyser.getModeIndex(), -1);
    EXPECT_EQ (a.load ("second"), std::vector<double> { 0.5 }) << "no mode: the previous result again";
}

TEST (FileAnalyserNode, AModeChangeAfterALoadAsksForTheDataAgain)
{
    Analyser a ("Length");
    a.provider->add ("second", sine (441.0, 44100.0, 44100), 44100.0);
    EXPECT_EQ (a.load ("second"), std::vector<double> { 1000.0 });

    a.recorder.clear();
    a.net.setProperty ("fa", "Mode", "Peak");
    EXPECT_EQ (a.buffer()->getPendingEvent(), kobu::ComplexDataUIUpdaterBase::EventType::ContentChange)
        << "a content update waits for the interface tick";
    EXPECT_EQ (a.recorder.numValues, 0);

    // When it is delivered, the same data is analysed in the new mode.
    a.buffer()->sendEvent (kobu::ComplexDataUIUpdaterBase::EventType::ContentChange, 90, juce::sendNotificationSync, true);
    ASSERT_EQ (a.recorder.get().size(), 1u);
    EXPECT_NEAR (a.recorder.get()[0], 0.5, 1e-6);

    // Before any load a mode change only stores the index.
    Analyser fresh;
    fresh.net.setProperty ("fa", "Mode", "Length");
    EXPECT_EQ (fresh.buffer()->getPendingEvent(), kobu::ComplexDataUIUpdaterBase::EventType::Idle);
    EXPECT_EQ (fresh.node().getWrappedObject().analyser.getModeIndex(), 2);
}

TEST (FileAnalyserNode, PitchAtRatesOutsideTheTrackersRangeNeitherHangsNorCrashes)
{
    for (const double rate : { 0.0, 3000000.0, 10.0 })
    {
        SCOPED_TRACE (rate);
        Analyser a ("Pitch");
        a.provider->add ("file", sine (441.0, 44100.0, 20000), rate);
        EXPECT_TRUE (a.load ("file").empty()) << "0 Hz is not sent";
    }

    // Shorter than one window: nothing.
    Analyser a ("Pitch");
    a.provider->add ("short", sine (441.0, 44100.0, 4000), 48000.0);
    EXPECT_TRUE (a.load ("short").empty());

    // Length without a rate is 0 and not sent.
    Analyser l ("Length");
    l.provider->add ("norate", sine (441.0, 44100.0, 100), 0.0);
    EXPECT_TRUE (l.load ("norate").empty());
}

TEST (FileAnalyserNode, EmptyDataIsNotAnalysed)
{
    NodePropertyRegistry::ScopedReference registry;
    file_analyser<parameter::dynamic_base_holder, file_analysers::peak> f;
    ValueRecorder r;
    r.connect (f.getParameter());

    float samples[] = { 0.1f, -0.9f };
    float* channels[] = { samples };

    brel::ExternalData d;
    d.dataType = brel::ExternalData::DataType::AudioFile;
    d.numSamples = 2;
    d.numChannels = 1;
    d.data = channels;
    d.sampleRate = 44100.0;

    auto empty = d;
    empty.dataType = brel::ExternalData::DataType::numDataTypes;
    auto noSamples = d;
    noSamples.numSamples = 0;
    auto noChannels = d;
    noChannels.numChannels = 0;
    auto noData = d;
    noData.data = nullptr;

    for (const auto* e : { &empty, &noSamples, &noChannels, &noData })
        f.setExternalData (*e, 0);

    EXPECT_EQ (r.numValues, 0);

    f.setExternalData (d, 0);
    EXPECT_EQ (r.get(), std::vector<double> { (double) 0.9f }) << "the compiled peak mode";

    // A slider pack's values are one channel.
    float values[] = { 0.25f, -0.5f, 0.125f };
    brel::ExternalData pack;
    pack.dataType = brel::ExternalData::DataType::SliderPack;
    pack.numSamples = 3;
    pack.numChannels = 1;
    pack.data = values;
    EXPECT_EQ (file_analysers::peak::getValue (pack), 0.5);
}

} // namespace vantra::control
