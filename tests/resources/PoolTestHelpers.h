#pragma once

// A main controller that is also a host audio processor and an overlay broadcaster (as the
// front-end processor is), a fixture that gives every test fresh product folders, and small
// makers of test files and pool resource data.

#include "frontend/OverlayMessageBroadcaster.h"
#include "frontend/controller/MainController.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"
#include "resources/pools/PoolReference.h"
#include "resources/zstd/ZCompressor.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"
#include "update/PresetHandler.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <kobu_product_settings.h>

#include "support/SilentAudioProcessor.h"

namespace kobu::test
{

//==============================================================================
/** The controller of the pool tests: a main controller that the sample check can suspend and
    that shows overlays, as the front-end processor does.
*/
class PoolTestController : public MainController,
                           public SilentAudioProcessor,
                           public OverlayMessageBroadcaster
{
public:
    PoolTestController() : SilentAudioProcessor ("PoolTestController") {}

    FrontendHandler& getProject()                       { return *getSampleManager().getProjectHandler(); }
    PoolCollection& getProjectPools()                   { return *getProject().getPoolCollection(); }
    ExpansionHandler& getExpansions()                   { return *getExpansionHandler(); }

    void setHostProcessingSuspended (bool shouldBeSuspended) override { suspendProcessing (shouldBeSuspended); }
};

//==============================================================================
/** Answers the framework's questions at once, as told, and records what it was asked. */
struct RecordingDialogs : public PresetHandler::DialogHandler
{
    RecordingDialogs()  { PresetHandler::setDialogHandler (this); }
    ~RecordingDialogs() override { PresetHandler::setDialogHandler (nullptr); }

    void showMessage (const juce::String& title, const juce::String& text, int) override
    {
        messages.add (title + ": " + text);
    }

    void askYesNo (const juce::String& title, const juce::String&, int, PresetHandler::Answer onAnswer) override
    {
        questions.add (title);
        onAnswer (answer);
    }

    void chooseDirectory (const juce::String& title, const juce::File&, PresetHandler::ChosenFolder onChosen) override
    {
        questions.add (title);
        onChosen (folderToChoose);
    }

    bool answer = true;
    juce::File folderToChoose;
    juce::StringArray messages, questions;
};

//==============================================================================
/** Keeps the framework's questions open until the test answers them, as a user who answers
    later does.
*/
struct DeferredDialogs : public PresetHandler::DialogHandler
{
    DeferredDialogs()  { PresetHandler::setDialogHandler (this); }
    ~DeferredDialogs() override { PresetHandler::setDialogHandler (nullptr); }

    void showMessage (const juce::String& title, const juce::String& text, int) override
    {
        messages.add (title + ": " + text);
    }

    void askYesNo (const juce::String& title, const juce::String&, int, PresetHandler::Answer onAnswer) override
    {
        questions.add (title);
        answers.push_back (std::move (onAnswer));
    }

    void chooseDirectory (const juce::String& title, const juce::File&, PresetHandler::ChosenFolder onChosen) override
    {
        questions.add (title);
        choices.push_back (std::move (onChosen));
    }

    /** Answers the oldest open question. */
    void answer (bool ok)
    {
        auto a = std::move (answers.front());
        answers.erase (answers.begin());
        a (ok);
    }

    /** Chooses for the oldest open folder choice. */
    void choose (const juce::File& folder)
    {
        auto c = std::move (choices.front());
        choices.erase (choices.begin());
        c (folder);
    }

    std::vector<PresetHandler::Answer> answers;
    std::vector<PresetHandler::ChosenFolder> choices;
    juce::StringArray messages, questions;
};

//==============================================================================
/** Every test starts without product folders (application data, music, expansions) and
    leaves none behind.
*/
class ProductFolderTest : public ::testing::Test
{
protected:
    void SetUp() override       { removeProductFolders(); }
    void TearDown() override    { removeProductFolders(); }

    static juce::File getCompanyDataFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (KOBU_COMPANY_NAME);
    }

    static juce::File getCompanyMusicFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile (KOBU_COMPANY_NAME);
    }

    static void removeProductFolders()
    {
        // Only ever below the temporary HOME of the test run.
        auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        ASSERT_TRUE (home.getFullPathName().contains ("kobu-test-home-"));

        getCompanyDataFolder().deleteRecursively();
        getCompanyMusicFolder().deleteRecursively();
    }
};

//==============================================================================
/** Writes a WAV file of a ramp with the metadata given. */
inline void writeWavFile (const juce::File& file, int numChannels, int numSamples, double sampleRate,
                          const juce::StringPairArray& metadata = {})
{
    file.deleteFile();
    file.getParentDirectory().createDirectory();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate,
                                                                          (unsigned int) numChannels, 24, metadata, 0));
    ASSERT_NE (writer, nullptr);

    juce::AudioSampleBuffer buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, (float) ((i % 200) - 100) / 200.0f * (c + 1) * 0.5f);

    writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
}

/** The metadata of a WAV loop (smpl chunk) from start to end, both inclusive sample indexes. */
inline juce::StringPairArray createWavLoopMetadata (int start, int end)
{
    juce::StringPairArray m;
    m.set ("NumSampleLoops", "1");
    m.set ("Loop0Start", juce::String (start));
    m.set ("Loop0End", juce::String (end));
    m.set ("Loop0Type", "0");
    return m;
}

