// Presets as script objects: a preset turned into an object and an object applied to a
// preset, with the stored data of complex-data controls unpacked and packed, and the test
// report that checks both ways.

#include "scripting/api/ScriptUserPresetHandler.h"

#include "complexdata/ComplexDataBase64.h"
#include "core/presets/CustomAutomationData.h"
#include "core/presets/ModuleStateManager.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "update/ValueTreeHelpers.h"

namespace kobu
{

namespace
{
    /** The tree of the interface values: under "InterfaceData" in a host state. */
    juce::ValueTree presetContentTree (const juce::ValueTree& preset)
    {
        // A host state nests the values two levels deep, other presets keep "Content" directly
        // below the root. A missing level gives an invalid tree, which callers can loop over
        // without a check. The result refers to the same data as the preset, so changing it
        // changes the preset.
        if (preset.hasType ("ControlData"))
            return preset.getChildWithName ("InterfaceData").getChildWithName ("Content");

        return preset.getChildWithName ("Content");
    }

    // The parts that are converted as whole trees, in the order applyPresetObject() appends them.
    // "Content" is not among them because its controls are converted one by one.
    const char* const presetObjectParts[] = { "Modules", "MidiAutomation", "MPEData" };

    /** The stored "data" of a complex-data control in its script form. A text that does not
        decode holds no bytes: no table (undefined) and a pack without sliders ([]).
    */
    juce::var unpackPresetData (const juce::String& componentType, const juce::var& stored)
    {
        const auto text = stored.toString();

        // A waveform stores a reference as text, which needs no decoding. Only the empty one is
        // turned into undefined, and packPresetData() turns that back into the empty text.
        if (componentType == "ScriptAudioWaveform")
            return text.isEmpty() ? juce::var::undefined() : juce::var (text);

        if (componentType != "ScriptTable" && componentType != "ScriptSliderPack")
            return juce::var::undefined();

        if (text.isEmpty())
            return juce::var::undefined();

        juce::MemoryBlock mb;

        // Whatever a failed decode left in the block is dropped, so that broken text cannot show
        // up as half a table.
        if (! ComplexDataBase64::decode (text, mb))
            mb.reset();

        // A table without bytes has no points to show; a pack without bytes is an empty list.
        if (componentType == "ScriptTable" && mb.getSize() == 0)
            return juce::var::undefined();

        const auto* floats = static_cast<const float*> (mb.getData());
        juce::Array<juce::var> result;

        if (componentType == "ScriptTable")
        {
            // Each point takes three floats and an incomplete last one is left out: 28 bytes are 7
            // floats, which give the points at 0 and 3, and the seventh float is ignored.
            for (size_t i = 0; i + 3 <= mb.getSize() / sizeof (float); i += 3)
                result.add (juce::Array<juce::var> { (double) floats[i], (double) floats[i + 1], (double) floats[i + 2] });
        }
        else
        {
            // The division rounds down, so 10 bytes give two values and the last two bytes are not
            // read.
            for (size_t i = 0; i < mb.getSize() / sizeof (float); ++i)
                result.add ((double) floats[i]);
        }

        return result;
    }

