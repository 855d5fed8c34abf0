// The script neural-network object: loading models of each kind into the shared network,
// running them on numbers, arrays and buffers, keeping the previous model when a load fails,
// and the image model of the external inference library run over an FFT's spectrogram.

#include "../ScriptTestHelpers.h"
#include "../processors/ScriptProcessorTestHelpers.h"
#include "../ScriptTestProcessor.h"
#include "support/HostAudioThread.h"
#include "support/SourceTree.h"

#include "neural/EmptyModel.h"
#include "neural/nam/NAMModel.h"
#include "scripting/objects/ScriptFFT.h"
#include "scripting/objects/ScriptNeuralNetwork.h"
#include "scripting/processors/VariantBufferFactory.h"

#include <juce_graphics/juce_graphics.h>

#include <dlfcn.h>

#include <atomic>
#include <thread>

namespace kobu::test
{

using ScriptingObjects::ScriptFFT;
using ScriptingObjects::ScriptNeuralNetwork;

namespace
{
    // A dense layer from 1 input to 1 output: y = 2x + 1.
    const char* oneToOne = R"({ "in_shape": [null, 1], "layers": [ { "type": "dense", "activation": "",
                                "shape": [null, 1], "weights": [ [[2]], [1] ] } ] })";

    // A dense layer from 1 input to 2 outputs: (x + 0.5, 2x).
    const char* oneToTwo = R"({ "in_shape": [null, 1], "layers": [ { "type": "dense", "activation": "",
                                "shape": [null, 2], "weights": [ [[1, 2]], [0.5, 0] ] } ] })";

    // A dense layer from 2 inputs to 1 output: a + 10 b.
    const char* twoToOne = R"({ "in_shape": [null, 2], "layers": [ { "type": "dense", "activation": "",
                                "shape": [null, 1], "weights": [ [[1], [10]], [0] ] } ] })";

    const char* pytorchLayers = "(0): Linear(in_features=2, out_features=3)\n";
    const char* pytorchWeights = R"({ "0.weight": [[1, 2], [3, 4], [5, 6]], "0.bias": [0.5, -0.5, 1.5] })";

    /** Model texts that are not in JUCE's memory-block Base64 form: a negative count, counts
        that the characters cannot carry, no count at all. JUCE's own decoder would size its
        block from the first two as they stand.
    */
    const char* const damagedModelTexts[] = { "-1.abc", "3000000000.abc", "4000.abcd", "abc", "", "12x.abcd" };

    /** The model bytes in JUCE's memory-block Base64 form, as a script passes them. */
    juce::String modelData (const char* bytes)
    {
        return juce::MemoryBlock (bytes, std::strlen (bytes)).toBase64Encoding();
    }
} // namespace

class ScriptNeuralNetworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        p.compile ("");
        nn = new ScriptNeuralNetwork (&p, "net");
        fft = new ScriptFFT (&p);
        auto* root = p.getScriptEngine()->getRootObject();
        root->setProperty ("nn", juce::var (nn.get()));
        root->setProperty ("fft", juce::var (fft.get()));
        root->setProperty ("Buffer", new juce::VariantBuffer::Factory());
        root->setProperty ("oneToOne", juce::JSON::parse (oneToOne));
        root->setProperty ("oneToTwo", juce::JSON::parse (oneToTwo));
        root->setProperty ("twoToOne", juce::JSON::parse (twoToOne));
        auto* torch = new juce::DynamicObject();
        torch->setProperty ("layers", pytorchLayers);
        torch->setProperty ("weights", juce::JSON::parse (pytorchWeights));
        root->setProperty ("torch", juce::var (torch));

        // A NAM model whose weights are all zero: it reads, and its output is 0.
        juce::Array<juce::var> zeros;
        zeros.insertMultiple (0, 0.0, NAMModel::numWeights);
        auto* nam = new juce::DynamicObject();
        nam->setProperty ("weights", zeros);
        root->setProperty ("zeroNam", juce::var (nam));
    }

    void TearDown() override
    {
        // The library must not stay in the folder for the next test.
        ScriptNeuralNetwork::getLibraryFolder().getChildFile (ONNXLoader::getLibraryFileName()).deleteFile();
    }

    void run (const juce::String& code)
    {
        const auto r = p.getScriptEngine()->execute (code);
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage() << "\nin: " << code;
    }

    juce::String json (const juce::String& expression)
    {
        return juce::JSON::toString (p.evaluate (expression), true);
    }

    static void installLibrary()
    {
        const auto target = ScriptNeuralNetwork::getLibraryFolder().getChildFile (ONNXLoader::getLibraryFileName());
        ASSERT_TRUE (juce::File (KOBU_ONNX_STUB_COMPLETE).copyFileTo (target));
    }

    // The library installed, the FFT's spectrum of a sine made and a model of four bytes loaded
    // for three outputs.
    void loadModelBesideASpectrum()
    {
        installLibrary();
        run ("fft.setEnableSpectrum2D(true); fft.setMagnitudeFunction(function(m, o) {}, false); fft.prepare(512, 1);"
             "var b = Buffer.create(8192); for (i = 0; i < 8192; i++) b[i] = Math.sin(i * 0.1);"
             "fft.process(b);");

        ASSERT_TRUE ((bool) p.evaluate ("nn.loadOnnxModel('" + modelData ("abcd") + "', 3)"));
    }

    ScriptTestProcessor p;
    juce::ReferenceCountedObjectPtr<ScriptNeuralNetwork> nn;
    juce::ReferenceCountedObjectPtr<ScriptFFT> fft;
};

TEST_F (ScriptNeuralNetworkTest, ModelsRunOnNumbersArraysAndBuffers)
{
    struct Case { const char* load; const char* call; const char* expected; };

    const Case cases[] = {
        { "nn.loadTensorFlowModel(oneToOne)", "nn.process(0.5)",                       "2.0" },
        { "nn.loadTensorFlowModel(oneToTwo)", "nn.process(1.5)",                       "[2.0, 3.0]" },
        { "nn.loadTensorFlowModel(twoToOne)", "nn.process([1, 2])",                    "21.0" },
        { "nn.loadTensorFlowModel(twoToOne)", "nn.process([1, 2, 3])",                 "21.0" },     // the first values
        { "nn.loadTensorFlowModel(twoToOne)", "nn.process([1])",                       "0.0" },      // too short: nothing runs
        { "nn.loadTensorFlowModel(twoToOne)", "nn.process(Buffer.create(1))",          "0.0" },
        { "nn.loadTensorFlowModel(twoToOne)", "nn.process('text')",                    "0.0" },
        { "nn.loadPytorchModel(torch)",       "nn.process([1, 0])",                    "[1.5, 2.5, 6.5]" },
        { "nn.loadNAMModel(zeroNam)",         "nn.process(0.25)",                      "0.0" },      // zero weights: 0 out
        { "nn.clearModel()",                  "nn.process(0.5)",                       "undefined" }, // no output at all
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.load + juce::String (" / ") + c.call);
        SetUp();
        run (juce::String (c.load) + ";");
        auto result = p.evaluate (c.call);

        if (auto* b = juce::VariantBuffer::fromVar (result))
        {
            juce::Array<juce::var> values;

            for (int i = 0; i < b->size(); ++i)
                values.add ((*b)[i]);

            result = values;
        }

        EXPECT_EQ (juce::JSON::toString (result, true), juce::String (c.expected));
    }
}

TEST_F (ScriptNeuralNetworkTest, SeveralOutputsComeInTheSameBufferEveryCall)
{
    run ("nn.loadTensorFlowModel(oneToTwo); var a = nn.process(1); var a0 = a[0]; var b = nn.process(2);");

    EXPECT_TRUE ((bool) p.evaluate ("a == b"));
    EXPECT_EQ ((double) p.evaluate ("a0"), 1.5);
    EXPECT_EQ ((double) p.evaluate ("a[0]"), 2.5);      // overwritten in place

    // A buffer input is read in place.
    run ("nn.loadTensorFlowModel(twoToOne); var input = Buffer.create(2); input[0] = 3; input[1] = 4;");
    EXPECT_EQ ((double) p.evaluate ("nn.process(input)"), 43.0);
}

