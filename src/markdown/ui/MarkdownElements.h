#pragma once

#include "markdown/ui/MarkdownParser.h"
#include "markdown/ui/SnapshotMarkdownCodeComponent.h"
#include "markdown/ui/ViewportWithScrollCallback.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace kobu
{

/** A paragraph: its styled text laid out at the width, 10 pixels below the previous block. */
class MarkdownParser::TextBlock : public Element
{
public:
    TextBlock (MarkdownParser* p, int line, const juce::AttributedString& s, const juce::Array<HyperLink>& links);

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    float getHeightForWidth (float width) override;
    float getTopMargin() override                           { return 10.0f; }
    void searchInContent (const juce::String& s) override   { searchInText (content, s); }
    juce::String getTextToCopy() const override             { return content.getText(); }
    juce::String generateHtml() const override;

    juce::AttributedString content;

private:
    MarkdownLayout layout;
    float lastLayoutWidth = -1.0f, lastLayoutHeight = 0.0f;
    const float padding = 0.0f;
};

/** A "#" line or the title of the front matter, levels 1 to 4; levels 1 to 3 are underlined. */
class MarkdownParser::Headline : public Element
{
public:
    Headline (MarkdownParser* p, int line, int level, const juce::String& imageURL,
              const juce::AttributedString& s, bool isFirst);

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    float getHeightForWidth (float width) override;
    float getTopMargin() override                           { return topMargin; }
    void searchInContent (const juce::String& s) override   { searchInText (content, s); }
    void addImageLinks (juce::Array<MarkdownLink>& links) override;
    juce::String getTextToCopy() const override             { return content.getText(); }
    juce::String generateHtml() const override;

    float topMargin = 0.0f, bottomMargin = 10.0f, anchorY = 0.0f;
    juce::String anchorURL;
    juce::AttributedString content;
    int level = 1;
    bool isFirst = false;
    MarkdownLink imageURL;

private:
    MarkdownLayout layout;
    juce::Image img;
};

/** A "-" list, one item per line, each with a bullet. */
class MarkdownParser::BulletPointList : public Element
{
public:
    struct Row
    {
        juce::AttributedString content;
        MarkdownLayout layout;
        juce::Array<HyperLink> rowLinks;
    };

    BulletPointList (MarkdownParser* p, int line, const juce::Array<juce::AttributedString>& items,
                     const juce::Array<juce::Array<HyperLink>>& links);

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    float getHeightForWidth (float width) override;
    float getTopMargin() override                           { return 10.0f; }
    juce::String getTextToCopy() const override;
    juce::String generateHtml() const override;
    virtual juce::String getListTag() const                 { return "ul"; }

    juce::Array<Row> rows;

protected:
    virtual void drawMarker (juce::Graphics& g, int rowIndex, float x, float baseline);

    const float rowGap = 6.0f, listPadding = 8.0f;
    float lastLayoutWidth = -1.0f, lastLayoutHeight = 0.0f;
};

/** A numbered list: the rows of a bullet list with "1.", "2." ... in front. */
class MarkdownParser::EnumerationList : public BulletPointList
{
public:
    using BulletPointList::BulletPointList;

    juce::String getTextToCopy() const override;
    juce::String getListTag() const override                { return "ol"; }

protected:
    void drawMarker (juce::Graphics& g, int rowIndex, float x, float baseline) override;
};

/** Fenced code, shown by a component that the block makes when it is first measured: a
    read-only code editor (MarkdownCodeComponentBase), collapsed to two lines under "Expand
    this code" for a block of more than 20 lines until that button is clicked. The renderer
    places the component in its target.

    A block can show a picture instead (setUseSnapshot()): it then makes a
    SnapshotMarkdownCodeComponent, and the block's height and HTML are that component's. The
    parser never sets it.
*/
class MarkdownParser::CodeBlock : public Element
{
public:
    CodeBlock (MarkdownParser* p, int line, const juce::String& code, CodeLanguage language);
    ~CodeBlock() override;

    /** Nothing while the component sits in the renderer's target, which paints it; a
        renderer without a target (a help text drawn into a graphics context) gets the
        component painted into the area.
    */
    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;

    /** The component's preferred height at the width, and 20 below it; asked again each time,
        so that an expanded block is measured anew.
    */
    float getHeightForWidth (float width) override;
    float getTopMargin() override                           { return 30.0f; }

    /** The component (made on first use), as wide as given and as high as it prefers. Takes
        the message-manager lock.
    */
    juce::Component* createComponent (int maxWidth) override;

    /** Marks every occurrence of the text (two characters or more) in the code, one bounding
        rectangle each, in the component's coordinates and 10 pixels lower.
    */
    void searchInContent (const juce::String& s) override;

    void addImageLinks (juce::Array<MarkdownLink>& links) override;
    juce::String getTextToCopy() const override             { return code; }
    juce::String generateHtml() const override;

    /** Shows the block as a snapshot picture (see SnapshotMarkdownCodeComponent) instead of
        its code; the block makes its other component at its next layout. Message thread.
    */
    void setUseSnapshot (bool shouldUseSnapshot);
    bool isUsingSnapshot() const noexcept                   { return useSnapshot; }

    /** The component, or null before the first measure. */
    MarkdownCodeComponentBase* getCodeComponent() const noexcept { return component.get(); }

    /** The snapshot component, made at the first measure with the flag set; null otherwise. */
    SnapshotMarkdownCodeComponent* getSnapshotComponent() const noexcept;

    juce::String code;
    CodeLanguage language = Undefined;

private:
    std::unique_ptr<MarkdownCodeComponentBase> createCodeComponent();

    bool useSnapshot = false;
    std::unique_ptr<MarkdownCodeComponentBase> component;
};

/** A table of "|" lines: a header row, a separator of column widths and the body rows. A
    cell holds styled text or one image ("| ![name](url) |"), which comes from the parser's
    providers at the cell's width and is drawn centred in it.
*/
/** The colouring of "snippet" code blocks: a line that starts with "{" (the stored data of a
    snippet) is dimmed, every other character is plain text.
*/
class MarkdownParser::SnippetTokeniser : public juce::CodeTokeniser
{
public:
    enum TokenType
    {
        normal = 0,
        content
    };

    int readNextToken (juce::CodeDocument::Iterator& source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
};

//==============================================================================
class MarkdownParser::MarkdownTable : public Element
{
public:
    struct Cell
    {
        juce::AttributedString content;
        MarkdownLayout layout { {}, 0.0f };
        juce::Array<HyperLink> cellLinks;
        MarkdownLink imageURL;
        juce::Image image;
        int columnIndex = 0;
        int widthSpec = 0;
        float x = 0.0f, width = 0.0f;
    };

    struct Row
    {
        juce::Array<Cell> cells;
        float rowHeight = 0.0f;
    };

    MarkdownTable (MarkdownParser* p, int line, const Row& header, const juce::Array<Row>& rows);

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    float getHeightForWidth (float width) override;
    float getTopMargin() override                           { return 10.0f; }
    juce::String getTextToCopy() const override;
    juce::String generateHtml() const override;
    void addImageLinks (juce::Array<MarkdownLink>& links) override;

    static constexpr float cellInset = 8.0f;

    Row headerRow;
    juce::Array<Row> rows;

private:
    void layoutRow (Row& row, float& y, float width);

    float layoutWidth = -1.0f, layoutHeight = 20.0f;
};

/** "![name](url)": the image from the parser's providers, or the grey placeholder.

    An image whose file name ends with "gif" is 50 pixels higher and gets a GifPlayer: a
    translucent play symbol over the still image that its provider gives. A click on it plays
    the GIF's frames in place of the still image, at their own delays and over and over, and
    the next click stops it.
*/
class MarkdownParser::ImageElement : public Element
{
public:
    /** The play overlay of a GIF image and, while it plays, the GIF itself.

        A click registers it with the nearest enclosing scroll-reporting viewport and starts
        or stops the animation. The frames are read from the image's file at the first start
        (MarkdownParser::resolveGifFrames()); a GIF of one frame, or one whose file no
        provider has, keeps its overlay and plays nothing. While it plays, the player paints
        the current frame scaled to the element's image (the 50 pixels below stay clear).
    */
    class GifPlayer : public juce::Component,
                      public ViewportWithScrollCallback::Listener,
                      private juce::Timer
    {
    public:
        explicit GifPlayer (ImageElement& owner);

        void mouseEnter (const juce::MouseEvent&) override  { setMouseCursor (juce::MouseCursor::PointingHandCursor); }
        void mouseExit (const juce::MouseEvent&) override   { setMouseCursor (juce::MouseCursor::NormalCursor); }
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;
        void viewportScrolled (juce::Rectangle<int>) override {}

        bool isPlaying() const noexcept                     { return playing; }
        int getCurrentFrameIndex() const noexcept           { return currentFrame; }
        int getNumFrames() const noexcept                   { return frames.size(); }

        /** Starts (from the first frame) or stops the animation. */
        void setPlaying (bool shouldPlay);

    private:
        void timerCallback() override;

        ImageElement& element;
        juce::Array<ImageDecoder::GifFrame> frames;
        bool framesRead = false;
        bool playing = false;
        int currentFrame = 0;

        JUCE_DECLARE_NON_COPYABLE (GifPlayer)
    };

    ImageElement (MarkdownParser* p, int line, const juce::String& imageName, const MarkdownLink& imageURL);

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;

    /** The image's height (plus 50 for a GIF); the image is fetched again only at another
        width, or when it arrived anew.
    */
    float getHeightForWidth (float width) override;
    float getTopMargin() override                           { return 30.0f; }

    /** The GIF player, sized to the image (at least 50 wide, and 50 higher), or nothing. */
    juce::Component* createComponent (int maxWidth) override;

    void addImageLinks (juce::Array<MarkdownLink>& links) override { links.add (imageURL); }
    juce::String getTextToCopy() const override             { return imageURL.toString (MarkdownLink::MarkdownImageText); }

    /** An img tag; a size text sets its max-width (see MarkdownParser::parseImageSize()):
        "300px" 300px, "0.5" 50%, and "50%" 1000px, a share of the widest page of 2000 pixels.
    */
    juce::String generateHtml() const override;

    juce::String imageName;
    MarkdownLink imageURL;
    bool isGif = false;

    /** The still image that the providers gave last; null before the first measure. */
    const juce::Image& getImage() const noexcept            { return img; }

    /** The player (made by createComponent() for a GIF), or null. */
    GifPlayer* getGifPlayer() const noexcept                { return gifPlayer.get(); }

private:
    juce::Image img;
    float requestedWidth = -1.0f;
    std::unique_ptr<GifPlayer> gifPlayer;
};

/** "$[text](link)": a button; its click is posted and finds out whether the element still
    exists when it arrives.
*/
class MarkdownParser::ActionButton : public Element,
                                     private juce::Button::Listener
{
public:
    ActionButton (MarkdownParser* p, int line, const juce::String& text, const juce::String& url);
    ~ActionButton() override;

    void draw (juce::Graphics&, juce::Rectangle<float>) override {}
    float getHeightForWidth (float) override                { return 38.0f; }
    float getTopMargin() override                           { return 20.0f; }
    juce::Component* createComponent (int maxWidth) override;
    juce::String getTextToCopy() const override             { return text; }

    juce::String text;
    MarkdownLink url;

private:
    void buttonClicked (juce::Button*) override;

    std::unique_ptr<juce::TextButton> button;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ActionButton)
};

/** A ">" line: a quote on a grey box with a bar at its left. */
class MarkdownParser::Comment : public Element
{
public:
    Comment (MarkdownParser* p, int line, const juce::AttributedString& s);

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    float getHeightForWidth (float width) override;
    float getTopMargin() override                           { return getPadding(); }
    void searchInContent (const juce::String& s) override;
    juce::String getTextToCopy() const override             { return content.getText(); }
    juce::String generateHtml() const override;

    float getPadding() const;

    juce::AttributedString content;

private:
    MarkdownLayout layout;
    float lastLayoutWidth = -1.0f, lastLayoutHeight = -1.0f;
};

/** "---", "___" or "***": a line across, always 22 high. */
class MarkdownParser::HorizontalRuler : public Element
{
public:
    using Element::Element;

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    float getHeightForWidth (float) override                { return 22.0f; }
    float getTopMargin() override                           { return 10.0f; }
    juce::String getTextToCopy() const override             { return {}; }
};

/** The author and date line at the end of a documentation page. */
class MarkdownParser::ContentFooter : public Element
{
public:
    class Content;

    ContentFooter (MarkdownParser* p, int line, const juce::AttributedString& s);
    ~ContentFooter() override;

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;

    /** 8 lines of the body font at the style's size, whatever the width (144 at size 18). */
    float getHeightForWidth (float width) override;
    float getTopMargin() override                           { return 30.0f; }

    /** The button row (made on first use, on the message thread), as wide as given. */
    juce::Component* createComponent (int maxWidth) override;

    juce::String getTextToCopy() const override             { return content.getText(); }

    /** A "content-footer" div with the edit link, the next page's link and the metadata. */
    juce::String generateHtml() const override;

    /** The address of the page's source in the repository's web editor. */
    static juce::String getEditUrl (const MarkdownLink& link);

    /** The repository's web-editor address that page paths are appended to. */
    static constexpr const char* editBaseUrl = "https://github.com/quillmere/documentation/edit/master/";

    juce::AttributedString content;
    std::unique_ptr<Content> contentComponent;

private:
    int getLineHeight() const;

    MarkdownLayout layout;
};

} // namespace kobu
