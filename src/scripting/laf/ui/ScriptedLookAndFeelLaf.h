#pragma once

#include "frontend/controller/ControlledObject.h"
#include "ui/widgets/FilterGraph.h"
#include "ui/midi/MidiFileDragAndDropper.h"
#include "complexdata/ui/KobuAudioThumbnail.h"
#include "ui/widgets/SliderPack.h"
#include "complexdata/ui/TableEditor.h"
#include "frontend/ui/CustomKeyboardLookAndFeel.h"
#include "complexdata/ui/RingBufferComponentBase.h"
#include "nodegraph/envelope/ui/AhdsrGraph.h"
#include "nodegraph/envelope/ui/flex_ahdsr_graph.h"
#include "scripting/components/ui/ScriptTableListBoxModel.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLafBase.h"
#include "ui/laf/GlobalKobuLookAndFeel.h"
#include "ui/panels/FilterDragOverlay.h"
#include "ui/panels/MatrixPeakMeter.h"
#include "ui/panels/WaterfallComponent.h"
#include "ui/laf/PresetBrowserLookAndFeelMethods.h"
#include "ui/widgets/KoSliderHoverPopup.h"
#include "ui/widgets/MessageWithIcon.h"
#include "ui/widgets/NumberTag.h"

namespace kobu::ScriptingObjects
{

/**
    The look-and-feel through which script paint functions draw the framework's widgets.

    Every drawing method follows one path: when the script look-and-feel object that get()
    answers has a paint function of the method's name ("drawRotarySlider", "drawComboBox",
    ...), it builds a property object that describes the element, and the object calls the
    function with a graphics object and the property object and replays what it recorded.
    Otherwise, or when the object reports that it did not draw (a function failed before),
    the framework draws the element as GlobalKobuLookAndFeel does. No property object is built
    when no function is registered.

    This class asks the main controller's global object (Engine.createGlobalScriptLookAndFeel);
    LocalLaf, made for one component, asks the object that the script gave the component.

    Graphics objects are kept by the script object per function name and component; this
    look-and-feel watches the components it drew and has their entries dropped when they are
    deleted (or when it goes first), so a new component at a reused address never replays
    another one's drawing.

    Message thread only.
*/
class ScriptedLookAndFeel::Laf : public GlobalKobuLookAndFeel,
                                 public ScriptedLookAndFeel::LafBase,
                                 public PresetBrowserLookAndFeelMethods,
                                 public TableEditor::LookAndFeelMethods,
                                 public KobuAudioThumbnail::LookAndFeelMethods,
                                 public NumberTag::LookAndFeelMethods,
                                 public MessageWithIcon::LookAndFeelMethods,
                                 public ControlledObject,
                                 public FilterGraph::LookAndFeelMethods,
                                 public FilterDragOverlay::LookAndFeelMethods,
                                 public RingBufferComponentBase::LookAndFeelMethods,
                                 public AhdsrGraph::LookAndFeelMethods,
                                 public vantra::envelope::ui::flex_ahdsr_graph::LookAndFeelMethods,
                                 public MidiFileDragAndDropper::LookAndFeelMethods,
                                 public SliderPack::LookAndFeelMethods,
                                 public CustomKeyboardState::LookAndFeelBase,
                                 public ScriptTableListBoxModel::LookAndFeelMethods,
                                 public MatrixPeakMeter::LookAndFeelMethods,
                                 public WaterfallComponent::LookAndFeelMethods,
                                 public KoSlider::HoverPopupLookandFeel,
                                 private juce::ComponentListener
{
public:
    explicit Laf (MainController* mc);
    ~Laf() override;

    /** The main controller's global script look-and-feel object, or null.

        Like every get(), call it under a DrawingReadHold and use the object only while that
        is held: the drawing methods of this class do.
    */
    ScriptedLookAndFeel* get() override;

    /** True when get() answers an object with a callable function of that name. */
    bool functionDefined (const juce::Identifier& functionName);

    /** True when get() answers an object (and the drawing lock was free to ask it). */
    bool hasObject();

    //==============================================================================
    /** Writes "id": the component's ID, else (after copying "AAXPluginParameterColour") the
        ID of the nearest enclosing floating tile that has one.
    */
    static void setIdProperty (juce::DynamicObject& obj, juce::Component& c);

    /** The colour set on the component itself under the id as a 64-bit ARGB number, else 0. */
    static void setColourProperty (juce::DynamicObject& obj, const juce::Identifier& key, juce::Component& c, int colourId);

    /** "parentType": the content type of the nearest enclosing floating tile, when any. */
    static void setParentTypeProperty (juce::Component& c, juce::DynamicObject& obj);

    /** [x, y, width, height] as doubles. */
    static juce::var rectangleToScriptValue (juce::Rectangle<float> r);

    /** The position of v on the range: (v - start) / (end - start) limited to 0 ... 1, then
        raised to the skew factor when it is not 1.
    */
    static double getProportion (double start, double end, double skew, double v);

    //==============================================================================
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider) override;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown) override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOver, bool isButtonDown) override;

    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool isButtonDown) override;

    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;

    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName) override;

    /** From "getIdealPopupMenuItemSize": an array gives the width and height it has (a short
        array leaves the rest to the framework's size), a number the height only; anything
        else the framework's size.
    */
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    //==============================================================================
    /** "drawNumberTag" with the tag area and "macroIndex" (the number minus one), asked
        whenever an object exists; the number -1 is always the tag's own drawing.
    */
    void drawNumberTag (juce::Graphics& g, juce::Component& tag, juce::Colour& colour,
                        juce::Rectangle<int> area, int offset, int size, int number) override;

    //==============================================================================
    /** The keyboard: "drawKeyboardBackground", "drawWhiteNote" and "drawBlackNote", each
        falling back to the keyboard's own drawing.
    */
    void paintKeyboardBackground (juce::Graphics& g, juce::Component* keyboard, int width, int height) override;

    void paintWhiteKey (const CustomKeyboardState* state, juce::Component* keyboard, int midiNoteNumber,
                        juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver) override;

    void paintBlackKey (const CustomKeyboardState* state, juce::Component* keyboard, int midiNoteNumber,
                        juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver) override;

    //==============================================================================
    /** The table editor: "drawTableBackground", "drawTablePath", "drawTablePoint",
        "drawTableMidPoint" and "drawTableRuler", each falling back to the editor's own
        drawing of that part (the background too).
    */
    void drawTableBackground (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> area, double rulerPosition) override;
    void drawTablePath (juce::Graphics& g, TableEditor& te, juce::Path& p, juce::Rectangle<float> area, float lineThickness) override;
    void drawTablePoint (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> point, bool isEdge, bool isHover, bool isDragged) override;
    void drawTableMidPoint (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> handle, bool isHover, bool isDragged) override;
    void drawTableRuler (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> area, float lineThickness, double rulerPosition) override;

    /** A script that draws the ruler or the background (which it is given the position for)
        may draw anywhere: the whole editor is repainted when the ruler moves.
    */
    juce::RectangleList<int> getTableRulerRepaintArea (TableEditor& te, juce::Rectangle<float> area, float lineThickness,
                                                       double oldPosition, double newPosition) override;

    //==============================================================================
    /** The slider pack: "drawSliderPackBackground", "drawSliderPackFlashOverlay",
        "drawSliderPackRightClickLine" and "drawSliderPackTextPopup", each falling back to the
        pack's own drawing; its bars are the pack's.
    */
    void drawSliderPackBackground (juce::Graphics& g, SliderPack& pack) override;
    void drawSliderPackFlashOverlay (juce::Graphics& g, SliderPack& pack, int index, juce::Rectangle<int> area, float intensity) override;
    void drawSliderPackRightClickLine (juce::Graphics& g, SliderPack& pack, juce::Line<float> line) override;
    void drawSliderPackTextPopup (juce::Graphics& g, SliderPack& pack, const juce::String& text) override;

    //==============================================================================
    /** The filter graph: "drawFilterBackground", "drawFilterPath" (the response as a path
        object) and "drawFilterGridLines" (the grid as one), each falling back to the graph's
        own drawing.
    */
    void drawFilterBackground (juce::Graphics& g, FilterGraph& graph) override;
    void drawFilterPath (juce::Graphics& g, FilterGraph& graph, const juce::Path& p) override;
    void drawFilterGridLines (juce::Graphics& g, FilterGraph& graph, const juce::Path& p) override;

    /** The handles of the filter drag overlay: "drawFilterDragHandle" with the whole overlay
        as "area", the handle's bounds as "handle" and the band's state, else the overlay's own
        drawing.
    */
    void drawFilterDragHandle (juce::Graphics& g, FilterDragOverlay& overlay, int index,
                               const FilterDragOverlay::HandleState& state, juce::Rectangle<float> area) override;

    //==============================================================================
    /** The waveform display: "drawThumbnailBackground" and "drawThumbnailPath" per channel,
        "drawThumbnailRange" ("rangeColour" as its 32-bit ARGB value) and
        "drawThumbnailRuler", each falling back to the display's own drawing.
    */
    void drawThumbnailBackground (juce::Graphics& g, KobuAudioThumbnail& th, bool areaIsEnabled, juce::Rectangle<int> lane) override;
    void drawThumbnailPath (juce::Graphics& g, KobuAudioThumbnail& th, bool areaIsEnabled, const juce::Path& p) override;
    void drawThumbnailRange (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<float> area,
                             int rangeIndex, juce::Colour rangeColour, bool rangeEnabled) override;
    void drawThumbnailRuler (juce::Graphics& g, KobuAudioThumbnail& th, int xPosition) override;

    /** "drawThumbnailText" with the text and its area (no colour keys), else the display's
        own text.
    */
    void drawThumbnailText (juce::Graphics& g, KobuAudioThumbnail& th, const juce::String& text,
                            juce::Rectangle<float> area) override;

    /** "getThumbnailRenderOptions" gets the current options as an object and returns an
        object whose known keys replace them (missing keys keep theirs, anything but an object
        keeps all); "manualDownSampleFactor" and "displayGain" that are no normal number
        become 0. Without the function, or while the script cannot run, the options stay.
    */
    KobuAudioThumbnail::RenderOptions getThumbnailRenderOptions (KobuAudioThumbnail& th,
                                                                 const KobuAudioThumbnail::RenderOptions& current) override;

    //==============================================================================
    /** The modulation popup of a slider: "getModulatorDragData" answers where the draggers
        go (its "mouseSensitivity" limited to 0.01 ... 100, malformed or empty drag areas left
        out), "drawModulationDragBackground" and "drawModulationDragger" draw them; each
        falls back to the framework's popup.
    */
    PositionData getPositionData (KoSlider& s, const juce::StringArray& sourceNames) override;
    void drawHoverPopupBackground (juce::Graphics& g, KoSlider& s, const ItemData& item, juce::Rectangle<int> textBounds) override;
    void drawHoverPopupItem (juce::Graphics& g, KoSlider& s, const ItemData& item) override;

    /** The drag settings that "getModulatorDragData" returned, read over the defaults. */
    static PositionData readModulatorDragData (const juce::var& result);

    //==============================================================================
    /** The message boxes' text style: "getAlertWindowMarkdownStyleData" may return colours,
        fonts and "fontSize" (a missing size keeps 14).
    */
    MessageWithIcon::MessageStyle getMessageStyle() override;

    /** The icon of a message box painted by "drawAlertWindowIcon" into an image of the
        framework icon's size; "type" set to -1 by the function removes the icon.
    */
    juce::Image createIcon (int iconType) override;

    //==============================================================================
    /** The MIDI file drop area: "drawMidiDropper" with its state and hint text, else the
        area's own drawing.
    */
    void drawMidiDropper (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                          MidiFileDragAndDropper& overlay) override;

    //==============================================================================
    /** The envelope graph: "drawAhdsrBackground", "drawAhdsrPath" (the whole envelope, then
        the running section as "isActive") and "drawAhdsrBall", each falling back to the
        graph's own drawing.
    */
    void drawAhdsrBackground (juce::Graphics& g, AhdsrGraph& graph) override;
    void drawAhdsrPath (juce::Graphics& g, AhdsrGraph& graph, const juce::Path& p, bool isActive) override;
    void drawAhdsrBall (juce::Graphics& g, AhdsrGraph& graph, juce::Point<float> p) override;

    //==============================================================================
    /** The flexible envelope graph: "drawFlexAhdsrBackground", "drawFlexAhdsrSegment",
        "drawFlexAhdsrPosition", "drawFlexAhdsrFullPath", "drawFlexAhdsrCurvePoint" and
        "drawFlexAhdsrText", each falling back to the graph's own drawing.
    */
    using FlexGraph = vantra::envelope::ui::flex_ahdsr_graph;
    void drawFlexAhdsrBackground (juce::Graphics& g, FlexGraph& graph) override;
    void drawFlexAhdsrSegment (juce::Graphics& g, FlexGraph& graph, int state, const juce::Path& segment,
                               bool isHover, bool isActive) override;
    void drawFlexAhdsrPosition (juce::Graphics& g, FlexGraph& graph, int state, juce::Point<float> pointOnPath) override;
    void drawFlexAhdsrFullPath (juce::Graphics& g, FlexGraph& graph, const juce::Path& fullPath) override;
    void drawFlexAhdsrCurvePoint (juce::Graphics& g, FlexGraph& graph, int state, juce::Point<float> point,
                                  bool isHover, bool isDown) override;
    void drawFlexAhdsrText (juce::Graphics& g, FlexGraph& graph, const juce::String& text) override;

    //==============================================================================
    /** The ring-buffer displays: "drawAnalyserBackground", "drawAnalyserPath" and
        "drawAnalyserGrid", each given the display's three colours (bgColour, itemColour1,
        itemColour2). Without a function: the background filled with bgColour, the path filled
        with itemColour1, the grid stroked 1 pixel wide in itemColour2. The goniometer's dots
        are never drawn by script: itemColour1 with the alpha of their age (1, 0.5, 0.3, 0.2,
        0.1, 0.05).
    */
    using RingDisplay = RingBufferComponentBase;
    void drawAnalyserBackground (juce::Graphics& g, RingDisplay& display, juce::Rectangle<float> area) override;
    void drawAnalyserPath (juce::Graphics& g, RingDisplay& display, const juce::Path& p) override;
    void drawAnalyserGrid (juce::Graphics& g, RingDisplay& display, const juce::Path& grid) override;

    /** The matrix peak meter: "drawMatrixPeakMeter" with the peaks, else the meter's own drawing. */
    void drawMatrixPeakMeter (juce::Graphics& g, const float* peaks, const float* maxPeaks, int numChannels,
                              bool isVertical, float segmentSize, float paddingSize, juce::Component& c) override;

    //==============================================================================
    /** The wavetable waterfall: "drawWavetableBackground" (with "isEmpty") and
        "drawWavetablePath", called for every table the waterfall draws with the table's path,
        its bounding box as "area" and the table indexes; each falls back to the waterfall's
        own drawing. Inside a connected processor panel both name its module ("processorId").
    */
    void drawWavetableBackground (juce::Graphics& g, WaterfallComponent& wc, bool isEmpty) override;
    void drawWavetablePath (juce::Graphics& g, WaterfallComponent& wc, const juce::Path& p,
                            int tableIndex, bool isStereo, int currentTableIndex, int numTables) override;

    //==============================================================================
    /** The rows and cells of script tables: "drawTableRowBackground" and "drawTableCell",
        called without a component (no "id", no "parentName"), each falling back to the
        table's own drawing.
    */
    void drawTableRowBackground (juce::Graphics& g, const ScriptTableListBoxModel::LookAndFeelData& d, int rowNumber,
                                 int width, int height, bool rowIsSelected, bool rowIsHovered) override;
    void drawTableCell (juce::Graphics& g, const ScriptTableListBoxModel::LookAndFeelData& d, const juce::String& text,
                        int rowNumber, int columnIndex, int width, int height,
                        bool rowIsSelected, bool cellIsClicked, bool cellIsHovered) override;

    /** The header of a table: "drawTableHeaderBackground" and "drawTableHeaderColumn" with the
        look of its script table, else the script table's own header drawing. A header of any
        other table has the default look, whose colours are transparent: without a function
        nothing of it shows, the framework's header is not drawn.
    */
    void drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header) override;
    void drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags) override;

    //==============================================================================
    /** The preset browser (ScriptedLookAndFeelPresetBrowser.cpp): "createPresetBrowserIcons"
        answers a path object for an icon id; "drawPresetBrowserBackground",
        "drawPresetBrowserColumnBackground", "drawPresetBrowserTag", "drawPresetBrowserDialog",
        "drawPresetBrowserListItem" and "drawPresetBrowserSearchBar" draw. Their property
        objects carry the browser's four colours ("bgColour", "itemColour", "itemColour2",
        "textColour") and no component properties.
    */
    juce::Path createPresetBrowserIcons (const juce::String& id) override;
    void drawPresetBrowserBackground (juce::Graphics& g, juce::Component& browser) override;
    void drawPresetBrowserColumnBackground (juce::Graphics& g, juce::Component& column, int columnIndex,
                               juce::Rectangle<int> listArea, const juce::String& emptyText) override;
    void drawPresetBrowserTag (juce::Graphics& g, juce::Component& tagButton, bool hover, bool blinking,
                  bool value, bool selected, const juce::String& name, juce::Rectangle<int> position) override;
    void drawPresetBrowserDialog (juce::Graphics& g, juce::Component& dialog, juce::Rectangle<int> area,
                              juce::Rectangle<int> labelArea, const juce::String& title, const juce::String& command) override;
    void drawPresetBrowserListItem (juce::Graphics& g, juce::Component& list, int columnIndex, int rowIndex,
                       const juce::String& itemName, juce::Rectangle<int> position,
                       bool rowIsSelected, bool deleteMode, bool hover) override;
    void drawPresetBrowserSearchBar (juce::Graphics& g, juce::Component& editor, juce::Rectangle<int> area) override;

    //==============================================================================
    /** The object's font ("setGlobalFont"); without an object the global font of the
        interface when one was set (GlobalKobuLookAndFeel::setGlobalFont(), at the height that
        look gives each of these texts), else the default font at height 14.
    */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    /** How many components this look-and-feel watches (those it drew by script). */
    int getNumWatchedComponents() const noexcept                    { return watched.size(); }