/** Writes an image file in the format (PNG or JPEG) given by the file's extension. */
inline void writeImageFile (const juce::File& file, const juce::Image& image)
{
    file.deleteFile();
    file.getParentDirectory().createDirectory();

    juce::FileOutputStream out (file);

    if (file.hasFileExtension ("jpg"))
    {
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (0.5f);
        jpeg.writeImageToStream (image, out);
    }
    else
    {
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

/** A noisy image (large as PNG, small as JPEG). */
/** Truncated PNG and JPEG files and a PNG whose pixel data is overwritten: images that
    the decoders of outside files must refuse without crashing.
*/
inline std::vector<std::pair<juce::String, juce::MemoryBlock>> createDamagedImageFiles();

inline juce::Image createNoiseImage (int width, int height, int seed = 1)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Random r (seed);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) r.nextInt() | 0xff000000u));

    return image;
}

/** A sample map tree with one "sample" child per file name (single microphone). */
inline juce::ValueTree createSampleMap (const juce::String& id, const juce::StringArray& fileNames,
                                        int saveMode = 0, const juce::String& micPositions = ";")
{
    juce::ValueTree map ("samplemap");
    map.setProperty ("ID", id, nullptr);
    map.setProperty ("RRGroupAmount", 1, nullptr);
    map.setProperty ("MicPositions", micPositions, nullptr);
    map.setProperty ("SaveMode", saveMode, nullptr);

    for (const auto& name : fileNames)
    {
        juce::ValueTree sample ("sample");
        sample.setProperty ("FileName", name, nullptr);
        sample.setProperty ("Root", 60, nullptr);
        map.appendChild (sample, nullptr);
    }

    return map;
}

/** Writes the tree as the XML file of a sample map. */
inline void writeSampleMapFile (const juce::File& file, const juce::ValueTree& map)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (map.toXmlString()));
}

/** The pool resource data of a pool, written into memory. */
inline juce::MemoryBlock writePoolToMemory (PoolBase& pool)
{
    juce::MemoryBlock block;
    auto result = pool.getDataProvider()->writePool (new juce::MemoryOutputStream (block, false));
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    return block;
}

/** Restores the pool from pool resource data in memory. */
inline juce::Result restorePoolFromMemory (PoolBase& pool, const juce::MemoryBlock& data)
{
    return pool.getDataProvider()->restorePool (PoolHelpers::createStreamWithCopy (data));
}

/** Embeds the images in the pool as an exported product carries them: an index with one item
    for each reference text, then the PNG bytes of each image in turn.
*/
inline juce::Result embedImagesInPool (PoolBase& pool, const std::vector<std::pair<juce::String, juce::Image>>& images)
{
    juce::ValueTree index ("PoolData");
    juce::MemoryBlock data;

    for (const auto& [id, image] : images)
    {
        juce::MemoryBlock png;
        {
            juce::MemoryOutputStream out (png, false);

            if (! juce::PNGImageFormat().writeImageToStream (image, out))
                return juce::Result::fail ("the image of " + id + " could not be written");
        }

        juce::ValueTree item ("Item");
        item.setProperty ("ID", id, nullptr);
        item.setProperty ("HashCode", PoolHelpers::Reference::getHashForText (id), nullptr);
        item.setProperty ("ChunkStart", (juce::int64) data.getSize(), nullptr);
        item.setProperty ("ChunkEnd", (juce::int64) (data.getSize() + png.getSize()), nullptr);
        index.appendChild (item, nullptr);
        data.append (png.getData(), png.getSize());
    }

    juce::MemoryBlock compressedIndex;
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;

    if (auto r = compressor.compress (index, compressedIndex); ! r.wasOk())
        return r;

    juce::MemoryBlock poolFile;
    {
        juce::MemoryOutputStream out (poolFile, false);
        out.writeInt64 ((juce::int64) compressedIndex.getSize());
        out.write (compressedIndex.getData(), compressedIndex.getSize());
        out.write (data.getData(), data.getSize());
    }

    return restorePoolFromMemory (pool, poolFile);
}

/** The data of a handle's entry; an empty value when it has none. */
template <typename DataType>
const DataType& dataOf (const PoolEntryHandle<DataType>& handle)
{
    static const DataType empty {};
    auto* data = handle.getData();
    return data != nullptr ? *data : empty;
}

/** Records the messages of a pool, in order of delivery. */
struct RecordingPoolListener : public PoolBase::Listener
{
    void poolEntryAdded() override                              { events.add ("Added"); }
    void poolEntryRemoved() override                            { events.add ("Removed"); }
    void poolEntryChanged (PoolHelpers::Reference r) override   { events.add ("Changed " + r.getReferenceString()); }

    void poolEntryReloaded (PoolHelpers::Reference r) override
    {
        events.add ("Reloaded " + r.getReferenceString());
        reloadedOnThread = juce::Thread::getCurrentThreadId();
    }

    juce::StringArray events;
    juce::Thread::ThreadID reloadedOnThread = nullptr;
};


inline std::vector<std::pair<juce::String, juce::MemoryBlock>> createDamagedImageFiles()
{
    const auto image = createNoiseImage (64, 64);
    juce::MemoryOutputStream png, jpeg;
    juce::PNGImageFormat().writeImageToStream (image, png);
    juce::JPEGImageFormat().writeImageToStream (image, jpeg);

    auto cut = [] (const juce::MemoryOutputStream& s, size_t n) { return juce::MemoryBlock (s.getData(), n); };

    juce::MemoryBlock scribbled (png.getData(), png.getDataSize());

    for (size_t i = 60; i < scribbled.getSize() - 20; ++i)
        scribbled[i] = (char) (i * 37);

    return { { "PNG cut in half", cut (png, png.getDataSize() / 2) },
             { "PNG cut after its header", cut (png, 40) },
             { "JPEG cut off in its first pixels", cut (jpeg, 200) },
             { "PNG with scribbled pixel data", scribbled } };
}

} // namespace kobu::test
