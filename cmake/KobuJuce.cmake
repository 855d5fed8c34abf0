# JUCE, compiled exactly once into the static library kobu_juce.
#
# JUCE's CMake modules are interface libraries that add JUCE's sources to every target that
# links them. Only kobu_juce links them; everything else links kobu_juce and receives JUCE's
# include paths and configuration as usage requirements. kobu_check_juce_linkage() fails the
# configure step if any other target links a JUCE module.

find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(KOBU_AUDIO_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)

# The modules the framework uses (kobu_engine: its GUI layer with the on-screen keyboard on
# juce_audio_utils' MIDI keyboard, the plug-in processor, OpenGL for the editor, OSC for the
# routing nodes). Every leg builds the same set.
set(KOBU_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_cryptography
    juce_graphics juce_gui_basics juce_gui_extra juce_opengl
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors
    juce_audio_utils juce_dsp juce_osc)

add_library(kobu_juce STATIC)

# JUCE's own compile options, in place of those of the directory, which carry the sanitizer
# options of our code: the options every target shares, and the sanitizer leg's options for
# JUCE. In the release build and the fuzz leg JUCE takes its recommended flags (-O3).
set_property(TARGET kobu_juce PROPERTY COMPILE_OPTIONS
    ${KOBU_COMMON_COMPILE_OPTIONS} ${KOBU_JUCE_COMPILE_OPTIONS})
if(KOBU_JUCE_AS_RELEASE)
    target_link_libraries(kobu_juce PRIVATE juce::juce_recommended_config_flags)
endif()

foreach(module IN LISTS KOBU_JUCE_MODULES)
    target_link_libraries(kobu_juce PRIVATE juce::${module})
endforeach()

# libcurl, WebKitGTK and GTK: JUCE compiles with their headers and loads the libraries itself
# when it first needs them (a web request, a browser page: JUCE_LOAD_CURL_SYMBOLS_LAZILY and its
# web browser's own loading); the web-view program (kobu_webview_child) links WebKitGTK and GTK.
# Linked into kobu_juce they came into every program, test and plug-in binary that links JUCE,
# and with them JavaScriptCore (lld binds the std::string members that it also exports to it):
# 45 more libraries (ICU, GLib, GnuTLS, Kerberos, ...), loaded and relocated at every start of
# every test process.
function(_kobu_add_header_target name source)
    add_library(${name} INTERFACE)
    set_target_properties(${name} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "$<TARGET_PROPERTY:${source},INTERFACE_INCLUDE_DIRECTORIES>"
        INTERFACE_COMPILE_OPTIONS "$<TARGET_PROPERTY:${source},INTERFACE_COMPILE_OPTIONS>")
endfunction()
_kobu_add_header_target(kobu_juce_curl_headers juce::pkgconfig_JUCE_CURL_LINUX_DEPS)
_kobu_add_header_target(kobu_juce_browser_headers juce::pkgconfig_JUCE_BROWSER_LINUX_DEPS)

target_link_libraries(kobu_juce
    PRIVATE
        kobu_juce_curl_headers
        kobu_juce_browser_headers
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        PkgConfig::KOBU_AUDIO_CODECS)

# The configuration every translation unit that includes JUCE must agree on.
set(KOBU_JUCE_CONFIG
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_CURL=1
    JUCE_WEB_BROWSER=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_PLUGINHOST_VST=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

target_compile_definitions(kobu_juce PUBLIC ${KOBU_JUCE_CONFIG})

# Re-export what the module targets give their consumers: include paths (as system headers, so
# our strict warnings do not apply to JUCE) and the module definitions.
target_include_directories(kobu_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:kobu_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(kobu_juce INTERFACE
    $<TARGET_PROPERTY:kobu_juce,COMPILE_DEFINITIONS>)

set_target_properties(kobu_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

# JUCE's own warning flags stay private to its library; -w silences the rest of its sources.
target_compile_options(kobu_juce PRIVATE -w)
