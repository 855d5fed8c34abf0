#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillmere
{

//==============================================================================
/** Hands the stand-alone application's audio device manager and audio player to the instance
    that it runs, so that the device settings (the scripts' Settings object, the settings
    window) act on the application's devices.

    JUCE's stand-alone holder creates the instance before it is reachable itself, so the hand-over
    waits for the message loop: by then the holder's window is on the desktop. The hand-over is
    made again for an instance that the holder creates later (its "reset to default state"), and
    only for the instance that the holder runs. In a plug-in nothing happens: the host owns the
    devices, and an instance there has none.
*/
class StandaloneDeviceHook
{
public:
    /** Call on the message thread with every instance made; the instance may go before the
        hand-over, which then does nothing.
    */
    static void attachWhenRunning (juce::AudioProcessor& instance);

    /** Gives the instance the holder's devices if the running stand-alone holder holds it;
        returns whether it did.
    */
    static bool attachToRunningHolder (juce::AudioProcessor& instance);
};

} // namespace quillmere
