// The label's widget set up from its properties: its own name in its font and colours, the
// masked text of "Password", the highlighted text colour, the alignment and editability.

#include "WrapperTestHelpers.h"

#include "scripting/components/ui/LabelWrapper.h"

namespace kobu::test
{

namespace
{
    using LabelWrapper = ScriptCreatedComponentWrappers::LabelWrapper;

    /** A widget set up from the label as the wrapper does it. */
    void setUpFrom (MultilineLabel& widget, const ScriptLabel& l)
    {
        widget.setSize ((int) l.getPropertyValue ("width"), (int) l.getPropertyValue ("height"));
        LabelWrapper::applyFontProperties (widget, l);
        LabelWrapper::applyColourProperties (widget, l);
        LabelWrapper::applyEditableProperties (widget, l);
    }
} // namespace

TEST_F (ContentTest, ALabelWidgetShowsItsNameInItsFontAndColour)
{
    runInit ("const var Caption = Content.addLabel(\"Caption\", 0, 0);\nCaption.set(\"bgColour\", 0xFF000000);");
    auto* l = label ("Caption");
    ASSERT_NE (l, nullptr);

    MultilineLabel widget ("Caption");
    setUpFrom (widget, *l);

    EXPECT_EQ (widget.getText(), "Caption");
    EXPECT_EQ (widget.getFont().getTypefaceName(), "Arial");
    EXPECT_FLOAT_EQ (widget.getFont().getHeight(), 13.0f);
    EXPECT_EQ (widget.findColour (juce::Label::textColourId).getARGB(), 4294967295u);
    EXPECT_EQ (widget.findColour (juce::Label::backgroundColourId).getARGB(), 0xff000000u);
    EXPECT_EQ (widget.getJustificationType(), juce::Justification (juce::Justification::centred));

    // The white text is as wide as the font measures it ("Arial" may resolve to another
    // family here), centred in the black label.
    const auto image = paintIntoImage (widget);
    writeActualImage (image, "label-caption");
    const auto columns = brightColumns (image);
    const auto measured = widget.getFont().getStringWidthFloat ("Caption");

    ASSERT_FALSE (columns.isEmpty()) << "the text is painted";
    EXPECT_NEAR ((double) columns.getLength(), (double) measured, 3.0);
    EXPECT_NEAR ((double) (columns.getStart() + columns.getEnd()) * 0.5, widget.getWidth() * 0.5, 3.0);
}

TEST_F (ContentTest, APasswordLabelShowsOneStarPerCharacter)
{
    auto* l = make<ScriptLabel> ("Secret");
    l->setScriptObjectPropertyWithChangeMessage ("bgColour", (juce::int64) 0xff000000);
    l->setScriptObjectPropertyWithChangeMessage ("fontStyle", "Password");

    MultilineLabel widget ("Secret");

    struct Case { const char* text; };

    for (const auto& c : { Case { "abc" }, Case { "abcdef" }, Case { "x" } })
    {
        l->setValue (juce::String (c.text));
        setUpFrom (widget, *l);
        ASSERT_TRUE (widget.isPasswordMode());

        const auto image = paintIntoImage (widget);
        writeActualImage (image, juce::String ("label-password-") + c.text);

        const auto stars = juce::String::repeatedString ("*", (int) strlen (c.text));
        EXPECT_NEAR ((double) brightColumns (image).getLength(), (double) widget.getFont().getStringWidthFloat (stars), 3.0) << c.text;
    }

    // Plain again: the text itself shows.
    l->setScriptObjectPropertyWithChangeMessage ("fontStyle", "plain");
    LabelWrapper::applyFontProperties (widget, *l);
    EXPECT_FALSE (widget.isPasswordMode());
}

TEST_F (ContentTest, TheLabelWidgetFollowsColoursAlignmentAndEditability)
{
    struct ColourCase { juce::uint32 text; juce::uint32 highlighted; };

    for (const auto& c : { ColourCase { 0xffffffff, 0xff000000 }, ColourCase { 0xff000000, 0xffffffff },
                           ColourCase { 0xffffff00, 0xff000000 }, ColourCase { 0xff0000ff, 0xffffffff } })
        EXPECT_EQ (LabelWrapper::getHighlightedTextColour (c.text).getARGB(), c.highlighted) << juce::String::toHexString ((int) c.text);

    auto* l = make<ScriptLabel> ("L");
    MultilineLabel widget ("L");

    struct Case { const char* alignment; bool editable; bool multiline; int flags; };

    const Case cases[] = {
        { "left",        true,  false, juce::Justification::left },
        { "topRight",    false, true,  juce::Justification::topRight },
        { "nonsense",    true,  true,  juce::Justification::centred },
    };

    for (const auto& c : cases)
    {
        l->setScriptObjectPropertyWithChangeMessage ("alignment", c.alignment);
        l->setScriptObjectPropertyWithChangeMessage ("editable", c.editable);
        l->setScriptObjectPropertyWithChangeMessage ("multiline", c.multiline);
        setUpFrom (widget, *l);

        EXPECT_EQ (widget.getJustificationType().getFlags(), c.flags) << c.alignment;
        EXPECT_EQ (widget.isEditableOnSingleClick(), c.editable) << c.alignment;
        EXPECT_FALSE (widget.isEditableOnDoubleClick());
        EXPECT_EQ (widget.isMultiline(), c.multiline) << c.alignment;

        bool self = false, children = false;
        widget.getInterceptsMouseClicks (self, children);
        EXPECT_EQ (self, c.editable) << "an uneditable label lets clicks through: " << c.alignment;
        EXPECT_EQ (children, c.editable) << c.alignment;
    }
}

} // namespace kobu::test
