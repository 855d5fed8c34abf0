// The plug-in formats create an instance through createPluginFilter(); Quillmere builds every
// instance from the data embedded in the binary. Scripts reach the desktop (clipboard, file
// dialogs) through the system's services, and draw SVG and markdown through the interface
// toolkit: both are installed here for the whole process. In the stand-alone application the
// instance is handed the application's audio devices. Every instance is registered with the
// reports that quillmere-host asks for (PluginInstanceReports).

#include "PluginInstanceReports.h"
#include "StandaloneDeviceHook.h"

#include "plugin/FrontendProcessor.h"
#include "scripting/api/ui/SystemDesktopServices.h"
#include "scripting/graphics/ui/ScriptGraphicsToolkit.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    kobu::SystemDesktopServices::install();
    kobu::ScriptGraphicsToolkit::install();
    auto* instance = kobu::createPluginFromEmbeddedData();

    // The stand-alone application's devices reach the instance's device settings.
    if (instance != nullptr)
    {
        quillmere::StandaloneDeviceHook::attachWhenRunning (*instance);
        quillmere::PluginInstanceReports::add (*instance);
    }

    return instance;
}
