// The icons of node boxes and breadcrumbs: every name gives a shape, the aliases share
// theirs, the rest are told apart, unknown names give nothing, and only the documented
// icons are described.

#include "update/MarkdownLinkHelpers.h"
#include "nodegraph/ui/NodeComponentFactory.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <map>

namespace vantra
{

namespace
{
    // Compares paths by their serialised text, so two icons count as the same only when their
    // elements and coordinates match; the text also serves as the key of the map below.
    juce::String shapeOf (const juce::Path& p)
    {
        return p.toString();
    }
} // namespace

TEST (NodeComponentIcons, AliasesShareAShapeAndEveryOtherNameHasItsOwn)
{
    NodeComponentFactory f;
    const std::map<juce::String, juce::String> aliases { { "soft_bypass", "on" }, { "branch", "on" }, { "drag", "goto" } };

    // Maps each shape to the first name that drew it. The emplace below refuses a shape already
    // present, so a second owner fails the test and the message names the first one.
    std::map<juce::String, juce::String> owners;

    for (const auto& name : NodeComponentFactory::getIconNames())
    {
        SCOPED_TRACE (name.toStdString());
        const auto p = f.createPath (name);
        EXPECT_FALSE (p.isEmpty());

        const auto alias = aliases.find (name);
        const auto owner = alias != aliases.end() ? alias->second : name;
        const auto shape = shapeOf (p);

        // Aliases are compared with their target and kept out of the map: "soft_bypass" draws the
        // shape of "on", so entering both would be reported as a clash.
        if (alias != aliases.end())
            EXPECT_EQ (shape, shapeOf (f.createPath (alias->second)));
        else
        {
            const auto [it, inserted] = owners.emplace (shape, owner);
            EXPECT_TRUE (inserted) << "drawn like " << it->second;
        }
    }

    EXPECT_EQ (shapeOf (f.createPath ("Chain")), shapeOf (f.createPath ("chain"))) << "names are normalised like links";
    EXPECT_TRUE (f.createPath ("no-such-icon").isEmpty());
    EXPECT_TRUE (f.createPath ("").isEmpty());
    EXPECT_EQ (f.getId(), "Vantra");
}

TEST (NodeComponentIcons, TheOversamplingIconsAreTheSameWhateverFontsTheSystemHas)
{
    for (const auto* name : { "oversample2x", "oversample4x", "oversample8x" })
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (kobu::test::drawsTextOnlyInEmbeddedFaces ([name]
        {
            NodeComponentFactory f;
            auto p = f.createPath (name);
            // Fits the icon, proportions kept, into a 36 pixel square with a 2 pixel margin inside
            // the 40 pixel image.
            p.scaleToFit (2.0f, 2.0f, 36.0f, 36.0f, true);

            juce::Image image (juce::Image::ARGB, 40, 40, true);
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.fillPath (p);
            return image;
        }));
    }
}

TEST (NodeComponentIcons, OnlyTheDocumentedIconsAreDescribed)
{
    NodeComponentFactory f;
    juce::StringArray described;

    for (const auto& d : f.getHelpEntries())
    {
        // An entry's description is the icon name itself, and its url must be the slug of that
        // name.
        EXPECT_EQ (d.url, kobu::MarkdownLinkHelpers::toSlug (d.description));
        described.add (d.description);
    }

    // Array equality includes the order, so the entries must come in this sequence. The aliases
    // "soft_bypass", "branch" and "drag" are absent from it.
    EXPECT_EQ (described, juce::StringArray ({ "on", "fold", "delete", "move", "goto", "parameter", "split", "chain", "multi",
                                              "modchain", "midichain", "oversample2x", "oversample4x", "oversample8x",
                                              "newnode", "oldnode", "clipboard" }));
}

} // namespace vantra
