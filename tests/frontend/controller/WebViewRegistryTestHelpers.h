#pragma once

// A controller with a project image pool that holds one image, for the web-view registry and
// its resource provider.

#include "../../resources/PoolTestHelpers.h"

#include "frontend/controller/KobuWebResourceProvider.h"
#include "tools/webview/WebViewData.h"

namespace kobu::test
{

class WebViewRegistryFixture : public ProductFolderTest
{
protected:
    void SetUp() override
    {
        ProductFolderTest::SetUp();
        mc = std::make_unique<PoolTestController>();
        imageFile = mc->getProject().getSubDirectory (FileHandlerBase::Images).getChildFile ("logo.png");
        writeImageFile (imageFile, createNoiseImage (12, 8));
    }

    void TearDown() override
    {
        mc.reset();
        ProductFolderTest::TearDown();
    }

    std::unique_ptr<PoolTestController> mc;
    juce::File imageFile;
};

} // namespace kobu::test
