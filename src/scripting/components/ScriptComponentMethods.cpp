// The methods that every component offers scripts.

#include "scripting/components/ScriptComponent.h"

#include "scripting/components/ScriptComponentHelpers.h"

namespace kobu::ScriptingApi
{

//==============================================================================
void ScriptComponent::registerBaseMethods()
{
    // The outer lambdas here capture nothing: the object a method is called on arrives as o, and
    // onComponent passes it on as c. The inner ones capture the script's arguments by reference,
    // which works because they run before the call returns.
    registerMethod2 (componentLiterals::set, [] (ApiClass* o, const juce::var& propertyName, const juce::var& v)
    {
        return onComponent (o, [&] (ScriptComponent& c)
        {
            const auto index = findPropertyIndexByName (c, propertyName.toString());

            // An unknown name ends here, before an id is looked up, so a misspelt property changes
            // nothing and the script carries on with undefined.
            if (index < 0)
            {
                c.reportSilently ("the property doesn't exist");
                return juce::var::undefined();
            }

            const auto id = c.getIdFor (index);

            // Noted before the property is set, so code that reacts to the change already finds
            // the id noted.
            c.rememberScriptChangedProperty (id);
            // While the content is still in onInit the property is stored without a notification;
            // after that, each set() asks for one.
            c.setScriptObjectPropertyWithChangeMessage (id, v, c.isContentInOnInit() ? juce::dontSendNotification
                                                                                     : juce::sendNotification);
            return juce::var::undefined();
        });
    });

    registerMethod1 (componentLiterals::get, [] (ApiClass* o, const juce::var& propertyName)
    {
        // The return type is spelled out because the closing "return {}" gives the compiler
        // nothing to deduce it from.
        return onComponent (o, [&] (ScriptComponent& c) -> juce::var
        {
            const auto text = propertyName.toString();
            const auto index = findPropertyIndexByName (c, text);

            if (index >= 0)
                return c.getPropertyValueByIndex (index);

            // A name that is no property id still reads what the component stores under it
            // (its "type" and "id", the properties of a stored interface) or a default.
            if (text.isNotEmpty())
            {
                // The length is in UTF-8 bytes, not characters: "é" is one character but two
                // bytes. Empty text never gets here, since a juce::Identifier can't be made from
                // it.
                const auto id = ScriptNameCache::get ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });

                {
                    // The pointer found below leads into the tree's own storage, so the lock has
                    // to last until the value is copied into the result. The return statement
                    // makes that copy before the lock is released.
                    const juce::ScopedLock sl (*c.propertyLock);

                    // Asking for a pointer tells a missing property from one that is stored with
                    // an empty value; the latter is returned as it is.
                    if (auto* stored = c.propertyTree.getPropertyPointer (id))
                        return *stored;
                }

                // Reached only if the tree holds nothing under the id, so a stored value hides the
                // default.
                if (auto* fallback = c.defaultValues.getVarPointer (id))
                    return *fallback;
            }

            // Empty names end here too. The result is a void var, not the undefined that set()
            // returns.
            c.reportSilently ("Property " + text + " not found.");
            return {};
        });
    });

    registerMethod0 (componentLiterals::getId, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { return juce::var (c.getName().toString()); });
    });

    registerMethod0 (componentLiterals::getValue, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { return c.getValue(); });
    });

    registerMethod1 (componentLiterals::setValue, [] (ApiClass* o, const juce::var& v)
    {
        // The value goes on unconverted, so strings, arrays and objects keep their type. The
        // normalised and undo variants below turn it into a double first.
        return onComponent (o, [&] (ScriptComponent& c) { c.setValue (v); return juce::var::undefined(); });
    });

    registerMethod1 (componentLiterals::setValueNormalized, [] (ApiClass* o, const juce::var& v)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setValueNormalized ((double) v); return juce::var::undefined(); });
    });

    registerMethod1 (componentLiterals::setValueWithUndo, [] (ApiClass* o, const juce::var& v)
    {
        // The change runs as an event of the control undo manager, which holds the old and new
        // values as floats. Without a main controller the call does nothing.
        return onComponent (o, [&] (ScriptComponent& c) { c.setValueWithUndo ((double) v); return juce::var::undefined(); });
    });

    registerMethod0 (componentLiterals::getValueNormalized, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { return juce::var (c.getValueNormalized()); });
    });

    registerMethod2 (componentLiterals::setColour, [] (ApiClass* o, const juce::var& colourId, const juce::var& colour)
    {
        return onComponent (o, [&] (ScriptComponent& c)
        {
            // Maps the script's colour number to a property index: 0 is bgColour, 2 is
            // itemColour2. Scripts pass these numbers, so the order of the list must stay.
            static const int indexes[] = { bgColour, itemColour, itemColour2, textColour };
            const auto which = (int) colourId;

            // The limit must match the length of the list above. Numbers such as -1 or 4 return
            // without a change or a message.
            if (! juce::isPositiveAndBelow (which, 4))
                return juce::var::undefined();

            const juce::ScopedLock sl (*c.propertyLock);

            // The cast to int keeps the low 32 bits and the widening extends the sign: the 64-bit
            // integer 0xFFFF0000 is stored as -65536, whose low 32 bits are still the same colour.
            if (c.propertyTree.isValid())
                c.propertyTree.setProperty (c.getIdFor (indexes[which]), (juce::int64) (int) colour, nullptr);

            return juce::var::undefined();
        });
    });

    // The parameters are called px and py because x and y are the property indexes used in the
    // body; parameters of those names would hide them.
    registerMethod4 (componentLiterals::setPosition, [] (ApiClass* o, const juce::var& px, const juce::var& py, const juce::var& w, const juce::var& h)
    {
        return onComponent (o, [&] (ScriptComponent& c)
        {
            // One lock spans the four writes, so a thread that reads under propertyLock sees the
            // old or the new bounds, not a mix. Listeners of the tree run inside each
            // setProperty(), though: one that hears of the new x still finds the old y.
            const juce::ScopedLock sl (*c.propertyLock);

            if (c.propertyTree.isValid())
            {
                // The casts drop fractions, so 10.7 is stored as 10. Writing a value that is
                // already there triggers no listener.
                c.propertyTree.setProperty (baseId (x), (int) px, nullptr);
                c.propertyTree.setProperty (baseId (y), (int) py, nullptr);
                c.propertyTree.setProperty (baseId (width), (int) w, nullptr);
                c.propertyTree.setProperty (baseId (height), (int) h, nullptr);
            }

            return juce::var::undefined();
        });
    });

    registerMethod1 (componentLiterals::setTooltip, [] (ApiClass* o, const juce::var& t)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setPropertyValueByIndex (tooltip, t.toString(), 0); return juce::var::undefined(); });
    });

    registerMethod1 (componentLiterals::showControl, [] (ApiClass* o, const juce::var& shouldBeVisible)
    {
        return onComponent (o, [&] (ScriptComponent& c)
        {
            // Unlike set(), this asks for the notification during onInit as well.
            c.setScriptObjectPropertyWithChangeMessage (baseId (visible), (bool) shouldBeVisible, juce::sendNotification);
            return juce::var::undefined();
        });
    });

    registerMethod1 (componentLiterals::addToMacroControl, [] (ApiClass* o, const juce::var& macroIndex)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.addToMacroControl ((int) macroIndex); return juce::var::undefined(); });
    });

    registerMethod0 (componentLiterals::getWidth, [] (ApiClass* o)
    {
        // The cast gives the script a whole number whatever type the property is stored as: the
        // text "200" comes back as 200.
        return onComponent (o, [] (ScriptComponent& c) { return juce::var ((int) c.getPropertyValueByIndex (width)); });
    });

    registerMethod0 (componentLiterals::getHeight, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { return juce::var ((int) c.getPropertyValueByIndex (height)); });
    });

    registerMethod1 (componentLiterals::getLocalBounds, [] (ApiClass* o, const juce::var& reduceAmount)
    {
        return onComponent (o, [&] (ScriptComponent& c)
        {
            const auto r = (float) (double) reduceAmount;
            const auto w = (float) (double) c.getPropertyValueByIndex (width);
            const auto h = (float) (double) c.getPropertyValueByIndex (height);

            // The area is relative to the component, so it starts at the margin and not at the
            // component's x and y. The margin comes off both sides: 200 x 100 reduced by 10 gives
            // [10, 10, 180, 80]. Reduced by 60, the height would be -20 and is held at 0, giving
            // [60, 60, 80, 0].
            return juce::var (juce::Array<juce::var> { (double) r, (double) r,
                                                       (double) juce::jmax (0.0f, w - 2.0f * r),
                                                       (double) juce::jmax (0.0f, h - 2.0f * r) });
        });
    });

    registerMethod0 (componentLiterals::getChildComponents, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c)
        {
            juce::Array<juce::var> list;

            // Each var takes a reference to its child, so the components live at least as long as
            // the script keeps the list. The array is a new one; editing it doesn't alter the
            // component's children.
            for (auto& child : c.getChildComponents())
                list.add (juce::var (child.get()));

            return juce::var (list);
        });
    });

    registerMethod0 (componentLiterals::changed, [] (ApiClass* o)
    {
        // Before the content is initialised, changed() only reports that it was skipped. Later, a
        // call made while a run is still pending starts no second run, but the value listener is
        // notified each time.
        return onComponent (o, [] (ScriptComponent& c) { c.changed(); return juce::var::undefined(); });
    });

    registerMethod0 (componentLiterals::getGlobalPositionX, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { return juce::var (c.getGlobalPositionX()); });
    });

    registerMethod0 (componentLiterals::getGlobalPositionY, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { return juce::var (c.getGlobalPositionY()); });
    });

    registerMethod1 (componentLiterals::setControlCallback, [] (ApiClass* o, const juce::var& f)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setControlCallback (f); return juce::var::undefined(); });
    });

    registerMethod0 (componentLiterals::getAllProperties, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c)
        {
            juce::Array<juce::var> names;

            for (auto& n : c.getAllPropertyNames())
                names.add (n);

            return juce::var (names);
        });
    });

    registerMethod1 (componentLiterals::setZLevel, [] (ApiClass* o, const juce::var& level)
    {
        // The level is passed as text, so a number from the script arrives as its digits.
        return onComponent (o, [&] (ScriptComponent& c) { c.setZLevel (level.toString()); return juce::var::undefined(); });
    });

    registerMethod1 (componentLiterals::setKeyPressCallback, [] (ApiClass* o, const juce::var& f)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setKeyPressCallback (f); return juce::var::undefined(); });
    });

    registerMethod1 (componentLiterals::setConsumedKeyPresses, [] (ApiClass* o, const juce::var& keys)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setConsumedKeyPresses (keys); return juce::var::undefined(); });
    });

    registerMethod0 (componentLiterals::loseFocus, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { c.loseFocus(); return juce::var::undefined(); });
    });

    registerMethod0 (componentLiterals::grabFocus, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { c.grabFocus(); return juce::var::undefined(); });
    });

    registerMethod1 (componentLiterals::setLocalLookAndFeel, [] (ApiClass* o, const juce::var& laf)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setLocalLookAndFeel (laf); return juce::var::undefined(); });
    });

    registerMethod0 (componentLiterals::sendRepaintMessage, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { c.sendRepaintMessage(); return juce::var::undefined(); });
    });

    registerMethod2 (componentLiterals::fadeComponent, [] (ApiClass* o, const juce::var& shouldBeVisible, const juce::var& ms)
    {
        // The time is cut to a whole number: 250.9 becomes 250.
        return onComponent (o, [&] (ScriptComponent& c) { c.fadeComponent ((bool) shouldBeVisible, (int) ms); return juce::var::undefined(); });
    });

    registerMethod0 (componentLiterals::updateValueFromProcessorConnection, [] (ApiClass* o)
    {
        // Pulls the connected parameter into the component; with no processor or no parameter
        // connected the value stays. An "enabled" connection to a bypassed processor gives 0.0.
        // The result goes through setValue(), so linked targets and the value listener follow.
        return onComponent (o, [] (ScriptComponent& c) { c.updateValueFromProcessorConnection(); return juce::var::undefined(); });
    });

    registerMethod3 (componentLiterals::setStyleSheetProperty, [] (ApiClass* o, const juce::var& variableId, const juce::var& v, const juce::var& type)
    {
        return onComponent (o, [&] (ScriptComponent& c)
        {
            // Only the id and the type are turned into text; the value keeps the type the script
            // gave it.
            c.setStyleSheetProperty (variableId.toString(), v, type.toString());
            return juce::var::undefined();
        });
    });

    registerMethod1 (componentLiterals::setStyleSheetClass, [] (ApiClass* o, const juce::var& classes)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setStyleSheetClass (classes.toString()); return juce::var::undefined(); });
    });

    registerMethod1 (componentLiterals::setStyleSheetPseudoState, [] (ApiClass* o, const juce::var& states)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setStyleSheetPseudoState (states.toString()); return juce::var::undefined(); });
    });
}

} // namespace kobu::ScriptingApi
