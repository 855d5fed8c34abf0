#pragma once

#include "scripting/api/ConstScriptingObject.h"

#include <atomic>

namespace kobu::ScriptingApi
{

/** The script object "Synth": what the processor knows of the keys its sound generator
    plays.

    The host reports every note-on and note-off that is not artificial (noteWasPressed(),
    noteWasReleased()); "getNumPressedKeys" gives their count, "isKeyDown" (note) whether a
    key is held and "isLegatoInterval" whether more than one is.
*/
class Synth : public ConstScriptingObject
{
public:
    explicit Synth (ProcessorWithScriptingContent* processor);
    ~Synth() override;

    juce::Identifier getObjectName() const override;

    void noteWasPressed (int noteNumber) noexcept;
    void noteWasReleased (int noteNumber) noexcept;

    int getNumPressedKeys() const noexcept                      { return numPressedKeys.load(); }
    bool isKeyDown (int noteNumber) const noexcept;

private:
    std::atomic<int> numPressedKeys { 0 };
    std::atomic<bool> keyDown[128] {};

    JUCE_DECLARE_NON_COPYABLE (Synth)
};

} // namespace kobu::ScriptingApi
