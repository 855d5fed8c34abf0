#pragma once

// The interface and the host's side of the tests of the order of a host's sets.

#include "ScriptedParameterTestHelpers.h"

#include <functional>
#include <mutex>
#include <vector>

namespace kobu::test
{

namespace hostSetOrderTest
{
    /** "Effect" (1 ... 9, a network's number as a slot's chooser has it) and "Knob" (0 ... 1). */
    inline juce::String getInterfaceDescription()
    {
        return R"(<UIData>
  <ContentProperties DeviceType="Desktop">
    <Component type="ScriptSlider" id="Effect" x="0" y="0" min="1" max="9" stepSize="1" isPluginParameter="1"/>
    <Component type="ScriptSlider" id="Knob" x="0" y="50" min="0" max="1" stepSize="0" isPluginParameter="1"/>
  </ContentProperties>
</UIData>)";
    }

    /** A new effect gives the knob its default, 0.5 (the ninth effect 0); the knob's callback
        tells the test.
    */
    inline juce::String getScript()
    {
        return "Content.makeFrontInterface(900, 600);\n"
               "const var Effect = Content.getComponent(\"Effect\");\n"
               "const var Knob = Content.getComponent(\"Knob\");\n"
               "function onNoteOn()\n{\n}\n"
               "function onNoteOff()\n{\n}\n"
               "function onController()\n{\n}\n"
               "function onTimer()\n{\n}\n"
               "function onControl(component, value)\n{\n"
               "    if (component == Effect)\n"
               "        Knob.setValue(value == 9 ? 0.0 : 0.5);\n"
               "    else\n"
               "        Globals.knobCallback(value);\n"
               "}\n";
    }

    /** The normalised host values of the effects numbered 3 and 9. */
    constexpr float thirdEffect = 0.25f, ninthEffect = 1.0f;

    /** What the host learns of a parameter: the values it is told, on whichever thread. */
    struct HostSide : public juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float newValue) override
        {
            {
                const std::lock_guard<std::mutex> sl (lock);
                values.push_back (newValue);
            }

            if (onReport)
                onReport (newValue);
        }

        void parameterGestureChanged (int, bool) override {}

        std::vector<float> getValues() const
        {
            const std::lock_guard<std::mutex> sl (lock);
            return values;
        }

        bool hasHeard (float value) const
        {
            for (auto v : getValues())
                if (std::abs (v - value) < 1.0e-6f)
                    return true;

            return false;
        }

        std::function<void (float)> onReport;
        mutable std::mutex lock;
        std::vector<float> values;
    };
} // namespace hostSetOrderTest

} // namespace kobu::test
