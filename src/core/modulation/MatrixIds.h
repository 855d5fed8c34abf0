#pragma once

#include "update/LambdaBroadcaster.h"
#include "identifiers/SharedIdentifiers.h"
#include "nodegraph/ranges/RangeHelpers.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cmath>
#include <map>
#include <optional>

namespace kobu
{

class MainController;

/*  The modulation matrix's stored connections: a "MatrixData" tree with one "Connection" child
    per connection of a source (a modulator of the global modulator container, by index) to a
    target (a matrix modulator or a modulated control, by id). The names are the shared ones.
*/
namespace MatrixIds
{
    /** The target id of a removed connection. */
    inline const juce::String noConnection { "No connection" };

    /** The least that the matrix's sources and targets need of the connection list (the
        matrix's interface helpers live in this namespace too).
    */
    namespace Helpers
    {
        /** How a matrix target maps its value: the text mode of its control, the range of its
            base value (input) and the range it modulates (output), each with the flag that the
            node-graph range reader attaches to a range: inverted, the range runs from its end
            to its start (a range object whose "MaxValue" lies below its "MinValue").
        */
        struct TargetData
        {
            /** A range is plain when it is 0 ... 1 with skew 1 and not inverted: no mapping. */
            static bool isPlainRange (const juce::NormalisableRange<double>& r, bool inverted = false) noexcept
            {
                return r.start == 0.0 && r.end == 1.0 && r.skew == 1.0 && ! inverted;
            }

            /** Recomputes both cached plain-range flags from the ranges and their flags. */
            void updatePlainRangeFlags() noexcept
            {
                inputIsPlainRange = isPlainRange (inputRange, inputRangeInverted);
                outputIsPlainRange = isPlainRange (outputRange, outputRangeInverted);
            }

            /** The names of the presets that a settings value may name by text. */
            static const juce::StringArray& getPresetNames()
            {
                static const juce::StringArray names { "NormalizedPercentage", "Gain0dB", "Gain6dB", "Pitch1Octave", "Pitch2Octaves",
                                                       "Pitch1Semitone", "FilterFreq", "FilterFreqLog", "Stereo" };
                return names;
            }

            /** The settings of a named preset; the defaults for a name that is none. */
            static TargetData fromPreset (const juce::String& name)
            {
                using Range = juce::NormalisableRange<double>;

                TargetData d;

                // A skew that puts the value v of start .. end at the centre.
                const auto centredOn = [] (double start, double end, double v)
                {
                    return std::log (0.5) / std::log ((v - start) / (end - start));
                };

                const auto set = [&d] (const char* mode, Range input, Range output, bool midAsZero)
                {
                    d.textMode = mode;
                    d.inputRange = input;
                    d.outputRange = output;
                    d.useMidPositionAsZero = midAsZero;
                };

                if (name == "NormalizedPercentage")
                    set ("NormalizedPercentage", { 0.0, 1.0 }, { 0.0, 1.0 }, false);
                else if (name == "Gain0dB")
                    set ("Decibel", { -100.0, 0.0, 0.0, centredOn (-100.0, 0.0, -6.0) }, { 0.0, 1.0 }, false);
                else if (name == "Gain6dB")
                    set ("Decibel", { -100.0, 6.0, 0.0, centredOn (-100.0, 6.0, 0.0) }, { 0.0, 2.0 }, false);
                else if (name == "Pitch1Octave")
                    set ("Semitones", { -12.0, 12.0, 1.0 }, { -1.0, 1.0 }, true);
                else if (name == "Pitch2Octaves")
                    set ("Semitones", { -24.0, 24.0, 1.0 }, { -2.0, 2.0 }, true);
                else if (name == "Pitch1Semitone")
                    set ("Semitones", { -1.0, 1.0, 0.01 }, { -1.0 / 12.0, 1.0 / 12.0 }, true);
                else if (name == "FilterFreq")
                    set ("Frequency", { 20.0, 20000.0 }, { 0.0, 1.0 }, false);
                else if (name == "FilterFreqLog")
                    set ("Frequency", { 20.0, 20000.0, 0.0, 0.29985149125841226 }, { 0.0, 1.0, 0.0, 0.29985149125841226 }, false);
                else if (name == "Stereo")
                    set ("Pan", { -100.0, 100.0 }, { 0.0, 1.0 }, true);

                d.updatePlainRangeFlags();
                return d;
            }

            /** Reads the settings a script passes: the name of a preset, or an object of
                "mode" (the text mode, empty when missing), "InputRange" and "OutputRange"
                (range objects of any id set, read by the node-graph range reader with their
                inversion; 0 ... 1 when missing) and "UseMidPositionAsZero". A text that names
                no preset reads as an object without properties.
            */
            static TargetData fromJSON (const juce::var& properties)
            {
                if (properties.isString() && getPresetNames().contains (properties.toString()))
                    return fromPreset (properties.toString());

                TargetData d;
                d.textMode = properties.getProperty ("mode", juce::String()).toString();
                d.useMidPositionAsZero = (bool) properties.getProperty ("UseMidPositionAsZero", false);

                const auto readRange = [&properties] (const char* key, juce::NormalisableRange<double>& target, bool& inverted)
                {
                    const auto object = properties.getProperty (key, {});

                    if (object.getDynamicObject() != nullptr)
                    {
                        const auto r = vantra::RangeHelpers::getDoubleRangeFromObject (object, vantra::RangeHelpers::getIdSetOf (object));
                        target = r.range;
                        inverted = r.inverted;
                    }
                };

                readRange ("InputRange", d.inputRange, d.inputRangeInverted);
                readRange ("OutputRange", d.outputRange, d.outputRangeInverted);
                d.updatePlainRangeFlags();
                return d;
            }

