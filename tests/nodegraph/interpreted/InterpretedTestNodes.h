#pragma once

// Compiled node classes and a module double for the tests of the wrapper nodes.

#include "update/events/KobuEvent.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/network/DspNetwork.h"

namespace vantra::interpretedtest
{

/** Multiplies by its "Gain" parameter and counts every call that reached it. */
struct Scaler
{
    static juce::String getDescription()    { return "scales the signal"; }
    static constexpr bool isProcessingKobuEvent() { return true; }

    void prepare (PrepareSpecs s)
    {
        ++numPrepares;

        if (s.numChannels > 2)
            Error::throwError (Error::ChannelCountDiffers, 2, s.numChannels);
    }

    void reset()                            { ++numResets; }

    void process (ProcessData& d)
    {
        for (int c = 0; c < d.numChannels; ++c)
            for (int i = 0; i < d.numSamples; ++i)
                d.channels[c][i] *= gain;
    }

    template <typename FD>
    void processFrame (FD& f)
    {
        ++numFrames;

        for (auto& s : f)
            s *= gain;
    }

    void handleKobuEvent (kobu::KobuEvent&) { ++numEvents; }
    void initialise (void* owner)           { initialisedWith = owner; }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::Definition d;
        d.descriptor.index = 0;
        d.descriptor.setId ("Gain");
        d.descriptor.defaultValue = 1.0f;
        d.descriptor.max = 4.0f;
        d.setterObject = this;
        d.setter = [] (void* o, double v) { static_cast<Scaler*> (o)->gain = (float) v; };
        list.add (d);
    }

    float gain = 1.0f;
    int numPrepares = 0, numResets = 0, numFrames = 0, numEvents = 0;
    void* initialisedWith = nullptr;
};

/** A modulation source: reports a new value (its count of calls / 10) only on every second
    call, and nothing at all while it is silent.
*/
struct Stepper
{
    void prepare (PrepareSpecs)             {}
    void reset()                            { step(); }
    void process (ProcessData&)             { step(); }

    template <typename FD>
    void processFrame (FD&)                 { step(); }

    void handleKobuEvent (kobu::KobuEvent&) { step(); }

    bool handleModulation (double& v)
    {
        if (silent || (numCalls % 2) != 0)
            return false;

        v = numCalls / 10.0;
        return true;
    }

    void step()                             { ++numCalls; }

    int numCalls = 0;
    bool silent = false;
};

/** A target that records what it receives. */
struct Target : public parameter::dynamic_base
{
    void call (double v) noexcept override  { dynamic_base::call (v); values.push_back (v); }
    std::vector<double> values;
};

/** A module double that records the runtime-target traffic. */
struct Module : public DspNetwork::Holder
{
    void connectToRuntimeTargets (OpaqueNode& node, bool shouldAdd) override
    {
        calls.add ({ &node, shouldAdd });
    }

    int getHostBlockSize() const override   { return hostBlockSize; }

    juce::Array<std::pair<OpaqueNode*, bool>> calls;
    int hostBlockSize = 0;
};

inline juce::ValueTree wrapperTree (const juce::String& path, const juce::String& id = "n1")
{
    return juce::ValueTree ("Node", { { "ID", id }, { "FactoryPath", path } });
}

} // namespace vantra::interpretedtest
