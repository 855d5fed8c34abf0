#pragma once

#include <juce_core/juce_core.h>

namespace kobu::test
{

/** The repository's folder as the build knows it (product/, src/ and tests/ are below it).

    Test code finds the repository's files through this rather than through __FILE__: the build
    makes __FILE__ relative to the repository (-fmacro-prefix-map), so that a clone in another
    folder compiles to the same objects and takes them from the compiler cache.
*/
juce::File getSourceTree();

} // namespace kobu::test
