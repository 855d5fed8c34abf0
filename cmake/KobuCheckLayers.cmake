# Fails the configure step when an #include under src/ crosses the folder layers:
#
#   base     the folders that src/CMakeLists.txt compiles into kobu_base. A base file includes
#            only base files.
#   engine   the folders compiled into kobu_engine, and header-only folders that no library
#            lists (they take the layer of their nearest listed parent, else engine).
#   ui       the GUI layer: src/ui (the interface toolkit) and every ui/ subfolder of an engine
#            folder (nodegraph/ui: the editors of that folder's own classes, which register their
#            creators with the engine's factories from the UI side), whichever library compiles
#            them.
#
# and these rules:
#   layer    a base file includes a file of the engine or ui layer;
#   gui      a base or engine file includes a JUCE GUI module (or a module that pulls one in),
#            or a file of the GUI layer (GUI classes are reached through interfaces that live
#            in the engine);
#   cycle    two top-level folders of src/ include each other through their base and engine
#            files. Files of the GUI layer may include anything below them, so their includes
#            make no cycle: the GUI layer sits above every engine folder.
#   order    a file of a top-level folder of src/ (of any layer, its ui/ subfolders included)
#            includes a file of a top-level folder that the folder order puts above its own, or
#            a top-level folder is missing from the order. The order is the numbered list of
#            docs/framework.md ("The order of the folders"), lowest first: a folder includes
#            only the folders before it, but for the pairs that the list after it names
#            ("- `a <-> b`: reason"), which include each other.
#
# Violations that exist are listed in cmake/LayerAllowList.txt, which may only shrink: a new
# violation fails configuring, an entry that matches nothing any more is reported so that it
# can be deleted.
#
# Run on another tree (the test of this check does):
#   cmake -DKOBU_LAYER_SOURCE_DIR=<src> -DKOBU_LAYER_ALLOW_LIST=<file> [-DKOBU_LAYER_FOLDER_ORDER=<page>]
#         -P KobuCheckLayers.cmake
# (without a page of the folder order, the order rule is not checked).

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_minimum_required(VERSION 3.22)
endif()

# JUCE modules that are GUI code or include a GUI module in their own header
# (juce_audio_processors includes juce_gui_basics for the plug-in editor).
set(KOBU_JUCE_GUI_MODULES
    juce_gui_basics juce_gui_extra juce_opengl juce_video juce_analytics juce_product_unlocking
    juce_audio_processors juce_audio_utils juce_audio_plugin_client)

# Reads the folder -> library assignments of src/CMakeLists.txt: kobu_add_folder(<lib> <folder>).
function(_kobu_layers_read_folders src_dir out_base out_engine)
    set(base)
    set(engine)
    if(EXISTS "${src_dir}/CMakeLists.txt")
        file(STRINGS "${src_dir}/CMakeLists.txt" lines
             REGEX "^[ \t]*kobu_add_folder[ \t]*\\(")
        foreach(line IN LISTS lines)
            if(line MATCHES "kobu_add_folder[ \t]*\\([ \t]*([A-Za-z0-9_]+)[ \t]+([^ \t)]+)")
                set(library "${CMAKE_MATCH_1}")
                string(REGEX REPLACE "/+$" "" folder "${CMAKE_MATCH_2}")
                if(library STREQUAL "kobu_base")
                    list(APPEND base "${folder}")
                else()
                    list(APPEND engine "${folder}")
                endif()
            endif()
        endforeach()
    endif()
    set(${out_base} "${base}" PARENT_SCOPE)
    set(${out_engine} "${engine}" PARENT_SCOPE)
endfunction()

# The top-level folder of a file relative to src/ ("" for a file directly in src/).
function(_kobu_layers_top_folder file out)
    if(file MATCHES "^([^/]+)/")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

# The layer (base, engine, ui) of a folder relative to src/ ("" for src/ itself).
function(_kobu_layers_folder_layer folder base_folders engine_folders out)
    if(folder STREQUAL "")
        set(${out} engine PARENT_SCOPE)
        return()
    endif()
    string(REPLACE "/" ";" parts "${folder}")
    # src/ui and every ui/ subfolder: the GUI layer, whichever library compiles it.
    if("ui" IN_LIST parts)
        set(${out} ui PARENT_SCOPE)
        return()
    endif()
    # The nearest folder, itself or a parent, that a library lists.
    set(candidate "${folder}")
    while(NOT candidate STREQUAL "")
        if(candidate IN_LIST base_folders)
            set(${out} base PARENT_SCOPE)
            return()
        endif()
        if(candidate IN_LIST engine_folders)
            set(${out} engine PARENT_SCOPE)
            return()
        endif()
        string(FIND "${candidate}" "/" slash REVERSE)
        if(slash LESS 0)
            set(candidate "")
        else()
            string(SUBSTRING "${candidate}" 0 ${slash} candidate)
        endif()
    endwhile()
    set(${out} engine PARENT_SCOPE)