    /** The script form of "data" back in its stored text form; anything but an array of a
        table or a pack is the empty text.
    */
    juce::var packPresetData (const juce::String& componentType, const juce::var& value)
    {
        // A waveform without a file reads as undefined: it goes back as no reference, not as
        // a file named "undefined".
        if (componentType == "ScriptAudioWaveform")
            return value.isUndefined() || value.isVoid() ? juce::String() : value.toString();

        // Null for anything but an array, which includes the undefined that unpackPresetData()
        // returns for a table without points. Such a value is stored as the empty text.
        auto* elements = value.getArray();

        if (elements == nullptr || (componentType != "ScriptTable" && componentType != "ScriptSliderPack"))
            return juce::String();

        juce::Array<float> floats;

        for (const auto& e : *elements)
        {
            if (componentType == "ScriptSliderPack")
            {
                // Script numbers are narrowed to 32-bit floats, the width that unpackPresetData()
                // reads.
                floats.add ((float) (double) e);
            }
            else if (auto* point = e.getArray())
            {
                // Writes exactly three floats per point, so that the following points stay
                // aligned. [0.5, 1] is stored as 0.5, 1, 0, and a fourth number is ignored. An
                // element of a table that is no array adds nothing.
                for (int i = 0; i < 3; ++i)
                    floats.add (i < point->size() ? (float) (double) point->getReference (i) : 0.0f);
            }
        }

        // The size is in bytes: two table points are 6 floats, or 24 bytes.
        return ComplexDataBase64::encode (juce::MemoryBlock (floats.begin(), (size_t) floats.size() * sizeof (float)));
    }
} // namespace

// Looks up one figure by name and returns it as text, so that an unknown name or a missing handler
// can answer "unknown" in the same form.
juce::String ScriptUserPresetHandler::collectTestStatistic (const juce::String& name)
{
    auto* h = getHandler();
    auto* mc = getMainController();
    auto* processor = getScriptProcessor();
    auto* content = processor != nullptr ? processor->getScriptingContent() : nullptr;

    if (h == nullptr || mc == nullptr || content == nullptr)
        return "unknown";

    if (name == "allComponents")
        return juce::String (content->getNumComponents());

    if (name == "saveInPreset")
    {
        int numSaved = 0;

        for (int i = 0; i < content->getNumComponents(); ++i)
            if (auto* c = content->getComponent (i); c != nullptr && (bool) c->getPropertyValue ("saveInPreset"))
                ++numSaved;

        return juce::String (numSaved);
    }

    if (name == "automationID")
        return juce::String (h->getNumCustomAutomationData());

    if (name == "moduleStates")
        return juce::String (mc->getModuleStateManager().getNumStoredModules());

    return "unknown";
}

// Builds the report as one text and returns an empty one when the handler, controller or content
// is missing. With a custom data model this is not a pure query, because the test restores data
// into the running plugin.
juce::String ScriptUserPresetHandler::createTestReport()
{
    auto* h = getHandler();
    auto* mc = getMainController();
    auto* processor = getScriptProcessor();
    auto* content = processor != nullptr ? processor->getScriptingContent() : nullptr;

    if (h == nullptr || mc == nullptr || content == nullptr)
        return {};

    auto& states = mc->getModuleStateManager();
    // One flag feeds both the model line and the automation line of the statistics.
    const auto isCustom = h->isUsingCustomDataModel();

    juce::String report;
    report << "| ====================== USER PRESET TEST ================== |\n";
    report << "| Stats: isCustomModel: " << (isCustom ? "true" : "false") << "\n";
    report << "|        isCustomAutomation: " << (isCustom ? "true" : "false") << "\n";
    report << "|        numSaveInPreset: " << collectTestStatistic ("saveInPreset") << "\n";
    report << "|        totalComponents: " << collectTestStatistic ("allComponents") << "\n";
    report << "|        automationSlots: " << collectTestStatistic ("automationID") << "\n";
    report << "|        moduleStates: " << collectTestStatistic ("moduleStates") << "\n";
    report << "| ========================================================== |\n";
    report << "Testing persistency of connected components...\n";

    for (int i = 0; i < content->getNumComponents(); ++i)
    {
        auto* c = content->getComponent (i);
        auto* connected = c != nullptr ? c->getConnectedProcessor() : nullptr;

        if (connected == nullptr)
            continue;

        // The value of such a control is not stored with the preset, although it drives a
        // processor.
        if (! (bool) c->getPropertyValue ("saveInPreset"))
            report << "WARNING: " << c->getName().toString() << " is connected to a processor but does not have saveInPreset enabled\n";

        // A processor found here would be restored twice, once by its module state and once
        // through the value of the control. The stored module may be gone, in which case its
        // pointer is null and matches nothing.
        for (int s = 0; s < states.getNumStoredModules(); ++s)
            if (auto* stored = states.getStoredModule (s); stored != nullptr && stored->module.get() == connected)
                report << "WARNING: " << c->getName().toString() << " is connected to a processor that is restored with a module state.\n";
    }

    report << "...OK\n";

    if (isCustom)
    {
        report << "Test custom data consistency...\n";

        // Saves, restores what was saved and saves again; a consistent pair of script functions
        // gives the same data both times. The order matters, since the second save has to see the
        // result of the restore.
        const auto first = createCustomData ("test_save");
        restoreCustomData (first);
        const auto second = createCustomData ("test_save");

        // Two vars with objects are equal only if they refer to the same object, so the contents
        // are compared as text. Fifteen decimal places keep small numeric differences visible, and
        // a different order of members counts as a difference too.
        if (juce::JSON::toString (first, false, 15) != juce::JSON::toString (second, false, 15))
            report << "WARNING: Data inconsistency detected\n";

        report << "...OK\n";
    }

    if (states.getNumStoredModules() > 0)
    {
        report << "| ============== Module State Information ================== |\n";
        // Exported once for all modules; the loop picks the entry of each by its ID.
        const auto stored = states.exportAsValueTree();

        for (int s = 0; s < states.getNumStoredModules(); ++s)
        {
            if (auto* entry = states.getStoredModule (s))
            {
                report << "Module State for " << entry->moduleId << "\n";
                const auto state = stored.getChildWithProperty ("ID", entry->moduleId);
                // A document with its UTF-8 header, lines wrapped at 60 characters and ended
                // with a line feed.
                juce::XmlElement::TextFormat format;
                format.newLineChars = "\n";
                report << state.toXmlString (format) << "\n";
            }
        }

        report << "| ========================================================== |\n";
    }

    return report;
}

//==============================================================================
juce::var ScriptUserPresetHandler::convertPresetToObject (const juce::ValueTree& preset, bool unpack)
{
    // The var takes ownership of the object at once, so the plain pointer stays valid for as long
    // as result exists.
    auto* o = new juce::DynamicObject();
    juce::var result (o);

    // Only a host state gets the fallback "0.0.0"; another preset without a version gets an empty
    // text. applyPresetObject() does not read this member back, its result keeps the version of
    // the preset it was given.
    if (preset.hasType ("ControlData") && ! preset.hasProperty ("Version"))
        o->setProperty ("version", "0.0.0");
    else
        o->setProperty ("version", preset.getProperty ("Version").toString());

    juce::Array<juce::var> controls;

    for (const auto& child : presetContentTree (preset))
    {
        auto* control = new juce::DynamicObject();
        const auto type = child.getProperty ("type").toString();

        for (int i = 0; i < child.getNumProperties(); ++i)
        {
            const auto name = child.getPropertyName (i);
            auto value = child.getProperty (name);

            // Arrays and objects are stored as text behind a four-letter mark: "JSON[1,2]" is cut
            // to "[1,2]" and parsed into an array. Without unpack the script sees the stored text
            // itself.
            if (unpack && name.toString() == "value" && value.toString().startsWith ("JSON"))
                value = juce::JSON::parse (value.toString().substring (4));
            else if (unpack && name.toString() == "data")
                value = unpackPresetData (type, value);

            control->setProperty (name, value);
        }

        controls.add (juce::var (control));
    }

    o->setProperty ("Content", controls);

    for (auto* part : presetObjectParts)
    {
        const auto tree = preset.getChildWithName (part);
        // A part the preset does not have becomes an empty object, so a script can access all
        // three without a check.
        o->setProperty (part, tree.isValid() ? valuetree::Helpers::toJSON (tree) : juce::var (new juce::DynamicObject()));
    }

    return result;
}

// Returns a changed copy and leaves the given preset as it is. The controls and the three parts
// are replaced, not merged: what the object leaves out is gone from the result. Other properties
// and children are kept.
juce::ValueTree ScriptUserPresetHandler::applyPresetObject (const juce::ValueTree& preset, const juce::var& object, bool unpack)
{
    // Assigning a ValueTree only shares it, so without a deep copy the edits below would reach the
    // caller's preset.
    auto copy = preset.createCopy();
    auto content = presetContentTree (copy);

    // Happens before the object is looked at, so an object without a "Content" array leaves a
    // preset without controls.
    content.removeAllChildren (nullptr);

    if (auto* elements = object["Content"].getArray())
    {
        for (const auto& element : *elements)
        {
            juce::ValueTree control ("Control");

            // An element that is no object still adds a "Control" without properties, which keeps
            // the number of controls equal to the number of elements.
            if (auto* members = element.getDynamicObject())
            {
                // The component type decides the form of "data", wherever it stands.
                const auto type = element["type"].toString();

                for (const auto& nv : members->getProperties())
                {
                    auto value = nv.value;

                    // Done whatever unpack says, since a tree property has to hold such a value as
                    // text. The mark in front is what convertPresetToObject() recognises. Plain
                    // numbers and strings are stored unchanged.
                    if (nv.name.toString() == "value" && (value.isArray() || value.isObject()))
                        value = "JSON" + juce::JSON::toString (value, false, 15);
                    else if (unpack && nv.name.toString() == "data")
                        value = packPresetData (type, value);

                    control.setProperty (nv.name, value, nullptr);
                }
            }

            // Without a content tree in the preset the controls have nowhere to go and are
            // dropped.
            if (content.isValid())
                content.appendChild (control, nullptr);
        }
    }

    // All old parts go before the first new one is added, so that none appears twice and the new
    // ones stand at the end in the order of the list.
    for (auto* part : presetObjectParts)
    {
        const auto existing = copy.getChildWithName (part);

        if (existing.isValid())
            copy.removeChild (existing, nullptr);
    }

    for (auto* part : presetObjectParts)
    {
        // A member that is missing or is no object gives an empty tree of that name, so the result
        // has all three parts.
        const auto member = object[part];
        copy.appendChild (member.isObject() && ! member.isArray() ? valuetree::Helpers::fromJSON (member, part, false)
                                                                  : juce::ValueTree (part), nullptr);
    }

    return copy;
}

} // namespace kobu
