/*
 * Reads a window's pixels through Xlib into a JUCE image and compares two such images. The
 * overload without a display opens a connection of its own, hands it to the other overload, which
 * does the reading, and closes it afterwards. Failures come back as an invalid image, which the
 * comparison counts as different from everything, even from another invalid one.
 */
#include "XWindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kobu::tool
{

juce::Image captureXWindow (void* displayHandle, unsigned long windowHandle)
{
    auto* display = static_cast<Display*> (displayHandle);
    const auto window = (Window) windowHandle;
    XWindowAttributes attributes {};

    if (display == nullptr || XGetWindowAttributes (display, window, &attributes) == 0
        || attributes.width <= 0 || attributes.height <= 0)
        return {};

    auto* xImage = XGetImage (display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);

    if (xImage == nullptr)
        return {};

    // Left uncleared, because the loops below set every pixel.
    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);

    for (int y = 0; y < attributes.height; ++y)
    {
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel (xImage, x, y);
            // The shifts fit masks with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
            // the pixel 0x336699 gives 0x33, 0x66 and 0x99.
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel & xImage->red_mask) >> 16),
                                                  (juce::uint8) ((pixel & xImage->green_mask) >> 8),
                                                  (juce::uint8) (pixel & xImage->blue_mask)));
        }
    }

    // Frees the pixel data too, so it must come after the last XGetPixel().
    XDestroyImage (xImage);
    return image;
}

juce::Image captureXWindow (unsigned long window)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    // The result holds copied pixels, so it outlives the connection closed next.
    auto image = captureXWindow (display, window);
    XCloseDisplay (display);
    return image;
}

bool isSamePicture (const juce::Image& a, const juce::Image& b, int tolerance)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < pa.height; ++y)
    {
        for (int x = 0; x < pa.width; ++x)
        {
            // The channels are bytes that promote to int: 10 against 12 gives -2, whose absolute
            // value passes a tolerance of 2 but not of 1.
            const auto p = pa.getPixelColour (x, y), q = pb.getPixelColour (x, y);

            if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
                || std::abs (p.getBlue() - q.getBlue()) > tolerance || std::abs (p.getAlpha() - q.getAlpha()) > tolerance)
                return false;
        }
    }

    return true;
}

} // namespace kobu::tool
