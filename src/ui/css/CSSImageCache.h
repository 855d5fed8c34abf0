#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kobu::simple_css
{

/** The pictures that CSS image components loaded, by URL, shared by every CSSImage of the
    process (a juce::SharedResourcePointer makes it for the first user and deletes it after
    the last one). A failed load is cached as an empty image, which a later successful load of
    the same URL replaces. Message thread only.
*/
class CSSImageCache
{
public:
    CSSImageCache();
    ~CSSImageCache();

    /** Stores the picture of a URL, unless a valid one is cached already; an empty entry of
        the URL is replaced rather than kept beside the new one.
    */
    void addImage (const juce::URL& url, const juce::Image& image);

    /** The cached valid picture of the URL, or an empty image. */
    juce::Image getImage (const juce::URL& url) const;

    /** How many URLs the cache holds (each at most once). */
    int getNumEntries() const noexcept      { return entries.size(); }

private:
    struct Entry
    {
        juce::URL url;
        juce::Image image;
    };

    juce::Array<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CSSImageCache)
};

} // namespace kobu::simple_css
