#include "scripting/engine/ScriptNameCache.h"

namespace kobu
{

ScriptNameCache& ScriptNameCache::getInstance()
{
    static ScriptNameCache instance;
    return instance;
}

juce::Identifier ScriptNameCache::get (std::string_view utf8Name)
{
    auto& cache = getInstance();
    const std::lock_guard<std::mutex> sl (cache.lock);

    if (auto found = cache.names.find (utf8Name); found != cache.names.end())
        return found->second;

    if (cache.names.size() >= maxNames)
        cache.names.clear();

    const auto* start = utf8Name.data();
    const juce::Identifier name { juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + utf8Name.size())) };

    // The pooled text has the name's bytes: it is the key for as long as the entry lives.
    const std::string_view pooledText (name.getCharPointer().getAddress(), utf8Name.size());
    cache.names.emplace (pooledText, name);
    return name;
}

size_t ScriptNameCache::getNumNames()
{
    auto& cache = getInstance();
    const std::lock_guard<std::mutex> sl (cache.lock);
    return cache.names.size();
}

} // namespace kobu