TEST_F (ScriptNeuralNetworkTest, AFailedLoadKeepsThePreviousModel)
{
    const char* failures[] = {
        "nn.loadPytorchModel({ layers: '(0): Wobble()\\n', weights: {} })",
        "nn.loadTensorFlowModel({ in_shape: [null, 1], layers: [] })",
        "nn.loadTensorFlowModel('not a model')",
        "nn.loadNAMModel({})",
        "nn.loadNAMModel({ weights: [1, 2, 3] })",
        "nn.loadNAMModel('not a model')",
    };

    for (auto* f : failures)
    {
        SCOPED_TRACE (f);
        run (juce::String ("nn.loadTensorFlowModel(oneToOne);") + f + ";");
        EXPECT_EQ ((double) p.evaluate ("nn.process(0.5)"), 2.0);
    }

    // Pytorch weights that do not fit are dropped after the layers were built.
    run ("nn.loadPytorchModel({ layers: torch.layers, weights: { x: 1 } });");
    EXPECT_EQ (json ("nn.getModelJSON().length"), "1");
}

TEST_F (ScriptNeuralNetworkTest, TheModelDescriptionOnlyForLayeredModels)
{
    run ("nn.loadTensorFlowModel(oneToTwo);");
    EXPECT_EQ (json ("nn.getModelJSON()[0].outputs"), "2");

    run ("nn.clearModel();");
    EXPECT_TRUE (p.evaluate ("nn.getModelJSON()").isUndefined());

    run ("nn.loadNAMModel(zeroNam);");
    EXPECT_TRUE (p.evaluate ("nn.getModelJSON()").isUndefined());

    // A file that is not a script file gives nothing.
    EXPECT_TRUE (p.evaluate ("nn.createModelJSONFromTextFile('(0): Linear(in_features=1, out_features=1)')").isUndefined());
}

TEST_F (ScriptNeuralNetworkTest, HandlesOfOneIdShareTheNetworkAndAllItsInstances)
{
    nn->getNetwork().setModel (std::make_unique<EmptyModel>(), 3);
    run ("nn.loadTensorFlowModel(oneToOne);");
    EXPECT_EQ (nn->getNetwork().getNumInstances(), 3);

    // Every instance runs the new model.
    for (int i = 0; i < 3; ++i)
    {
        const float in = 1.0f;
        float out = 0.0f;
        nn->getNetwork().process (i, &in, &out);
        EXPECT_EQ (out, 3.0f);
    }
}

TEST_F (ScriptNeuralNetworkTest, ProcessSkipsTheModelWhileAnotherThreadSwapsIt)
{
    run ("nn.loadTensorFlowModel(oneToOne);");

    std::atomic<bool> locked { false }, release { false };

    std::thread writer ([&]
    {
        ReadWriteSpinLock::ScopedWriteLock sl (nn->getNetwork().getLock());
        locked = true;

        while (! release)
            std::this_thread::yield();
    });

    while (! locked)
        std::this_thread::yield();

    const float in = 0.5f;
    float out = 7.0f;
    EXPECT_FALSE (nn->getNetwork().process (0, &in, 1, &out, 1));
    EXPECT_EQ (out, 7.0f);

    // The script's call returns at once, with the single output's start value.
    EXPECT_EQ ((double) p.evaluate ("nn.process(0.5)"), 0.0);

    release = true;
    writer.join();
    EXPECT_EQ ((double) p.evaluate ("nn.process(0.5)"), 2.0);

    // A model that would write more values than the caller has room for does not run (another
    // handle of the network may have loaded it since the caller sized its buffers).
    run ("nn.loadTensorFlowModel(oneToTwo);");
    EXPECT_FALSE (nn->getNetwork().process (0, &in, 1, &out, 1));
    EXPECT_EQ (out, 7.0f);

    float two[2] = {};
    EXPECT_TRUE (nn->getNetwork().process (0, &in, 1, two, 2));
    EXPECT_EQ (two[1], 1.0f);
}

