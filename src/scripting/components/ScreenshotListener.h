#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace kobu
{

/** Takes part in a screenshot of a script interface: the content component that shows the
    interface, and the objects that draw into it off the message thread.

    A content's screenshot asks every listener, in three passes over all of them, to begin,
    then waits for each to be ready, then lets each write the area into the file. A listener
    also hears when the content's visual guides changed. Every operation does nothing here.
*/
class ScreenshotListener
{
public:
    /** Pixels kept for a screenshot: a shader's fill read back, shared by the draw that took
        them and the listener that shows them while the interface renders without OpenGL.
    */
    struct CachedImageBuffer : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<CachedImageBuffer>;

        explicit CachedImageBuffer (juce::Image image) : data (std::move (image)) {}

        juce::Image data;
    };

    virtual ~ScreenshotListener()                                       { masterReference.clear(); }

    virtual void makeScreenshot (const juce::File& target, juce::Rectangle<float> area) { juce::ignoreUnused (target, area); }
    virtual void prepareForScreenshot()                                 {}

    /** Returns once the listener can be written; the result is the listener's own. */
    virtual int waitForScreenshotCapture()                              { return 0; }

    virtual void visualGuidesChanged()                                  {}

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScreenshotListener)
};

} // namespace kobu
