// The folder that an audio-file display's browser opens in, for a module's audio file that the
// pools load: the folder of the file that the loaded pool reference ("{AUDIO_FILES}...")
// names, else the provider's root folder.

#include "../PoolTestHelpers.h"

#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"
#include "core/modulation/AudioSampleProcessor.h"
#include "resources/handlers/FrontendHandler.h"

namespace kobu::test
{

class AudioFileDisplayBrowseFolderTest : public ProductFolderTest
{
protected:
    void SetUp() override
    {
        ProductFolderTest::SetUp();
        mc = std::make_unique<PoolTestController>();
        module = std::make_unique<AudioSampleProcessor> (mc.get());
        display = std::make_unique<MultiChannelAudioBufferDisplay>();
        display->setComplexDataUIBase (module->getAudioFileSlot());
    }

    void TearDown() override
    {
        display.reset();
        module.reset();
        mc.reset();
        ProductFolderTest::TearDown();
    }

    std::unique_ptr<PoolTestController> mc;
    std::unique_ptr<AudioSampleProcessor> module;
    std::unique_ptr<MultiChannelAudioBufferDisplay> display;
};

TEST_F (AudioFileDisplayBrowseFolderTest, ItOpensInTheFolderOfTheLoadedPoolReferenceElseInTheProjectsAudioFiles)
{
    const auto audioFiles = FrontendHandler::getAudioFilesFolder();
    auto& file = *module->getAudioFileSlot();

    // Nothing loaded: the provider's root, the project's audio files.
    EXPECT_EQ (display->getBrowseDirectory(), audioFiles);

    const auto drums = audioFiles.getChildFile ("Drums");
    writeWavFile (drums.getChildFile ("kick.wav"), 1, 200, 44100.0);

    ASSERT_TRUE (file.fromBase64String ("{AUDIO_FILES}Drums/kick.wav"));
    ASSERT_EQ (file.getBuffer().getNumSamples(), 200);
    EXPECT_EQ (display->getBrowseDirectory(), drums);

    // A reference whose file went: the root again.
    ASSERT_TRUE (drums.getChildFile ("kick.wav").deleteFile());
    EXPECT_EQ (display->getBrowseDirectory(), audioFiles);
}

} // namespace kobu::test
