#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** A buffer of floats as a web view's WebSocket server sends it to the pages (a buffer that
    the owner adds or sends) or makes it of a page's binary message.

    The web-view layer stands below the scripts, whose buffer objects it carries: those
    implement this, and their folder installs the function that makes a new one when the
    program starts (scripting/processors/VariantBuffer.cpp, kept in every program by
    src/CMakeLists.txt). A buffer travels as its counted object, so that a received one reaches
    a script as the script's own buffer value.
*/
class WebViewBuffer
{
public:
    /** A buffer as the server keeps it: the counted object that implements this class. */
    using Ptr = juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>;

    virtual ~WebViewBuffer() = default;

    /** The number of samples. */
    virtual int getNumWebViewSamples() const noexcept = 0;

    /** The samples to send (null when there are none). */
    virtual const float* getWebViewSamples() const noexcept = 0;

    /** The samples to fill with what a page sent (null when there are none). */
    virtual float* getWebViewSamplesToWrite() noexcept = 0;

    /** The buffer that a counted object is, or null (for null as well). */
    static WebViewBuffer* fromObject (juce::ReferenceCountedObject* object) noexcept
    {
        return dynamic_cast<WebViewBuffer*> (object);
    }

    /** Makes a new buffer of the size, cleared: a counted object that implements this class. */
    using Creator = juce::ReferenceCountedObject* (*) (int numSamples);

    /** Installs the creator; returns true, so that a source file can install it by
        initialising a global.
    */
    static bool installCreator (Creator creator) noexcept   { getCreator().store (creator); return true; }

    /** A new buffer from the installed creator, or null without one. */
    static Ptr create (int numSamples)
    {
        auto* creator = getCreator().load();
        return creator != nullptr ? Ptr (creator (numSamples)) : Ptr();
    }

private:
    static std::atomic<Creator>& getCreator() noexcept
    {
        static std::atomic<Creator> creator { nullptr };
        return creator;
    }
};

} // namespace kobu
