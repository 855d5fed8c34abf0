// quillmere-network with network files: "render --file" through the interpreted network model
// (the same options and JSON line as "--network"), "check --file" with the errors of each node,
// and the one-line errors of bad command lines and damaged files, which write nothing.

#include "NetworkFileRender.h"
#include "support/SourceTree.h"

#include "support/TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace quillmere::network::file_test
{

namespace
{
    const char* halfLevel = R"(
<Network ID="half" CompileChannelAmount="2">
  <Node ID="half" FactoryPath="container.chain">
    <Parameters>
      <Parameter ID="Level" MinValue="0.0" MaxValue="1.0" Value="0.5">
        <Connections><Connection NodeId="level" ParameterId="Value"/></Connections>
      </Parameter>
    </Parameters>
    <Nodes><Node ID="level" FactoryPath="math.mul"/></Nodes>
  </Node>
</Network>)";

    const char* withErrors = R"(
<Network ID="broken">
  <Node ID="broken" FactoryPath="container.chain">
    <Nodes>
      <Node ID="ghost" FactoryPath="core.nothing_like_this"/>
      <Node ID="fine" FactoryPath="math.mul"/>
    </Nodes>
  </Node>
</Network>)";

    kobu::test::CommandResult runTool (const juce::StringArray& args)
    {
        juce::StringArray command { QUILLMERE_NETWORK_TOOL };
        command.addArray (args);
        return kobu::test::runCommand (command);
    }

    /** A mono file of 0.1 s at 48 kHz, every sample the level. */
    juce::File writeInput (const kobu::test::TemporaryFolder& folder, float level = 0.8f)
    {
        auto file = folder.getChildFile ("in.wav");
        juce::AudioBuffer<float> audio (1, 4800);

        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, level);

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 48000.0, 1, 24, {}, 0));

        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());

        return file;
    }

    /** A network file whose one node has a parameter stored with a range of its own (wider than
        the node's) and a value in it.
    */
    juce::String widenedNode (const char* path, const char* parameter, double value)
    {
        return juce::String (R"(<Network ID="wide" CompileChannelAmount="2"><Node ID="wide" FactoryPath="container.chain"><Nodes>)")
             + "<Node ID=\"n\" FactoryPath=\"" + path + "\"><Parameters><Parameter ID=\"" + parameter
             + "\" MinValue=\"-1e30\" MaxValue=\"1e30\" Value=\"" + juce::String (value) + "\"/></Parameters></Node>"
             + "</Nodes></Node></Network>";
    }
} // namespace

TEST (NetworkFileRender, AFileRendersThroughItsRootParameters)
{
    kobu::test::TemporaryFolder folder;
    auto file = folder.getChildFile ("half.xml");
    ASSERT_TRUE (file.replaceWithText (halfLevel));

    juce::AudioBuffer<float> input (1, 1000);
    input.clear();

    for (int i = 0; i < 1000; ++i)
        input.setSample (0, i, 0.8f);

    NetworkRender::Settings s;
    s.blockSizes = { 100, 7 };
    s.tailSeconds = 0.0;
    s.parameters.add ({ "Level", 0.25 });

    NetworkRender::Result r;
    ASSERT_TRUE (NetworkFileRender::render (file, s, input, r).wasOk());
    EXPECT_EQ (s.networkId, "half");
    EXPECT_EQ (r.output.getNumChannels(), 2);
    EXPECT_FLOAT_EQ (r.output.getSample (1, 999), 0.2f);
    EXPECT_EQ (r.nanCount, 0);

    s.parameters = { { "Nothing", 0.1 } };
    const auto unknown = NetworkFileRender::render (file, s, input, r);
    EXPECT_TRUE (unknown.getErrorMessage().contains ("unknown parameter 'Nothing' of half (valid: Level)")) << unknown.getErrorMessage();

    s.parameters = { { "Level", 2.0 } };
    EXPECT_TRUE (NetworkFileRender::render (file, s, input, r).getErrorMessage().contains ("bad value 2 for Level (valid: 0 to 1)"));

    auto broken = folder.getChildFile ("broken.xml");
    ASSERT_TRUE (broken.replaceWithText (withErrors));
    s.parameters.clear();
    const auto refused = NetworkFileRender::render (broken, s, input, r);
    EXPECT_TRUE (refused.getErrorMessage().contains ("the network broken can't be prepared: node `ghost`:")) << refused.getErrorMessage();
}

