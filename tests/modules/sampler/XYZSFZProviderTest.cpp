// The "SFZ" multi-sample provider: an absolute SFZ path imports the file into a buffer's set,
// a relative one is refused, and a file that does not parse or names unreadable samples keeps
// the previous loader and set.

#include "MultiSampleTestHelpers.h"

#include "core/modulation/ExternalDataOwners.h"
#include "modules/sampler/import/XYZSFZProvider.h"

#include <cmath>

namespace kobu::test
{

using namespace sampler;

class XYZSFZProviderTest : public MultiSampleFixture
{
protected:
    void SetUp() override
    {
        MultiSampleFixture::SetUp();
        writeFloatWav (sfzFolder.getChildFile ("a.wav"), makeRamp (2, 300));
        writeFloatWav (sfzFolder.getChildFile ("sub/b.wav"), makeRamp (1, 200));
        ASSERT_TRUE (sfzFolder.getChildFile ("c.wav").replaceWithText ("no audio"));
    }

    /** An SFZ file of the text in the test's folder. */
    juce::File writeSfz (const juce::String& name, const juce::String& text)
    {
        auto f = sfzFolder.getChildFile (name);
        EXPECT_TRUE (f.replaceWithText (text));
        return f;
    }

    juce::File writeGoodSfz()
    {
        return writeSfz ("good.sfz", "<group>\n"
                                     "<region> sample=a.wav lokey=60 hikey=62 pitch_keycenter=61\n"
                                     "<region> sample=sub\\b.wav key=64 volume=-6\n");
    }

    XYZSFZProvider* getProvider() const
    {
        return dynamic_cast<XYZSFZProvider*> (buffer->getCurrentXYZProvider());
    }