TEST_F (ScriptNeuralNetworkTest, WithoutTheLibraryLoadingFailsAndIsNotRetried)
{
    EXPECT_FALSE ((bool) p.evaluate ("nn.loadOnnxModel('" + modelData ("abcd") + "', 3)"));
    EXPECT_TRUE (nn->getOnnxLoader()->getResult().getErrorMessage().startsWith ("Missing dynamic library "));

    // Before any model runs, the outputs are zeros; without an FFT object, nothing.
    EXPECT_EQ (json ("nn.processFFTSpectrum(fft, 64, 32)"), "[0.0, 0.0, 0.0]");
    EXPECT_EQ (json ("nn.processFFTSpectrum(5, 64, 32)"), "[]");

    installLibrary();
    EXPECT_FALSE ((bool) p.evaluate ("nn.loadOnnxModel('" + modelData ("abcd") + "', 3)"));
}

TEST_F (ScriptNeuralNetworkTest, TheLibraryIsFoundUnderItsOwnNameAndUnderTheSystemsSuffix)
{
    // The product's documented name, and the name this system gives a shared library.
    for (const auto* name : { "onnx_kobu_library.dylib", "onnx_kobu_library.so" })
    {
        SCOPED_TRACE (name);
        const auto target = ScriptNeuralNetwork::getLibraryFolder().getChildFile (name);
        ASSERT_TRUE (juce::File (KOBU_ONNX_STUB_COMPLETE).copyFileTo (target));

        {
            juce::ReferenceCountedObjectPtr<ScriptNeuralNetwork> fresh (new ScriptNeuralNetwork (&p, "fresh"));
            p.getScriptEngine()->getRootObject()->setProperty ("fresh", juce::var (fresh.get()));
            EXPECT_TRUE ((bool) p.evaluate ("fresh.loadOnnxModel('" + modelData ("abcd") + "', 3)"))
                << fresh->getOnnxLoader()->getResult().getErrorMessage();
            p.getScriptEngine()->getRootObject()->removeProperty ("fresh");
        }

        EXPECT_FALSE (ONNXLoader::isLibraryOpen()) << "the last loader closes the library";
        ASSERT_TRUE (target.deleteFile());
    }
}

