#pragma once

// Helpers of the wrapper tests: where the painted pixels of a widget lie, the image written
// for a look, and mouse events made by hand for widgets that are not on the screen.

#include "../ComponentTestHelpers.h"

#include "update/threading/LockHelpers.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

/** Holds the script lock on a thread of its own, as the script thread does while it runs a
    callback, from construction until release() (or destruction).
*/
class ScriptLockHeldElsewhere
{
public:
    explicit ScriptLockHeldElsewhere (MainController& mc)
        : holder ([this, &mc]
          {
              const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
              locked = true;

              while (! released.load())
                  juce::Thread::sleep (1);
          })
    {
        while (! locked.load())
            juce::Thread::sleep (1);
    }

    ~ScriptLockHeldElsewhere()      { release(); }

    void release()
    {
        released = true;

        if (holder.joinable())
            holder.join();
    }

private:
    std::atomic<bool> locked { false }, released { false };
    std::thread holder;
};

/** The columns (x from, x to inclusive) in which some pixel is brighter than the threshold;
    an empty range when none is.
*/
inline juce::Range<int> brightColumns (const juce::Image& image, float threshold = 0.5f)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int first = -1, last = -1;

    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto p = pixels.getPixelColour (x, y);

            if (p.getBrightness() * p.getFloatAlpha() > threshold)
            {
                if (first < 0)
                    first = x;

                last = x;
                break;
            }
        }

    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}

/** Writes the picture as a PNG file, as a script's images ("filmstripImage", loadImage()) read
    them; false when the file cannot be written.
*/
inline bool writePicture (const juce::Image& picture, const juce::File& file)
{
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, out);
}

/** Writes the image as "<name>.png" into the build folder's images of the calling test file. */
inline void writeActualImage (const juce::Image& image, const juce::String& name,
                              std::source_location test = std::source_location::current())
{
    auto folder = getActualImageFolder (test);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    const auto temp = file.getSiblingFile ("." + file.getFileName() + ".tmp");

    juce::PNGImageFormat png;

    if (auto out = temp.createOutputStream())
    {
        png.writeImageToStream (image, *out);
        out.reset();
        temp.moveFileTo (file);
    }
}

/** A left-button mouse event on the component at the position. */
inline juce::MouseEvent mouseEventOn (juce::Component& c, juce::Point<float> position,
                                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, juce::Time::getCurrentTime(),
                             position, juce::Time::getCurrentTime(), 1, false);
}

/** What a blurring layer that draws on its parent leaves in an interface painted as image:
    a panel white on its left half (x 0 to 100) and black on its right (to 200), 60 high, under
    a component at (50, 10) of 100 by 40 whose layer blurs what lies below it. Outside the
    component the edge stays sharp; behind it the blur makes it grey on both sides, and far
    from the edge the blurred picture keeps its colours.
*/
inline void expectTheEdgeIsBlurredOnlyBehindTheGlass (const juce::Image& image)
{
    EXPECT_GT (image.getPixelAt (98, 5).getBrightness(), 0.95f);
    EXPECT_LT (image.getPixelAt (102, 5).getBrightness(), 0.05f);

    for (const int x : { 96, 104 })
    {
        const auto b = image.getPixelAt (x, 30).getBrightness();
        EXPECT_GT (b, 0.2f) << x;
        EXPECT_LT (b, 0.8f) << x;
    }

    EXPECT_GT (image.getPixelAt (60, 30).getBrightness(), 0.9f);
    EXPECT_LT (image.getPixelAt (140, 30).getBrightness(), 0.1f);
}

/** A content component that shows the test processor's interface. */
class WrapperTest : public ContentTest
{
protected:
    /** Compiles the onInit text and builds a content component for the processor. */
    void build (const juce::String& onInit)
    {
        runInit (onInit);
        dispatchPendingMessages();
        shown = std::make_unique<ScriptContentComponent> (script);
        shown->setBounds (0, 0, 600, 400);
    }

    /** Delivers the property changes that wait in the content's update dispatcher. */
    void deliverPropertyChanges()
    {
        dispatchPendingMessages();
        content().getUpdateDispatcher()->timerCallback();
    }

    /** The wrapper of the component of that name as the type, or null. */
    template <typename W>
    W* wrapperOf (const char* name) const
    {
        return dynamic_cast<W*> (shown->getWrapper (script->getScriptingContent()->getComponentIndex (juce::Identifier (name))));
    }

    /** The widget of the component of that name, as the wrapper type's getter gives it; null
        when the component has no wrapper of that type.
    */
    template <typename W, typename Widget>
    Widget* widgetOf (const char* name, Widget* (W::*getter)() const noexcept) const
    {
        if (auto* w = wrapperOf<W> (name))
            return (w->*getter)();

        return nullptr;
    }

    void TearDown() override
    {
        shown.reset();
        ContentTest::TearDown();
    }

    std::unique_ptr<ScriptContentComponent> shown;
};

} // namespace kobu::test