TEST (NetworkFileRender, NodesStoredWithValuesFarBeyondTheirRangeRenderFinite)
{
    // A network file may widen a node's range, and the node then gets the value: whatever it
    // is, the node computes with a frequency above 0 and below half the rate, a time not
    // below 0 and a level that keeps its factor finite. The input is a constant 0.8.
    const struct { const char* path; const char* parameter; double value; float peak; } cases[] = {
        { "core.oscillator", "Frequency", 1.0e30, 2.8f },
        { "core.oscillator", "Frequency", -1.0e30, 2.8f },
        { "core.phasor", "Frequency", 1.0e30, 1.0f },
        { "core.phasor", "Frequency", -1.0e30, 1.0f },
        { "core.phasor_fm", "Frequency", 1.0e30, 1.0f },
        { "core.phasor_fm", "Frequency", -1.0e30, 1.0f },
        { "core.fm", "Frequency", 1.0e30, 1.01f },
        { "core.fm", "Frequency", -1.0e30, 1.01f },
        { "core.smoother", "SmoothingTime", -1.0, 0.8f },
        { "core.smoother", "SmoothingTime", -1.0e30, 0.8f },
        { "core.gain", "Gain", 1.0e9, 0.8f * 1.001e5f },
    };

    kobu::test::TemporaryFolder folder;
    juce::AudioBuffer<float> input (1, 4800);

    for (int i = 0; i < input.getNumSamples(); ++i)
        input.setSample (0, i, 0.8f);

    for (const auto& c : cases)
    {
        auto file = folder.getChildFile ("wide.xml");
        ASSERT_TRUE (file.replaceWithText (widenedNode (c.path, c.parameter, c.value)));

        for (const double rate : { 22050.0, 192000.0 })
        {
            for (const int blockSize : { 1, 512 })
            {
                SCOPED_TRACE (testing::Message() << c.path << " with " << c.parameter << " at " << c.value << ", "
                                                 << rate << " Hz, blocks of " << blockSize);

                NetworkRender::Settings s;
                s.sampleRate = rate;
                s.blockSizes = { blockSize };
                s.tailSeconds = 0.1;

                NetworkRender::Result r;
                ASSERT_TRUE (NetworkFileRender::render (file, s, input, r).wasOk());
                EXPECT_EQ (r.nanCount, 0);
                EXPECT_LE (r.peak, c.peak);
            }
        }
    }

    // The tool itself, from the command line.
    auto file = folder.getChildFile ("oscillator.xml");
    ASSERT_TRUE (file.replaceWithText (widenedNode ("core.oscillator", "Frequency", -1.0e30)));
    const auto in = writeInput (folder);
    const auto out = folder.getChildFile ("out.wav");

    const auto r = runTool ({ "render", "--file", file.getFullPathName(), "--input", in.getFullPathName(),
                              "--output", out.getFullPathName(), "--rate", "22050,192000", "--block", "1,512", "--tail", "0.1" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto lines = juce::StringArray::fromLines (r.output.trim());
    ASSERT_EQ (lines.size(), 4) << r.output;

    for (const auto& line : lines)
    {
        const auto json = juce::JSON::parse (line);
        EXPECT_EQ ((int) json["nan"], 0) << line;
        EXPECT_LE ((double) json["peak"], 2.8) << line;
    }
}

// A factor that a node of the file drives while the tool renders takes effect from the next
// block on, as the product's message thread applies it: the render is the one of a file that
// stores that factor. The left channel (a constant 1.0) drives the peak and with it the
// oversampling to its top, 16x; the right channel, silent but for one impulse well after the
// first block, shows the delay and the ringing of the 16x filters (with the factor the file
// starts from, none, the impulse would come out as it went in).
TEST (NetworkFileRender, AFactorThatANodeDrivesWhileTheFilePlaysTakesEffectAtTheNextBlock)
{
    kobu::test::TemporaryFolder folder;

    const auto network = [] (bool driven, int storedFactor)
    {
        return juce::String (R"(<Network ID="os" CompileChannelAmount="2"><Node ID="os" FactoryPath="container.chain"><Nodes>)")
             + "<Node ID=\"pk\" FactoryPath=\"core.peak\">"
             + (driven ? "<ModulationTargets><Connection NodeId=\"c\" ParameterId=\"Oversampling\"/></ModulationTargets>" : "")
             + "</Node><Node ID=\"c\" FactoryPath=\"container.oversample\"><Parameters>"
               "<Parameter ID=\"Oversampling\" MinValue=\"0\" MaxValue=\"4\" StepSize=\"1\" Value=\"" + juce::String (storedFactor) + "\"/>"
               "</Parameters><Nodes><Node ID=\"t\" FactoryPath=\"math.tanh\"/></Nodes></Node></Nodes></Node></Network>";
    };

    constexpr int impulseAt = 2048;
    juce::AudioBuffer<float> input (2, 4096);
    input.clear();

    for (int i = 0; i < input.getNumSamples(); ++i)
        input.setSample (0, i, 1.0f);

    input.setSample (1, impulseAt, 1.0f);

    const auto render = [&] (const juce::String& xml, const char* name)
    {
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (xml));

        NetworkRender::Settings s;
        s.blockSizes = { 512 };
        s.tailSeconds = 0.0;

        NetworkRender::Result r;
        const auto result = NetworkFileRender::render (file, s, input, r);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return r.output;
    };

    const auto driven = render (network (true, 0), "driven.xml");
    const auto stored16x = render (network (false, 4), "stored16x.xml");
    const auto storedNone = render (network (false, 0), "storedNone.xml");

    ASSERT_EQ (driven.getNumSamples(), input.getNumSamples());
    ASSERT_FLOAT_EQ (storedNone.getSample (1, impulseAt), std::tanh (1.0f)) << "the test's starting point: no factor, no delay";

    for (int i = impulseAt - 16; i < input.getNumSamples(); ++i)
        ASSERT_NEAR (driven.getSample (1, i), stored16x.getSample (1, i), 1.0e-6f) << "sample " << i;
}

TEST (NetworkFileRender, ABangSendsItsValueOnlyAboveOneHalf)
{
    // The bang ("Value" 0.3) drives the "Value" of a math node that processes a constant 0.5:
    // the output shows what the target was left with, its own value when the bang sent
    // nothing. "Bang" is stored in the node, or set through a root parameter.
    struct Row
    {
        const char* target;
        double ownValue;
        const char* bangStep;   // the StepSize attribute of the stored "Bang", if any
        double bang;
        float output;
    };

    const Row rows[] =
    {
        { "math.add", 0.0, "",    0.5,  0.5f },     // nothing sent: 0.5 + 0
        { "math.add", 0.0, "",    0.49, 0.5f },
        { "math.add", 0.0, "",    0.51, 0.8f },     // 0.5 + 0.3
        { "math.add", 0.0, "",    1.0,  0.8f },
        { "math.mul", 0.9, "1.0", 0.5,  0.45f },    // nothing sent: the target keeps its 0.9
        { "math.mul", 0.9, "1.0", 1.0,  0.15f },    // 0.5 x 0.3
    };

    const auto networkWith = [] (const Row& row, bool throughRoot)
    {
        const auto stored = juce::String (throughRoot ? 0.0 : row.bang);
        const auto step = juce::String (row.bangStep).isEmpty() ? juce::String() : " StepSize=\"" + juce::String (row.bangStep) + "\"";

        return juce::String (R"(<Network ID="bang" CompileChannelAmount="2"><Node ID="bang" FactoryPath="container.chain">)")
             + (throughRoot ? R"(<Parameters><Parameter ID="Trigger" MinValue="0.0" MaxValue="1.0" Value="0.0">)"
                              R"(<Connections><Connection NodeId="b" ParameterId="Bang"/></Connections></Parameter></Parameters>)" : "")
             + R"(<Nodes><Node ID="target" FactoryPath=")" + row.target + R"("><Parameters>)"
               R"(<Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value=")" + juce::String (row.ownValue) + R"("/></Parameters></Node>)"
               R"(<Node ID="b" FactoryPath="control.bang"><Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.3"/>)"
               R"(<Parameter ID="Bang" MinValue="0.0" MaxValue="1.0")" + step + R"( Value=")" + stored + R"("/></Parameters>)"
               R"(<ModulationTargets><Connection NodeId="target" ParameterId="Value"/></ModulationTargets></Node></Nodes></Node></Network>)";
    };

    kobu::test::TemporaryFolder folder;
    juce::AudioBuffer<float> constant (1, 1024);

    for (int i = 0; i < constant.getNumSamples(); ++i)
        constant.setSample (0, i, 0.5f);

    for (const bool throughRoot : { false, true })
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << row.target << ", Bang " << row.bang << (throughRoot ? " through the root" : " stored"));

            auto file = folder.getChildFile ("bang.xml");
            ASSERT_TRUE (file.replaceWithText (networkWith (row, throughRoot)));

            NetworkRender::Settings s;
            s.tailSeconds = 0.0;

            if (throughRoot)
                s.parameters.add ({ "Trigger", row.bang });

            NetworkRender::Result r;
            ASSERT_TRUE (NetworkFileRender::render (file, s, constant, r).wasOk());
            EXPECT_FLOAT_EQ (r.peak, row.output);
        }
    }
}

