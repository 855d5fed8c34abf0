#pragma once

// A front-end processor whose interface script declares its controls in the stored interface
// description, some of them marked as plug-in parameters.

#include "FrontendTestHelpers.h"

#include "plugin/ScriptedControlAudioParameter.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/components/ScriptComponent.h"
#include "support/MessageLoop.h"

#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>

namespace kobu::test::scriptedParameterTest
{
    /** The interface: "Freq" (20 ... 20000 Hz, middle 1000, group "Tone"), "Plain" (not a
        parameter), "Switch" (a button named "Power" for the host), a label, and "Amount"
        (0 ... 10 in steps of 1, group "Tone").
    */
    inline juce::String getInterfaceDescription()
    {
        return R"(<UIData>
  <ContentProperties DeviceType="Desktop">
    <Component type="ScriptSlider" id="Freq" x="0" y="0" min="20" max="20000" stepSize="0" middlePosition="1000"
               suffix="Hz" isPluginParameter="1" pluginParameterGroup="Tone"/>
    <Component type="ScriptSlider" id="Plain" x="0" y="50"/>
    <Component type="ScriptButton" id="Switch" x="0" y="100" isPluginParameter="1" pluginParameterName="Power"/>
    <Component type="ScriptLabel" id="Caption" x="0" y="150" isPluginParameter="1"/>
    <Component type="ScriptSlider" id="Amount" x="0" y="200" min="0" max="10" stepSize="1"
               middlePosition="20" isPluginParameter="1" pluginParameterGroup="Tone"/>
  </ContentProperties>
</UIData>)";
    }

    /** The script finds its controls by name; "onControl" counts nothing itself (the
        processor counts the runs).
    */
    inline juce::String getScript()
    {
        return "Content.makeFrontInterface(900, 600);\n"
               "const var Freq = Content.getComponent(\"Freq\");\n"
               "function onNoteOn()\n{\n}\n"
               "function onNoteOff()\n{\n}\n"
               "function onController()\n{\n}\n"
               "function onTimer()\n{\n}\n"
               "function onControl(component, value)\n{\n    Globals.recordThread();\n}\n";
    }

    /** The product's module tree with that interface in place of the product's (and the
        script, when one is given, in place of getScript(); the description, when one is
        given, in place of getInterfaceDescription()).
    */
    inline juce::ValueTree makeTree (const juce::String& script = getScript(),
                                     const juce::String& interfaceDescription = getInterfaceDescription())
    {
        auto tree = readProductModuleTree();
        auto midiChain = tree.getChildWithName ("ChildProcessors").getChildWithProperty ("Type", "MidiProcessorChain");
        auto interfaceScript = midiChain.getChildWithName ("ChildProcessors").getChildWithProperty ("ID", "Interface");

        interfaceScript.setProperty ("Script", script, nullptr);
        interfaceScript.removeChild (interfaceScript.getChildWithName ("UIData"), nullptr);

        auto xml = juce::XmlDocument::parse (interfaceDescription);
        interfaceScript.addChild (juce::ValueTree::fromXml (*xml), -1, nullptr);
        return tree;
    }

    /** The threads that ran the interface's "onControl" ("Globals.recordThread()"). */
    struct ControlThreads
    {
        bool contains (juce::Thread::ThreadID id) const
        {
            const std::lock_guard<std::mutex> sl (lock);
            return ids.count (id) > 0;
        }

        size_t size() const
        {
            const std::lock_guard<std::mutex> sl (lock);
            return ids.size();
        }

        mutable std::mutex lock;
        std::set<juce::Thread::ThreadID> ids;
    };

    inline std::shared_ptr<ControlThreads> recordControlThreads (MainController& mc)
    {
        auto threads = std::make_shared<ControlThreads>();

        mc.getGlobalVariableObject()->setMethod ("recordThread", [threads] (const juce::var::NativeFunctionArgs&)
        {
            const std::lock_guard<std::mutex> sl (threads->lock);
            threads->ids.insert (juce::Thread::getCurrentThreadId());
            return juce::var();
        });

        return threads;
    }

    /** The scripted parameter of that id. */
    inline ScriptedControlAudioParameter& findParameter (juce::AudioProcessor& p, const juce::String& id)
    {
        for (auto* parameter : p.getParameters())
            if (auto* sp = dynamic_cast<ScriptedControlAudioParameter*> (parameter); sp != nullptr && sp->getParameterID() == id)
                return *sp;

        throw std::runtime_error ("no parameter " + id.toStdString());
    }
} // namespace kobu::test::scriptedParameterTest