TEST_F (ScriptNeuralNetworkTest, TheSpectrogramGoesToTheLibraryAsPng)
{
    EXPECT_EQ (json ("nn.processFFTSpectrum(fft, 64, 32)"), "[]");      // no loader yet

    ASSERT_NO_FATAL_FAILURE (loadModelBesideASpectrum());

    // The stub writes output i = model byte count + i.
    EXPECT_EQ (json ("nn.processFFTSpectrum(fft, 64, 32)"), "[4.0, 5.0, 6.0]");

    const auto libraryPath = ScriptNeuralNetwork::getLibraryFolder().getChildFile (ONNXLoader::getLibraryFileName());
    auto* handle = ::dlopen (libraryPath.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE (handle, nullptr);

    using LastRun = size_t (*) (void*, size_t, size_t*, bool*);
    auto* lastRun = reinterpret_cast<LastRun> (::dlsym (handle, "stubLastRun"));
    ASSERT_NE (lastRun, nullptr);

    juce::HeapBlock<char> bytes (1 << 20);
    size_t numOutputs = 0;
    bool flag = false;
    const auto numBytes = lastRun (bytes.get(), 1 << 20, &numOutputs, &flag);
    ::dlclose (handle);

    EXPECT_EQ (numOutputs, 3u);
    EXPECT_FALSE (flag);    // the default colour scheme is not 0

    juce::MemoryInputStream in (bytes.get(), numBytes, false);
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.canUnderstand (in));
    in.setPosition (0);
    const auto image = png.decodeImage (in);
    EXPECT_EQ (image.getWidth(), 32);
    EXPECT_EQ (image.getHeight(), 64);
    EXPECT_EQ (image.getPixelAt (0, 0), fft->getSpectrumImage (0, 64, 32).getPixelAt (0, 0));

    // The flag says whether the colour scheme is 0.
    run ("fft.setSpectrum2DParameters({ ColourScheme: 0 }); nn.processFFTSpectrum(fft, 64, 32);");
    handle = ::dlopen (libraryPath.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE (handle, nullptr);
    lastRun = reinterpret_cast<LastRun> (::dlsym (handle, "stubLastRun"));
    lastRun (bytes.get(), 1 << 20, &numOutputs, &flag);
    ::dlclose (handle);
    EXPECT_TRUE (flag);

    // A model the library reports an error for: false, with the library's text.
    EXPECT_FALSE ((bool) p.evaluate ("nn.loadOnnxModel('" + modelData ("error model") + "', 3)"));
    EXPECT_EQ (nn->getOnnxLoader()->getResult().getErrorMessage(), "error");
}

TEST_F (ScriptNeuralNetworkTest, ASpectrumThatGivesNoARGBPictureIsNotSentAndSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE (loadModelBesideASpectrum());

    // A height of 0 draws no picture: nothing runs, the outputs stay the zeros of the load.
    EXPECT_EQ (json ("nn.processFFTSpectrum(fft, 0, 32)"), "[0.0, 0.0, 0.0]");
    EXPECT_EQ (nn->getOnnxLoader()->getResult().getErrorMessage(),
               "The image must have ARGB pixel format to be consistent between Windows / macOS");

    EXPECT_EQ (json ("nn.processFFTSpectrum(fft, 64, 32)"), "[4.0, 5.0, 6.0]");
    EXPECT_TRUE (nn->getOnnxLoader()->getResult().wasOk());

    // A run that cannot be made after one that was gives the outputs of that earlier run.
    EXPECT_EQ (json ("nn.processFFTSpectrum(fft, 0, 32)"), "[4.0, 5.0, 6.0]");
    EXPECT_FALSE (nn->getOnnxLoader()->getResult().wasOk());
}

TEST_F (ScriptNeuralNetworkTest, DamagedModelDataIsRefusedAndKeepsTheModelLoadedBefore)
{
    installLibrary();
    run ("fft.setEnableSpectrum2D(true); fft.setMagnitudeFunction(function(m, o) {}, false); fft.prepare(512, 1);"
         "var b = Buffer.create(8192); for (i = 0; i < 8192; i++) b[i] = Math.sin(i * 0.1);"
         "fft.process(b);");
    ASSERT_TRUE ((bool) p.evaluate ("nn.loadOnnxModel('" + modelData ("abcd") + "', 3)"));

    for (const auto* text : damagedModelTexts)
    {
        SCOPED_TRACE (text);
        juce::var loaded;
        EXPECT_NO_THROW (loaded = p.evaluate ("nn.loadOnnxModel('" + juce::String (text) + "', 3)"));
        EXPECT_TRUE (loaded.isBool() && ! (bool) loaded);
        EXPECT_TRUE (nn->getOnnxLoader()->isModelLoaded());

        // The earlier model still runs: the stub gives its byte count + i.
        EXPECT_EQ (json ("nn.processFFTSpectrum(fft, 64, 32)"), "[4.0, 5.0, 6.0]");
    }

    // A good text loads again.
    EXPECT_TRUE ((bool) p.evaluate ("nn.loadOnnxModel('" + modelData ("abcdef") + "', 2)"));
}

TEST_F (ScriptProcessorTest, AScriptGivingDamagedModelDataGetsFalseInOnInitAndInACallback)
{
    juce::String texts;

    for (const auto* text : damagedModelTexts)
        texts << (texts.isEmpty() ? "" : ", ") << "\"" << text << "\"";

    setCallback (Callback::onInit,
                 "const var nn = Engine.createNeuralNetwork(\"damaged\");\n"
                 "const var texts = [" + texts + "];\n"
                 "var inInit = [];\n"
                 "for (t in texts) inInit.push(nn.loadOnnxModel(t, 4));\n"
                 "var inCallback = [];\n"
                 "const var Knob = Content.addKnob(\"Knob\", 0, 0);\n"
                 "inline function onKnob(component, value) { for (t in texts) inCallback.push(nn.loadOnnxModel(t, 4)); }\n"
                 "Knob.setControlCallback(onKnob);\n");

    const auto compiled = compile();
    ASSERT_TRUE (compiled.r.wasOk()) << compiled.r.getErrorMessage() << "\n" << takeConsole();

    const auto allFalse = juce::JSON::toString (juce::var (juce::Array<juce::var> (false, false, false, false, false, false)), true);
    EXPECT_EQ (juce::JSON::toString (get ("inInit"), true), allFalse);

    // The compile may have run the control function already (its value restored).
    get ("inCallback = []");
    script->controlCallback (content().getComponent ("Knob"), 0.5);
    ASSERT_TRUE (runMessageLoopUntil ("the control function to run", [this] { return get ("inCallback").size() == 6; })) << takeConsole();
    EXPECT_EQ (juce::JSON::toString (get ("inCallback"), true), allFalse);
    EXPECT_EQ (takeConsole(), "");
}

TEST_F (ScriptProcessorTest, AHandleRunsTheModelThatAnotherHandleOfItsNetworkLoaded)
{
    // Two handles of one ID: each runs whatever model the network holds now, whoever loaded
    // it, with the model's own counts of inputs and outputs.
    setCallback (Callback::onInit,
                 "const var a = Engine.createNeuralNetwork(\"shared\");\n"
                 "const var b = Engine.createNeuralNetwork(\"shared\");\n"
                 "const var oneToOne = " + juce::String (oneToOne) + ";\n"
                 "const var twoToOne = " + juce::String (twoToOne) + ";\n"
                 "const var oneToTwo = " + juce::String (oneToTwo) + ";\n");

    const auto compiled = compile();
    ASSERT_TRUE (compiled.r.wasOk()) << compiled.r.getErrorMessage() << "\n" << takeConsole();

    struct Case { const char* load; const char* call; const char* expected; };

    const Case cases[] = {
        { "b.loadTensorFlowModel(oneToOne)", "a.process(0.5)",    "2.0" },
        { "b.loadTensorFlowModel(twoToOne)", "a.process([1, 2])", "21.0" },
        { "a.loadTensorFlowModel(oneToTwo)", "a.process(1.5)",    "[2.0, 3.0]" },
        { "a.loadTensorFlowModel(oneToTwo)", "b.process(1.5)",    "[2.0, 3.0]" },
        { "b.loadTensorFlowModel(oneToOne)", "a.process(0.5)",    "2.0" },
        { "b.clearModel()",                  "a.process(0.5)",    "undefined" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.load + juce::String (" / ") + c.call);
        get (c.load);
        auto result = get (c.call);

        if (auto* buffer = juce::VariantBuffer::fromVar (result))
        {
            juce::Array<juce::var> values;

            for (int i = 0; i < buffer->size(); ++i)
                values.add ((*buffer)[i]);

            result = values;
        }

        EXPECT_EQ (juce::JSON::toString (result, true), juce::String (c.expected));
    }

    // An audio thread makes no buffer: a model of three outputs that the other handle loaded
    // runs there only once a call elsewhere has made room for its outputs.
    get ("b.loadTensorFlowModel({ in_shape: [null, 1], layers: [ { type: 'dense', activation: '', shape: [null, 3], weights: [ [[1, 2, 3]], [0, 0, 0] ] } ] })");

    const auto onAudioThread = [this] (const char* expression)
    {
        juce::String text;
        HostAudioThread audioThread;

        EXPECT_TRUE (audioThread.call ([&]
        {
            mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
            text = juce::JSON::toString (get (expression), true);
            mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
        })) << "the audio thread's call did not end";

        return text;
    };

    EXPECT_EQ (onAudioThread ("a.process(1)"), "undefined");
    EXPECT_EQ (juce::JSON::toString (get ("a.process(1).length"), true), "3");
    EXPECT_EQ (onAudioThread ("a.process(2)[2]"), "6.0");

    EXPECT_EQ (takeConsole(), "");
}

} // namespace kobu::test
