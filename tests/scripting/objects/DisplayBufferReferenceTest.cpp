// The display-buffer source and its ring-buffer references: which buffers a source hands out,
// reading the ring into script buffers (whole, resized, per channel), drawing it as a path and
// changing its properties, and a reference whose holder went.

#include "../ScriptTestHelpers.h"
#include "../ScriptTestProcessor.h"

#include "complexdata/SimpleRingBuffer.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/objects/ScriptDisplayBufferSource.h"
#include "scripting/objects/ScriptRingBuffer.h"
#include "scripting/processors/VariantBufferFactory.h"

#include <memory>
#include <vector>

namespace kobu::test
{

using ScriptingObjects::ScriptDisplayBufferSource;

/** A property object that takes any shape, as a writer's may: the tests read small rings. */
struct AnyShapeRingProperties : public SimpleRingBuffer::PropertyObject
{
    using PropertyObject::PropertyObject;

    bool validateInt (const juce::Identifier&, int& value) const override
    {
        value = juce::jmax (1, value);
        return true;
    }
};

/** A holder of two display buffers and nothing else. */
struct DisplayBufferTestHolder : public brel::ExternalDataHolder
{
    DisplayBufferTestHolder()
    {
        for (auto& r : rings)
        {
            r = new SimpleRingBuffer();
            r->setPropertyObject (new AnyShapeRingProperties (r.get()));
        }
    }

    int getNumDataObjects (DataType t) const override   { return t == DataType::DisplayBuffer ? 2 : 0; }
    Table* getTable (int) override                      { return nullptr; }
    SliderPackData* getSliderPack (int) override        { return nullptr; }
    MultiChannelAudioBuffer* getAudioFile (int) override { return nullptr; }
    FilterDataObject* getFilterData (int) override      { return nullptr; }
    bool isDataHolderActive() const override            { return true; }

    SimpleRingBuffer* getDisplayBuffer (int index) override
    {
        return juce::isPositiveAndBelow (index, 2) ? rings[index].get() : nullptr;
    }

    SimpleRingBuffer::Ptr rings[2];
};

class DisplayBufferReferenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        p.compile ("");
        holder = std::make_unique<DisplayBufferTestHolder>();
        auto* root = p.getScriptEngine()->getRootObject();
        root->setProperty ("source", juce::var (new ScriptDisplayBufferSource (&p, holder.get())));
        root->setProperty ("Buffer", new juce::VariantBuffer::Factory());
    }

    /** Fills ring 0 with a shape of channels × length whose sample i of channel c is
        (c + 1) * (i + 1) / 100, and makes "rb" its reference.
    */
    void fill (int numChannels, int length)
    {
        auto& ring = *holder->rings[0];
        ring.setRingBufferSize (numChannels, length);
        juce::AudioSampleBuffer data (numChannels, length);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < length; ++i)
                data.setSample (c, i, (float) (c + 1) * (float) (i + 1) / 100.0f);

        ring.write (data, 0, length);
        displayTick (ring);
        run ("var rb = source.getDisplayBuffer(0);");
    }

    /** What the pooled timer's tick does for a ring that has written: the rings here have no
        updater, so the display event is delivered at once.
    */
    static void displayTick (SimpleRingBuffer& ring)
    {
        ring.sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.0, juce::sendNotificationSync);
    }

    void run (const juce::String& code)
    {
        const auto r = p.getScriptEngine()->execute (code);
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage() << "\nin: " << code;
    }

    juce::String json (const juce::String& expression)
    {
        auto v = p.evaluate (expression);

        if (auto* b = juce::VariantBuffer::fromVar (v))
        {
            juce::Array<juce::var> values;

            for (int i = 0; i < b->size(); ++i)
                values.add (std::round ((double) (*b)[i] * 1000.0) / 1000.0);

            v = values;
        }

        return juce::JSON::toString (v, true);
    }

    ScriptTestProcessor p;
    std::unique_ptr<DisplayBufferTestHolder> holder;
};

