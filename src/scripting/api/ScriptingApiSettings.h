#pragma once

#include "scripting/api/PlaceholderApiObject.h"

namespace kobu::ScriptingApi
{

/** The script object "Settings": the settings of the instance (audio device, MIDI, zoom, disk mode).

    Every compile of a script module makes a new one bound to the module. Its table is still
    empty: its methods come with the script API.
*/
class Settings : public PlaceholderApiObject
{
public:
    explicit Settings (ProcessorWithScriptingContent* processor);
    ~Settings() override;

    juce::Identifier getObjectName() const override;

private:
    JUCE_DECLARE_NON_COPYABLE (Settings)
};

} // namespace kobu::ScriptingApi
