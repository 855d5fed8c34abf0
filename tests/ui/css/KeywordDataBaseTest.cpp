// The process-wide CSS vocabulary: made on first use, shared, deleted with its last user.

#include "ui/css/KeywordDataBase.h"

#include <gtest/gtest.h>

namespace kobu::simple_css::test
{

TEST (CssKeywordDataBase, IsSharedWhileHeldAndRebuiltAfterTheLastRelease)
{
    // ASSERT ends the test here. With a hold left over from elsewhere in the process, the two
    // releases below would not reach zero, and the last exists() check would fail for a reason
    // outside this test.
    ASSERT_FALSE (KeywordDataBase::exists()) << "another test kept a hold on the database";

    auto* first = KeywordDataBase::acquire();
    auto* second = KeywordDataBase::acquire();
    EXPECT_EQ (first, second);

    // The list is kept as a copy, because the second release deletes the database; the copy is
    // compared with the list of the rebuilt database at the end.
    const auto properties = first->getKeywords (KeywordDataBase::KeywordType::Property);
    EXPECT_EQ (properties.size(), 69);

    // Two acquires need two releases: after the first one a user is left and the database stays,
    // the second one deletes it.
    KeywordDataBase::release();
    EXPECT_TRUE (KeywordDataBase::exists());
    KeywordDataBase::release();
    EXPECT_FALSE (KeywordDataBase::exists());

    const KeywordDataBase::Holder again;
    EXPECT_EQ (again->getKeywords (KeywordDataBase::KeywordType::Property), properties);
}

TEST (CssKeywordDataBase, Lists)
{
    using KT = KeywordDataBase::KeywordType;
    const KeywordDataBase::Holder db;

    struct Case { KT type; int size; const char* first; const char* last; };

    // The first and last names pin the order of a list as well as its size, so a keyword added at
    // either end changes two values of its case here.
    for (const auto& c : { Case { KT::Type, 19, "button", "h4" }, Case { KT::Property, 69, "::selection", "width" },
                           Case { KT::PseudoClass, 11, "hover", "last-child" }, Case { KT::AtRule, 2, "@font-face", "@import" },
                           Case { KT::Expressions, 4, "calc", "max" } })
    {
        const auto& list = db->getKeywords (c.type);
        EXPECT_EQ (list.size(), c.size) << (int) c.type;
        EXPECT_EQ (list[0], c.first);
        EXPECT_EQ (list[list.size() - 1], c.last);
    }

    EXPECT_TRUE (db->getKeywords (KT::Keywords).isEmpty());
    EXPECT_EQ (db->getInheritedProperties().size(), 12);

    // The pseudo-elements before2 and after2 are not in the vocabulary: the parser warns.
    EXPECT_FALSE (db->getKeywords (KT::PseudoClass).contains ("before2"));
    EXPECT_FALSE (db->getKeywords (KT::PseudoClass).contains ("after2"));
}

TEST (CssKeywordDataBase, KeywordsOfAProperty)
{
    const KeywordDataBase::Holder db;

    struct Case { const char* property; int size; const char* first; };

    for (const auto& c : { Case { "font-weight", 11, "default" }, Case { "flex-direction", 4, "row" },
                           Case { "transform", 17, "none" }, Case { "color", 5, "rgba" },
                           Case { "width", 0, "" },          // a property without keywords
                           Case { "flex-flow", 0, "" } })    // not a property of the list
    {
        // The two cases of size 0 still go on to read list[0], so the lookup has to return a list
        // even for an unknown name, and that list has to accept an index past its end.
        const auto& list = db->getKeywordsForProperty (c.property);
        EXPECT_EQ (list.size(), c.size) << c.property;
        EXPECT_EQ (list[0], c.first) << c.property;
    }
}

TEST (CssKeywordDataBase, TypeNames)
{
    // The position in the array is the number passed in, so the order of the names is tested, too.
    // Index 8 and the -1 below lie just outside the named values.
    const char* expected[] = { "type", "property", "pseudo-class", "at-rule", "keywords", "expression",
                               "numKeywords", "undefined", "" };

    for (int i = 0; i < (int) std::size (expected); ++i)
        EXPECT_EQ (KeywordDataBase::getKeywordTypeName (i), expected[i]) << i;

    EXPECT_EQ (KeywordDataBase::getKeywordTypeName (-1), "");
}

} // namespace kobu::simple_css::test
