#pragma once

#include "markdown/ui/MarkdownParser.h"

#include <gtest/gtest.h>

namespace kobu::test
{

/** Element `index` of a parsed page as the kind the test expects; a failure when it is another kind. */
template <typename T>
T& markdownElementOf (MarkdownParser& parser, int index)
{
    auto* e = dynamic_cast<T*> (parser.getElement (index));
    EXPECT_NE (e, nullptr) << "element " << index;
    return *e;
}

} // namespace kobu::test
