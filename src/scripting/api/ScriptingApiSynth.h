#pragma once

#include "scripting/api/ConstScriptingObject.h"

#include <atomic>

namespace kobu
{
class Processor;
}

namespace kobu::ScriptingApi
{

class Message;

/** The script object "Synth": the keys that the script's sound generator plays, the script's
    timer and the mode in which its MIDI callbacks run.

    The host reports every note-on and note-off that is not artificial (noteWasPressed(),
    noteWasReleased()), the sustain pedal and all-notes-off events; "getNumPressedKeys"
    gives the count of note-ons not yet ended by a note-off (never below 0), "isKeyDown" (note) whether a key is held,
    "isLegatoInterval" whether the count is not 1 and "isSustainPedalDown" the pedal.

    "deferCallbacks" (bool), "startTimer" (seconds), "stopTimer" and "isTimerRunning" reach
    the processor through its TimerHost face; without one they are script errors that name
    them.
*/
class Synth : public ConstScriptingObject
{
public:
    /** What a script processor does for the timer and mode methods. */
    class TimerHost
    {
    public:
        virtual ~TimerHost() = default;

        /** Runs the MIDI callbacks on the script thread (true) or on the audio thread. */
        virtual void setDeferredCallbacks (bool shouldBeDeferred) = 0;

        /** Starts the timer callback at that interval (a script error text when it can't). */
        virtual juce::Result startScriptTimer (double seconds) = 0;
        virtual void stopScriptTimer() = 0;
        virtual bool isScriptTimerRunning() const = 0;
    };

    Synth (ProcessorWithScriptingContent* processor, Message* messageObject, Processor* ownerSoundGenerator);
    ~Synth() override;

    juce::Identifier getObjectName() const override;

    void noteWasPressed (int noteNumber) noexcept;
    void noteWasReleased (int noteNumber) noexcept;

    /** No key is held any more (an all-notes-off event). */
    void resetPressedKeys() noexcept;

    int getNumPressedKeys() const noexcept                      { return numPressedKeys.load(); }
    bool isKeyDown (int noteNumber) const noexcept;

    void setSustainPedal (bool isDown) noexcept                 { sustainPedal.store (isDown); }
    bool isSustainPedalDown() const noexcept                    { return sustainPedal.load(); }

    /** The sound generator whose keys these are (null for none). */
    Processor* getOwnerSoundGenerator() const noexcept          { return owner.get(); }

private:
    TimerHost& getTimerHost (const char* method) const;

    juce::WeakReference<Processor> owner;
    std::atomic<int> numPressedKeys { 0 };
    std::atomic<bool> keyDown[128] {};
    std::atomic<bool> sustainPedal { false };

    JUCE_DECLARE_NON_COPYABLE (Synth)
};

} // namespace kobu::ScriptingApi
