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

    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);

    for (int y = 0; y < attributes.height; ++y)
    {
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel (xImage, x, y);
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel & xImage->red_mask) >> 16),
                                                  (juce::uint8) ((pixel & xImage->green_mask) >> 8),
                                                  (juce::uint8) (pixel & xImage->blue_mask)));
        }
    }

    XDestroyImage (xImage);
    return image;
}

juce::Image captureXWindow (unsigned long window)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    auto image = captureXWindow (display, window);
    XCloseDisplay (display);
    return image;
}

} // namespace kobu::tool
