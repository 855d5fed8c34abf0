#pragma once

// The sweep of every node type's parameters: the table of what each family may put out, and a
// network of one node that renders the sweep's input with one parameter at a value.

#include "core/effects/dynamic_matrix.h"
#include "update/events/KobuEvent.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/Parameter.h"
#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vantra::sweep
{

/** What the nodes of a row may put out for the sweep's input (both channels of peak 1), and
    why. A row is found by the first pattern (a wildcard over "family.id") that matches.
*/
struct Bound
{
    const char* pattern;

    /** The highest peak of the output (unbounded: none, by the nature of the node). */
    double peak;

    /** Parameters whose value the output follows by nature (a linear gain, an offset, a start
        value), separated by spaces: with one of them at v the peak may grow by perUnit × |v|.
    */
    const char* scalingParameters;
    double perUnit;

    /** A filter, a feedback loop or an envelope: the stress sweep renders half a minute. */
    bool longRender;

    /** The node computes a formula of the signal that is not finite for some inputs. */
    bool mayBeNonFinite;

    const char* why;
};

inline constexpr double unbounded = HUGE_VAL;

inline const std::vector<Bound>& getBounds()
{
    static const std::vector<Bound> bounds {
        // core
        { "core.gain", 1.001e5, "", 0.0, false, false,
          "a gain of at most +100 dB (a widened range may store more, which counts as +100 dB), reached along a ramp that rounds" },
        { "core.oscillator", 3.0, "Gain", 2.0, false, false,
          "adds a wave of its linear \"Gain\" to the input; the band-limiting corrections overshoot up to twice the level near half the rate" },
        { "core.smoother", 1.0, "DefaultValue", 1.0, true, false,
          "a one-pole low-pass that starts from \"DefaultValue\" (a start value of any size by nature)" },
        { "core.fm", 1.01, "", 0.0, false, false,
          "replaces the first channel with a sine; a negative phase reads one table step past an entry" },
        { "core.*", 2.0, "", 0.0, false, false,
          "the other core nodes pass, delay, pick up or replace the signal, or add a ramp of 0 ... 1 to it (the players have no file)" },

        // math
        { "math.sqrt", 1.0, "", 0.0, false, true,
          "the square root of the signal: not a number for negative samples, by its definition" },
        { "math.pow", unbounded, "", 0.0, false, true,
          "the signal to the power of \"Value\": a sample near 0 to a negative power has no bound, a negative sample to a fraction is not a number" },
        { "math.map", 1.0, "OutputStart OutputEnd", 3.0, false, false,
          "maps the input range onto the output range, which may have any size" },
        { "math.*", 8.0, "Value", 4.0, false, false,
          "a formula of the signal and \"Value\" (x + v, x * v, v * pi * x with v = 2 by default, 1 - x, 2x - 1, ...), which may have any size" },

        // containers, routing, analysers: nothing to compute with but the signal
        { "container.oversample*", 4.0, "", 0.0, false, false,
          "an empty oversampling container: its fixed filters (no parameter sets them) ring a little on noise" },
        { "container.repitch", 4.0, "", 0.0, false, false,
          "an empty resampling container: its interpolation overshoots a little on noise" },
        { "container.*", 1.0, "", 0.0, false, false, "an empty container passes the signal" },
        { "routing.*", 2.0, "", 0.0, false, false, "passes, routes or sums the two channels (mid-side)" },
        { "analyse.*", 1.0, "", 0.0, false, false, "analysers pass the signal" },
        { "control.*", 1.0, "", 0.0, false, false, "control nodes leave the signal as it is" },

        // filters, feedback and envelopes
        { "fx.*", 4.0, "", 0.0, true, false, "the reverb's and the phase delay's feedback stays below 1" },
        { "dynamics.*", 24.0, "", 0.0, true, false,
          "the up-down compressor raises quiet signals by at most 24 times; the others only lower the level" },
        { "envelope.*", 1.0, "", 0.0, true, false, "envelopes multiply the signal by at most 1" },
        { "filters.*", 100.0, "", 0.0, true, false,
          "resonances at the highest Q; the phaser's feedback (0.99 at most) lets its loop ring up to 100 times the input" },
        { "jdsp.*", 100.0, "", 0.0, true, false,
          "the chorus's feedback stays below 1 (0.99), so its loop rings up to 100 times the input; the others pass or delay" },
    };

    return bounds;
}

/** The row of a node path (every path has one: the tests check it). */
inline const Bound* findBound (const juce::String& path)
{
    for (const auto& b : getBounds())
        if (path.matchesWildcard (b.pattern, false))
            return &b;

    return nullptr;
}

/** A node type as a factory creates it: its path and whether it is the 256-voice form. */
struct NodeType
{
    juce::String path;
    bool polyphonic;

    juce::String getName() const    { return path + (polyphonic ? " (256 voices)" : ""); }
};

/** Every node type of every family, family by family: its one-voice list, then its 256-voice
    list (each rendered in a network of its voice count).
*/
inline std::vector<NodeType> getAllNodeTypes()
{
    // The routing matrix comes from the engine, which gives the family its creator.
    routing::dynamic_matrix::registerNodeType();

    NodePropertyRegistry::ScopedReference registry;
    DspNetwork probe (juce::ValueTree ("Network", { { "ID", "probe" } }), nullptr, true);
    std::vector<NodeType> types;

    for (auto* f : probe.getFactories())
    {
        for (const auto& item : f->getMonoNodes())
            types.push_back ({ f->getId().toString() + "." + item.id.toString(), false });

        for (const auto& item : f->getPolyNodes())
            types.push_back ({ f->getId().toString() + "." + item.id.toString(), true });
    }

    return types;
}

/** The values a parameter is swept over: its range ends, then stored values far beyond. */
inline std::vector<double> getSweptValues (const juce::ValueTree& parameter, bool rangeEndsOnly)
{
    std::vector<double> values { (double) parameter["MinValue"], (double) parameter["MaxValue"] };

    if (! rangeEndsOnly)
        for (const auto v : { 1.0e30, -1.0e30, 1.0e9, -1.0e9, -1.0, std::numeric_limits<double>::quiet_NaN() })
            values.push_back (v);

    return values;
}

/** The sweep's input: a sine on the left channel, white noise on the right, both of peak 1,
    repeating every 65,536 samples.
*/
struct SweepInput
{
    static constexpr int length = 1 << 16;

    SweepInput()
    {
        juce::Random random (5);

        for (int i = 0; i < length; ++i)
        {
            left[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * (double) i / 128.0);
            right[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
        }
    }

    std::vector<float> left = std::vector<float> ((size_t) length);
    std::vector<float> right = std::vector<float> ((size_t) length);
};

/** What a render put out. */
struct Output
{
    double peak = 0.0;
    int64_t numNonFinite = 0;
    int64_t firstNonFinite = -1;
    int numNonFiniteModulation = 0;
};

/** A network with one node of a type at one sample rate. Each render sets one parameter
    (or none) to a value, prepares the network for the block size (as for a value stored in
    the file, the node gets the value before it is prepared), renders the input with a note-on
    at the start and a note-off halfway, and sets the parameter back to its default. What the
    node's modulation output sends meanwhile is counted when it is not finite.
*/
class SweptNetwork
{
public:
    SweptNetwork (const NodeType& type, double rate) : sampleRate (rate)
    {
        juce::ValueTree tree ("Network", { { "ID", "sweep" } });
        juce::ValueTree root ("Node", { { "ID", "sweep" }, { "FactoryPath", "container.chain" } });
        juce::ValueTree nodes ("Nodes");
        nodes.appendChild (juce::ValueTree ("Node", { { "ID", "swept" }, { "FactoryPath", type.path } }), nullptr);
        root.appendChild (nodes, nullptr);
        tree.appendChild (root, nullptr);

        network = std::make_unique<DspNetwork> (tree, nullptr, type.polyphonic);
        node = network->getNodeWithId ("swept");
        network->setNumChannels (2);
    }

    NodeBase* getNode() const noexcept      { return node; }
    DspNetwork& getNetwork() noexcept       { return *network; }

    /** Renders seconds of the input in blocks with parameter index (-1: none) at the value. */
    Output render (const SweepInput& input, int blockSize, double seconds, int parameterIndex, double value)
    {
        juce::ValueTree parameter;
        juce::var defaultValue;

        if (parameterIndex >= 0)
        {
            parameter = node->getParameterTree (parameterIndex);
            defaultValue = parameter.getProperty ("DefaultValue", parameter["Value"]);
            parameter.setProperty ("Value", value, nullptr);
        }

        network->prepareToPlay (sampleRate, blockSize);
        ModulationRecorder modulation;

        if (auto* source = dynamic_cast<ModulationSourceNode*> (node))
            if (auto* holder = source->getParameterHolder())
                holder->setParameter (modulation.target.get());

        Output out;
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        float* channels[] = { left.data(), right.data() };
        kobu::KobuEvent on (kobu::KobuEvent::Type::NoteOn, 1, 64, 100);
        kobu::KobuEvent off (kobu::KobuEvent::Type::NoteOff, 1, 64, 0);

        const auto total = (int64_t) (seconds * sampleRate);
        const auto half = total / 2;

        for (int64_t position = 0; position < total; position += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto k = (size_t) ((position + i) % SweepInput::length);
                left[(size_t) i] = input.left[k];
                right[(size_t) i] = input.right[k];
            }

            ProcessData d;
            d.channels = channels;
            d.numChannels = 2;
            d.numSamples = blockSize;

            if (position == 0)
            {
                d.events = &on;
                d.numEvents = 1;
            }
            else if (position <= half && half < position + blockSize)
            {
                d.events = &off;
                d.numEvents = 1;
            }

            network->process (d);

            for (int i = 0; i < blockSize; ++i)
            {
                for (const auto x : { left[(size_t) i], right[(size_t) i] })
                {
                    if (std::isfinite (x))
                    {
                        out.peak = std::max (out.peak, (double) std::abs (x));
                    }
                    else
                    {
                        if (out.firstNonFinite < 0)
                            out.firstNonFinite = position + i;

                        ++out.numNonFinite;
                    }
                }
            }
        }

        if (auto* source = dynamic_cast<ModulationSourceNode*> (node))
            if (auto* holder = source->getParameterHolder())
                holder->setParameter (nullptr);

        out.numNonFiniteModulation = modulation.numNonFinite;

        if (parameterIndex >= 0)
            parameter.setProperty ("Value", defaultValue, nullptr);

        return out;
    }

private:
    /** Counts the values the node's modulation output sends that are not finite. */
    struct ModulationRecorder
    {
        struct Target : public parameter::dynamic_base
        {
            explicit Target (ModulationRecorder& r) : recorder (r) {}

            void call (double v) noexcept override
            {
                if (! std::isfinite (v))
                    ++recorder.numNonFinite;
            }

            ModulationRecorder& recorder;
        };

        int numNonFinite = 0;
        parameter::dynamic_base::Ptr target { new Target (*this) };
    };

    double sampleRate;
    std::unique_ptr<DspNetwork> network;
    NodeBase* node = nullptr;
};

/** The bound that a render of a row with one parameter at a value must keep. */
inline double getAllowedPeak (const Bound& b, const juce::String& parameterId, double value)
{
    const auto scaling = juce::StringArray::fromTokens (b.scalingParameters, " ", "");

    if (scaling.contains (parameterId) && std::isfinite (value))
        return b.peak + b.perUnit * std::abs (value);

    return b.peak;
}

/** How a sweep renders. */
struct SweepSettings
{
    std::vector<int> blockSizes;
    double seconds;

    /** Only the ends of each range (and the defaults), not the values beyond. */
    bool rangeEndsOnly;

    /** Only the rows that render long, and of a type with a one-voice and a 256-voice form only
        the one-voice form: the other runs the same code for the voice it renders.
    */
    bool longRowsOnly;

    /** Every value, in blocks of 1 and 512, 0.2 s each. */
    static SweepSettings shortRenders()     { return { { 1, 512 }, 0.2, false, false }; }

    /** The range ends of the rows that render long, in blocks of 512, 30 s each (3 s in the
        ThreadSanitizer build, which runs these one-threaded renders twenty times slower and
        has nothing to find in them; the ordinary build renders them in full).
    */
    static SweepSettings longRenders()      { return { { 512 }, kobu::test::isThreadSanitizerBuild() ? 3.0 : 30.0, true, true }; }
};

/** Sweeps every parameter of every node type that matches one of the patterns (wildcards
    separated by spaces) at the two rates. With several parts, only every numParts-th of the
    node types that the settings sweep, from the one at index part: the parts together sweep
    them all, each as a test of its own.
*/
inline void sweep (const juce::String& patterns, const SweepSettings& settings, int part = 0, int numParts = 1)
{
    const auto wildcards = juce::StringArray::fromTokens (patterns, " ", "");
    const auto matches = [&wildcards] (const juce::String& path)
    {
        return std::any_of (wildcards.begin(), wildcards.end(), [&path] (const juce::String& w) { return path.matchesWildcard (w, false); });
    };

    NodePropertyRegistry::ScopedReference registry;
    const SweepInput input;
    int numMatched = 0, numSwept = 0;

    const auto types = getAllNodeTypes();

    for (const auto& type : types)
    {
        if (! matches (type.path))
            continue;

        const auto* bound = findBound (type.path);
        ASSERT_NE (bound, nullptr) << type.getName() << " has no row";

        if (settings.longRowsOnly)
        {
            const auto hasOneVoiceForm = std::any_of (types.begin(), types.end(), [&] (const NodeType& t)
            {
                return t.path == type.path && ! t.polyphonic;
            });

            if (! bound->longRender || (type.polyphonic && hasOneVoiceForm))
                continue;
        }

        if (numMatched++ % numParts != part)
            continue;

        ++numSwept;

        for (const double rate : { 22050.0, 192000.0 })
        {
            SweptNetwork net (type, rate);
            ASSERT_NE (net.getNode(), nullptr) << type.getName() << ": " << net.getNetwork().getLastCreationError();

            for (const int blockSize : settings.blockSizes)
            {
                for (int p = -1; p < net.getNode()->getNumParameters(); ++p)
                {
                    const auto parameter = p >= 0 ? net.getNode()->getParameterTree (p) : juce::ValueTree();
                    const auto id = parameter["ID"].toString();
                    const auto values = p >= 0 ? getSweptValues (parameter, settings.rangeEndsOnly) : std::vector<double> { 0.0 };

                    for (const auto v : values)
                    {
                        const auto out = net.render (input, blockSize, settings.seconds, p, v);
                        const auto allowed = getAllowedPeak (*bound, id, v);

                        const auto where = [&]
                        {
                            return testing::Message() << type.getName() << (p >= 0 ? " with " + id + " at " + juce::String (v) : juce::String (" at its defaults"))
                                                      << ", " << rate << " Hz, blocks of " << blockSize << " (" << bound->why << ")";
                        };

                        if (! bound->mayBeNonFinite)
                        {
                            EXPECT_EQ (out.numNonFinite, 0) << where() << ": first at sample " << out.firstNonFinite;
                        }

                        EXPECT_LE (out.peak, allowed) << where();
                        EXPECT_EQ (out.numNonFiniteModulation, 0) << where() << ": modulation values that are not finite";
                    }
                }
            }
        }
    }

    EXPECT_GT (numSwept, 0) << "no node type matches " << patterns << " in part " << part << " of " << numParts;
}

} // namespace vantra::sweep