            /** The input range with its flag, as the node graph's ranges carry it. */
            vantra::ParameterRange getInputRange() const    { return { inputRange, inputRangeInverted }; }

            juce::String label;
            juce::String textMode { "NormalizedPercentage" };
            bool useMidPositionAsZero = false;
            juce::NormalisableRange<double> inputRange { 0.0, 1.0 };
            bool inputRangeInverted = false;
            bool inputIsPlainRange = true;
            juce::NormalisableRange<double> outputRange { 0.0, 1.0 };
            bool outputRangeInverted = false;
            bool outputIsPlainRange = true;
        };

        /** The target settings of the matrix by target id, the defaults of new connections,
            and the broadcaster that announces a change of one (an empty id: of any).

            A script writes the settings on its own thread while the editor reads them on the
            message thread: every read hands out a copy taken under the lock, every write
            replaces under it. Not for the audio thread.
        */
        struct Properties
        {
            /** The settings a new connection of a target starts with (see addConnection()). */
            struct ConnectionDefaults
            {
                float intensity = 0.0f;
                int mode = 4;

                /** The intensity is a 0 ... 1 amount already, not a value of the target's
                    input range.
                */
                bool intensityIsNormalised = false;
            };

            using DefaultsMap = std::map<juce::String, ConnectionDefaults>;
            using TargetMap = std::map<juce::String, TargetData>;

            /** Announces that the settings of a target changed. */
            void sendTargetChange (const juce::String& targetId)
            {
                targetBroadcaster.sendMessage (juce::sendNotificationAsync, this, targetId);
            }

            /** A copy of the settings of a target, or nothing when none are stored. */
            std::optional<TargetData> getTargetData (const juce::String& targetId) const
            {
                const juce::ScopedLock sl (lock);
                auto it = targets.find (targetId);
                return it != targets.end() ? std::optional<TargetData> (it->second) : std::nullopt;
            }

            /** Stores the settings of a target (without announcing them). */
            void setTargetData (const juce::String& targetId, const TargetData& data)
            {
                const juce::ScopedLock sl (lock);
                targets[targetId] = data;
            }

            /** A copy of the stored defaults of a target, or nothing. */
            std::optional<ConnectionDefaults> getConnectionDefaults (const juce::String& targetId) const
            {
                const juce::ScopedLock sl (lock);
                auto it = connectionDefaults.find (targetId);
                return it != connectionDefaults.end() ? std::optional<ConnectionDefaults> (it->second) : std::nullopt;
            }

            /** Stores the defaults of a target. */
            void setConnectionDefaults (const juce::String& targetId, const ConnectionDefaults& defaults)
            {
                const juce::ScopedLock sl (lock);
                connectionDefaults[targetId] = defaults;
            }

            /** A copy of every target's defaults. */
            DefaultsMap getAllConnectionDefaults() const
            {
                const juce::ScopedLock sl (lock);
                return connectionDefaults;
            }

            /** Replaces every default and every target setting at once; the old maps are freed
                after the lock is left.
            */
            void replaceAll (DefaultsMap newDefaults, TargetMap newTargets)
            {
                {
                    const juce::ScopedLock sl (lock);
                    connectionDefaults.swap (newDefaults);
                    targets.swap (newTargets);
                }
            }

            /** Removes every default and every target setting. */
            void clear()    { replaceAll ({}, {}); }

            /** Whether a script or the matrix editor may select a source (on from the start). */
            std::atomic<bool> selectableSources { true };
            LambdaBroadcaster<Properties*, juce::String> targetBroadcaster;

        private:
            mutable juce::CriticalSection lock;
            DefaultsMap connectionDefaults;
            TargetMap targets;
        };

        /** The first connection of the source (and, unless the target id is empty, of the
            target), or an invalid tree.
        */
        inline juce::ValueTree getConnection (const juce::ValueTree& matrixData, int sourceIndex, const juce::String& targetId)
        {
            for (auto c : matrixData)
                if ((int) c[SourceIndex] == sourceIndex && (targetId.isEmpty() || c[TargetId].toString() == targetId))
                    return c;

            return {};
        }

        /** The intensity and mode a new connection starts with. */
        struct NewConnection
        {
            double intensity = 1.0;
            int mode = 0;
        };

