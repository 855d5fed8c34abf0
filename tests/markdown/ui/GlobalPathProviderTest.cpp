// Icon links drawn from the shared list of path factories.

#include "markdown/ui/GlobalPathProvider.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace globalPathProviderTests
{
    /** Knows one icon, a triangle. */
    struct TriangleFactory : public PathFactory
    {
        // The default id makes two plain instances count as the same factory, which the duplicate
        // check below relies on.
        explicit TriangleFactory (juce::String idToUse = "triangles") : id (idToUse) {}

        juce::String getId() const override { return id; }

        juce::Path createPath (const juce::String& name) const override
        {
            juce::Path p;

            // Flat edge at the top, tip at the bottom, in a 4 by 4 box. Other names leave the path
            // empty, which stands for an unknown icon.
            if (name == "gain")
                p.addTriangle (0.0f, 0.0f, 4.0f, 0.0f, 2.0f, 4.0f);

            return p;
        }

        juce::String id;
    };
} // namespace globalPathProviderTests

TEST (GlobalPathProvider, DrawsIconsOfTheSharedFactoriesAtTheirWidth)
{
    MarkdownParser::GlobalPathProvider provider (nullptr);
    ASSERT_EQ (provider.getNumFactories(), 0);

    const MarkdownLink gain ({}, "/images/icon_gain");
    EXPECT_FALSE (provider.getImage (gain, 64.0f).isValid()) << "no factory yet";

    // A factory added through another provider serves this one too; the same id again is dropped.
    {
        // This provider is gone before the count is read, so the factory has to outlive the
        // provider that added it.
        MarkdownParser::GlobalPathProvider other (nullptr);
        other.addFactory (new globalPathProviderTests::TriangleFactory());
        other.addFactory (new globalPathProviderTests::TriangleFactory());
    }

    EXPECT_EQ (provider.getNumFactories(), 1);

    struct Case { const char* link; float width; int expectedSize; };

    // The percentage scales the width, so 64 at 50% gives 32. Widths of 5 and 0 both come out as
    // 10, the lower limit.
    for (const auto& c : { Case { "/images/icon_gain", 64.0f, 64 },
                           Case { "/images/icon_gain:50%", 64.0f, 32 },
                           Case { "/images/icon_gain", 5.0f, 10 },
                           Case { "/images/icon_gain", 0.0f, 10 } })
    {
        const auto img = provider.getImage (MarkdownLink ({}, c.link), c.width);
        ASSERT_TRUE (img.isValid()) << c.link << " at " << c.width;
        EXPECT_EQ (img.getWidth(), c.expectedSize) << c.link;
        EXPECT_EQ (img.getHeight(), c.expectedSize) << c.link;
    }

    const auto img = provider.getImage (gain, 64.0f);
    // Scaled by 16, the triangle spans x from 10 to 54 at y = 20, so 32 lies inside; at y = 60 it
    // spans only 30 to 34, so 2 lies outside.
    EXPECT_EQ (img.getPixelAt (32, 20).getARGB(), MarkdownParser::GlobalPathProvider::iconColour);
    EXPECT_EQ (img.getPixelAt (2, 60).getAlpha(), 0) << "outside the triangle";

    EXPECT_FALSE (provider.getImage (MarkdownLink ({}, "/images/icon_unknown"), 64.0f).isValid());
    // A known name is not enough: without the "icon_" prefix the link does not count as an icon.
    EXPECT_FALSE (provider.getImage (MarkdownLink ({}, "/images/gain.png"), 64.0f).isValid());
}

TEST (GlobalPathProvider, AnUnknownIconFallsThroughToThePlaceholder)
{
    MarkdownParser parser ("![icon](/images/icon_gain)");
    auto* provider = new MarkdownParser::GlobalPathProvider (&parser);
    parser.setImageProvider (provider);
    provider->addFactory (new globalPathProviderTests::TriangleFactory());

    // The icon is square, so its height equals the requested width of 100; 40 is the height of the
    // placeholder.
    EXPECT_EQ (parser.resolveImage (MarkdownLink ({}, "/images/icon_gain"), 100.0f).getHeight(), 100);
    EXPECT_EQ (parser.resolveImage (MarkdownLink ({}, "/images/icon_other"), 100.0f).getHeight(), 40);
}

} // namespace kobu::test
