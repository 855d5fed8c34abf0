// Code literals of numbers: the forms of generated code and record texts, with a decimal
// point also where the host has set a locale whose decimal mark is a comma.

#include "nodegraph/core/NumberFormatting.h"

#include "support/ScopedCommaLocale.h"

#include <gtest/gtest.h>

namespace vantra
{

namespace
{
    void expectLiterals (const juce::String& localeName)
    {
        const struct { double value; int type; const char* literal; } cases[] = {
            { 1.0,    NumberFormatting::DoubleType, "1." },
            { 12.0,   NumberFormatting::FloatType,  "12.f" },
            { 0.25,   NumberFormatting::FloatType,  "0.25f" },
            { 1.5e-7, NumberFormatting::DoubleType, "1.5e-07" },
            { -0.5,   NumberFormatting::DoubleType, "-0.5" },
            { 3.7,    0,                            "3" },
        };

        for (const auto& c : cases)
            EXPECT_EQ (NumberFormatting::toStringWithDecimals (c.value, c.type), c.literal) << localeName << ": " << c.value;
    }
}

TEST (NumberFormatting, LiteralsKeepTheirPointWhateverTheHostsLocale)
{
    expectLiterals ("the starting locale");

    const kobu::test::ScopedCommaLocale comma;

    if (! comma.isActive())
        GTEST_SKIP() << "no locale with a decimal comma can be set here";

    expectLiterals (comma.getName());
}

} // namespace vantra
