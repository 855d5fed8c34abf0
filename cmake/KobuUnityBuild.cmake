# Unity builds whose batch files are the same text in every clone.
#
# CMake's own unity build (the UNITY_BUILD property) writes batch files that include their
# sources by absolute path, so a batch's text differs from one clone to the next, and ccache's
# direct mode, which hashes that text, finds nothing that another clone compiled: every batch of
# a fresh clone runs the preprocessor before it finds its object (about half a second each, for
# several hundred batches in every build folder). kobu_unity_build() makes the batches itself,
# exactly as CMake would (the same sources in the same order, in batches of the same size or in
# the same UNITY_GROUP groups), and includes each source by its path relative to the repository
# ("src/core/modules/Processor.cpp"), found through a quoted-include folder of the repository
# that ccache hands the compiler relative to the build folder. __FILE__ in the sources is then
# relative to the repository, as without batches (see KOBU_COMMON_COMPILE_OPTIONS). A source
# outside the repository (a generated one) is included by its path relative to the batch file.
#
#   kobu_unity_build(<target> <batch size>)
#
# The batches are made at the end of the directory that calls it, when the target has all its
# sources and properties: the UNITY_BUILD_MODE GROUP property and the sources' UNITY_GROUP,
# SKIP_UNITY_BUILD_INCLUSION and HEADER_FILE_ONLY properties count as they do for CMake; a source
# with compile definitions, options, flags or include folders of its own is compiled on its own
# (it would lose them inside a batch).
#
# Sources with the same KOBU_UNITY_OPTIONS (a list of compile options) are batched among
# themselves, in batches of the same size, and their batches compile with those options and
# without the target's precompiled header (made with the target's own options, which may not
# match, as an optimisation level does not).

function(kobu_unity_build target batch_size)
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    target_compile_options(${target} PRIVATE "-iquote${CMAKE_SOURCE_DIR}")
    # A deferred call reads its arguments when it runs: they are written into it now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _kobu_write_unity_batches [[${target}]] [[${batch_size}]])")
endfunction()

# The language of a source that a batch can hold, or "" for one that stays as it is.
function(_kobu_unity_language source out)
    set(language "")
    if(source MATCHES "\\.(cpp|cxx|cc)$")
        set(language CXX)
    elseif(source MATCHES "\\.c$")
        set(language C)
    endif()
    set(${out} "${language}" PARENT_SCOPE)
endfunction()

function(_kobu_write_unity_batches target batch_size)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    get_target_property(mode ${target} UNITY_BUILD_MODE)
    set(unity_dir "${binary_dir}/CMakeFiles/${target}.dir/Unity")

    # The sources that stay as they are, and every batch's sources by batch key, in order.
    set(kept)
    set(keys)
    set(seen)
    # The distinct KOBU_UNITY_OPTIONS in the order they come; index 0 is the target's own.
    set(option_sets "")
    set(count_0_CXX 0)
    set(count_0_C 0)

    foreach(source IN LISTS sources)
        if(source MATCHES "\\$<")
            list(APPEND kept "${source}")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE path)
        # A source added twice is compiled once, where it came first.
        if(path IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${path}")
        _kobu_unity_language("${path}" language)

        set(own_settings OFF)
        foreach(property IN ITEMS COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
            get_source_file_property(value "${path}" ${property})
            if(value)
                set(own_settings ON)
            endif()
        endforeach()
        get_source_file_property(skip "${path}" SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(header "${path}" HEADER_FILE_ONLY)

        if(language STREQUAL "" OR skip OR header OR own_settings)
            list(APPEND kept "${source}")
            continue()
        endif()

        get_source_file_property(unity_options "${path}" KOBU_UNITY_OPTIONS)
        set(set_index 0)
        set(prefix "")
        if(unity_options)
            string(REPLACE ";" " " option_text "${unity_options}")
            list(FIND option_sets "${option_text}" found)
            if(found EQUAL -1)
                list(APPEND option_sets "${option_text}")
                list(LENGTH option_sets set_index)
                set(options_${set_index} "${unity_options}")
                set(count_${set_index}_CXX 0)
                set(count_${set_index}_C 0)
            else()
                math(EXPR set_index "${found} + 1")
            endif()
            set(prefix "options${set_index}_")
        endif()

        if(mode STREQUAL "GROUP")
            get_source_file_property(group "${path}" UNITY_GROUP)
            if(NOT group)
                list(APPEND kept "${source}")
                continue()
            endif()
            set(key "${prefix}${group}_${language}")
        else()
            math(EXPR batch "${count_${set_index}_${language}} / ${batch_size}")
            math(EXPR count_${set_index}_${language} "${count_${set_index}_${language}} + 1")
            set(key "${prefix}${batch}_${language}")
        endif()
        set(options_of_${key} ${set_index})

        if(NOT key IN_LIST keys)
            list(APPEND keys "${key}")
            set(batch_${key})
        endif()
        cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${path}" NORMALIZE in_repository)
        if(in_repository)
            cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${CMAKE_SOURCE_DIR}" OUTPUT_VARIABLE relative)
        else()
            cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${unity_dir}" OUTPUT_VARIABLE relative)
        endif()
        list(APPEND batch_${key} "${relative}")
    endforeach()

    set(batch_files)
    foreach(key IN LISTS keys)
        if(key MATCHES "_C$")
            set(file "${unity_dir}/unity_${key}.c")
        else()
            set(file "${unity_dir}/unity_${key}.cxx")
        endif()
        set(text "/* One unity batch of the target: its sources, included by their paths relative to the repository. */\n")
        foreach(relative IN LISTS batch_${key})
            string(APPEND text "#include \"${relative}\"\n")
        endforeach()
        # Written only when the text changed, so that a new configure compiles nothing anew.
        file(CONFIGURE OUTPUT "${file}" CONTENT "${text}" @ONLY)
        list(APPEND batch_files "${file}")
        if(NOT options_of_${key} EQUAL 0)
            set_source_files_properties("${file}" PROPERTIES
                COMPILE_OPTIONS "${options_${options_of_${key}}}"
                SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()

    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batch_files})
endfunction()
