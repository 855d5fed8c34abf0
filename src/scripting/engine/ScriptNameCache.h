#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <string_view>
#include <unordered_map>

namespace kobu
{

/** The identifiers of the names scripts are written with, shared by every compile of the
    process.

    Every instance of a product compiles the same script texts, and each compile used to ask
    JUCE's string pool for every name it read (a binary search over all the pool's strings under
    its lock). The cache asks the pool once per name and process: a name's identifier is the one
    the pool gives, so it compares equal to any other identifier of the same text.

    The cache holds at most maxNames names (the text of a script being edited makes new names
    without end): when it is full it is emptied and fills again. Identifiers handed out stay
    valid, since they are copies. Safe to call from several threads at once; it locks, and a new
    name allocates, as the pool does for every identifier made from a text.
*/
class ScriptNameCache
{
public:
    /** The identifier of the name written with the UTF-8 text (well-formed, not empty). */
    static juce::Identifier get (std::string_view utf8Name);

    /** The number of names the cache holds now. */
    static size_t getNumNames();

    static constexpr size_t maxNames = 8192;

private:
    ScriptNameCache() = default;
    static ScriptNameCache& getInstance();

    /** The keys are views of the pooled texts of the identifiers they map to. */
    std::unordered_map<std::string_view, juce::Identifier> names;
    std::mutex lock;
};

} // namespace kobu
