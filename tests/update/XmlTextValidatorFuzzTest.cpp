// XML text from outside is checked before JUCE's parser sees it: text on which the parser would
// loop for ever, run the stack out, read past its end or return half a document is refused with
// a reason, and what the framework writes passes unchanged.

#include "update/XmlTextValidator.h"

#include <gtest/gtest.h>

#include <string>

namespace kobu::test
{

TEST (XmlTextValidatorFuzz, DamagedTextIsRefusedWithItsReasonAndGoodTextParses)
{
    const auto deep = [] (int levels)
    {
        return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
    };

    struct Case { const char* name; juce::String text; const char* reason; };

    const Case cases[] =
    {
        { "a document",                      "<?xml version=\"1.0\"?>\n<Preset Name=\"A\"><Child/></Preset>\n", nullptr },
        { "comments and CDATA",              "<a><!-- <b> --><![CDATA[<c><d>]]><e/></a>",                    nullptr },
        { "nesting at the limit",            deep (XmlTextValidator::defaultMaxDepth),                      nullptr },
        { "an instruction before the root",  "<?x y?><a/>",                                                  nullptr },
        { "an instruction inside an element", "<a><?x?>text</a>",                                            "processing instruction" },
        { "an instruction deeper inside",    "<a><b><?x y ?>more text</b></a>",                              "processing instruction" },
        { "nesting beyond the limit",        deep (XmlTextValidator::defaultMaxDepth + 1),                  "nests deeper" },
        { "nesting far beyond the stack",    deep (200000),                                                  "nests deeper" },
        { "cut off in a tag",                "<a><b x=\"1\"",                                                "cut off" },
        { "cut off after text",              "<a>text",                                                      "cut off" },
        { "no XML at all",                   "just text >",                                                  "not XML" },
    };

    for (const auto& c : cases)
    {
        juce::Result result = juce::Result::ok();
        auto xml = XmlTextValidator::parseSafely (c.text, &result);

        if (c.reason == nullptr)
        {
            EXPECT_NE (xml, nullptr) << c.name << ": " << result.getErrorMessage();
            EXPECT_TRUE (result.wasOk()) << c.name;
        }
        else
        {
            EXPECT_EQ (xml, nullptr) << c.name;
            EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << c.name << ": " << result.getErrorMessage();
        }
    }
}

TEST (XmlTextValidatorFuzz, BytesMustBeUtf8OrMarkedUtf16)
{
    struct Case { const char* name; std::string bytes; bool parses; };

    const std::string utf16 { "\xff\xfe<\0a\0/\0>\0", 10 };

    const Case cases[] =
    {
        { "UTF-8",                         "<a b=\"\xc3\xa4\"/>",         true },
        { "UTF-8 with its mark",           "\xef\xbb\xbf<a/>",            true },
        { "UTF-16 with its mark",          utf16,                         true },
        { "a damaged lead byte at the end", "<a b=\"x\"/>\xe2",           false },
        { "a lone continuation byte",      "<a b=\"\x80\"/>",             false },
        { "nothing",                       "",                            false },
    };

    for (const auto& c : cases)
    {
        juce::Result result = juce::Result::ok();
        auto xml = XmlTextValidator::parseSafely (c.bytes.data(), c.bytes.size(), &result);
        EXPECT_EQ (xml != nullptr, c.parses) << c.name << ": " << result.getErrorMessage();
    }
}

} // namespace kobu::test
