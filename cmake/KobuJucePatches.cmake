# JUCE sources that the build compiles from a patched copy, because a fault in them cannot be
# mended from outside. Each patch lives in cmake/patches/ and is applied at build time to a copy
# inside the build tree; the installed JUCE is never changed.

set(KOBU_JUCE_PATCH_DIR "${CMAKE_CURRENT_LIST_DIR}/patches")
set(KOBU_APPLY_PATCH_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/KobuApplyPatch.cmake")

# kobu_patch_plugin_client_file(<file below juce_audio_plugin_client> <patch> <variable>) makes
# the rule that writes a patched copy of the file into the build tree, once per build tree, and
# sets the variable to the copy's path.
function(kobu_patch_plugin_client_file file patch_name out_var)
    set(original "${JUCE_MODULES_DIR}/juce_audio_plugin_client/${file}")
    set(patch "${KOBU_JUCE_PATCH_DIR}/${patch_name}")
    set(patched "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_plugin_client/${file}")
    get_filename_component(file_name "${file}" NAME)
    get_property(made GLOBAL PROPERTY "KOBU_PATCHED_${file}")

    if(NOT made)
        add_custom_command(
            OUTPUT "${patched}"
            COMMAND "${CMAKE_COMMAND}" -DSOURCE=${original} -DPATCH=${patch} -DOUTPUT=${patched}
                    -P "${KOBU_APPLY_PATCH_SCRIPT}"
            DEPENDS "${original}" "${patch}" "${KOBU_APPLY_PATCH_SCRIPT}"
            COMMENT "Patching a copy of JUCE's ${file_name}"
            VERBATIM)
        set_property(GLOBAL PROPERTY "KOBU_PATCHED_${file}" TRUE)
    endif()

    set(${out_var} "${patched}" PARENT_SCOPE)
endfunction()

# kobu_use_patched_plugin_client(<wrapper target> <format> <file below juce_audio_plugin_client> <patch>)
# compiles the format's plug-in client unit of JUCE from a patched copy of the file, which
# includes the patched copy of the plug-in's message thread (patches/juce_LinuxMessageThread.patch)
# from beside it. Call it from the folder that defines the wrapper target, which compiles the
# patched copies.
function(kobu_use_patched_plugin_client wrapper_target format file patch_name)
    if(NOT TARGET ${wrapper_target} OR NOT TARGET juce_audio_plugin_client_${format})
        return()
    endif()

    set(client "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
    set(dir "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_plugin_client")
    set(original "${client}/${file}")
    set(unit "${dir}/juce_audio_plugin_client_${format}.cpp")
    get_filename_component(original_dir "${original}" DIRECTORY)

    kobu_patch_plugin_client_file("${file}" "${patch_name}" patched)
    kobu_patch_plugin_client_file("utility/juce_LinuxMessageThread.h" "juce_LinuxMessageThread.patch" message_thread)

    file(WRITE "${unit}.in" "// The ${format} wrapper, compiled from its patched copy.\n#include \"${file}\"\n")
    configure_file("${unit}.in" "${unit}" COPYONLY)

    # The copy includes its neighbours as "../utility/...": they are found beside the original.
    set_source_files_properties("${unit}" PROPERTIES
        OBJECT_DEPENDS "${patched};${message_thread}"
        COMPILE_OPTIONS "-iquote;${original_dir}")

    # JUCE's wrapper target hands its consumers every unit of the plug-in client module (each
    # compiles only for its own format); the format's unit is swapped for the patched one.
    get_target_property(sources juce_audio_plugin_client_${format} INTERFACE_SOURCES)
    list(FILTER sources EXCLUDE REGEX "/juce_audio_plugin_client_${format}\\.cpp$")
    list(APPEND sources "${unit}")
    set_property(TARGET juce_audio_plugin_client_${format} PROPERTY INTERFACE_SOURCES "${sources}")
    target_sources(${wrapper_target} PRIVATE "${patched}" "${message_thread}")
    set_source_files_properties("${patched}" "${message_thread}" PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

# The plug-in's VST3 wrapper target compiles juce_VST3_Wrapper.cpp with the size check of its
# saved state's private-data trailer, and with the editor made, rescaled and deleted on the
# plug-in's message thread (patches/juce_VST3_Wrapper.patch).
function(kobu_use_patched_vst3_wrapper wrapper_target)
    kobu_use_patched_plugin_client(${wrapper_target} VST3 VST3/juce_VST3_Wrapper.cpp juce_VST3_Wrapper.patch)
endfunction()

# The plug-in's LV2 wrapper target compiles juce_LV2_Client.cpp with the size check of the
# state string a host hands back, and with the host's calls run on the plug-in's message thread
# (patches/juce_LV2_Client.patch).
function(kobu_use_patched_lv2_wrapper wrapper_target)
    kobu_use_patched_plugin_client(${wrapper_target} LV2 LV2/juce_LV2_Client.cpp juce_LV2_Client.patch)
endfunction()

# kobu_use_patched_hosting() compiles kobu_juce's unit of juce_audio_processors from a copy beside
# patched copies of its VST3 and LV2 hosting (patches/juce_VST3PluginFormat.patch,
# patches/juce_LV2PluginFormat.patch): a value that the host sets is no longer replaced by an
# older one that the plug-in reported. The copy of the unit finds the patched files beside it
# and everything else in the installed module.
function(kobu_use_patched_hosting)
    set(module "${JUCE_MODULES_DIR}/juce_audio_processors")
    set(dir "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_processors")
    set(unit "${dir}/juce_audio_processors.cpp")
    set(patched_files)

    foreach(format VST3 LV2)
        set(original "${module}/format_types/juce_${format}PluginFormat.cpp")
        set(patch "${KOBU_JUCE_PATCH_DIR}/juce_${format}PluginFormat.patch")
        set(patched "${dir}/format_types/juce_${format}PluginFormat.cpp")

        add_custom_command(
            OUTPUT "${patched}"
            COMMAND "${CMAKE_COMMAND}" -DSOURCE=${original} -DPATCH=${patch} -DOUTPUT=${patched}
                    -P "${KOBU_APPLY_PATCH_SCRIPT}"
            DEPENDS "${original}" "${patch}" "${KOBU_APPLY_PATCH_SCRIPT}"
            COMMENT "Patching a copy of JUCE's juce_${format}PluginFormat.cpp"
            VERBATIM)

        list(APPEND patched_files "${patched}")
    endforeach()

    configure_file("${module}/juce_audio_processors.cpp" "${unit}" COPYONLY)

    # The copies include their neighbours by plain names: the unit's are found in the module,
    # the hostings' in the module's format_types folder.
    set_source_files_properties("${unit}" PROPERTIES
        OBJECT_DEPENDS "${patched_files}"
        COMPILE_OPTIONS "-iquote;${module};-iquote;${module}/format_types")

    get_target_property(sources juce_audio_processors INTERFACE_SOURCES)
    list(FILTER sources EXCLUDE REGEX "/juce_audio_processors\\.cpp$")
    list(APPEND sources "${unit}")
    set_property(TARGET juce_audio_processors PROPERTY INTERFACE_SOURCES "${sources}")
    target_sources(kobu_juce PRIVATE ${patched_files})
    set_source_files_properties(${patched_files} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()