        /** Adds a connection of the source to the target, or returns the one there unchanged. A
            free slot of the target (source -1) is taken before a new connection is appended;
            a source of -1 always appends one. The connection gets the given intensity and mode.
        */
        inline juce::ValueTree addConnection (juce::ValueTree matrixData, const juce::String& targetId, int sourceIndex,
                                              juce::UndoManager* um = nullptr, NewConnection settings = {})
        {
            if (sourceIndex != -1)
            {
                if (auto existing = getConnection (matrixData, sourceIndex, targetId); existing.isValid())
                    return existing;

                for (auto c : matrixData)
                {
                    if ((int) c[SourceIndex] == -1 && (targetId.isEmpty() || c[TargetId].toString() == targetId))
                    {
                        c.setProperty (Mode, settings.mode, um);
                        c.setProperty (SourceIndex, sourceIndex, um);
                        c.setProperty (Intensity, settings.intensity, um);
                        c.setProperty (AuxIndex, -1.0, um);
                        c.setProperty (AuxIntensity, 0.0, um);
                        c.setProperty (Inverted, false, um);
                        return c;
                    }
                }
            }

            juce::ValueTree c (Connection);
            c.setProperty (TargetId, targetId, nullptr);
            c.setProperty (Mode, settings.mode, nullptr);
            c.setProperty (SourceIndex, sourceIndex, nullptr);
            c.setProperty (Intensity, settings.intensity, nullptr);
            c.setProperty (AuxIndex, -1.0, nullptr);
            c.setProperty (AuxIntensity, 0.0, nullptr);
            c.setProperty (Inverted, false, nullptr);
            matrixData.appendChild (c, um);
            return c;
        }

        /** Removes the first connection of the source to the target; true when there was one. */
        inline bool removeConnection (juce::ValueTree matrixData, const juce::String& targetId, int sourceIndex,
                                      juce::UndoManager* um = nullptr)
        {
            for (int i = 0; i < matrixData.getNumChildren(); ++i)
            {
                auto c = matrixData.getChild (i);

                if (c[TargetId].toString() == targetId && (int) c[SourceIndex] == sourceIndex)
                {
                    matrixData.removeChild (i, um);
                    return true;
                }
            }

            return false;
        }

        /** Removes the last connection of the target; true when there was one. */
        inline bool removeLastConnection (juce::ValueTree matrixData, const juce::String& targetId, juce::UndoManager* um = nullptr)
        {
            for (int i = matrixData.getNumChildren(); --i >= 0;)
            {
                if (matrixData.getChild (i)[TargetId].toString() == targetId)
                {
                    matrixData.removeChild (i, um);
                    return true;
                }
            }

            return false;
        }

        /** Removes every connection of the target, or every connection when the id is empty. */
        inline void removeAllConnections (juce::ValueTree matrixData, const juce::String& targetId, juce::UndoManager* um = nullptr)
        {
            for (int i = matrixData.getNumChildren(); --i >= 0;)
                if (targetId.isEmpty() || matrixData.getChild (i)[TargetId].toString() == targetId)
                    matrixData.removeChild (i, um);
        }

        /** The source index of a modulation drag description, or -1 for anything else. */
        inline int getDragSourceIndex (const juce::var& dragDescription)
        {
            if (dragDescription.getProperty ("Type", {}).toString() == "ModulationDrag")
                return (int) dragDescription.getProperty ("SourceIndex", -1);

            return -1;
        }

        /** Puts a target list in natural order, with "No connection" (when it is there) first. */
        inline void sortTargetList (juce::StringArray& targets)
        {
            targets.sortNatural();

            const int index = targets.indexOf (noConnection);

            if (index > 0)
                targets.move (index, 0);
        }

        //==============================================================================
        /** The state of a control during a modulation drag, as the matrix editor numbers it;
            stored unchanged as the control's "modulationDragState" property.
        */
        using DragTargetType = int;

        /** Which targets fillModTargetList() collects. */
        enum TargetType
        {
            AllTargets = 0,
            ModulatorTargets,
            ScriptComponentTargets
        };

        /** Adds the matrix targets of the controller's module tree that the list lacks: the
            target ids of its matrix modulators and the "matrixTargetId"s of the interface
            script's controls (as the type asks), then sorts it with sortTargetList().
        */
        void fillModTargetList (MainController* mc, juce::StringArray& list, TargetType type);

        /** Appends the ids of the matrix sources of the first global modulator container, in
            their order; nothing without a container.
        */
        void fillModSourceList (MainController* mc, juce::StringArray& list);

        /** 0 for an empty id, 1 for the target id of a matrix modulator, 2 for anything else. */
        int getTargetState (MainController* mc, const juce::String& targetId);

        /** The intensity and mode a new connection of the target gets: the defaults that the
            first global modulator container stores for the target (an intensity of the target's
            range is normalised with its settings, and centred for a bipolar target), else
            what the module of that id modulates: gain and raw modulators scale at full
            intensity (mode 0), the others add at zero intensity (mode 2); else intensity 0
            in mode 4.
        */
        NewConnection getNewConnectionSettings (MainController* mc, const juce::String& targetId);

        /** addConnection() with the settings of getNewConnectionSettings(), through the
            controller's control undo manager.
        */
        juce::ValueTree addConnection (juce::ValueTree matrixData, MainController* mc, const juce::String& targetId, int sourceIndex);
    } // namespace Helpers
} // namespace MatrixIds

} // namespace kobu
