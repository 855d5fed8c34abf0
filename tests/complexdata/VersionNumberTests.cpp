// Version texts: which are valid, what they read as, and how two versions compare.

#include "complexdata/VersionNumber.h"

#include <gtest/gtest.h>

namespace kobu
{

TEST (VersionNumber, ReadsThreeNumbersAndLeavesTheNumbersOfAnInvalidText)
{
    struct Case { const char* text; bool valid; int major, minor, patch; };
    // A leading v or V is skipped and exactly three parts are required. Each part is then read
    // leniently: no digits give 0, letters after the number are ignored, and a number too large
    // for an int stops at its limit. The lowest int is written as a difference because 2147483648
    // is no int literal.
    const Case cases[] = {
        { "2.1.0", true, 2, 1, 0 },
        { "v2.1.0", true, 2, 1, 0 },
        { "V10.0.3", true, 10, 0, 3 },
        { "1.x.3", true, 1, 0, 3 },
        { " 4.-2.7beta", true, 4, -2, 7 },
        { "1000000000.2147483647.1", true, 1000000000, 2147483647, 1 },
        { "99999999999999.1.-99999999999", true, 2147483647, 1, -2147483647 - 1 },
        { "1.2", false, 7, 7, 7 },
        { "1.2.3.4", false, 7, 7, 7 },
        { "", false, 7, 7, 7 },
    };

    for (const auto& c : cases)
    {
        // The sevens show whether a refused text left the numbers alone.
        VersionNumber v { false, 7, 7, 7 };
        v.fromText (c.text);
        EXPECT_EQ (v.isValid, c.valid) << c.text;
        EXPECT_EQ (v.major, c.major) << c.text;
        EXPECT_EQ (v.minor, c.minor) << c.text;
        EXPECT_EQ (v.patch, c.patch) << c.text;
    }
}

TEST (VersionNumber, ComparesMajorThenMinorThenPatch)
{
    auto lower = [] (const char* a, const char* b) { return VersionNumber::parse (a) < VersionNumber::parse (b); };

    EXPECT_TRUE (lower ("1.9.9", "2.0.0"));
    EXPECT_TRUE (lower ("2.0.1", "2.1.0"));
    EXPECT_FALSE (lower ("2.1.0", "2.1.0"));
    EXPECT_FALSE (lower ("2.0.0", "1.9.9"));
    // Compared as text, "999999999" would come after "1000000000".
    EXPECT_TRUE (lower ("999999999.0.0", "1000000000.0.0"));
    // The larger number is held at 2147483647, which still ranks above 1000000000.
    EXPECT_TRUE (lower ("1000000000.0.0", "99999999999999.0.0"));
    EXPECT_TRUE (VersionNumber::parse ("3.0.0") > VersionNumber::parse ("v2.9.9"));
}

} // namespace kobu