    TemporaryFolder sfzFolder;
};

TEST_F (XYZSFZProviderTest, AnAbsolutePathImportsTheFileAndARelativeOneIsRefused)
{
    const auto sfz = writeGoodSfz();
    ASSERT_TRUE (buffer->fromBase64String ("{XYZ::SFZ}" + sfz.getFullPathName()));

    auto* provider = getProvider();
    ASSERT_NE (provider, nullptr);
    EXPECT_EQ (provider->getId().toString(), "SFZ");
    EXPECT_EQ (provider->getWildcard(), "{XYZ::SFZ}");

    auto* loader = dynamic_cast<XYZSFZProvider::SFZFileLoader*> (provider->getDataProvider());
    ASSERT_NE (loader, nullptr);
    EXPECT_EQ (loader->getSfzFile(), sfz);

    ASSERT_EQ (items().size(), 2);
    const auto& a = items().getReference (0);
    EXPECT_EQ (a.keyRange, juce::Range<int> (60, 63));
    EXPECT_DOUBLE_EQ (a.rootNote, 61.0);
    EXPECT_EQ (a.rrGroup, 1);
    EXPECT_EQ (a.data->buffer.getNumChannels(), 2);
    EXPECT_EQ (a.data->reference, sfzFolder.getChildFile ("a.wav").getFullPathName());

    const auto& b = items().getReference (1);
    EXPECT_EQ (b.keyRange, juce::Range<int> (64, 65));
    ASSERT_EQ (b.data->buffer.getNumSamples(), 200);
    EXPECT_NEAR (b.data->buffer.getSample (0, 99), makeRamp (1, 200)[0][99] * std::pow (10.0, -0.3), 1.0e-7);

    // A relative path, or none, is refused and changes nothing.
    for (const auto& reference : { juce::String ("{XYZ::SFZ}good.sfz"), juce::String ("{XYZ::SFZ}"),
                                   juce::String ("good.sfz") })
    {
        SCOPED_TRACE (reference);
        MultiChannelAudioBuffer::XYZItemList list;
        EXPECT_FALSE (provider->parse (reference, list));
        EXPECT_TRUE (list.isEmpty());
        EXPECT_EQ (provider->getDataProvider(), loader);
    }

    // Through the buffer, a refused file leaves no part of the set it replaced, and keeps
    // its name as the buffer's reference.
    EXPECT_FALSE (buffer->fromBase64String ("{XYZ::SFZ}relative/good.sfz"));
    EXPECT_TRUE (items().isEmpty());
    EXPECT_EQ (buffer->toBase64String(), "{XYZ::SFZ}relative/good.sfz");

    // A path from the home folder counts as absolute.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    ASSERT_TRUE (sfz.copyFileTo (home.getChildFile ("home.sfz")));
    ASSERT_TRUE (sfzFolder.getChildFile ("a.wav").copyFileTo (home.getChildFile ("a.wav")));
    ASSERT_TRUE (home.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (sfzFolder.getChildFile ("sub/b.wav").copyFileTo (home.getChildFile ("sub/b.wav")));

    MultiChannelAudioBuffer::XYZItemList fromHome;
    EXPECT_TRUE (provider->parse ("{XYZ::SFZ}~/home.sfz", fromHome));
    EXPECT_EQ (fromHome.size(), 2);
}

TEST_F (XYZSFZProviderTest, AFileThatCannotBeReadKeepsTheLoaderAndItsNameButNoSet)
{
    const auto good = writeGoodSfz();
    ASSERT_TRUE (buffer->fromBase64String ("{XYZ::SFZ}" + good.getFullPathName()));
    auto* provider = getProvider();
    ASSERT_NE (provider, nullptr);
    auto* loader = provider->getDataProvider();

    mc.getConsoleHandler().takeMessages ([] (const CodeHandler::ConsoleMessage&) {});

    struct Case
    {
        const char* text;
        const char* error;     ///< the parsing error's text, or the sample's error text thrown
        bool throws;
    };

    const Case cases[] = {
        { "sample=a.wav\n<region>\n", "Line 1: No Region for opcode", false },
        { "<region> sample=a.wav\nlokey\n", "Line 2: Invalid token!", false },
        { "// nothing but a comment\n", "Line 0: No header found", false },
        { "<region> sample=c.wav\n", "c.wav can't be loaded not found", true },
        { "<region> sample=missing.wav\n", "missing.wav can't be loaded not found", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);

        buffer->fromBase64String ({});
        ASSERT_TRUE (buffer->fromBase64String ("{XYZ::SFZ}" + good.getFullPathName()));
        ASSERT_EQ (items().size(), 2);
        ASSERT_EQ (getProvider(), provider);
        loader = provider->getDataProvider();

        // The file that fails keeps its name, and no part of it (nor the good set) plays.
        const auto bad = writeSfz ("bad.sfz", c.text);
        EXPECT_FALSE (buffer->fromBase64String ("{XYZ::SFZ}" + bad.getFullPathName()));

        EXPECT_EQ (buffer->toBase64String(), "{XYZ::SFZ}" + bad.getFullPathName());
        EXPECT_TRUE (items().isEmpty());
        EXPECT_EQ (provider->getDataProvider(), loader);

        MultiChannelAudioBuffer::XYZItemList list;

        try
        {
            EXPECT_FALSE (provider->parse ("{XYZ::SFZ}" + bad.getFullPathName(), list));
            EXPECT_FALSE (c.throws);
            EXPECT_EQ (provider->getLastError(), c.error);
        }
        catch (const juce::String& error)
        {
            EXPECT_TRUE (c.throws);
            EXPECT_EQ (error, c.error);
        }

        EXPECT_TRUE (list.isEmpty());
        EXPECT_EQ (provider->getDataProvider(), loader);
    }

    // Parsing errors reach the console with their line.
    juce::StringArray console;
    mc.getConsoleHandler().takeMessages ([&] (const CodeHandler::ConsoleMessage& m) { console.add (m.text); });
    EXPECT_TRUE (console.contains ("bad.sfz: Line 1: No Region for opcode")) << console.joinIntoString ("\n");

    // A good file afterwards clears the error (the set is loaded again after an empty one).
    buffer->fromBase64String ({});
    ASSERT_TRUE (buffer->fromBase64String ("{XYZ::SFZ}" + good.getFullPathName()));
    EXPECT_EQ (provider->getLastError(), "");
}

TEST_F (XYZSFZProviderTest, TheLoaderResolvesSamplesFromTheFolderOfTheSfzFile)
{
    XYZSFZProvider::SFZFileLoader loader (sfzFolder.getChildFile ("x.sfz"));
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    EXPECT_EQ (loader.parseFileReference ("/tmp/a.wav"), juce::File ("/tmp/a.wav"));
    EXPECT_EQ (loader.parseFileReference ("~/a.wav"), home.getChildFile ("a.wav"));
    EXPECT_EQ (loader.parseFileReference ("a.wav"), juce::File());

    const auto relative = loader.loadFile ("sub/b.wav");
    EXPECT_TRUE (relative.ok);
    EXPECT_EQ (relative.buffer.getNumSamples(), 200);
    EXPECT_EQ (relative.reference, "sub/b.wav");

    EXPECT_TRUE (loader.loadFile (sfzFolder.getChildFile ("a.wav").getFullPathName()).ok);

    // The shared loading helper's failure: the reference names the file that failed.
    const auto unreadable = loader.loadFile ("c.wav");
    EXPECT_FALSE (unreadable.ok);
    EXPECT_EQ (unreadable.reference, "c.wav can't be loaded");
    EXPECT_EQ (unreadable.errorText, "c.wav can't be loaded not found");
}

TEST_F (XYZSFZProviderTest, AudioFilesOfModulesLoadSampleMapsAndSfzFilesThroughTheInstance)
{
    // The audio files of the modules that host compiled networks use the instance's registry,
    // where the front end's handler put both providers.
    const auto names = embedSampleMaps ({ makeMap ("Hosted", { makeSample (addRampFile ("h.wav", 1, 64)) }) });
    ASSERT_EQ (names.size(), 1);

    ProcessorWithDynamicExternalData owner (&mc);
    auto* audioFile = owner.getAudioFile (0);
    ASSERT_NE (audioFile, nullptr);

    ASSERT_TRUE (audioFile->fromBase64String ("{XYZ::SampleMap}" + names[0]));
    EXPECT_EQ (audioFile->getXYZItems().size(), 1);

    ASSERT_TRUE (audioFile->fromBase64String ("{XYZ::SFZ}" + writeGoodSfz().getFullPathName()));
    EXPECT_EQ (audioFile->getXYZItems().size(), 2);
    EXPECT_EQ (audioFile->getCurrentXYZProvider()->getId().toString(), "SFZ");
}

} // namespace kobu::test
