// A script reads the display buffer of an analyser in the module tree: after more audio than
// the ring holds, what it gets (the buffer itself, a copy, the buffer at half its length) is
// the last ring-length of samples the analyser saw, oldest first, as the display tick left it.

#include "ModuleHandleTestHelpers.h"

#include "modules/effects/AnalyserEffect.h"
#include "scripting/processors/VariantBuffer.h"
#include "support/MessageLoop.h"

#include <vector>

namespace kobu::test
{

class AnalyserDisplayBufferTest : public ModuleHandleTest
{
protected:
    void SetUp() override
    {
        ModuleHandleTest::SetUp();
        analyser = addEffect (new AnalyserEffect (&mc, "Analyser"));
        mc.prepareToPlay (44100.0, 512);
    }

    /** Renders blocks of a held middle C and keeps the first channel of what came out, which
        is what the analyser (the last effect) was given.
    */
    void renderNote (int numBlocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        for (int i = 0; i < numBlocks; ++i)
        {
            buffer.clear();
            mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
            midi.clear();
            rendered.insert (rendered.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
        }
    }

    std::vector<float> values (const juce::String& expression)
    {
        const auto v = eval (expression);
        auto* b = juce::VariantBuffer::fromVar (v);

        if (b == nullptr)
        {
            ADD_FAILURE() << expression << " gave no buffer";
            return {};
        }

        return { b->getBuffer().getReadPointer (0), b->getBuffer().getReadPointer (0) + b->size() };
    }

    AnalyserEffect* analyser = nullptr;
    std::vector<float> rendered;
};

TEST_F (AnalyserDisplayBufferTest, AScriptReadsTheLastSamplesInTimeOrder)
{
    compileOnInit ("const var db = Synth.getDisplayBufferSource('Analyser').getDisplayBuffer(0);\n"
                   "const var copy = Buffer.create(8192);\n");

    auto* ring = analyser->getDisplayBuffer (0);
    ASSERT_NE (ring, nullptr);
    ASSERT_EQ (ring->getRingBufferSize(), 8192);

    // 10,240 samples into a ring of 8,192: the ring's storage has wrapped.
    renderNote (20);
    ASSERT_GT (juce::FloatVectorOperations::findMaximum (rendered.data(), (int) rendered.size()), 0.1f) << "the note sounds";
    ASSERT_TRUE (runMessageLoopUntil ("the display tick", [ring] { return ring->getPendingEvent() == ComplexDataUIUpdaterBase::EventType::Idle; }));

    const std::vector<float> expected (rendered.end() - 8192, rendered.end());
    std::vector<float> halved;

    for (size_t i = 0; i < expected.size(); i += 2)
        halved.push_back ((expected[i] + expected[i + 1]) * 0.5f);

    struct Case
    {
        const char* expression;
        const std::vector<float>& expected;
    };

    const Case cases[] = {
        { "db.getReadBuffer()", expected },
        { "(function() { db.copyReadBuffer(copy); return copy; })()", expected },
        { "db.getResizedBuffer(4096, 0)", halved },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expression);
        const auto got = values (c.expression);
        ASSERT_EQ (got.size(), c.expected.size());

        int mismatches = 0, first = -1;

        for (size_t i = 0; i < got.size(); ++i)
        {
            if (std::abs (got[i] - c.expected[i]) > 1.0e-6f)
            {
                if (first < 0)
                    first = (int) i;

                ++mismatches;
            }
        }

        EXPECT_EQ (mismatches, 0) << "first at " << first;
    }
}

} // namespace kobu::test
