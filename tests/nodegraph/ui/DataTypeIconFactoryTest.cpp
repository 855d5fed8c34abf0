// The icons of the kinds of complex data, as the slot buttons of the nodes' data editors ask
// for them: any name asked for lists the icons of all five kinds, and a name that is no kind
// gives an empty path. The factory's id is empty.

#include "nodegraph/ui/DataTypeIconFactory.h"

#include <gtest/gtest.h>

namespace vantra::data_type_icon_tests
{

namespace
{
    const juce::StringArray allKinds { "Table", "SliderPack", "AudioFile", "Filter", "DisplayBuffer" };
} // namespace

TEST (DataTypeIcons, EveryNameListsTheFiveKindsAndOnlyKindsHaveAnIcon)
{
    struct Case { const char* name; bool hasIcon; };

    const Case cases[] = {
        { "Table", true }, { "SliderPack", true }, { "AudioFile", true }, { "Filter", true },
        { "DisplayBuffer", true }, { "displaybuffer", true }, { "ConstantLookup", false }, { "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // A fresh factory each time: the list must not depend on what was asked before.
        data::ui::DataTypeIconFactory icons;
        EXPECT_EQ (icons.createPath (c.name).isEmpty(), ! c.hasIcon);
        EXPECT_EQ (icons.iconIds, allKinds);
        EXPECT_TRUE (icons.getId().isEmpty());
    }
}

} // namespace vantra::data_type_icon_tests
