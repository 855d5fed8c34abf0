#pragma once

#include "tools/debug/DebugInformationBase.h"

#include <functional>

namespace kobu
{

/** A watch-table entry with a kind: its type text is the kind's name and its insert text is
    its name.

    Besides the object's own popup, a row offers a graph of numeric data (a buffer, a list of
    numbers) and a JSON view of objects and arrays. The engine includes no GUI code: the
    editor installs the functions that make those components (setPopupCreators) when it
    starts, and without them no such popup appears.
*/
class DebugInformation : public DebugInformationBase
{
public:
    /** The kinds of entries, with the type texts of getTextForTypeName. */
    enum Type
    {
        RegisterVariable = 0,   // "Register"
        Variables,              // "Variable"
        Constant,               // "Constant"
        InlineFunction,         // "InlineFunction"
        Globals,                // "Globals"
        Callback,               // "Callback"
        Object,                 // no text
        ExternalFunction,       // "ExternalFunction"
        Namespace               // "Namespace"
    };

    /** The functions that make the rows' popups; the editor installs them at start-up. Each
        gives a new component owned by the caller, or null.
    */
    struct PopupCreators
    {
        /** The graph viewer of the row, named "Graph Viewer: " + expression; it reads the
            watched value through the function (void once the value is gone) while it is open,
            and finds the row again by its expression when the provider of the processor that
            the requester shows is rebuilt.
        */
        std::function<juce::Component* (juce::Component* requester, DebugInformationBase& row, const juce::String& name,
                                         std::function<juce::var()> readValue)> createGraphViewer;

        /** The JSON view of a display value (see makeDisplayValue) with its title. */
        std::function<juce::Component* (const juce::var& value, const juce::String& title)> createJsonViewer;

        /** What a double click on a row does beyond the object's own reaction (selecting the
            interface component it shows, say); it gets the row and the clicked component.
        */
        std::function<void (DebugInformation& entry, juce::Component* component)> handleDoubleClick;
    };

    explicit DebugInformation (int kind) : type (kind) {}

    int getType() const override                    { return type; }

    juce::String getTextForTypeName() const override;
    juce::String getTextForValueType() const override { return getVarType (getValue()); }
    juce::String getExpression() const override     { return getTextForName(); }
    juce::AttributedString getDescription() const override  { return {}; }

    /** The object's own popup; else a graph for graph-viewable values; else a JSON view of
        objects and arrays ("Show Array: name", "Show Object: name"); else null.
    */
    juce::Component* createViewerComponent (const juce::MouseEvent& event, juce::Component* component) override;

    /** Handed to the installed double-click function, if there is one. */
    void performAction (const juce::MouseEvent& event, juce::Component* component) override;

    /** Installs the popup and double-click functions (on the message thread, before viewers
        open); an empty set removes them.
    */
    static void setPopupCreators (PopupCreators creators);

    /** Installs the graph and JSON popups of the interface side and its double click, which
        makes the interface component of a row the main controller's only selected one
        (ScriptComponentSelection) unless the row sits inside a module's panel. Defined in
        ui/, which the engine does not include; the product's editor calls it at start-up.
        Message thread.
    */
    static void installPopupCreators();
    static const PopupCreators& getPopupCreators();

    /** The text of a kind: "Register", "Variable", ... for 0 to 8 except 6, else empty. */
    static juce::String getTextForType (int kind);

    /** The type name of a value: "undefined", "Array", "bool", "int", "Buffer", the category
        of a debuggable object, the debug name of a network object that has one
        ("DspNetwork") or "Object", "double", "String", "function".
    */
    static juce::String getVarType (const juce::var& value);

    /** The text of a value in the value column: a debuggable object's own text, a network
        object's debug value (a network's id), a buffer's debug text, an array as its first
        four elements ("[1, 2, 3, 4, (...)]" when there are more), else the value as text.
    */
    static juce::String getVarText (const juce::var& value);

    /** The value as the JSON view shows it: buffers, debuggable objects and network objects
        with a debug name become texts, objects and arrays are copied with their members
        turned the same way.
    */
    static juce::var makeDisplayValue (const juce::var& value);

    /** The help text that the watch table shows for a description given as plain text: the
        text in the regular interface font at height 13, in white; empty for an empty text.
    */
    static juce::AttributedString makeDescription (const juce::String& text);

    /** Fills the help text of a script function (the target is cleared first): the heading
        "Description: ", the comment, "\nParameters: " and the parameter names separated by
        ", ".
    */
    static void createFunctionDescription (juce::AttributedString& target, const juce::String& comment,
                                           const juce::Array<juce::Identifier>& parameterNames);

    const int type;
};

/** True when a graph can show the value: a buffer, or a list (of lists, of objects) whose
    leaves are numbers. A number (or bool) counts only inside a list, so a plain number is not
    graph-viewable.
*/
bool isGraphViewable (const juce::var& value, bool isInsideArray = false);

} // namespace kobu
