#include "multipage/factory/ui/OperatingSystem.h"

namespace kobu::multipage::factory
{

OperatingSystem::OperatingSystem (Dialog& d, int width, const juce::var& info)
    : Constants (d, width, info)
{
}

void OperatingSystem::loadConstants()
{
   #if JUCE_WINDOWS
    const int os = 1;
    const char* osText = "WIN";
   #elif JUCE_MAC
    const int os = 2;
    const char* osText = "OSX";
   #else
    const int os = 3;
    const char* osText = "LINUX";
   #endif

    setConstant ("WINDOWS", os == 1);
    setConstant ("MAC_OS", os == 2);
    setConstant ("LINUX", os == 3);
    setConstant ("NOT_WINDOWS", os != 1);
    setConstant ("NOT_MAC_OS", os != 2);
    setConstant ("NOT_LINUX", os != 3);
    setConstant ("OS", os);
    setConstant ("OS_String", osText);

    // The product keeps this one name of the link file on every system.
    setConstant ("LINK_FILENAME", "LinkOSX");
}

} // namespace kobu::multipage::factory
