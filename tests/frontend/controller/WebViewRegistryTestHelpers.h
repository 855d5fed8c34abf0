#pragma once

// A controller with an expansion "Art" whose image pool holds one image, "{EXP::Art}logo.png",
// for the web-view registry and its resource provider (the project's own references name
// embedded data in a product, so the test images live in an expansion's folder).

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
        auto& expansions = mc->getExpansions();
        const auto art = expansions.getExpansionFolder().getChildFile ("Art");
        art.createDirectory();
        art.getChildFile ("expansion_info.xml").replaceWithText ("<ExpansionInfo Name=\"Art\"/>");
        expansions.setExpansionType<Expansion>();
        expansions.scanForNewExpansions();

        imageFile = art.getChildFile ("Images/logo.png");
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
