// Numbers as text with a decimal point, in the locale the test starts with and in one whose
// decimal mark is a comma (as a host may set): written as printf writes them in the "C"
// locale, read as strtod reads them there.

#include "update/ClassicNumberText.h"

#include "support/ScopedCommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace kobu::test
{

namespace
{
    void expectClassicTexts (const juce::String& localeName)
    {
        const struct { double value; const char* general; const char* whole; } written[] = {
            { 0.5,     "0.5",     "0" },
            { -1.25,   "-1.25",   "-1" },
            { 44100.0, "44100",   "44100" },
            { 1.5e-7,  "1.5e-07", "0" },
            { 1e20,    "1e+20",   "100000000000000000000" },
        };

        for (const auto& c : written)
        {
            EXPECT_EQ (ClassicNumberText::toGeneral (c.value), c.general) << localeName;
            EXPECT_EQ (ClassicNumberText::toWholeDigits (c.value), c.whole) << localeName;
        }

        const struct { const char* text; bool whole; double value; } read[] = {
            { "0.5",    true,  0.5 },
            { " -2.5e3", true, -2500.0 },
            { "+1",     true,  1.0 },
            { "0,5",    false, 0.0 },
            { "1.5x",   false, 1.5 },
            { "",       false, 0.0 },
        };

        for (const auto& c : read)
        {
            double v = -99.0;
            EXPECT_EQ (ClassicNumberText::parseWhole (c.text, v), c.whole) << localeName << ": " << c.text;

            if (c.whole)
            {
                EXPECT_DOUBLE_EQ (v, c.value) << localeName << ": " << c.text;
            }
        }

        double v = 0.0;
        EXPECT_TRUE (ClassicNumberText::parseWhole ("inf", v) && std::isinf (v)) << localeName;
        EXPECT_FALSE (ClassicNumberText::parseWhole (nullptr, v));
    }
}

TEST (ClassicNumberText, WritesAndReadsAPointWhateverTheHostsLocale)
{
    expectClassicTexts ("the starting locale");

    const ScopedCommaLocale comma;

    if (! comma.isActive())
        GTEST_SKIP() << "no locale with a decimal comma can be set here";

    expectClassicTexts (comma.getName());
}

// The comma locale helper that the tests above use: when it can set no locale (here no
// locale folder and no localedef to run), the locale path that the process had stays.
TEST (ClassicNumberText, TheCommaLocaleHelperThatSetsNothingKeepsTheLocalePath)
{
    struct SavedVariable
    {
        explicit SavedVariable (const char* n) : name (n), had (std::getenv (n) != nullptr), value (had ? std::getenv (n) : "") {}
        ~SavedVariable()    { if (had) ::setenv (name, value.c_str(), 1); else ::unsetenv (name); }

        const char* name;
        bool had;
        std::string value;
    };

    const SavedVariable path ("PATH"), localePath ("LOCPATH");
    const auto* const missing = "/nonexistent/kobu-locales";
    ::setenv ("LOCPATH", missing, 1);
    ::setenv ("PATH", "/nonexistent/kobu-bin", 1);

    {
        const ScopedCommaLocale comma;
        ASSERT_FALSE (comma.isActive()) << comma.getName();
    }

    ASSERT_NE (std::getenv ("LOCPATH"), nullptr);
    EXPECT_STREQ (std::getenv ("LOCPATH"), missing);
}

} // namespace kobu::test
