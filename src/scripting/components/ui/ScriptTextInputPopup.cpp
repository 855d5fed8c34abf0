/*
 * Turns a text input request into a live editor and reports its outcome once. show() refuses a
 * finished request, makes the editor its own listener, places and styles it from the request's
 * properties, and leaves taking the focus to a queued message. Return, escape and focus loss all
 * lead to finish(), which answers the script and closes the request, while dismiss() removes the
 * editor and leaves the request as it was.
 */
#include "scripting/components/ui/ScriptTextInputPopup.h"

#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "scripting/engine/ColourValueFromVar.h"

#include <cmath>

namespace kobu
{

namespace textInputPopupHelpers
{
    juce::Colour colourOf (const juce::var& properties, const char* name, juce::uint32 fallback)
    {
        if (auto* o = properties.getDynamicObject(); o != nullptr && o->hasProperty (name))
            return juce::Colour (getColourValueFromVar (o->getProperty (name)));

        return juce::Colour (fallback);
    }

    // A missing property counts as 0, so a request without a size gives an empty area, which
    // placeInParent() replaces.
    int intOf (const juce::var& properties, const char* name)
    {
        return (int) properties.getProperty (name, 0);
    }
}

//==============================================================================
ScriptTextInputPopup::ScriptTextInputPopup (TextInputData& r)
    : juce::TextEditor ("TextInput"),
      request (&r)
{
}

ScriptTextInputPopup::~ScriptTextInputPopup()
{
    removeListener (this);
}

juce::Font ScriptTextInputPopup::getFontFor (const TextInputData& r)
{
    const auto name = r.properties.getProperty ("fontName", juce::String()).toString();

    // Without a name the size is ignored too: "fontSize" 20 alone still gives 14.
    if (name.isEmpty())
        return StaticTypefaces::getDefaultFont (14.0f);

    // NaN, infinity, zero and negative sizes become 13, so the font height stays positive.
    const auto size = (float) (double) r.properties.getProperty ("fontSize", 13.0);
    const auto height = std::isfinite (size) && size > 0.0f ? size : 13.0f;

    if (auto* mc = r.getMainController())
        if (auto typeface = mc->findCustomTypeface (name))
            return juce::Font (typeface).withHeight (height);

    const auto style = r.properties.getProperty ("fontStyle", "plain").toString();
    return juce::Font (name, style, height);
}

std::unique_ptr<ScriptTextInputPopup> ScriptTextInputPopup::show (TextInputData& r, juce::Component& parent)
{
    using namespace textInputPopupHelpers;

    if (r.isDone())
        return {};

    // The constructor is private, which rules out std::make_unique. The parent doesn't own the
    // editor; the returned pointer does.
    std::unique_ptr<ScriptTextInputPopup> editor (new ScriptTextInputPopup (r));
    auto& e = *editor;
    const auto& p = r.properties;

    parent.addAndMakeVisible (e);
    e.addListener (&e);

    e.requestedArea = { intOf (p, "x"), intOf (p, "y"), intOf (p, "width"), intOf (p, "height") };
    e.placeInParent();

    const auto text = colourOf (p, "textColour", 0xaaffffff);

    e.setColour (juce::TextEditor::backgroundColourId, colourOf (p, "bgColour", 0x88000000));
    e.setColour (juce::TextEditor::textColourId, text);
    e.setColour (juce::CaretComponent::caretColourId, text);
    // withAlpha() replaces the alpha instead of scaling it: the default 0xaaffffff becomes
    // 0x80ffffff.
    e.setColour (juce::TextEditor::highlightColourId, text.withAlpha ((juce::uint8) 0x80));
    e.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xff000000));
    e.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    e.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);

    // Font and text colour apply to text inserted afterwards, so both are set before setText().
    e.setFont (getFontFor (r));
    e.setScrollToShowCursor (true);
    e.setIndents (0, 0);
    e.setJustification (juce::Justification (r.alignment));
    e.setText (p.getProperty ("text", juce::String()).toString(), juce::dontSendNotification);
    e.selectAll();

    // The message runs after show() has returned; by then the owner may have deleted the editor,
    // hence the safe pointer.
    juce::Component::SafePointer<ScriptTextInputPopup> safe (&e);
    juce::MessageManager::callAsync ([safe]
    {
        if (auto* c = safe.getComponent(); c != nullptr && ! c->isFinished() && c->isShowing())
            c->grabKeyboardFocus();
    });

    return editor;
}

void ScriptTextInputPopup::placeInParent()
{
    // Both sides must be at least 1: 120 x 0 counts as no size, and in a 300 x 100 parent gives a
    // 300 x 20 strip at y = 40.
    if (requestedArea.getWidth() >= 1 && requestedArea.getHeight() >= 1)
        setBounds (requestedArea);
    else if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds().withSizeKeepingCentre (parent->getWidth(), 20));
}

void ScriptTextInputPopup::dismiss()
{
    // Set before the removal, since taking a focused editor off its parent can raise a focus loss,
    // which would call finish() and cancel the request.
    finished = true;
    removeListener (this);

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void ScriptTextInputPopup::finish (bool confirmed)
{
    if (finished || request == nullptr || request->isDone())
        return;

    finished = true;
    const auto text = getText();

    removeListener (this);

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    if (request->callback.isValid())
    {
        const juce::var args[] = { confirmed, text };
        request->callback.call (args, 2);
    }

    // Lets go of the script's property object, as the request itself may outlive the editor.
    request->properties = juce::var();
    request->markDone();

    // Comes last, so the owner finds the request done and the editor detached.
    if (onFinished)
        onFinished (*this);
}

} // namespace kobu