TEST (NetworkFileProgram, AnFmOscillatorAboveHalfTheRatePlaysTheSineItFoldsBackTo)
{
    // 18 kHz at 32 kHz sounds at 14 kHz, 5 kHz at 8 kHz at 3 kHz: a sine at full level on the
    // first channel of a silent input.
    const struct { const char* rate; const char* frequency; } cases[] = { { "32000", "18000.0" }, { "8000", "5000.0" } };

    kobu::test::TemporaryFolder folder;
    const auto in = writeInput (folder, 0.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.frequency << " Hz at " << c.rate << " Hz");

        auto file = folder.getChildFile ("fm.xml");
        ASSERT_TRUE (file.replaceWithText (juce::String (R"(<Network ID="fm" CompileChannelAmount="2"><Node ID="fm" FactoryPath="container.chain">)"
                                                         R"(<Nodes><Node ID="o" FactoryPath="core.fm"><Parameters>)"
                                                         R"(<Parameter ID="Frequency" MinValue="20.0" MaxValue="20000.0" Value=")")
                                           + c.frequency + R"("/></Parameters></Node></Nodes></Node></Network>)"));

        const auto r = runTool ({ "render", "--file", file.getFullPathName(), "--input", in.getFullPathName(),
                                  "--rate", c.rate, "--tail", "0" });
        ASSERT_EQ (r.exitCode, 0) << r.output;

        const auto json = juce::JSON::parse (r.output.trim());
        EXPECT_GT ((double) json["peak"], 0.99) << r.output;
        EXPECT_GT ((double) json["rms"], 0.3) << r.output;
        EXPECT_EQ ((int) json["nan"], 0) << r.output;
    }
}

