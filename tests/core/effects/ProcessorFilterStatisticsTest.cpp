// The statistics that a custom description gives filter displays: attribute indexes from the
// parameter order and the first band's offset, the gestures, the type names, and what the
// description's slots find in the module.

#include "core/effects/ProcessorWithCustomFilterStatistics.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    using Stats = ProcessorWithCustomFilterStatistics::CustomFilterStats;

    // Starts from the default description and overwrites the listed properties, so a test names
    // just what it is about and the rest keeps its default.
    juce::var describe (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        auto d = ProcessorFilterStatistics::createDefaultFilterStatistics();

        for (const auto& [name, value] : properties)
            d.getDynamicObject()->setProperty (name, value);

        return d;
    }
}

TEST (ProcessorFilterStatistics, AttributeIndexesFollowTheParameterOrderAndTheOffset)
{
    // The index arithmetic needs no module behind the statistics, so a null one will do here.
    Stats stats (nullptr);
    stats.updateFromCustomData (describe ({ { "ParameterOrder", juce::Array<juce::var> { "Freq", "Gain", "Width" } },
                                            { "FirstBandOffset", 10 } }));

    struct Case { int band; int parameter; int expected; };
    // The expected index is the offset, plus the parameter's place in the order, plus the length
    // of the order times the band. Gain in band 2 is 10 + 1 + 3 * 2 = 17. Q is not in the order
    // and gives -1, while noParameter matches the unknown "Width" at place 2 and gives 10 + 2 =
    // 12.
    const Case cases[] = {
        { 2, ProcessorFilterStatistics::GainParameter, 10 + 1 + 3 * 2 },
        { 0, ProcessorFilterStatistics::FrequencyParameter, 10 },
        { 2, ProcessorFilterStatistics::QParameter, -1 },
        { 0, ProcessorFilterStatistics::noParameter, 12 },   // "Width" is no parameter of the table
    };

    for (const auto& c : cases)
        EXPECT_EQ (stats.getAttributeIndex (c.band, c.parameter), c.expected) << c.band << " " << c.parameter;

    // The issue's own figure: order ["Freq", "Gain"], band 2's Gain is attribute 15.
    stats.updateFromCustomData (describe ({ { "ParameterOrder", juce::Array<juce::var> { "Freq", "Gain" } }, { "FirstBandOffset", 10 } }));
    // With two parameters per band the stride shrinks from 3 to 2: 10 + 1 + 2 * 2 = 15.
    EXPECT_EQ (stats.getAttributeIndex (2, ProcessorFilterStatistics::GainParameter), 15);

    // With an empty order no parameter has a place, so the result is -1 and not the bare offset.
    stats.updateFromCustomData (describe ({ { "ParameterOrder", juce::Array<juce::var>() } }));
    EXPECT_EQ (stats.getAttributeIndex (0, ProcessorFilterStatistics::GainParameter), -1);
}

TEST (ProcessorFilterStatistics, GesturesComeFromTheDescriptionOrStayAsTheyWere)
{
    Stats stats (nullptr);
    EXPECT_EQ (stats.getParameterForDragAction (ProcessorFilterStatistics::DragX), (int) ProcessorFilterStatistics::FrequencyParameter);

    // The object is reference counted; the var made from it below takes over its lifetime.
    auto* swapped = new juce::DynamicObject();
    swapped->setProperty ("DragX", "Q");
    swapped->setProperty ("RightClick", "Type");
    stats.updateFromCustomData (describe ({ { "DragActions", juce::var (swapped) } }));

    EXPECT_EQ (stats.getParameterForDragAction (ProcessorFilterStatistics::DragX), (int) ProcessorFilterStatistics::QParameter);
    // DragY is not named in the object and still reads Gain.
    EXPECT_EQ (stats.getParameterForDragAction (ProcessorFilterStatistics::DragY), (int) ProcessorFilterStatistics::GainParameter);
    EXPECT_EQ (stats.getParameterForDragAction (ProcessorFilterStatistics::RightClick), (int) ProcessorFilterStatistics::TypeParameter);

    // Without "DragActions" the gestures stay; an empty object gives the defaults.
    auto withoutGestures = describe ({});
    // Removing the key matters: a missing "DragActions" and an empty one are treated differently,
    // as the next two updates show.
    withoutGestures.getDynamicObject()->removeProperty ("DragActions");
    stats.updateFromCustomData (withoutGestures);
    EXPECT_EQ (stats.getParameterForDragAction (ProcessorFilterStatistics::DragX), (int) ProcessorFilterStatistics::QParameter);

    stats.updateFromCustomData (describe ({ { "DragActions", juce::var (new juce::DynamicObject()) } }));
    EXPECT_EQ (stats.getParameterForDragAction (ProcessorFilterStatistics::DragX), (int) ProcessorFilterStatistics::FrequencyParameter);
    // The Type set earlier for RightClick is gone, so an empty object resets the gestures instead
    // of merging into them.
    EXPECT_EQ (stats.getParameterForDragAction (ProcessorFilterStatistics::RightClick), (int) ProcessorFilterStatistics::noParameter);
    // A number outside the known gestures gives noParameter.
    EXPECT_EQ (stats.getParameterForDragAction (9), (int) ProcessorFilterStatistics::noParameter);
}

TEST (ProcessorFilterStatistics, TypeNamesAndSlotsOutsideTheModuleGiveNothing)
{
    Stats stats (nullptr);
    // The slot cannot lead anywhere because there is no module; the band count comes from the
    // description alone.
    stats.updateFromCustomData (describe ({ { "FilterDataSlot", 3 }, { "NumFilterBands", 4 } }));

    EXPECT_EQ (stats.getNumFilterBands(), 4);
    // Index 4 is the last of the five type names, and 5 is the first one past the end, which gives
    // an empty string.
    EXPECT_EQ (stats.getFilterTypeName (4), "Peak");
    EXPECT_EQ (stats.getFilterTypeName (5), "");
    EXPECT_EQ (stats.getFilterModes().size(), 5);
    EXPECT_TRUE (stats.getCoefficients (0).isOff());
    EXPECT_EQ (stats.getFFTBuffer(), nullptr);

    // A description that is not an object changes nothing.
    stats.updateFromCustomData (juce::var (5));
    // The 4 from the earlier description survives the rejected one.
    EXPECT_EQ (stats.getNumFilterBands(), 4);
}

} // namespace kobu::test
