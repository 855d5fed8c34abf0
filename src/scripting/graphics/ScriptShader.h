#pragma once

#include "frontend/controller/ExternalScriptFile.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/components/ScreenshotListener.h"
#include "scripting/graphics/DrawActions.h"

#include <atomic>
#include <functional>

namespace kobu::ScriptingObjects
{

/**
    A GLSL fragment shader that an interface script writes and a paint routine applies to an
    area (the graphics object's applyShader()).

    This object keeps the code, assembles the final source (preprocessor definitions, the
    prefix that defines fragCoord and fragColor, the code; a "#version" line moved to the top),
    names it by the hash of its code and holds the uniforms and blend settings. Compiling the
    source and filling an area with it is the OpenGL side's work, which reports the compiler's
    messages back through setCompileResult().

    The uniform values and the drawing inputs are read by the OpenGL side on its own thread
    while the script changes them: both go through getUniformSnapshot() and the setters, under
    one lock. The screenshot flag is atomic.
*/
class ScriptShader : public ConstScriptingObject,
                     public ScreenshotListener
{
public:
    /** The file of a name: the record of the script file, or null when there is none. */
    using FileProvider = std::function<ExternalScriptFile::Ptr (const juce::String& fileName)>;

    /**
        Reads a shader file and, recursively, the files its "#include" lines name, into one
        list of lines (each included block followed by one empty line). A file that includes
        itself, directly or through others, or includes nested deeper than maxDepth, is an
        error; the files read are collected.
    */
    class FileParser
    {
    public:
        static constexpr int maxDepth = 16;

        FileParser (FileProvider provider, const juce::String& fileName);

        /** The lines of the file with its includes expanded; on failure, what went wrong. */
        juce::Result parse (juce::StringArray& lines);

        /** The files that were read, in the order they were first read. */
        const juce::ReferenceCountedArray<ExternalScriptFile>& getFiles() const noexcept  { return files; }

    private:
        juce::Result parseFile (const juce::String& name, juce::StringArray& lines, juce::StringArray& stack);

        FileProvider provider;
        juce::String fileName;
        juce::ReferenceCountedArray<ExternalScriptFile> files;
    };

    /** What the OpenGL side reads each time it activates the program. */
    struct UniformSnapshot
    {
        juce::NamedValueSet uniforms;       ///< the script's, with iTime, uOffset, iResolution and uScale first
        bool blendEnabled = false;
        int sourceFactor = 770, destinationFactor = 771;
    };

    /** What the OpenGL side keeps for the source it compiled (its program holder). Made,
        used and replaced where the panel paints.
    */
    class ProgramHolder
    {
    public:
        virtual ~ProgramHolder() = default;
    };

    explicit ScriptShader (ProcessorWithScriptingContent* processor);
    ~ScriptShader() override;

    juce::Identifier getObjectName() const override;

    //==============================================================================
    /** Reads the file (".glsl" added when missing) with its includes and compiles it. An
        include error is recorded on the file as an error of level 0, and the shader then
        draws nothing.
    */
    void setFragmentShader (const juce::String& fileName);

    /** Stores the code and builds the final source from it. */
    void compileRawCode (const juce::String& code);

    void setUniformData (const juce::Identifier& name, const juce::var& value);
    void setBlendFunc (bool enabled, int sourceFactor, int destinationFactor);
    void setPreprocessor (const juce::String& name, const juce::var& value);

    /** The raw code as Base64 of a zstd frame; fromBase64() reads it back (a text that is no
        such frame changes nothing).
    */
    juce::String toBase64() const;
    bool fromBase64 (const juce::String& text);

    /** Where the files are read from (the project's script files by default). */
    void setFileProvider (FileProvider newProvider)                 { fileProvider = std::move (newProvider); }

    //==============================================================================
    const juce::String& getRawCode() const noexcept                 { return rawCode; }
    const juce::String& getProcessedCode() const noexcept           { return processedCode; }
    juce::String getFinalSource() const;
    juce::String getShaderName() const;

    /** The fragment code handed to a graphics context's custom-shader facility, which adds
        the varying declarations of the final source itself (and, on OpenGL 3.2 and later,
        its own "#version" line): the processed code with its "#version" lines blanked.
    */
    juce::String getCodeForGraphicsContext() const;

    ProgramHolder* getProgramHolder() const noexcept                { return programHolder.get(); }
    void setProgramHolder (std::unique_ptr<ProgramHolder> h)        { programHolder = std::move (h); }

    /** The statistics object of the latest compile (getOpenGLStatistics()). Any thread. */
    juce::var getStatistics() const;
    void setStatistics (const juce::var& newStatistics);

    /** The pixels of the fill that answered the latest screenshot, drawn in place of the
        shader when it is painted without OpenGL; null before and after new code compiled.
        Any thread.
    */
    CachedImageBuffer::Ptr getCachedImage() const;
    void setCachedImage (CachedImageBuffer::Ptr newImage);

    /** "uncompiled" until the OpenGL side compiled the source; empty when it compiled. */
    juce::String getCompileResult() const;

    /** Called by the OpenGL side: the compiler's text (empty on success). Each line becomes a
        runtime error of every source file of the shader.
    */
    void setCompileResult (const juce::String& errorText);

    /** The records of a compiler's text, one per line (see setCompileResult()). */
    static ExternalScriptFile::RuntimeErrorList parseCompilerMessages (const juce::String& errorText);

    bool needsCompilation() const noexcept                          { return compilationPending.load(); }
    void clearNeedsCompilation() noexcept                           { compilationPending.store (false); }

    /** The drawing inputs of the next fill (set by the graphics side before it fills). */
    void setDrawingInputs (juce::Rectangle<float> panelBounds, juce::Rectangle<float> area, float scale);

    /** The uniforms of the next activation, computed under the lock. */
    UniformSnapshot getUniformSnapshot() const;

    const juce::ReferenceCountedArray<ExternalScriptFile>& getSourceFiles() const noexcept { return sourceFiles; }

    bool isCachedBufferEnabled() const noexcept                     { return cachedBuffer.load(); }

    /** Sets the statistics of a compile without an OpenGL context ("Inactive"). */
    void setInactiveStatistics();

    /** The statistics without an OpenGL context: version 0.0, "Inactive" vendor and renderer. */
    static juce::var createInactiveStatistics();

    //==============================================================================
    /** A screenshot is coming: with a compiled program and the cached buffer on, the next
        fill captures its pixels.
    */
    void prepareForScreenshot() override;

    /** Waits (200 ms steps, about 2000 ms at most) until the next fill has taken the capture;
        the milliseconds waited.
    */
    int waitForScreenshotCapture() override;

    bool isScreenshotPending() const noexcept                       { return screenshotPending.load(); }

    /** Called by the fill that answered a pending screenshot. */
    void screenshotCaptured() noexcept                              { screenshotPending.store (false); }

    static constexpr int screenshotWaitStepMs = 200;
    static constexpr int screenshotWaitLimitMs = 2000;

private:
    void buildSource();
    ExternalScriptFile::Ptr findProjectFile (const juce::String& fileName) const;

    juce::String shaderFile, rawCode, processedCode;
    juce::String finalSource, shaderName, graphicsContextCode;
    juce::String compileResult { "uncompiled" };
    std::atomic<bool> compilationPending { false };

    mutable juce::CriticalSection dataLock;
    juce::NamedValueSet uniformData;
    juce::NamedValueSet preprocessorDefinitions;
    bool blendEnabled = false;
    int sourceFactor = 770, destinationFactor = 771;
    juce::Rectangle<float> drawPanelBounds, drawArea;
    float drawScale = 1.0f;
    double compileTime = 0.0;

    std::atomic<bool> cachedBuffer { false };
    std::atomic<bool> screenshotPending { false };

    juce::var statistics;
    CachedImageBuffer::Ptr cachedImage;
    std::unique_ptr<ProgramHolder> programHolder;
    juce::ReferenceCountedArray<ExternalScriptFile> sourceFiles;
    FileProvider fileProvider;

    JUCE_DECLARE_NON_COPYABLE (ScriptShader)
};

} // namespace kobu::ScriptingObjects

namespace kobu::ScriptedDrawActions
{

/**
    Fills an area with a script shader. The OpenGL side (ScriptGraphicsBackend::drawShader())
    compiles and fills when the panel is painted through an OpenGL context, and reads the
    pixels back when the shader keeps a cached buffer or a screenshot is pending. Painted in
    software (an image, a screenshot), the pixels of the fill that answered a screenshot are
    drawn when there are any; otherwise there is no program: the first draw after a code
    change records the compile result "Unknown Error" on the shader's files, and nothing is
    drawn.
*/
struct addShader : public DrawActions::ActionBase
{
    addShader (DrawActions::Handler* h, ScriptingObjects::ScriptShader* s, juce::Rectangle<int> a)
        : handler (h), shader (s), area (a) {}

    void perform (juce::Graphics& g) override;
    dispatch::HashedId getActionName() const override { return dispatch::HashedId::fromLiteral ("addShader"); }

    juce::WeakReference<DrawActions::Handler> handler;
    juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptShader> shader;
    juce::Rectangle<int> area;

    /** The pixels read back after the latest fill that captured; null before. */
    ScreenshotListener::CachedImageBuffer::Ptr capture;
};

} // namespace kobu::ScriptedDrawActions
