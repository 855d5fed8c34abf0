#pragma once

#include "frontend/controller/threading/LambdaBroadcaster.h"
#include "identifiers/SharedIdentifiers.h"
#include "nodegraph/ranges/RangeHelpers.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>

namespace kobu
{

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
            base value (input) and the range it modulates (output).
        */
        struct TargetData
        {
            /** A range is plain when it is 0 ... 1 without interval or skew: no mapping. */
            static bool isPlainRange (const juce::NormalisableRange<double>& r) noexcept
            {
                return r.start == 0.0 && r.end == 1.0 && r.interval == 0.0 && r.skew == 1.0 && ! r.symmetricSkew;
            }

            /** Reads the settings a script passes: "mode" (the text mode, "NormalizedPercentage"
                when missing), "InputRange" and "OutputRange" (range objects of any id set) and
                "UseMidPositionAsZero". A missing range stays 0 ... 1.
            */
            static TargetData fromJSON (const juce::var& properties)
            {
                TargetData d;
                d.textMode = properties.getProperty ("mode", "NormalizedPercentage").toString();
                d.useMidPositionAsZero = (bool) properties.getProperty ("UseMidPositionAsZero", false);

                const auto readRange = [&properties] (const char* key, juce::NormalisableRange<double>& target)
                {
                    const auto object = properties.getProperty (key, {});

                    if (object.getDynamicObject() != nullptr)
                        target = vantra::RangeHelpers::getDoubleRangeFromObject (object, vantra::RangeHelpers::getIdSetOf (object)).range;
                };

                readRange ("InputRange", d.inputRange);
                readRange ("OutputRange", d.outputRange);
                d.inputIsPlainRange = isPlainRange (d.inputRange);
                d.outputIsPlainRange = isPlainRange (d.outputRange);
                return d;
            }

            juce::String label;
            juce::String textMode { "NormalizedPercentage" };
            bool useMidPositionAsZero = false;
            juce::NormalisableRange<double> inputRange { 0.0, 1.0 };
            juce::NormalisableRange<double> outputRange { 0.0, 1.0 };
            bool inputIsPlainRange = true;
            bool outputIsPlainRange = true;
        };

        /** The target settings of the matrix by target id, and the broadcaster that announces a
            change of one (an empty id: of any). Message thread.
        */
        struct Properties
        {
            /** Announces that the settings of a target changed. */
            void sendTargetChange (const juce::String& targetId)
            {
                targetBroadcaster.sendMessage (juce::sendNotificationAsync, this, targetId);
            }

            /** The settings of a target, or null when none are stored. */
            const TargetData* getTargetData (const juce::String& targetId) const
            {
                auto it = targets.find (targetId);
                return it != targets.end() ? &it->second : nullptr;
            }

            std::map<juce::String, TargetData> targets;
            bool selectableSources = false;
            LambdaBroadcaster<Properties*, juce::String> targetBroadcaster;
        };

        /** Adds a connection of the source to the target (or returns the one there). */
        inline juce::ValueTree addConnection (juce::ValueTree matrixData, const juce::String& targetId, int sourceIndex,
                                              juce::UndoManager* um = nullptr)
        {
            for (auto c : matrixData)
                if (c[TargetId].toString() == targetId && (int) c[SourceIndex] == sourceIndex)
                    return c;

            juce::ValueTree c (Connection);
            c.setProperty (SourceIndex, sourceIndex, nullptr);
            c.setProperty (TargetId, targetId, nullptr);
            c.setProperty (Intensity, 1.0, nullptr);
            c.setProperty (Mode, 0, nullptr);
            c.setProperty (Inverted, false, nullptr);
            c.setProperty (AuxIndex, -1, nullptr);
            c.setProperty (AuxIntensity, 0.0, nullptr);
            matrixData.appendChild (c, um);
            return c;
        }

        /** Removes every connection of the source to the target; true when one was there. */
        inline bool removeConnection (juce::ValueTree matrixData, const juce::String& targetId, int sourceIndex,
                                      juce::UndoManager* um = nullptr)
        {
            bool found = false;

            for (int i = matrixData.getNumChildren(); --i >= 0;)
            {
                auto c = matrixData.getChild (i);

                if (c[TargetId].toString() == targetId && (int) c[SourceIndex] == sourceIndex)
                {
                    matrixData.removeChild (i, um);
                    found = true;
                }
            }

            return found;
        }
    } // namespace Helpers
} // namespace MatrixIds

} // namespace kobu
