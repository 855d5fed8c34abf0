// The toolbar's icon factory: it lists the action icons (both "export" entries kept, in
// toolbar order) and draws none of them.

#include "nodegraph/ui/DspNetworkPathFactory.h"

#include <gtest/gtest.h>

namespace vantra
{

TEST (DspNetworkPathFactory, ListsTheActionIconsAndDrawsNone)
{
    DspNetworkPathFactory f;
    EXPECT_EQ (f.getId(), "Vantra Toolbar");

    for (const auto* id : { "probe", "swap-orientation", "zoom-fit", "export", "not-an-icon", "" })
        EXPECT_TRUE (f.createPath (id).isEmpty()) << id;

    const auto list = f.getHelpEntries();
    ASSERT_EQ (list.size(), DspNetworkPathFactory::getIconIds().size());

    juce::StringArray names, exports;

    for (int i = 0; i < list.size(); ++i)
    {
        names.add (list[i].description);

        if (list[i].description == "export")
            exports.add (juce::String (i));
    }

    EXPECT_EQ (names[0], "probe");
    EXPECT_EQ (names[14], "swap-orientation");
    EXPECT_EQ (names[names.size() - 1], "debug");
    EXPECT_EQ (exports.joinIntoString (","), "25,30") << "both export entries stay";
    EXPECT_EQ (list[21].url, "zoom-fit");
}

} // namespace vantra