protected:
    /** Adds "parentName" and the component's own properties (none whose name holds "jcclr",
        as the colours' names do, nor keys set already), then lets the object run the function.
        False: the framework draws.
    */
    bool callWithGraphics (juce::Graphics& g, const juce::Identifier& functionName,
                           juce::DynamicObject::Ptr obj, juce::Component* c);

    /** Stops watching every component and drops the graphics objects made for them. A
        derived class calls it in its destructor.
    */
    void releaseWatchedComponents();

private:
    struct WatchedComponent
    {
        juce::Component* component = nullptr;
        juce::WeakReference<ScriptedLookAndFeel> object;
    };

    void componentBeingDeleted (juce::Component& c) override;
    bool paintKeyByScript (const juce::Identifier& name, const CustomKeyboardState* state, juce::Component* keyboard,
                           int midiNoteNumber, juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver);
    void watch (juce::Component& c, ScriptedLookAndFeel& object);
    void forgetRecordingsOf (const void* component);

    /** A property object of the preset browser with the area first; addPresetBrowserColours()
        ends it with the four colours.
    */
    juce::DynamicObject::Ptr createPresetBrowserObject (juce::Rectangle<int> area) const;
    void addPresetBrowserColours (juce::DynamicObject& obj) const;

    /** A new path object of the object's processor holding a copy of the path; void while
        there is no object. When the drawing lock was busy, the next callWithGraphics() replays
        as during a compilation: the script never sees a property object whose path is missing.
    */
    juce::var createPathObject (const juce::Path& p);
    void dropPendingRemovals();
    juce::Font getScriptFont (float heightOfGlobalFont);

    juce::Array<WatchedComponent> watched;
    juce::Array<WatchedComponent> pendingRemovals;   // deleted while the drawing lock was busy
    bool pathObjectMissed = false;                    // createPathObject() found the lock busy

    /** What this look-and-feel drew by script last, per function and component: replayed
        while the drawing lock is busy (a compilation), when the object may not be asked.
    */
    struct Recording
    {
        juce::Identifier functionName;
        const void* component = nullptr;
        juce::ReferenceCountedObjectPtr<GraphicsObject> graphics;
    };

    juce::Array<Recording> recordings;

    /** The components whose last paint replayed a recording because a lock was busy: each is
        painted again a little later (and again while the lock stays busy), so that what
        changed meanwhile, a chooser's text that a host set while the script thread ran the
        chooser's callback, is drawn by the script without waiting for another reason to
        repaint (the mouse passing over it).
    */
    struct DeferredRepaints : private juce::Timer
    {
        ~DeferredRepaints() override                { stopTimer(); }

        /** Paints the component again after retryIntervalMilliseconds; null does nothing. */
        void add (juce::Component* c);

        static constexpr int retryIntervalMilliseconds = 30;

    private:
        void timerCallback() override;

        juce::Array<juce::Component::SafePointer<juce::Component>> components;
    };

    DeferredRepaints deferredRepaints;
    juce::Array<juce::Identifier> knownFunctions;    // answered defined the last time they were asked
    juce::Array<juce::Identifier> answeredFunctions; // asked at least once while the object could answer

    /** While the drawing lock is busy: true for a function defined when last asked, or never
        asked yet.
    */
    bool mayBeDefinedWhileBusy (const juce::Identifier& functionName) const;

    JUCE_DECLARE_NON_COPYABLE (Laf)
};

} // namespace kobu::ScriptingObjects
