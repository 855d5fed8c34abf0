// A VST3 host hands the values of a block as points, each at its sample within the block (a
// DAW's automation: Ardour gives a lane's value at the block's start, where the lane moves within
// the block, and at the block's end). The plug-in renders a block with one value per parameter:
// the value that the parameter has at the block's start; a point later in the block is its
// value from the next block on. So a host's automation is heard in the same block through the
// VST3 as through the LV2, to which a host such as Ardour gives once per block the value at the
// block's start. JUCE's wrapper applied the last point from the start of the block, a block
// before the value held.
//
// The test makes the built VST3 through JUCE's hosting and calls its audio processor itself,
// offline, with points where JUCE's hosting puts none (it hands every value at the block's first
// sample), and compares each render with the one whose host gives the same values at the first
// samples of the blocks where they are to be heard.

#include "HostedPluginTestHelpers.h"
#include "Vst3DirectHost.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <cmath>
#include <string>
#include <vector>

namespace quillmere::test
{

namespace vst3AutomationPoints
{
    namespace Vst = Steinberg::Vst;
    using Steinberg::int32;
    using Steinberg::tresult;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numBlocks = 40;
    constexpr int noteOnBlock = 2;

    /** The gain's values that the host's points give: 0 dB, then -24 dB. */
    constexpr float unchangedGain = 0.722f;
    constexpr float changedGain = 0.35f;

    // The SDK's interfaces have no virtual destructors: nothing deletes them through a base.
   #pragma GCC diagnostic push
   #pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

    /** The host's interfaces, as a DAW's own: the wrapper asks them for nothing else. */
    template <typename Interface>
    struct WithoutReferenceCounting : public Interface
    {
        tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override { *obj = nullptr; return Steinberg::kNoInterface; }
        Steinberg::uint32 PLUGIN_API addRef() override     { return 1; }
        Steinberg::uint32 PLUGIN_API release() override    { return 1; }
    };

    struct Point
    {
        int32 offset;
        double value;
    };

    /** One parameter's points in one block. */
    struct Queue : public WithoutReferenceCounting<Vst::IParamValueQueue>
    {
        Vst::ParamID id = 0;
        std::vector<Point> points;

        Vst::ParamID PLUGIN_API getParameterId() override   { return id; }
        int32 PLUGIN_API getPointCount() override           { return (int32) points.size(); }

        tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
        {
            if (index < 0 || index >= (int32) points.size())
                return Steinberg::kResultFalse;

            offset = points[(size_t) index].offset;
            value = points[(size_t) index].value;
            return Steinberg::kResultTrue;
        }

        tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override   { return Steinberg::kResultFalse; }
    };

    struct Changes : public WithoutReferenceCounting<Vst::IParameterChanges>
    {
        std::vector<Queue> queues;

        int32 PLUGIN_API getParameterCount() override       { return (int32) queues.size(); }

        Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
        {
            return index >= 0 && index < (int32) queues.size() ? &queues[(size_t) index] : nullptr;
        }

        Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override   { return nullptr; }
    };

    using Events = vst3Host::EventList;

   #pragma GCC diagnostic pop

    /** The host's points of the gain in each block, by block. */
    using Automation = std::vector<std::pair<int, std::vector<Point>>>;

    struct AutomationCase
    {
        const char* name;

        /** The points as the host gives them. */
        Automation points;

        /** The same values as points at the first samples of the blocks that are to hear them. */
        Automation heardAt;
    };

    const AutomationCase cases[] =
    {
        { "a point within the block",                 { { 20, { { 300, changedGain } } } },                          { { 21, { { 0, changedGain } } } } },
        { "a point at the block's end",               { { 20, { { blockSize, changedGain } } } },                    { { 21, { { 0, changedGain } } } } },
        { "the value at the start and a later one",   { { 20, { { 0, unchangedGain }, { 300, changedGain } } } },    { { 21, { { 0, changedGain } } } } },
        { "a later point of a block whose start has one", { { 19, { { 0, changedGain } } }, { 20, { { 0, unchangedGain }, { 256, unchangedGain } } } },
                                                      { { 19, { { 0, changedGain } } }, { 20, { { 0, unchangedGain } } } } },
    };

