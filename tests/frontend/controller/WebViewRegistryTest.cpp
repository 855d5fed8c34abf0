// The main controller's web-view data, one per identifier, and the provider through which
// pages load the project's pooled images.

#include "WebViewRegistryTestHelpers.h"

namespace kobu::test
{

class WebViewRegistryTest : public WebViewRegistryFixture {};

TEST_F (WebViewRegistryTest, OneIdentifierGivesOneObjectAndANewOneItsOwn)
{
    auto first = mc->findOrAddWebViewData ("Browser");
    auto again = mc->findOrAddWebViewData (juce::Identifier ("Brow" + juce::String ("ser")));
    auto other = mc->findOrAddWebViewData ("Help");

    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, again);
    EXPECT_NE (first, other);
    EXPECT_EQ (mc->getNumWebViewData(), 2);

    for (auto* data : { first.get(), other.get() })
    {
        const auto resources = data->getResources();
        ASSERT_EQ (resources.size(), 1u);
        EXPECT_EQ (resources[0].path, "/favicon.ico");
        EXPECT_EQ (resources[0].mimeType, "image");
        EXPECT_TRUE (resources[0].data.empty());
    }

    // The registry keeps the page state alive when no view holds it.
    auto* raw = first.get();
    first = nullptr;
    again = nullptr;
    EXPECT_EQ (mc->findOrAddWebViewData ("Browser").get(), raw);

    // The reset of the shared script services releases them; the next request makes a new one.
    mc->clearWebViewData();
    EXPECT_EQ (mc->getNumWebViewData(), 0);
    EXPECT_NE (mc->findOrAddWebViewData ("Help"), other);
}

TEST_F (WebViewRegistryTest, EachNewObjectServesPooledImagesThroughItsOwnProvider)
{
    auto first = mc->findOrAddWebViewData ("A");
    auto second = mc->findOrAddWebViewData ("B");
    first->setHtmlContent ("<html></html>");
    second->setHtmlContent ("<html></html>");

    for (auto* data : { first.get(), second.get() })
    {
        const auto served = data->serveResource ("/%7BEXP::Art%7Dlogo.png");
        ASSERT_TRUE (served.has_value());

        juce::MemoryInputStream in (served->data.data(), served->data.size(), false);
        const auto image = juce::PNGImageFormat().decodeImage (in);
        EXPECT_EQ (image.getWidth(), 12);
        EXPECT_EQ (image.getHeight(), 8);
    }
}

TEST_F (WebViewRegistryTest, TheProviderServesOnlyPooledImagesAndNoTexts)
{
    KobuWebResourceProvider provider (mc.get());

    EXPECT_TRUE (provider.getImage ("{EXP::Art}logo.png").isValid());

    // An image outside every pool, named by its absolute path.
    const auto outside = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("outside.png");
    writeImageFile (outside, createNoiseImage (4, 4));

    struct Case { const char* what; juce::String path; };

    const std::vector<Case> refused = {
        { "an absolute path outside the pools", outside.getFullPathName() },
        { "a missing pool image",          "{EXP::Art}missing.png" },
        { "a climb out of the pool",       "{EXP::Art}../Art/Images/logo.png" },
        { "no reference at all",           "" },
    };

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (provider.getImage (c.path).isValid());
    }

    for (const auto& path : { "", "{EXP::Art}logo.png", "/index.html", "styles.css" })
    {
        const auto text = provider.getText (path);
        EXPECT_TRUE (text.first.isEmpty());
        EXPECT_TRUE (text.second.isEmpty());
    }
}

} // namespace kobu::test
