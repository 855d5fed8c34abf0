// The x-axis texts of the modulators' tables: the note names of the key table (empty past
// note 127), the MIDI values and the pitch-wheel positions.

#include "modules/modulators/ModulatorTableTexts.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (ModulatorTableTexts, TextsOfNormalisedTableValues)
{
    using Texts = ModulatorTableTexts;

    struct Case { juce::String (*text) (float); float x; const char* expected; };

    const Case cases[] = {
        { Texts::noteNameText, 60.0f / 127.0f, "C3" },
        { Texts::noteNameText, 61.0f / 127.0f, "C#3" },
        { Texts::noteNameText, 0.0f, "C-2" },
        { Texts::noteNameText, 1.0f, "G8" },
        { Texts::noteNameText, 128.0f / 127.0f, "" },
        { Texts::noteNameText, 2.0f, "" },
        { Texts::midiValueText, 0.5f, "64" },
        { Texts::midiValueText, 1.0f, "127" },
        { Texts::pitchWheelText, 0.5f, "0" },
        { Texts::pitchWheelText, 0.0f, "-8192" },
        { Texts::pitchWheelText, 1.0f, "8192" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.text (c.x), juce::String (c.expected)) << c.x;
}

} // namespace kobu::test
