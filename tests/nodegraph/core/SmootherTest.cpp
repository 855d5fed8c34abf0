// The smoother node: its pole for a time, what it does to the first channel, and restarts from
// the default value at reset and note-on.

#include "update/events/KobuEvent.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/core/smoother.h"
#include "NodeTestBuffer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantra::node_tests
{

using core::smoother;

TEST (SmootherNode, TimesGiveTheirPole)
{
    const struct { double ms, sampleRate; float pole; } cases[] = {
        { 100.0, 44100.0, 0.998576f },
        { 1.0, 44100.0, 0.867208f },
        { 100.0, 48000.0, std::exp (-6.2831855f * 10.0f / 48000.0f) },
    };

    for (const auto& c : cases)
    {
        smoother<1> s;
        s.setSmoothingTime (c.ms);
        s.prepare ({ c.sampleRate, 64, 1 });
        EXPECT_NEAR (s.getFilter (0).pole.load(), c.pole, 1.0e-6f) << c.ms << " ms";

        // Set after prepare, at the prepared rate.
        smoother<1> t;
        t.prepare ({ c.sampleRate, 64, 1 });
        t.setSmoothingTime (c.ms);
        EXPECT_NEAR (t.getFilter (0).pole.load(), c.pole, 1.0e-6f) << c.ms << " ms, set after prepare";
    }

    smoother<1> s;
    s.prepare ({ 44100.0, 64, 1 });
    EXPECT_NEAR (1.0f - s.getFilter (0).pole.load(), 0.0014237f, 1.0e-6f);
}

TEST (SmootherNode, GlidesFromTheDefaultValueOnTheFirstChannelOnly)
{
    smoother<1> s;
    s.setDefaultValue (1.0);
    s.setSmoothingTime (1.0);
    s.prepare ({ 44100.0, 4, 2 });
    s.reset();

    NodeTestBuffer b (2, 4, 0.0f);
    b[1] = { 0.5f, 0.5f, 0.5f, 0.5f };
    b.processWith (s);

    const auto c = s.getFilter (0).pole.load();
    EXPECT_FLOAT_EQ (b[0][0], c);
    EXPECT_FLOAT_EQ (b[0][1], c * c);
    EXPECT_FLOAT_EQ (b[0][2], c * c * c);
    EXPECT_EQ (b[1], (std::vector<float> { 0.5f, 0.5f, 0.5f, 0.5f }));

    // A two-channel frame leaves its second sample too.
    span<2> f { 0.0f, 0.25f };
    s.processFrame (f);
    EXPECT_FLOAT_EQ (f[0], c * c * c * c * c);
    EXPECT_EQ (f[1], 0.25f);
}

TEST (SmootherNode, ZeroAndNegativeTimesPassTheSignal)
{
    // A negative time, which a network with a widened range may store, counts as 0: its pole
    // would lie outside the unit circle and the output run away.
    for (const auto ms : { 0.0, -1.0, -1.0e-3, -1.0e30 })
    {
        SCOPED_TRACE (ms);

        smoother<1> s;
        s.setSmoothingTime (ms);
        s.setDefaultValue (0.7);    // in force at once when nothing is smoothed
        s.prepare ({ 44100.0, 3, 1 });
        EXPECT_FALSE (s.getFilter (0).enabled.load());

        NodeTestBuffer b (1, 3);
        b[0] = { 0.1f, -0.9f, 0.3f };
        b.processWith (s);
        EXPECT_EQ (b[0], (std::vector<float> { 0.1f, -0.9f, 0.3f }));
        EXPECT_EQ (s.getFilter (0).state, 0.7f);
    }
}

TEST (SmootherNode, NoteOnsRestartTheRenderedVoiceOnly)
{
    smoother<256> s;
    brel::Types::PolyHandler voice { true };
    s.setSmoothingTime (1.0);
    s.setDefaultValue (0.5);
    s.prepare ({ 44100.0, 8, 1, &voice });

    for (int v : { 2, 3 })
    {
        voice.setVoiceIndex (v);
        NodeTestBuffer b (1, 8, 1.0f);
        b.processWith (s);
    }

    const auto stateOf2 = s.getFilter (2).state;
    ASSERT_GT (stateOf2, 0.5f);

    kobu::KobuEvent noteOff (kobu::KobuEvent::Type::NoteOff, 1, 60, 0);
    kobu::KobuEvent controller (kobu::KobuEvent::Type::Controller, 1, 1, 64);
    s.handleKobuEvent (noteOff);
    s.handleKobuEvent (controller);
    EXPECT_NE (s.getFilter (3).state, 0.5f);

    kobu::KobuEvent noteOn (kobu::KobuEvent::Type::NoteOn, 1, 60, 100);
    s.handleKobuEvent (noteOn);
    EXPECT_EQ (s.getFilter (3).state, 0.5f);
    EXPECT_EQ (s.getFilter (3).lastOutput, 0.5f);
    EXPECT_EQ (s.getFilter (2).state, stateOf2);

    // A reset outside any voice restarts them all.
    voice.setVoiceIndex (-1);
    s.reset();
    EXPECT_EQ (s.getFilter (2).state, 0.5f);
}

TEST (SmootherNode, OpaqueNodeOrdersItsParametersByIndex)
{
    OpaqueNode node;
    node.create<smoother<1>>();
    ASSERT_EQ (node.getNumParameters(), 2);
    EXPECT_EQ (node.getParameterList()[0].descriptor.getId(), "SmoothingTime");
    EXPECT_EQ (node.getParameterList()[0].descriptor.defaultValue, 100.0f);
    EXPECT_EQ (node.getParameterList()[1].descriptor.getId(), "DefaultValue");
    EXPECT_EQ (node.description, "Smoothes the input signal using a low pass filter");

    node.setParameter (0, 0.0);
    node.prepare ({ 44100.0, 2, 1 });
    NodeTestBuffer b (1, 2, 0.3f);
    auto d = b.data();
    node.process (d);
    EXPECT_EQ (b[0][1], 0.3f);
}

} // namespace vantra::node_tests
