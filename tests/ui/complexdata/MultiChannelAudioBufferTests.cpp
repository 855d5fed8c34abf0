// The audio-file buffer: loading through its provider, a refused reference keeping the data,
// and ranges clamped to the file.

#include "ui/complexdata/MultiChannelAudioBuffer.h"

#include <gtest/gtest.h>

namespace kobu
{

namespace
{
    /** Knows one reference, "{XYZ::test}a", of 500 samples; the pool answers the rest. */
    struct OneFileProvider : public MultiChannelAudioBuffer::DataProvider
    {
        MultiChannelAudioBuffer::LoadResult loadFile (const juce::String& reference) override
        {
            MultiChannelAudioBuffer::LoadResult r;
            r.reference = reference;

            if (reference == "{XYZ::test}a")
            {
                r.buffer.setSize (2, 500);
                r.buffer.clear();
                r.sampleRate = 44100.0;
                r.ok = true;
            }

            return r;
        }
    };
} // namespace

TEST (MultiChannelAudioBuffer, MissingFilesAreRefusedAndRangesStayInsideTheFile)
{
    MultiChannelAudioBuffer::Ptr buffer (new MultiChannelAudioBuffer());
    EXPECT_FALSE (buffer->fromBase64String ("{XYZ::test}a"));

    buffer->setProvider (new OneFileProvider());
    ASSERT_TRUE (buffer->fromBase64String ("{XYZ::test}a"));
    EXPECT_EQ (buffer->getCurrentRange(), juce::Range<int> (0, 500));

    buffer->setRange ({ -10, 1000 });
    EXPECT_EQ (buffer->getCurrentRange(), juce::Range<int> (0, 500));

    // A provider that answers "not ok" for a missing file: false, and the loaded data stays.
    EXPECT_FALSE (buffer->fromBase64String ("{XYZ::test}missing"));
    EXPECT_EQ (buffer->toBase64String(), "{XYZ::test}a");
    EXPECT_EQ (buffer->getBuffer().getNumSamples(), 500);

    // The same through the pool, which answers "not ok" for what it does not hold.
    MultiChannelAudioBuffer::XYZPool::Ptr pool (new MultiChannelAudioBuffer::XYZPool());
    buffer->setProvider (pool.get());
    EXPECT_FALSE (buffer->fromBase64String ("{XYZ::test}missing"));
    EXPECT_EQ (buffer->toBase64String(), "{XYZ::test}a");

    EXPECT_TRUE (buffer->fromBase64String ({}));
    EXPECT_EQ (buffer->getBuffer().getNumSamples(), 0);
}

} // namespace kobu
