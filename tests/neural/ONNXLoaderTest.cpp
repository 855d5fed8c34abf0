// The loader of the external inference library: the file it looks for, the shared opened
// library, the five functions and the error text the library gives.

#include "neural/ONNXLoader.h"
#include "support/TemporaryFolder.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace kobu
{

namespace
{
    /** Copies a stub library into the folder under the name the loader looks for. */
    juce::File install (const char* stubPath, const juce::File& folder)
    {
        EXPECT_TRUE (folder.createDirectory().wasOk());
        const auto target = folder.getChildFile (ONNXLoader::getLibraryFileName());
        EXPECT_TRUE (juce::File (stubPath).copyFileTo (target));
        return target;
    }

    /** True when the system holds the library at the path open. */
    bool isLoaded (const juce::File& f)
    {
        if (auto* h = ::dlopen (f.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD))
        {
            ::dlclose (h);
            return true;
        }

        return false;
    }
} // namespace

TEST (ONNXLoader, AMissingFileOrAFolderInItsPlaceIsReportedWithThePath)
{
    test::TemporaryFolder folder;
    const auto path = folder.getChildFile (ONNXLoader::getLibraryFileName()).getFullPathName();

    {
        ONNXLoader loader (folder.getFolder());
        EXPECT_EQ (loader.getResult().getErrorMessage(), "Missing dynamic library " + path);
        EXPECT_FALSE (loader.loadModel ("abc", 3));
        EXPECT_FALSE (ONNXLoader::isLibraryOpen());
    }

    {
        ASSERT_TRUE (folder.getChildFile (ONNXLoader::getLibraryFileName()).createDirectory().wasOk());
        ONNXLoader loader (folder.getFolder());
        EXPECT_EQ (loader.getResult().getErrorMessage(), "Missing dynamic library " + path);
    }

    // No folder: nothing is looked for, least of all in the current directory.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    install (KOBU_ONNX_STUB_COMPLETE, folder.getChildFile ("cwd"));
    ASSERT_TRUE (folder.getChildFile ("cwd").setAsCurrentWorkingDirectory());

    ONNXLoader nowhere (folder.getChildFile ("missing"));
    EXPECT_EQ (nowhere.getResult().getErrorMessage(), "dll could not open");
    EXPECT_FALSE (ONNXLoader::isLibraryOpen());
    previous.setAsCurrentWorkingDirectory();
}

TEST (ONNXLoader, TwoLoadersShareOneLibraryClosedWhenBothAreGone)
{
    test::TemporaryFolder folder;
    const auto file = install (KOBU_ONNX_STUB_COMPLETE, folder.getFolder());

    auto a = std::make_unique<ONNXLoader> (folder.getFolder());
    ASSERT_TRUE (a->getResult().wasOk()) << a->getResult().getErrorMessage();

    // A second loader made while the file is gone still shares the open library.
    ASSERT_TRUE (file.deleteFile());
    auto b = std::make_unique<ONNXLoader> (folder.getFolder());
    EXPECT_TRUE (b->getResult().wasOk());
    EXPECT_TRUE (ONNXLoader::isLibraryOpen());

    ASSERT_TRUE (b->loadModel ("12345678", 8));
    float out[3] = { -1.0f, -1.0f, -1.0f };
    ASSERT_TRUE (b->runModel ("png", 3, out, 3, true));
    EXPECT_EQ (out[0], 8.0f);
    EXPECT_EQ (out[2], 10.0f);

    install (KOBU_ONNX_STUB_COMPLETE, folder.getFolder());
    a.reset();
    EXPECT_TRUE (ONNXLoader::isLibraryOpen());
    b.reset();
    EXPECT_FALSE (ONNXLoader::isLibraryOpen());
    EXPECT_FALSE (isLoaded (file));
}

TEST (ONNXLoader, TheLibrarysErrorsAndMissingFunctionsReachTheResult)
{
    test::TemporaryFolder folder;

    {
        ONNXLoader loader (folder.getFolder());
        install (KOBU_ONNX_STUB_COMPLETE, folder.getFolder());

        // A loader made after the file was installed opens it.
        ONNXLoader later (folder.getFolder());
        ASSERT_TRUE (later.getResult().wasOk());

        EXPECT_FALSE (later.loadModel ("error!", 6));
        EXPECT_EQ (later.getResult().getErrorMessage(), "error");
        EXPECT_FALSE (later.loadModel ("zero", 4));
        EXPECT_EQ (later.getResult().getErrorMessage(), "ab");
        EXPECT_TRUE (later.loadModel ("fine", 4));
    }

    ASSERT_TRUE (folder.getChildFile (ONNXLoader::getLibraryFileName()).deleteFile());
    install (KOBU_ONNX_STUB_WITHOUT_LOAD, folder.getFolder());

    ONNXLoader loader (folder.getFolder());
    ASSERT_TRUE (loader.getResult().wasOk());
    EXPECT_FALSE (loader.loadModel ("abc", 3));
    EXPECT_EQ (loader.getResult().getErrorMessage(), "Can't find function loadModel");
    EXPECT_FALSE (loader.isModelLoaded());
}

} // namespace kobu
