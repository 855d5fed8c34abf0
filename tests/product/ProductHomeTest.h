#pragma once

// The fixture of the tests that make instances of the product from its embedded data: each
// test runs with a home folder of its own that holds the demo sample set, as a user's does
// after scripts/run.sh, and the previous home comes back afterwards.

#include "plugin/FrontendProcessor.h"
#include "plugin/PluginCreation.h"
#include "support/DemoSetInstall.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace kobu::test
{

class ProductHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        setenv ("HOME", home.getFolder().getFullPathName().toRawUTF8(), 1);
        ASSERT_TRUE (quillmere::test::installDemoSet (home.getFolder()));
    }

    void TearDown() override
    {
        dispatchPendingMessages();
        setenv ("HOME", previousHome.toRawUTF8(), 1);
    }

    /** An instance of the product made from the embedded data, or from the source given (null,
        with a failure, when the plug-in is no front-end processor).
    */
    static std::unique_ptr<FrontendProcessor> createProduct (const PluginCreationSource& source = PluginCreationSource::fromEmbeddedData())
    {
        std::unique_ptr<juce::AudioProcessor> p (createPluginFromSource (source));
        auto* fp = dynamic_cast<FrontendProcessor*> (p.get());
        EXPECT_NE (fp, nullptr);

        if (fp == nullptr)
            return {};

        p.release();
        return std::unique_ptr<FrontendProcessor> (fp);
    }

    /** Whether windows can open: the editor tests skip without a display (run them under Xvfb). */
    static bool hasDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
                && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    TemporaryFolder home;
    juce::String previousHome;
};

} // namespace kobu::test
