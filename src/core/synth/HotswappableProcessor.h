#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

class Processor;

/** The interface of a module whose processing is a replaceable unit chosen by name at run
    time: the effect slot and the modules that host one compiled network each. Scripts,
    interface components and the module-tree builder reach such a module through it.

    The interface is mixed into a module class and is never destroyed through itself: the
    implementing module destroys it.

    @code
    if (auto* h = dynamic_cast<HotswappableProcessor*> (module))
        if (h->getModuleList().contains ("Reverb"))
            h->setEffect ("Reverb", false);
    @endcode
*/
class HotswappableProcessor
{
public:
    /** The values, by the names of a unit's parameters, that a unit loaded now starts with in
        place of its own defaults.
    */
    using StartValues = juce::NamedValueSet;

    /** Loads the unit with this name; true when a unit is loaded afterwards. */
    virtual bool setEffect (const juce::String& name, bool synchronously) = 0;

    /** Loads the unit with this name as setEffect() does; a unit that is loaded now starts
        with the values (before it plays, where the module can do that), the one that is loaded
        already keeps its own. Here: setEffect(), then each value set on the unit's attribute
        of that name (getUnitModule()), a name the unit does not have left out.
    */
    virtual bool setEffectWithStartValues (const juce::String& name, const StartValues& values);

    /** Exchanges the loaded units of two modules; false (and nothing changed) when the other
        module cannot take part.
    */
    virtual bool swap (HotswappableProcessor* other) = 0;

    /** Unloads the current unit: setEffect with an empty name, not synchronously. */
    virtual void clearEffect()                                  { setEffect ({}, false); }

    /** The names of the loadable units, in the order the module offers them. */
    virtual juce::StringArray getModuleList() const = 0;

    /** The module itself. */
    virtual const Processor* asProcessor() const = 0;
    virtual Processor* asProcessor() = 0;

    /** The module whose attributes are the loaded unit's parameters: the module itself here. */
    virtual Processor* getUnitModule()                          { return asProcessor(); }

    /** The name of the loaded unit. */
    virtual juce::String getCurrentEffectId() const = 0;

    /** One object per parameter of the loaded unit ("text", "min", "max", "stepSize",
        "middlePosition", "defaultValue"; a host of compiled networks adds "label" and
        "hasKnob").
    */
    virtual juce::var getParameterProperties() const = 0;

    /** Unloads the unit and lets go of what the module keeps for it: what the clear of the
        module tree does to such a module before the modules go. Nothing by default.
    */
    virtual void resetHardcodedEffect() {}

    /** True when setEffect() changes the unit while voices play without a click or a gap of
        its own (the module fades from the old unit to the new one): a caller need not silence
        the voices first. False by default.
    */
    virtual bool exchangesWhilePlaying() const                  { return false; }

protected:
    HotswappableProcessor() = default;
    virtual ~HotswappableProcessor() = default;
};

} // namespace kobu
