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

/** The build folder the tests were built in (the top one, which holds apps/, product/, tests/). */
juce::File getBuildTree();

/** The absolute path of a file of the build folder, from its path relative to it.

    The build hands the tests the places of the programs and libraries they run (the tools, the
    plug-in bundles) as paths relative to the build folder, through this function, so that the
    flags of a test file hold no absolute path: a clone in another folder then compiles to the
    same objects and takes them from the compiler cache. The text stays valid until the process
    ends, so it can stand wherever a string literal stood.
*/
const char* inBuildTree (const char* relativePath);

/** The absolute path of a file of the repository, from its path relative to it (as inBuildTree). */
const char* inSourceTree (const char* relativePath);

} // namespace kobu::test
