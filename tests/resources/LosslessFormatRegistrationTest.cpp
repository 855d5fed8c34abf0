// The audio pool and expansions know the lossless codec's format after JUCE's basic formats,
// and the default format stays JUCE's.

#include "PoolTestHelpers.h"

#include "resources/expansions/Expansion.h"

namespace kobu::test
{

namespace
{
    void expectMavoAfterBasicFormats (juce::AudioFormatManager& afm)
    {
        ASSERT_GE (afm.getNumKnownFormats(), 2);
        const auto last = afm.getKnownFormat (afm.getNumKnownFormats() - 1);
        EXPECT_EQ (last->getFormatName(), "MAVO");
        EXPECT_NE (afm.getDefaultFormat()->getFormatName(), "MAVO");
        EXPECT_EQ (afm.findFormatForFileExtension ("ch1"), last);
        EXPECT_NE (afm.findFormatForFileExtension ("wav"), last);
    }
} // namespace

class LosslessFormatRegistrationTest : public ProductFolderTest
{
protected:
    TemporaryFolder temp;
    PoolTestController mc;
};

TEST_F (LosslessFormatRegistrationTest, AudioPoolAndExpansionsReadMavoFiles)
{
    AudioSampleBufferPool pool (&mc, &mc.getProject());
    expectMavoAfterBasicFormats (pool.getAudioFormatManager());

    Expansion expansion (&mc, temp.getChildFile ("Expansion"));
    expectMavoAfterBasicFormats (expansion.getAudioFormatManager());
}

} // namespace kobu::test
