#pragma once

#include "multipage/ui/ApiObject.h"
#include "update/ObjectWithJSONConverter.h"

namespace kobu::multipage
{

/** The script wrapper of one element description, much like a DOM element of a browser.

    An Element holds the description (the very object that the elements built from it hold),
    never a component: a change that must reach the screen is applied to every element that
    shows the description, in all dialogs of the state (ApiObject::updateWithLambda()).

    Properties: "innerText" ("Text"), "id" ("ID"), "value" (the state's value under "ID"),
    "innerHTML" (children built from an HTML text) and "style" (a StyleObject of the "Style"
    declarations). Methods: addEventListener, removeEventListener, appendChild,
    replaceChildren, updateElement, setAttribute and getAttribute (by HTML attribute names).

    Writes of "innerText", "id" and attributes are applied by updateElement(), which a wrapper
    destroyed with such writes pending calls itself; style changes when the style object goes.

    @code
    var box = document.getElementById("box");
    box.innerText = "Hello";
    box.style.color = "red";
    box.updateElement();
    @endcode
*/
class Element : public ApiObject,
                public juce::ObjectWithJSONConverter
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Element>;

    /** The "style" object of an Element: one property per CSS declaration. A changed style
        object writes its declarations back into "Style" when it is destroyed (or update()).
    */
    class StyleObject : public ApiObject
    {
    public:
        StyleObject (State& state, Element& element);
        ~StyleObject() override;

        void setProperty (const juce::Identifier& name, const juce::var& value) override;

        /** Writes the declarations as "Style" ("name:value;" each, without blanks) and
            restyles the elements of the description.
        */
        void update();

        juce::WeakReference<Element> element;
        bool dirty = false;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleObject)
    };

    Element (State& state, const juce::var& infoObject);
    ~Element() override;

    /** The effects of the script properties ("innerText", "id", "value", "innerHTML"), then
        the store; a failing effect raises a script error and stores nothing.
    */
    void setProperty (const juce::Identifier& name, const juce::var& value) override;

    /** Writes the description, not the wrapper's own properties (for JUCE's JSON and for
        the project's JSON writer alike).
    */
    void writeAsJSON (juce::OutputStream& out, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces) override;

    /** Refreshes every element of the description (postInit() again and a new layout). */
    void updateElement();

    /** The element key of an HTML attribute name (empty for an empty name); raises
        "Unknown attribute " and the name for a name that is not an attribute.
    */
    static juce::Identifier getKeyForAttribute (const juce::String& name);

    /** Builds the children of a container element again from its description. */
    static void replaceChildrenInternal (juce::Component* c);

    juce::var infoObject;
    bool needsUpdate = false;

private:
    void registerMethods();
    void setInnerHTML (const juce::var& value);

    JUCE_DECLARE_WEAK_REFERENCEABLE (Element)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Element)
};

} // namespace kobu::multipage
