#include "support/SourceTree.h"

#include <map>
#include <mutex>
#include <string>

// KOBU_TEST_SOURCE_TREE and KOBU_TEST_BUILD_TREE are defined for this file alone
// (tests/CMakeLists.txt): an absolute path in the flags of every test file would make each clone
// in another folder compile them all anew.
juce::File kobu::test::getSourceTree()
{
    return juce::File (KOBU_TEST_SOURCE_TREE);
}

juce::File kobu::test::getBuildTree()
{
    return juce::File (KOBU_TEST_BUILD_TREE);
}

namespace kobu::test
{
namespace sourceTreeHelpers
{
    /** Keeps each resolved path for the life of the process, so that callers may hold its text. */
    const char* keep (const juce::File& folder, const char* relativePath)
    {
        static std::mutex lock;
        static std::map<std::string, std::string> paths;

        const auto key = folder.getFullPathName().toStdString() + '\n' + relativePath;
        const std::lock_guard<std::mutex> guard (lock);
        auto [position, added] = paths.try_emplace (key);

        if (added)
            position->second = folder.getChildFile (relativePath).getFullPathName().toStdString();

        return position->second.c_str();
    }
}
}

const char* kobu::test::inBuildTree (const char* relativePath)
{
    return sourceTreeHelpers::keep (getBuildTree(), relativePath);
}

const char* kobu::test::inSourceTree (const char* relativePath)
{
    return sourceTreeHelpers::keep (getSourceTree(), relativePath);
}