TEST (NetworkFileProgram, RenderAndCheckAFile)
{
    kobu::test::TemporaryFolder folder;
    auto file = folder.getChildFile ("half.xml");
    ASSERT_TRUE (file.replaceWithText (halfLevel));
    const auto in = writeInput (folder);
    const auto out = folder.getChildFile ("out.wav");

    const auto r = runTool ({ "render", "--file", file.getFullPathName(), "--input", in.getFullPathName(),
                                 "--output", out.getFullPathName(), "--blocks", "512,64", "--tail", "0.01" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto json = juce::JSON::parse (r.output.trim());
    EXPECT_EQ (json["network"].toString(), "half");
    EXPECT_EQ ((int) json["nan"], 0);
    EXPECT_NEAR ((double) json["peak"], 0.4, 1.0e-4);
    EXPECT_TRUE (out.existsAsFile());

    const auto checked = runTool ({ "check", "--file", file.getFullPathName() });
    ASSERT_EQ (checked.exitCode, 0) << checked.output;
    const auto report = juce::JSON::parse (checked.output.trim());
    EXPECT_EQ (report["network"].toString(), "half");
    EXPECT_EQ (report["errors"].size(), 0);

    auto broken = folder.getChildFile ("broken.xml");
    ASSERT_TRUE (broken.replaceWithText (withErrors));
    const auto errors = runTool ({ "check", "--file", broken.getFullPathName() });
    ASSERT_EQ (errors.exitCode, 1) << errors.output;
    const auto list = juce::JSON::parse (errors.output.trim())["errors"];
    ASSERT_EQ (list.size(), 1) << errors.output;
    EXPECT_EQ (list[0]["node"].toString(), "ghost");
    EXPECT_TRUE (list[0]["message"].toString().contains ("Error at node `broken`")) << errors.output;
}

// A node that drives a container setting which prepares the container's children again (the
// peak of the signal on the dynamic block size, on the oversampling factor) does so while the
// tool processes the file: both commands end, the render gives finite samples and the check
// finds nothing wrong.
TEST (NetworkFileProgram, ANodeThatDrivesAContainersBlockSizeOrFactorWhileItPlaysRendersAndChecks)
{
    kobu::test::TemporaryFolder folder;
    const auto in = writeInput (folder);
    const auto out = folder.getChildFile ("out.wav");

    const struct { const char* container; const char* parameter; } cases[] = {
        { "container.dynamic_blocksize", "BlockSize" },
        { "container.oversample", "Oversampling" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.container);
        const auto xml = juce::String ("<Network ID=\"driven\"><Node ID=\"driven\" FactoryPath=\"container.chain\"><Nodes>"
                                       "<Node ID=\"pk\" FactoryPath=\"core.peak\"><ModulationTargets><Connection NodeId=\"c\" ParameterId=\"")
                         + c.parameter + "\"/></ModulationTargets></Node><Node ID=\"c\" FactoryPath=\"" + c.container + "\">"
                         "<Nodes><Node ID=\"g\" FactoryPath=\"core.gain\"/></Nodes></Node></Nodes></Node></Network>";

        auto file = folder.getChildFile ("driven.xml");
        ASSERT_TRUE (file.replaceWithText (xml));

        // A processing thread that waited for itself would never end: the time-out fails.
        constexpr int timeoutMs = 60000;
        auto command = juce::StringArray { QUILLMERE_NETWORK_TOOL, "render", "--file", file.getFullPathName(), "--input",
                                           in.getFullPathName(), "--output", out.getFullPathName(), "--tail", "0.01" };
        const auto rendered = kobu::test::runCommand (command, timeoutMs);
        ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
        EXPECT_EQ ((int) juce::JSON::parse (rendered.output.trim())["nan"], 0) << rendered.output;

        const auto checked = kobu::test::runCommand ({ QUILLMERE_NETWORK_TOOL, "check", "--file", file.getFullPathName() }, timeoutMs);
        ASSERT_EQ (checked.exitCode, 0) << checked.output;
        EXPECT_EQ (juce::JSON::parse (checked.output.trim())["errors"].size(), 0) << checked.output;
    }
}

// The global send and receive nodes of a file connect through their signal slot when the tool
// renders or checks the file, as in the plug-in: a send at 0.5 writes 0.4 of a constant 0.8
// into the slot, a receive at 0.5 after it adds half of that (0.8 + 0.2 = 1.0). Two global
// cable nodes of one cable pass the value: the root's "Level" drives the first, the second
// drives the multiplier of the output.
TEST (NetworkFileProgram, GlobalSendsReceivesAndCablesConnectAsInThePlugIn)
{
    const auto routingNode = [] (const char* id, const char* path, const char* connection, const juce::String& value,
                                 const juce::String& targets = {})
    {
        return juce::String ("<Node ID=\"") + id + "\" FactoryPath=\"" + path + "\"><Properties><Property ID=\"Connection\" Value=\""
             + connection + "\"/></Properties><Parameters><Parameter ID=\"Value\" MinValue=\"0.0\" MaxValue=\"1.0\" Value=\""
             + value + "\"/></Parameters>" + targets + "</Node>";
    };

    const auto network = juce::String (R"(<Network ID="global" CompileChannelAmount="2"><Node ID="global" FactoryPath="container.chain">)")
                       + R"(<Parameters><Parameter ID="Level" MinValue="0.0" MaxValue="1.0" Value="1.0">)"
                       + R"(<Connections><Connection NodeId="c1" ParameterId="Value"/></Connections></Parameter></Parameters><Nodes>)"
                       + routingNode ("s", "routing.global_send", "bus", "0.5")
                       + routingNode ("r", "routing.global_receive", "bus", "0.5")
                       + routingNode ("c1", "routing.global_cable", "level", "0.5")
                       + routingNode ("c2", "routing.global_cable", "level", "0.0",
                                      R"(<ModulationTargets><Connection NodeId="amp" ParameterId="Value"/></ModulationTargets>)")
                       + R"(<Node ID="amp" FactoryPath="math.mul"/></Nodes></Node></Network>)";

    kobu::test::TemporaryFolder folder;
    auto file = folder.getChildFile ("global.xml");
    ASSERT_TRUE (file.replaceWithText (network));
    const auto in = writeInput (folder);

    const auto r = runTool ({ "render", "--file", file.getFullPathName(), "--input", in.getFullPathName(), "--tail", "0",
                              "--set", "Level=0.5" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto json = juce::JSON::parse (r.output.trim());
    EXPECT_NEAR ((double) json["peak"], 0.5, 1.0e-4) << "(0.8 + 0.2) x 0.5 from the cable: " << r.output;
    EXPECT_NEAR ((double) json["rms"], 0.5, 1.0e-3) << r.output;

    const auto checked = runTool ({ "check", "--file", file.getFullPathName() });
    EXPECT_EQ (checked.exitCode, 0) << checked.output;
    EXPECT_EQ (juce::JSON::parse (checked.output.trim())["errors"].size(), 0) << checked.output;
}

// The event data nodes of a file take the event table of the tool's routing manager, as they
// take the plug-in's: the file checks clean and renders (with no notes the writer stores
// nothing and the signal passes).
TEST (NetworkFileProgram, EventDataNodesUseTheEventTableOfTheToolsRoutingManager)
{
    const auto network = juce::String (R"(<Network ID="events" CompileChannelAmount="2"><Node ID="events" FactoryPath="container.chain">)")
                       + R"(<Nodes><Node ID="notes" FactoryPath="container.midichain"><Nodes>)"
                       + R"(<Node ID="w" FactoryPath="routing.event_data_writer"/><Node ID="r" FactoryPath="routing.event_data_reader"/>)"
                       + R"(</Nodes></Node></Nodes></Node></Network>)";

    kobu::test::TemporaryFolder folder;
    auto file = folder.getChildFile ("events.xml");
    ASSERT_TRUE (file.replaceWithText (network));

    const auto checked = runTool ({ "check", "--file", file.getFullPathName() });
    EXPECT_EQ (checked.exitCode, 0) << checked.output;
    EXPECT_EQ (juce::JSON::parse (checked.output.trim())["errors"].size(), 0) << checked.output;

    const auto r = runTool ({ "render", "--file", file.getFullPathName(), "--input", writeInput (folder).getFullPathName(), "--tail", "0" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_NEAR ((double) juce::JSON::parse (r.output.trim())["peak"], 0.8, 1.0e-4) << r.output;
}

// A value that reaches one local cable of a group reaches the targets of the group's other
// cables when the tool renders the file, as in the plug-in: the cables find each other through
// the message thread once the network is built, and the tool lets that happen before it
// renders. The root's "Level" drives the sender, the receiver drives the multiplier of a
// constant 0.8, whichever of the two comes first in the file.
TEST (NetworkFileProgram, ALocalCableDrivesTheTargetsOfTheOtherCablesOfItsGroup)
{
    const auto cable = [] (const char* id, bool receives)
    {
        return juce::String ("<Node ID=\"") + id + R"(" FactoryPath="routing.local_cable">)"
             + R"(<Properties><Property ID="LocalId" Value="level"/></Properties>)"
             + (receives ? R"(<ModulationTargets><Connection NodeId="amp" ParameterId="Value"/></ModulationTargets>)" : "")
             + "</Node>";
    };

    const auto network = [&] (bool senderFirst)
    {
        return juce::String (R"(<Network ID="cables" CompileChannelAmount="2"><Node ID="cables" FactoryPath="container.chain">)")
             + R"(<Parameters><Parameter ID="Level" MinValue="0.0" MaxValue="1.0" Value="0.25">)"
             + R"(<Connections><Connection NodeId="sender" ParameterId="Value"/></Connections></Parameter></Parameters><Nodes>)"
             + (senderFirst ? cable ("sender", false) + cable ("receiver", true) : cable ("receiver", true) + cable ("sender", false))
             + R"(<Node ID="amp" FactoryPath="math.mul"/></Nodes></Node></Network>)";
    };

    const struct { const char* name; bool senderFirst; juce::StringArray settings; double peak; } cases[] = {
        { "the stored value, the sender first", true, {}, 0.2 },
        { "the stored value, the receiver first", false, {}, 0.2 },
        { "a value set on the command line", true, { "--set", "Level=0.5" }, 0.4 },
        { "a value set on the command line, the receiver first", false, { "--set", "Level=0.5" }, 0.4 },
    };

    kobu::test::TemporaryFolder folder;
    const auto in = writeInput (folder);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile ("cables.xml");
        ASSERT_TRUE (file.replaceWithText (network (c.senderFirst)));

        juce::StringArray args { "render", "--file", file.getFullPathName(), "--input", in.getFullPathName(), "--tail", "0" };
        args.addArray (c.settings);
        const auto r = runTool (args);
        ASSERT_EQ (r.exitCode, 0) << r.output;
        EXPECT_NEAR ((double) juce::JSON::parse (r.output.trim())["peak"], c.peak, 1.0e-4) << r.output;
    }
}

// The routing family's "matrix" makes its node in the tool as in the plug-in (whose main
// controller used to be the only one to hand the family its creator): a file with one checks
// without an error and renders, its default matrix passing each channel to itself.
TEST (NetworkFileProgram, AFileWithARoutingMatrixChecksAndRenders)
{
    kobu::test::TemporaryFolder folder;
    const auto file = folder.getChildFile ("matrix.xml");
    ASSERT_TRUE (file.replaceWithText (R"(<Network ID="routed" CompileChannelAmount="2"><Node ID="routed" FactoryPath="container.chain">)"
                                       R"(<Nodes><Node ID="matrix" FactoryPath="routing.matrix"/><Node ID="half" FactoryPath="math.mul">)"
                                       R"(<Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.5"/></Parameters>)"
                                       R"(</Node></Nodes></Node></Network>)"));

    const auto checked = runTool ({ "check", "--file", file.getFullPathName() });
    EXPECT_EQ (checked.exitCode, 0) << checked.output;
    EXPECT_EQ (juce::JSON::parse (checked.output.trim())["errors"].size(), 0) << checked.output;

    // Two channels of their own levels: each comes out at half of it, on its own channel.
    const auto in = folder.getChildFile ("stereo.wav");
    {
        juce::AudioBuffer<float> audio (2, 4800);

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            audio.setSample (0, i, 0.8f);
            audio.setSample (1, i, 0.2f);
        }

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (in.createOutputStream().release(), 48000.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }

    const auto out = folder.getChildFile ("out.wav");
    const auto rendered = runTool ({ "render", "--file", file.getFullPathName(), "--input", in.getFullPathName(),
                                     "--output", out.getFullPathName(), "--tail", "0" });
    ASSERT_EQ (rendered.exitCode, 0) << rendered.output;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (out.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&audio, 0, audio.getNumSamples(), 0, true, true));
    ASSERT_EQ (audio.getNumChannels(), 2);
    EXPECT_NEAR (audio.getSample (0, 4000), 0.4f, 1.0e-4f);
    EXPECT_NEAR (audio.getSample (1, 4000), 0.1f, 1.0e-4f);
}

// Every error a file holds shows in the check's list, which then ends with exit code 1: a node
// of an unknown type, a root container that cannot be made, a stored parameter list that
// differs from the node's definitions (which the preparation would otherwise hide), an extra
// modulation node whose slot no root parameter holds and a clone container whose clones differ
// (both of which the preparation used to clear). Render refuses the first two with a one-line
// error, as a script module leaves a network with errors out; the stored parameter list plays
// as in the plug-in, completed, and so do the network whose slot is unassigned and the one whose
// clones differ (notices, which a script module plays on with).
TEST (NetworkFileProgram, CheckListsEveryErrorAndExitsWithOne)
{
    kobu::test::TemporaryFolder folder;
    const auto in = writeInput (folder);
    const auto out = folder.getChildFile ("out.wav");

    const struct { const char* name; const char* xml; const char* node; const char* message; bool renders; } cases[] = {
        { "unknown node", withErrors, "ghost", "Error at node `broken`:  \n> Can't create node with factory path `core.nothing_like_this`", false },
        { "no root container", R"(<Network ID="nr"><Node ID="nr" FactoryPath="container.nothing_like_this"/></Network>)",
          "nr", "Can't create the root node `nr`", false },
        { "wrong parameter list", R"(
<Network ID="pl">
  <Node ID="pl" FactoryPath="container.chain">
    <Nodes>
      <Node ID="g" FactoryPath="core.gain"><Parameters><Parameter ID="Volume" Value="-6.0"/></Parameters></Node>
    </Nodes>
  </Node>
</Network>)", "g", "Error when loading g: Wrong parameter list in XML data:  \n> `Volume`, ", true },
        { "unassigned extra modulation slot", R"(
<Network ID="em">
  <Node ID="em" FactoryPath="container.chain">
    <Nodes>
      <Node ID="midi" FactoryPath="container.midichain">
        <Nodes>
          <Node ID="extra" FactoryPath="core.extra_mod">
            <Parameters><Parameter ID="Index" Value="2"/><Parameter ID="ProcessSignal" Value="0"/></Parameters>
          </Node>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)", "extra", "No parameter assigned to modulation slot #3", true },
        { "clones that differ", R"(
<Network ID="cl">
  <Node ID="cl" FactoryPath="container.chain">
    <Nodes>
      <Node ID="clone" FactoryPath="container.clone">
        <Nodes>
          <Node ID="c1" FactoryPath="container.chain"><Nodes><Node ID="m1" FactoryPath="math.mul"/></Nodes></Node>
          <Node ID="c2" FactoryPath="container.chain"><Nodes><Node ID="m2" FactoryPath="math.mul"/><Node ID="m3" FactoryPath="math.mul"/></Nodes></Node>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)", "clone", "clone doesn't match", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto file = folder.getChildFile ("network.xml");
        ASSERT_TRUE (file.replaceWithText (c.xml));

        const auto checked = runTool ({ "check", "--file", file.getFullPathName() });
        EXPECT_EQ (checked.exitCode, 1) << checked.output;
        EXPECT_EQ (juce::StringArray::fromLines (checked.output.trim()).size(), 1) << checked.output;
        const auto list = juce::JSON::parse (checked.output.trim())["errors"];
        ASSERT_EQ (list.size(), 1) << checked.output;
        EXPECT_EQ (list[0]["node"].toString(), c.node);
        EXPECT_TRUE (list[0]["message"].toString().contains (c.message)) << checked.output;

        const auto rendered = runTool ({ "render", "--file", file.getFullPathName(), "--input", in.getFullPathName(), "--output", out.getFullPathName() });
        EXPECT_EQ (rendered.exitCode, c.renders ? 0 : 1) << rendered.output;
        EXPECT_EQ (juce::StringArray::fromLines (rendered.output.trim()).size(), 1) << rendered.output;
        EXPECT_EQ (out.exists(), c.renders);
        out.deleteFile();
    }
}

// A binary network file that ends early is refused, not read as the smaller network before
// the cut.
TEST (NetworkFileProgram, ABinaryFileThatEndsEarlyIsRefused)
{
    kobu::test::TemporaryFolder folder;
    const auto in = writeInput (folder);
    const auto out = folder.getChildFile ("out.wav");

    juce::MemoryOutputStream binary;
    juce::ValueTree::fromXml (halfLevel).writeToStream (binary);
    const auto bytes = binary.getMemoryBlock();

    auto whole = folder.getChildFile ("half.bin");
    ASSERT_TRUE (whole.replaceWithData (bytes.getData(), bytes.getSize()));
    EXPECT_EQ (runTool ({ "check", "--file", whole.getFullPathName() }).exitCode, 0);

    for (const auto size : { bytes.getSize() / 2, bytes.getSize() - 1 })
    {
        SCOPED_TRACE ((int) size);
        auto cut = folder.getChildFile ("cut.bin");
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), size));

        for (const auto& args : { juce::StringArray { "check", "--file", cut.getFullPathName() },
                                  juce::StringArray { "render", "--file", cut.getFullPathName(), "--input", in.getFullPathName(),
                                                      "--output", out.getFullPathName() } })
        {
            const auto r = runTool (args);
            EXPECT_EQ (r.exitCode, 1) << r.output;
            EXPECT_EQ (juce::StringArray::fromLines (r.output.trim()).size(), 1) << r.output;
            EXPECT_TRUE (r.output.contains ("is damaged: the binary network ends early")) << r.output;
            EXPECT_FALSE (out.exists());
        }
    }
}