TEST_F (DisplayBufferReferenceTest, TheSourceHandsOutItsBuffersOnly)
{
    struct Case { const char* index; bool isBuffer; };
    const Case cases[] = { { "0", true }, { "1", true }, { "2", false }, { "-1", false } };

    for (const auto& c : cases)
    {
        const auto v = p.evaluate (juce::String ("source.getDisplayBuffer(") + c.index + ")");
        EXPECT_EQ (dynamic_cast<ScriptingObjects::ScriptRingBuffer*> (v.getObject()) != nullptr, c.isBuffer) << c.index;
    }
}

TEST_F (DisplayBufferReferenceTest, TheRingIsReadWholeAndResized)
{
    fill (1, 4);

    struct Case { const char* expression; const char* expected; };

    const Case cases[] = {
        { "rb.getReadBuffer()",          "[0.01, 0.02, 0.03, 0.04]" },
        { "rb.getResizedBuffer(4, 0)",   "[0.01, 0.02, 0.03, 0.04]" },
        { "rb.getResizedBuffer(2, 0)",   "[0.015, 0.035]" },                                   // middle of each pair
        { "rb.getResizedBuffer(8, 0)",   "[0.01, 0.01, 0.02, 0.02, 0.03, 0.03, 0.04, 0.04]" },  // each repeated
        { "rb.getResizedBuffer(3, 0)",   "[0.01, 0.02, 0.03]" },
        { "rb.getResizedBuffer(0, 0)",   "[]" },
        { "rb.getResizedBuffer(-3, 0)",  "[]" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (json (c.expression), juce::String (c.expected)) << c.expression;
}

TEST_F (DisplayBufferReferenceTest, TheReadBufferShowsEachDisplayTickAndOutlivesAResize)
{
    fill (1, 4);
    run ("var view = rb.getReadBuffer(); var same = rb.getResizedBuffer(4, 0);");

    auto& ring = *holder->rings[0];
    juce::AudioSampleBuffer next (1, 4);

    for (int i = 0; i < 4; ++i)
        next.setSample (0, i, 0.5f + (float) i / 10.0f);

    ring.write (next, 0, 4);
    EXPECT_EQ (json ("view"), "[0.01, 0.02, 0.03, 0.04]") << "the audio side's write shows at the next tick";

    displayTick (ring);
    EXPECT_EQ (json ("view"), "[0.5, 0.6, 0.7, 0.8]") << "the buffer shows the read buffer, not a copy";
    EXPECT_EQ (json ("same"), "[0.5, 0.6, 0.7, 0.8]");

    // A resize gives the ring new storage; the buffers keep the samples they showed.
    ring.setRingBufferSize (1, 8);
    EXPECT_EQ (json ("view"), "[0.5, 0.6, 0.7, 0.8]");
    EXPECT_EQ (json ("rb.getReadBuffer().length"), "8");

    holder.reset();
    EXPECT_EQ (json ("same"), "[0.5, 0.6, 0.7, 0.8]") << "the buffer outlives its ring";
}

TEST_F (DisplayBufferReferenceTest, CopiesGoOnlyIntoBuffersOfTheRingsLength)
{
    fill (2, 4);
    run ("var a = Buffer.create(4); var b = Buffer.create(4); var wrong = Buffer.create(3); wrong[0] = 9;"
         "rb.copyReadBuffer([a, b]); rb.copyReadBuffer(wrong);"
         "var single = Buffer.create(4); rb.copyReadBuffer(single);"
         "var c = Buffer.create(4); rb.copyReadBuffer([c]);"                 // not the channel count
         "var d = Buffer.create(4); rb.copyReadBuffer([5, d]);");            // a non-buffer is skipped

    EXPECT_EQ (json ("a"), "[0.01, 0.02, 0.03, 0.04]");
    EXPECT_EQ (json ("b"), "[0.02, 0.04, 0.06, 0.08]");
    EXPECT_EQ (json ("single"), "[0.01, 0.02, 0.03, 0.04]");
    EXPECT_EQ (json ("wrong"), "[9.0, 0.0, 0.0]");
    EXPECT_EQ (json ("c"), "[0.0, 0.0, 0.0, 0.0]");
    EXPECT_EQ (json ("d"), "[0.02, 0.04, 0.06, 0.08]");
}

TEST_F (DisplayBufferReferenceTest, ThePathSpansTheTargetAreaWithinTheValueRange)
{
    fill (1, 4);

    struct Case { const char* range; juce::Rectangle<float> bounds; };

    const Case cases[] = {
        { "[-5, 5, 0, 0]",  { 0.0f, 0.0f, 100.0f, 100.0f } },        // values -1 ... 1: the whole range spans the area
        { "[0, 0.04, 0, 0]", { 0.0f, 0.0f, 100.0f, 100.0f } },        // the data's own range
        { "[0, 1, 9, 0]",   {} },                                    // starts beyond the ring
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.range);
        const auto v = p.evaluate (juce::String ("rb.createPath([0, 0, 100, 100], ") + c.range + ", 0.0)");
        auto* path = dynamic_cast<ScriptingObjects::PathObject*> (v.getObject());
        ASSERT_NE (path, nullptr);
        const auto b = path->getPath().getBounds();
        EXPECT_NEAR (b.getX(), c.bounds.getX(), 0.01f);
        EXPECT_NEAR (b.getWidth(), c.bounds.getWidth(), 0.01f);
        EXPECT_NEAR (b.getHeight(), c.bounds.getHeight(), 0.01f);
    }
}

/** The path draws the read buffer, as the last display tick left it, like the buffers a
    script reads: a write shows in the path only after the next tick.
*/
TEST_F (DisplayBufferReferenceTest, ThePathDrawsTheLastDisplayTick)
{
    fill (1, 4);

    // Values 0 ... 1 drawn 100 high: a value v lies at 100 * (1 - v).
    const auto lastValueDrawn = [this]
    {
        const auto v = p.evaluate ("rb.createPath([0, 0, 100, 100], [0, 1, 0, 0], 0.0)");
        auto* path = dynamic_cast<ScriptingObjects::PathObject*> (v.getObject());

        if (path == nullptr)
            return -1.0f;

        // The four steps end before the line back to the start value.
        std::vector<float> ys;

        for (juce::Path::Iterator i (path->getPath()); i.next();)
            if (i.elementType == juce::Path::Iterator::lineTo)
                ys.push_back (i.y1);

        return ys.size() == 5 ? ys[3] : -1.0f;
    };

    EXPECT_NEAR (lastValueDrawn(), 96.0f, 0.01f) << "the tick's 0.04";

    auto& ring = *holder->rings[0];
    juce::AudioSampleBuffer next (1, 4);

    for (int i = 0; i < 4; ++i)
        next.setSample (0, i, 0.5f + (float) i / 10.0f);

    ring.write (next, 0, 4);
    EXPECT_NEAR (lastValueDrawn(), 96.0f, 0.01f) << "the audio side's write shows at the next tick";

    displayTick (ring);
    EXPECT_NEAR (lastValueDrawn(), 20.0f, 0.01f) << "the tick's 0.8";
}

TEST_F (DisplayBufferReferenceTest, PropertiesActiveFlagAndAGoneHolder)
{
    fill (1, 4);
    run ("rb.setRingBufferProperties({ BufferLength: 16, NumChannels: 2 }); rb.setActive(false);");

    EXPECT_EQ (holder->rings[0]->getRingBufferSize(), 16);
    EXPECT_EQ (holder->rings[0]->getNumChannels(), 2);
    EXPECT_FALSE (holder->rings[0]->isActive());
    EXPECT_EQ (p.evaluate ("rb.toBase64()").toString(), "");

    // Once the ring went, every method answers its neutral result.
    holder.reset();
    EXPECT_TRUE (p.evaluate ("rb.getReadBuffer()").isVoid());
    EXPECT_EQ (json ("rb.getResizedBuffer(4, 0)"), "[]");
    EXPECT_TRUE (p.evaluate ("source.getDisplayBuffer(0)").isVoid());
    run ("var x = Buffer.create(4); rb.copyReadBuffer(x); rb.setActive(true); rb.setRingBufferProperties({ BufferLength: 8 });");
    EXPECT_EQ (json ("x"), "[0.0, 0.0, 0.0, 0.0]");
}

} // namespace kobu::test
