#pragma once

#include "scripting/api/ApiClass.h"

namespace kobu::ScriptingApi
{

/** The methods of "Engine" that reach the user outside the script's own interface.

    - "showErrorMessage" (message, critical) puts the message on the plug-in's overlay as a
      critical error (state 8) or an error (state 12); "showMessage" (message) as information
      (state 13). Once a critical error is shown neither changes anything;
    - "openWebsite" (address) opens the address in the system's browser 300 ms later on the
      message thread, outside the script call, through the SystemOpener (no shell; only
      http, https and mailto addresses); an empty address is reported ("not a valid URL") and
      opens nothing.

    The overlay is the main controller's overlay broadcaster; a controller without one shows
    nothing.
*/
struct EngineMessages
{
    using V = const juce::var&;

    /** The delay before a website opens, in milliseconds. */
    static constexpr int websiteDelayMilliseconds = 300;

    static juce::var showErrorMessage (ApiClass*, V message, V isCritical);
    static juce::var showMessage (ApiClass*, V message);
    static juce::var openWebsite (ApiClass*, V address);
};

} // namespace kobu::ScriptingApi
