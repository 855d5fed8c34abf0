// The oversampling containers: children at the multiplied rate and block size, the contexts
// they refuse (frames: 5, nested: 7, polyphonic: 15), the factor and filter parameters, the
// bypass, and the filters' output beside JUCE's own oversampler.

#include "ContainerNetwork.h"

#include "nodegraph/container/OversampleNode.h"

#include <cmath>

namespace vantra::containertest
{

namespace
{
    // Chain "n" holds the container "o", which holds the probe "p". The properties string is
    // pasted straight after the closing quote of FactoryPath, so a caller has to start it with a
    // space, as " Bypassed=\"1\"" does.
    juce::String oversampled (const juce::String& path, const juce::String& properties = {})
    {
        return "<Network ID=\"n\"><Node ID=\"n\" FactoryPath=\"container.chain\"><Nodes>"
               "<Node ID=\"o\" FactoryPath=\"" + path + "\"" + properties + "><Nodes>"
               "<Node ID=\"p\" FactoryPath=\"test.probe\"/>"
               "</Nodes></Node></Nodes></Node></Network>";
    }

    // The phase is computed from the sample index rather than accumulated, so rounding errors
    // don't build up. At 1000 Hz and 48000 Hz one period takes 48 samples.
    std::vector<float> sine (int numSamples, double frequency, double rate)
    {
        std::vector<float> s ((size_t) numSamples);

        for (int i = 0; i < numSamples; ++i)
            s[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate);

        return s;
    }
} // namespace

TEST (OversampleNode, ChildrenRunAtTheMultipliedRateAndBlockSize)
{
    ContainerNetwork n (oversampled ("container.oversample4x").toRawUTF8());
    n.prepare (44100.0, 512, 2);
    auto& node = n.as<OversampleNode<4>> ("o");
    auto& p = n.probe ("p");
    EXPECT_EQ (node.getNodeDescription(), "Processes the child nodes with a higher samplerate");
    // Both values scale by the factor of 4: 44100 * 4 = 176400 and 512 * 4 = 2048.
    EXPECT_DOUBLE_EQ (p.lastPrepared().sampleRate, 176400.0);
    EXPECT_EQ (p.lastPrepared().blockSize, 2048);
    EXPECT_TRUE (node.getWrapper().hasOversampler());
    EXPECT_EQ (node.getWrapper().getFilterType(), (int) OversampleNode<4>::Wrapper::polyphaseIIR) << "FilterType 0: polyphase";

    // The stamp 300 lies past the 100 host samples but inside the 400 samples the child sees. It
    // still arrives, and as 300: scaled by the factor it would read 1200.
    kobu::KobuEvent events[] = { noteAt (300) };
    Block block (2, 100, 0.0f);
    auto d = block.data (events, 1);
    node.process (d);
    EXPECT_EQ (p.blockSizes, std::vector<int> { 400 });
    EXPECT_EQ (p.blockEventTimestamps, std::vector<int> { 300 }) << "stamps stay in host samples";

    // Single frames don't go through the oversampler: the call returns with the frame untouched
    // and the probe uncalled.
    float frame[2] = { 1.0f, 1.0f };
    node.processFrame (frame, 2);
    EXPECT_EQ (p.numFrames, 0);
    EXPECT_FLOAT_EQ (frame[0], 1.0f);
}

TEST (OversampleNode, FrameNestedAndPolyphonicContextsAreRefused)
{
    // The outer container prepares its children at 88200 Hz. The inner one compares that with the
    // network's 44100 Hz, reports the mismatch and stops there, so its own probe gets no prepare
    // call.
    ContainerNetwork nested (R"(<Network ID="n"><Node ID="n" FactoryPath="container.chain"><Nodes>
        <Node ID="outer" FactoryPath="container.oversample2x"><Nodes>
          <Node ID="inner" FactoryPath="container.oversample2x"><Nodes><Node ID="p" FactoryPath="test.probe"/></Nodes></Node>
        </Nodes></Node></Nodes></Node></Network>)");
    nested.prepare (44100.0, 512, 2);
    // An ASSERT, because the next two lines index the first entry of the error list, which would
    // be out of range if no error had been reported.
    ASSERT_EQ (nested.errorCode ("inner"), (int) Error::SampleRateDiffers);
    EXPECT_EQ (nested.network->getErrors (nested.node ("inner"))[0].expected, 44100);
    EXPECT_EQ (nested.network->getErrors (nested.node ("inner"))[0].actual, 88200);
    EXPECT_TRUE (nested.probe ("p").preparedSpecs.empty());

    ContainerNetwork framed (R"(<Network ID="n"><Node ID="n" FactoryPath="container.chain"><Nodes>
        <Node ID="f" FactoryPath="container.framex_block"><Nodes><Node ID="o" FactoryPath="container.oversample4x"/></Nodes></Node>
        </Nodes></Node></Network>)");
    framed.prepare (44100.0, 512, 2);
    EXPECT_EQ (framed.errorCode ("o"), (int) Error::NoFrameProcessing);
    EXPECT_TRUE (framed.errorText ("o").contains ("Can't be used in frame processing context"));

    // Polyphonic: bypassed it prepares; un-bypassed it fails.
    ContainerNetwork poly (oversampled ("container.oversample4x", " Bypassed=\"1\"").toRawUTF8(), true);
    poly.prepare (44100.0, 512, 2);
    EXPECT_EQ (poly.errorCode ("o"), 0);
    // The bypassed container hands on the host block size: 512, not 512 * 4 = 2048.
    EXPECT_EQ (poly.probe ("p").lastPrepared().blockSize, 512);

    // No second call to prepare is needed: clearing the bypass prepares the container again, and
    // that is where the polyphonic context is refused.
    poly.setBypassed ("o", false);
    EXPECT_EQ (poly.errorCode ("o"), (int) Error::MonoOnlyNode);
    EXPECT_TRUE (poly.errorText ("o").contains ("Can't use this node in a polyphonic network"));
}

TEST (OversampleNode, TheVariableFactorAndTheFilterTypeFollowTheirParameters)
{
    ContainerNetwork n (oversampled ("container.oversample").toRawUTF8());
    n.prepare (48000.0, 64, 2);
    auto& node = n.as<OversampleNode<-1>> ("o");
    auto& p = n.probe ("p");
    ASSERT_EQ (node.getNumParameters(), 2);
    EXPECT_EQ (node.getParameter (0)->valueNames, juce::StringArray ({ "None", "2x", "4x", "8x", "16x" }));
    EXPECT_EQ (node.getParameter (1)->valueNames, juce::StringArray ({ "Polyphase", "FIR" }));
    // 64 host samples * 2 = 128, before either parameter has been set.
    EXPECT_EQ (p.lastPrepared().blockSize, 128) << "the default 1: 2x";

    // The value acts as a power of two held to the range of the five names: 3 gives 2^3 = 8, while
    // 7 is held at 4 and gives 16, and -2 is held at 0 and gives 1.
    const struct { double value; int factor; } factors[] = { { 0.0, 1 }, { 3.0, 8 }, { 7.0, 16 }, { -2.0, 1 } };

    for (const auto& f : factors)
    {
        // Setting the parameter alone prepares the children again. For the value 3 the probe then
        // sees 64 * 8 = 512 samples at 48000 * 8 = 384000 Hz.
        n.setParameter ("o", "Oversampling", f.value);
        EXPECT_EQ (node.getWrapper().getFactor(), f.factor) << f.value;
        EXPECT_EQ (p.lastPrepared().blockSize, 64 * f.factor) << f.value;
        EXPECT_DOUBLE_EQ (p.lastPrepared().sampleRate, 48000.0 * f.factor) << f.value;
    }

    // "None" runs the children at the host rate through JUCE's pass-through stage.
    Block block (2, 64);
    // This relies on the last row of the table above, -2, having left the factor at 1. Reordering
    // the rows would change the block size expected here.
    auto d = block.data();
    node.process (d);
    EXPECT_EQ (p.blockSizes.back(), 64);
    EXPECT_FLOAT_EQ (block.at (1, 20), 121.0f);

    // The three FilterType calls below each add one preparation. The last goes from 0.5 to 0.0,
    // both filter type 0, and is counted as well, unlike the dynamic block size container, which
    // skips a size already in force.
    const auto prepares = p.preparedSpecs.size();
    n.setParameter ("o", "FilterType", 1.0);
    EXPECT_EQ (node.getWrapper().getFilterType(), (int) OversampleNode<-1>::Wrapper::equirippleFIR);
    n.setParameter ("o", "FilterType", 0.5);
    EXPECT_EQ (node.getWrapper().getFilterType(), (int) OversampleNode<-1>::Wrapper::polyphaseIIR) << "0.5 truncates to 0";
    n.setParameter ("o", "FilterType", 0.0);
    EXPECT_EQ (p.preparedSpecs.size(), prepares + 3) << "the children are prepared again even without a change";
}

TEST (OversampleNode, ABypassedContainerRunsItsChildrenOnTheHostBlock)
{
    ContainerNetwork n (oversampled ("container.oversample2x").toRawUTF8());
    n.prepare (44100.0, 256, 2);
    auto& node = n.as<OversampleNode<2>> ("o");
    auto& p = n.probe ("p");

    // Setting the bypass prepares the children again at once, at the host's 256 samples and 44100
    // Hz instead of 512 and 88200.
    n.setBypassed ("o", true);
    EXPECT_EQ (p.lastPrepared().blockSize, 256);
    EXPECT_DOUBLE_EQ (node.getSampleRateForChildNodes(), 44100.0);

    Block block (2, 256, 1.0f);
    auto d = block.data();
    node.process (d);
    EXPECT_EQ (p.blockSizes.back(), 256);
    // Events handed to the container outside a block reach the child directly.
    auto e = noteAt (0);
    node.handleKobuEvent (e);
    EXPECT_EQ (p.numEvents, 1);

    // Leaving the bypass brings the multiplied size back: 256 * 2 = 512.
    n.setBypassed ("o", false);
    EXPECT_EQ (p.lastPrepared().blockSize, 512);

    // Never prepared: the block passes and no child runs.
    ContainerNetwork fresh (oversampled ("container.oversample2x").toRawUTF8());
    Block b (2, 16, 0.5f);
    auto fd = b.data();
    fresh.node ("o")->process (fd);
    EXPECT_TRUE (fresh.probe ("p").blockSizes.empty());
    EXPECT_FLOAT_EQ (b.at (0, 15), 0.5f);
}

TEST (OversampleNode, TheOutputIsJucesOversamplerAroundTheChildren)
{
    // The probe doubles the signal: the container's output is JUCE's up and down filtering of
    // twice the input, for both designs.
    for (const auto& [type, juceType] : { std::pair (0.0, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR),
                                          std::pair (1.0, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple) })
    {
        // The helper's probe has no gain of its own, so the Factor attribute is spliced into the
        // finished XML by replacing the end of its FactoryPath.
        ContainerNetwork n (oversampled ("container.oversample4x", " ").replace ("test.probe\"", "test.probe\" Factor=\"2.0\"").toRawUTF8());
        n.prepare (48000.0, 128, 1);
        n.setParameter ("o", "FilterType", type);

        // The second argument is the exponent, not the factor: 2^2 = 4 matches oversample4x.
        // Channel count, filter type and the quality flag have to match the container's as well,
        // or the sample by sample comparison fails.
        juce::dsp::Oversampling<float> reference (1, 2, juceType, false);
        reference.initProcessing (128);

        auto input = sine (512, 1000.0, 48000.0);
        // Both paths work in place, so each needs its own copy of the input.
        auto ours = input, theirs = input;

        // Four consecutive blocks of 128 go through the same two oversamplers, so the filter state
        // carried from one block to the next is compared too.
        for (int start = 0; start < 512; start += 128)
        {
            float* a[] = { ours.data() + start };
            ProcessData d;
            d.channels = a;
            d.numChannels = 1;
            d.numSamples = 128;
            n.node ("o")->process (d);

            float* b[] = { theirs.data() + start };
            juce::dsp::AudioBlock<float> block (b, 1, 128);
            // The returned block refers to the oversampler's internal buffer. Scaling it in place
            // is enough, since processSamplesDown reads from that same buffer.
            auto up = reference.processSamplesUp (block);
            up.multiplyBy (2.0f);
            reference.processSamplesDown (block);
        }

        for (int i = 0; i < 512; ++i)
            ASSERT_FLOAT_EQ (ours[(size_t) i], theirs[(size_t) i]) << type << " at " << i;

        // Two silent signals would also compare equal. A late sample, well after the filters have
        // started up, shows that there is real output.
        EXPECT_GT (std::abs (ours[500]), 0.1f);
    }
}

} // namespace vantra::containertest
