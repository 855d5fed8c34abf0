#include "support/SourceTree.h"

// KOBU_TEST_SOURCE_TREE is defined for this file alone (tests/CMakeLists.txt): an absolute path
// in the flags of every test file would make each clone in another folder compile them all anew.
juce::File kobu::test::getSourceTree()
{
    return juce::File (KOBU_TEST_SOURCE_TREE);
}