TEST (NetworkFileProgram, BadInputGivesOneLineNamingTheChoicesAndWritesNothing)
{
    kobu::test::TemporaryFolder folder;
    const auto in = writeInput (folder);
    const auto out = folder.getChildFile ("out.wav");
    auto damaged = folder.getChildFile ("damaged.xml");
    ASSERT_TRUE (damaged.replaceWithText ("<Network ID=\"d\"><Node ID=\"d\" FactoryPath=\"container.chain\"><Parameters>"
                                          "<Parameter ID=\"P\" MaxValue=\"nan\"/></Parameters></Node></Network>"));

    // A processing instruction before text inside an element, on which JUCE's parser never
    // returned.
    auto endless = folder.getChildFile ("endless.xml");
    ASSERT_TRUE (endless.replaceWithText ("<Network ID=\"e\"><Node ID=\"e\" FactoryPath=\"container.chain\"><?x?>text</Node></Network>"));

    const struct { const char* name; juce::StringArray args; const char* text; } cases[] = {
        { "processing instruction", { "check", "--file", endless.getFullPathName() }, "is damaged: the XML has a processing instruction" },
        { "damaged file", { "render", "--file", damaged.getFullPathName(), "--input", in.getFullPathName(), "--output", out.getFullPathName() },
          "is damaged: node `d`: parameter `P` has MaxValue `nan` (a finite number)" },
        { "missing file", { "check", "--file", folder.getChildFile ("none.xml").getFullPathName() }, "(no such file)" },
        { "both sources", { "render", "--file", damaged.getFullPathName(), "--network", "Reverb", "--input", in.getFullPathName() },
          "give either --network or --file" },
        { "unknown option", { "check", "--network", "Reverb" }, "unknown option '--network' (valid: --file, --help)" },
        { "no file", { "check" }, "check needs --file" },
        { "unknown command", { "verify", "--file", "x" }, "(valid: render, check, edit)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = runTool (c.args);
        EXPECT_EQ (r.exitCode, 1);
        EXPECT_EQ (juce::StringArray::fromLines (r.output.trim()).size(), 1) << r.output;
        EXPECT_TRUE (r.output.contains (c.text)) << r.output;
        EXPECT_FALSE (out.existsAsFile());
    }
}

} // namespace quillmere::network::file_test