endfunction()

# Reads the allow-list: "<file> -> <include>" and "<folder> <-> <folder>" lines, "#" comments.
function(_kobu_layers_read_allow_list path out_entries)
    set(entries)
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "Layer check: the allow-list '${path}' does not exist.")
    endif()
    file(STRINGS "${path}" lines)
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        string(REGEX REPLACE "#.*$" "" entry "${line}")
        string(STRIP "${entry}" entry)
        if(entry STREQUAL "")
            continue()
        endif()
        if(entry MATCHES "^([^ \t]+)[ \t]+<->[ \t]+([^ \t]+)$")
            set(pair "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
            list(SORT pair)
            list(JOIN pair " <-> " entry)
        elseif(entry MATCHES "^([^ \t]+)[ \t]+->[ \t]+([^ \t]+)$")
            set(entry "${CMAKE_MATCH_1} -> ${CMAKE_MATCH_2}")
        else()
            message(FATAL_ERROR
                "Layer check: line ${number} of the allow-list ${path} is not understood:\n"
                "  ${line}\n"
                "Each line is '<file> -> <include>' or '<folder> <-> <folder>', with an optional "
                "# comment.")
        endif()
        list(APPEND entries "${entry}")
    endforeach()
    set(${out_entries} "${entries}" PARENT_SCOPE)
endfunction()

# Reads the folder order of a page: the numbered items "N. `folder`" of its section "The order
# of the folders", lowest first, and the pairs that it names ("- `a <-> b`"), sorted "a <-> b".
function(_kobu_layers_read_order path out_folders out_pairs)
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "Layer check: the page of the folder order '${path}' does not exist.")
    endif()
    file(STRINGS "${path}" lines)
    set(folders)
    set(pairs)
    set(inside OFF)
    foreach(line IN LISTS lines)
        if(line MATCHES "^#+[ \t]")
            if(line MATCHES "^#+[ \t]+The order of the folders")
                set(inside ON)
            else()
                set(inside OFF)
            endif()
            continue()
        endif()
        if(NOT inside)
            continue()
        endif()
        if(line MATCHES "^[0-9]+\\.[ \t]+`([A-Za-z0-9_]+)`")
            list(APPEND folders "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^[-*][ \t]+`([A-Za-z0-9_]+)[ \t]*<->[ \t]*([A-Za-z0-9_]+)`")
            set(pair "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
            list(SORT pair)
            list(JOIN pair " <-> " pair)
            list(APPEND pairs "${pair}")
        endif()
    endforeach()
    if(NOT folders)
        message(FATAL_ERROR
            "Layer check: no folder order in ${path}:\n"
            "  it needs a section \"The order of the folders\" with a numbered item \"N. `folder`\" "
            "for each top-level folder of src/, lowest first.")
    endif()
    set(${out_folders} "${folders}" PARENT_SCOPE)
    set(${out_pairs} "${pairs}" PARENT_SCOPE)
endfunction()

function(kobu_check_layers_in src_dir allow_list)
    # An optional third argument: the page of the folder order.
    set(order_page "${ARGV2}")
    get_filename_component(src_dir "${src_dir}" ABSOLUTE)
    if(NOT IS_DIRECTORY "${src_dir}")
        message(FATAL_ERROR "Layer check: the source folder '${src_dir}' does not exist.")
    endif()
    _kobu_layers_read_folders("${src_dir}" base_folders engine_folders)
    _kobu_layers_read_allow_list("${allow_list}" allowed)
    set(order)
    set(order_pairs)
    if(order_page)
        _kobu_layers_read_order("${order_page}" order order_pairs)
    endif()

    file(GLOB_RECURSE files RELATIVE "${src_dir}" LIST_DIRECTORIES false
         "${src_dir}/*.h" "${src_dir}/*.hpp" "${src_dir}/*.cpp" "${src_dir}/*.c"
         "${src_dir}/*.mm" "${src_dir}/*.inl")
    list(SORT files)

    # Pass 1: every file's project includes (resolved, relative to src/), its includes as
    # written, and its direct JUCE GUI module includes.
    foreach(file IN LISTS files)
        string(MAKE_C_IDENTIFIER "${file}" id)
        get_filename_component(folder "${file}" DIRECTORY)
        _kobu_layers_folder_layer("${folder}" "${base_folders}" "${engine_folders}" layer)
        set(layer_${id} ${layer})
        _kobu_layers_top_folder("${file}" top_${id})

        set(targets)
        set(written)
        set(gui)
        file(STRINGS "${src_dir}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line IN LISTS lines)
            if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
                continue()
            endif()
            set(include "${CMAKE_MATCH_1}")
            if(include MATCHES "^(juce_[a-z0-9_]+)/")
                if(CMAKE_MATCH_1 IN_LIST KOBU_JUCE_GUI_MODULES)
                    list(APPEND gui "${include}")
                endif()
                continue()
            endif()
            # Beside the including file first, then from src/ (how the compiler finds it).
            set(resolved)
            if(NOT folder STREQUAL "" AND EXISTS "${src_dir}/${folder}/${include}")
                cmake_path(SET candidate NORMALIZE "${folder}/${include}")
                set(resolved "${candidate}")
            elseif(EXISTS "${src_dir}/${include}")
                cmake_path(SET candidate NORMALIZE "${include}")
                set(resolved "${candidate}")
            endif()
            if(resolved AND NOT resolved MATCHES "^\\.\\./" AND NOT IS_DIRECTORY "${src_dir}/${resolved}")
                list(APPEND targets "${resolved}")
                list(APPEND written "${include}")
            endif()
        endforeach()
        set(targets_${id} "${targets}")
        set(written_${id} "${written}")
        set(gui_${id} "${gui}")
    endforeach()

    # Pass 2: the rules.
    set(violations)
    set(missing_folders)
    set(matched)
    set(directions)
    foreach(file IN LISTS files)
        string(MAKE_C_IDENTIFIER "${file}" id)
        set(layer ${layer_${id}})
        set(top "${top_${id}}")

        if(NOT layer STREQUAL "ui")
            foreach(include IN LISTS gui_${id})
                set(key "${file} -> ${include}")
                if(key IN_LIST allowed)
                    list(APPEND matched "${key}")
                else()
                    list(APPEND violations
                         "gui: ${layer} file ${file} includes the JUCE GUI module <${include}>")
                endif()
            endforeach()
        endif()

        set(index 0)
        foreach(target IN LISTS targets_${id})
            list(GET written_${id} ${index} include)
            math(EXPR index "${index} + 1")
            string(MAKE_C_IDENTIFIER "${target}" target_id)
            if(NOT DEFINED layer_${target_id})
                # An included file of a kind that is not scanned (a table, a generated list).
                get_filename_component(target_folder "${target}" DIRECTORY)
                _kobu_layers_folder_layer("${target_folder}" "${base_folders}" "${engine_folders}"
                                          layer_${target_id})
                _kobu_layers_top_folder("${target}" top_${target_id})
            endif()
            set(target_layer ${layer_${target_id}})
            set(key "${file} -> ${include}")

            set(reason)
            if(layer STREQUAL "base" AND NOT target_layer STREQUAL "base")
                set(reason "layer: base file ${file} includes \"${include}\" of the ${target_layer} layer")
            elseif(layer STREQUAL "engine" AND target_layer STREQUAL "ui")
                set(reason "gui: engine file ${file} includes \"${include}\" of the GUI layer")
            endif()
            if(reason)
                if(key IN_LIST allowed)
                    list(APPEND matched "${key}")
                else()
                    list(APPEND violations "${reason}")
                endif()
            endif()

            # The folder order: every layer's includes of another top-level folder.
            set(target_top "${top_${target_id}}")
            if(order AND NOT target_top STREQUAL top AND NOT target_top STREQUAL "" AND NOT top STREQUAL "")
                list(FIND order "${top}" own_position)
                list(FIND order "${target_top}" target_position)
                if(own_position LESS 0)
                    list(APPEND missing_folders "${top}")
                elseif(target_position LESS 0)
                    list(APPEND missing_folders "${target_top}")
                elseif(target_position GREATER own_position)
                    set(pair "${top}" "${target_top}")
                    list(SORT pair)
                    list(JOIN pair " <-> " pair)
                    if(NOT pair IN_LIST order_pairs)
                        list(APPEND violations
                             "order: ${file} includes \"${include}\" of src/${target_top}, which the folder order puts above src/${top}")
                    endif()
                endif()
            endif()

            # Record the folder pair and one example of each direction; the GUI layer's
            # includes point down and make no cycle.
            if(NOT layer STREQUAL "ui" AND NOT target_top STREQUAL top
               AND NOT target_top STREQUAL "" AND NOT top STREQUAL "")
                string(MAKE_C_IDENTIFIER "${top}__${target_top}" direction)
                if(NOT DEFINED example_${direction})
                    set(example_${direction} "${file} includes \"${include}\"")
                    list(APPEND directions "${top}>${target_top}")
                endif()
            endif()
        endforeach()
    endforeach()

    # Top-level folders that include each other.
    foreach(direction IN LISTS directions)
        string(REPLACE ">" ";" both "${direction}")
        list(GET both 0 first)
        list(GET both 1 second)
        if(NOT first STRLESS second OR NOT "${second}>${first}" IN_LIST directions)
            continue()
        endif()
        set(pair "${first} <-> ${second}")
        if(pair IN_LIST allowed)
            list(APPEND matched "${pair}")
        else()
            string(MAKE_C_IDENTIFIER "${first}__${second}" forward)
            string(MAKE_C_IDENTIFIER "${second}__${first}" backward)
            list(APPEND violations
                 "cycle: src/${first} and src/${second} include each other: ${example_${forward}}, and ${example_${backward}}")
        endif()
    endforeach()

    # Top-level folders that the order does not list.
    if(order)
        foreach(file IN LISTS files)
            string(MAKE_C_IDENTIFIER "${file}" id)
            if(NOT top_${id} STREQUAL "")
                list(APPEND missing_folders "${top_${id}}")
            endif()
        endforeach()
        list(REMOVE_DUPLICATES missing_folders)
        foreach(folder IN LISTS missing_folders)
            if(NOT folder IN_LIST order)
                list(APPEND violations
                     "order: src/${folder} is not in the folder order of ${order_page}")
            endif()
        endforeach()
    endif()

    # Entries that match nothing any more.
    set(stale)
    foreach(entry IN LISTS allowed)
        if(NOT entry IN_LIST matched)
            list(APPEND stale "${entry}")
        endif()
    endforeach()
    if(stale)
        list(REMOVE_DUPLICATES stale)
        list(JOIN stale "\n  " stale_text)
        message(WARNING
            "Layer check: these entries of ${allow_list} match nothing any more; delete them so "
            "that the list keeps shrinking:\n  ${stale_text}")
    endif()

    if(violations)
        list(JOIN violations "\n  " violation_text)
        message(FATAL_ERROR
            "Layer check: includes that cross the folder layers (see cmake/KobuCheckLayers.cmake):\n"
            "  ${violation_text}\n"
            "Include only the layers below (base <- engine <- ui), reach GUI classes through "
            "interfaces that live in the engine, add no include cycle between the base and "
            "engine files of two top-level folders of src/, and include only the top-level "
            "folders that the folder order of docs/framework.md puts below your own (a higher "
            "one is reached through an interface that the lower folder owns). The "
            "allow-list ${allow_list} holds the violations that exist and may only shrink.")
    endif()
endfunction()

# The configure hook: checks src/ against cmake/LayerAllowList.txt. Editing the list or the
# folder assignments configures again; a new include is caught by the next configure and by the
# test of this check.
function(kobu_check_layers)
    set(allow_list "${CMAKE_SOURCE_DIR}/cmake/LayerAllowList.txt")
    set(order_page "${CMAKE_SOURCE_DIR}/docs/framework.md")
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 "${allow_list}" "${order_page}" "${CMAKE_SOURCE_DIR}/src/CMakeLists.txt")
    kobu_check_layers_in("${CMAKE_SOURCE_DIR}/src" "${allow_list}" "${order_page}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT KOBU_LAYER_SOURCE_DIR OR NOT KOBU_LAYER_ALLOW_LIST)
        message(FATAL_ERROR
            "Usage: cmake -DKOBU_LAYER_SOURCE_DIR=<src> -DKOBU_LAYER_ALLOW_LIST=<file> -P ${CMAKE_CURRENT_LIST_FILE}")
    endif()
    kobu_check_layers_in("${KOBU_LAYER_SOURCE_DIR}" "${KOBU_LAYER_ALLOW_LIST}" "${KOBU_LAYER_FOLDER_ORDER}")
endif()