    /** Renders a fresh VST3 offline through its own audio processor, with a note from the second
        block on and the gain's points given.
    */
    juce::AudioBuffer<float> render (PluginHost& host, const Automation& automation)
    {
        juce::AudioBuffer<float> result (2, numBlocks * blockSize);
        result.clear();

        auto plugin = host.create (HostedFormat::vst3, sampleRate, blockSize);

        if (plugin == nullptr)
            return result;

        plugin->setNonRealtime (true);
        prepareToPlay (*plugin, sampleRate, blockSize);

        auto* gain = dynamic_cast<juce::HostedAudioProcessorParameter*> (findPluginParameter (*plugin, "Gain"));
        struct ComponentOf : public juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override  { component = static_cast<Steinberg::FUnknown*> (client.getIComponentPtr()); }
            Steinberg::FUnknown* component = nullptr;
        };

        ComponentOf visitor;
        plugin->getExtensions (visitor);
        auto* component = visitor.component;
        Vst::IAudioProcessor* processor = nullptr;

        if (gain == nullptr || component == nullptr
             || component->queryInterface (Vst::IAudioProcessor::iid, (void**) &processor) != Steinberg::kResultOk || processor == nullptr)
        {
            ADD_FAILURE() << "the VST3's audio processor is not there";
            return result;
        }

        const auto gainId = (Vst::ParamID) gain->getParameterID().getLargeIntValue();
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        float* channels[] = { left.data(), right.data() };

        for (int b = 0; b < numBlocks; ++b)
        {
            Changes changes;
            Events events;

            for (const auto& [block, points] : automation)
            {
                if (block == b)
                {
                    Queue queue;
                    queue.id = gainId;
                    queue.points = points;
                    changes.queues.push_back (queue);
                }
            }

            if (b == noteOnBlock)
            {
                Vst::Event e {};
                e.type = Vst::Event::kNoteOnEvent;
                e.noteOn.channel = 0;
                e.noteOn.pitch = 69;
                e.noteOn.velocity = 0.8f;
                e.noteOn.noteId = -1;
                events.events.push_back (e);
            }

            Vst::AudioBusBuffers output {};
            output.numChannels = 2;
            output.channelBuffers32 = channels;

            Vst::ProcessData data {};
            data.processMode = Vst::kOffline;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = blockSize;
            data.numOutputs = 1;
            data.outputs = &output;
            data.inputParameterChanges = &changes;
            data.inputEvents = &events;

            EXPECT_EQ (processor->process (data), Steinberg::kResultOk) << "block " << b;
            result.copyFrom (0, b * blockSize, left.data(), blockSize);
            result.copyFrom (1, b * blockSize, right.data(), blockSize);
        }

        processor->release();
        plugin->releaseResources();
        return result;
    }

    float getLargestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = juce::jmax (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));

        return largest;
    }
} // namespace vst3AutomationPoints

TEST (Vst3AutomationPoints, ABlockPlaysTheValueThatTheParameterHasAtItsStart)
{
    using namespace vst3AutomationPoints;
    PluginHost host;

    const auto unchanged = render (host, {});
    ASSERT_GT (unchanged.getMagnitude (0, unchanged.getNumSamples()), 1.0e-3f) << "the note sounds";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        const auto given = render (host, c.points);
        const auto expected = render (host, c.heardAt);

        EXPECT_GT (getLargestDifference (expected, unchanged), 1.0e-3f) << "the gain changes the render";
        EXPECT_LE (getLargestDifference (given, expected), 1.0e-6f) << "the render hears the gain's points at other blocks";
    }
}

} // namespace quillmere::test
