# Tests the folder-layer check (cmake/KobuCheckLayers.cmake): each rule on a small scratch tree,
# then a copy of the real src/ with the folder order of docs/framework.md, which passes unchanged
# and is refused once a base-layer folder includes src/modules, or a folder includes one that the
# order puts above it.
#
#   cmake -DKOBU_REPOSITORY=<repository> -DKOBU_LAYER_TEST_DIR=<scratch folder> -P LayerCheckTest.cmake

cmake_minimum_required(VERSION 3.22)

if(NOT KOBU_REPOSITORY OR NOT KOBU_LAYER_TEST_DIR)
    message(FATAL_ERROR "Pass -DKOBU_REPOSITORY=<repository> -DKOBU_LAYER_TEST_DIR=<scratch folder>")
endif()

set(check_script "${KOBU_REPOSITORY}/cmake/KobuCheckLayers.cmake")
set(failures)

file(REMOVE_RECURSE "${KOBU_LAYER_TEST_DIR}")
file(MAKE_DIRECTORY "${KOBU_LAYER_TEST_DIR}")

# Runs the check on <tree>/src with <tree>/LayerAllowList.txt, and with the folder order of
# <tree>/framework.md when the tree has one.
function(run_check tree out_result out_output)
    set(order_argument)
    if(EXISTS "${tree}/framework.md")
        set(order_argument "-DKOBU_LAYER_FOLDER_ORDER=${tree}/framework.md")
    endif()
    execute_process(
        COMMAND "${CMAKE_COMMAND}"
                "-DKOBU_LAYER_SOURCE_DIR=${tree}/src"
                "-DKOBU_LAYER_ALLOW_LIST=${tree}/LayerAllowList.txt"
                ${order_argument}
                -P "${check_script}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    set(${out_result} "${result}" PARENT_SCOPE)
    set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

# Asserts the outcome of a run: "pass" or "refuse", and that the output contains each fragment
# of the list <text>.
function(expect name expected text result output)
    if(expected STREQUAL "pass" AND NOT result EQUAL 0)
        set(problem "expected the check to pass, it failed")
    elseif(expected STREQUAL "refuse" AND result EQUAL 0)
        set(problem "expected the check to refuse, it passed")
    else()
        foreach(fragment IN LISTS text)
            string(FIND "${output}" "${fragment}" found)
            if(found LESS 0)
                set(problem "the output lacks: ${fragment}")
            endif()
        endforeach()
    endif()
    if(problem)
        set(failures ${failures} "${name}: ${problem}\n--- output:\n${output}" PARENT_SCOPE)
    endif()
endfunction()

# --- The rules, each on a fresh scratch tree -----------------------------------------------

# A small tree with the real layout's kinds of folders:
#   base       core/events, update
#   engine     core/modules, modules/effects, nodegraph/graph
#   ui         nodegraph/ui (an engine folder's ui/ subfolder), ui/widgets (the toolkit)
function(make_scratch_tree tree)
    file(REMOVE_RECURSE "${tree}")
    file(WRITE "${tree}/src/CMakeLists.txt" [[
kobu_add_folder(kobu_base core/events)
kobu_add_folder(kobu_base update)
kobu_add_folder(kobu_engine core/modules)
kobu_add_folder(kobu_engine modules/effects)
kobu_add_folder(kobu_engine nodegraph/graph)
]])
    file(WRITE "${tree}/src/core/events/Event.h"
         "#pragma once\n#include <juce_core/juce_core.h>\n#include \"update/Updater.h\"\n")
    file(WRITE "${tree}/src/update/Updater.h"
         "#pragma once\n#include <juce_events/juce_events.h>\n")
    file(WRITE "${tree}/src/core/modules/Processor.h"
         "#pragma once\n#include \"update/events/Event.h\"\n")
    file(WRITE "${tree}/src/core/modules/Processor.cpp"
         "#include \"Processor.h\"\n#include \"../events/Event.h\"\n")
    file(WRITE "${tree}/src/modules/effects/Delay.h"
         "#pragma once\n#include \"core/modules/Processor.h\"\n")
    file(WRITE "${tree}/src/nodegraph/graph/Node.h"
         "#pragma once\n#include \"core/modules/Processor.h\"\n")
    file(WRITE "${tree}/src/nodegraph/ui/NodeEditor.h"
         "#pragma once\n#include <juce_gui_basics/juce_gui_basics.h>\n#include \"nodegraph/graph/Node.h\"\n")
    file(WRITE "${tree}/src/ui/widgets/Dialogs.h"
         "#pragma once\n#include <juce_core/juce_core.h>\n")
    file(WRITE "${tree}/src/ui/widgets/Knob.h"
         "#pragma once\n#include \"ui/widgets/KnobLook.h\"\n")
    file(WRITE "${tree}/src/ui/widgets/KnobLook.h"
         "#pragma once\n#include <juce_gui_basics/juce_gui_basics.h>\n#include \"modules/effects/Delay.h\"\n")
    file(WRITE "${tree}/LayerAllowList.txt" "# scratch allow-list\n")
endfunction()

# layer_case(<name> <file or ""> <line appended to it> <allow-list line> <pass|refuse> <text>)
function(layer_case name file line allow expected text)
    set(tree "${KOBU_LAYER_TEST_DIR}/${name}")
    make_scratch_tree("${tree}")
    if(NOT file STREQUAL "")
        file(APPEND "${tree}/src/${file}" "${line}\n")
    endif()
    if(NOT allow STREQUAL "")
        file(APPEND "${tree}/LayerAllowList.txt" "${allow}\n")
    endif()
    run_check("${tree}" result output)
    expect("${name}" "${expected}" "${text}" "${result}" "${output}")
    set(failures ${failures} PARENT_SCOPE)
endfunction()

set(gui_basics "#include <juce_gui_basics/juce_gui_basics.h>")
set(processor "#include \"core/modules/Processor.h\"")

layer_case(clean_tree "" "" "" pass "")
layer_case(commented_include_ignored core/events/Event.h "// ${processor}" "" pass "")
layer_case(base_includes_engine core/events/Event.h "${processor}" "" refuse
    "layer: base file core/events/Event.h includes \"core/modules/Processor.h\" of the engine layer")
layer_case(base_includes_engine_relative core/events/Event.h "#include \"../modules/Processor.h\"" "" refuse
    "layer: base file core/events/Event.h includes \"../modules/Processor.h\" of the engine layer")
layer_case(base_includes_toolkit update/Updater.h "#include \"ui/widgets/Dialogs.h\"" "" refuse
    "layer: base file update/Updater.h includes \"ui/widgets/Dialogs.h\" of the ui layer")
layer_case(base_includes_gui_module update/Updater.h "${gui_basics}" "" refuse
    "gui: base file update/Updater.h includes the JUCE GUI module <juce_gui_basics/juce_gui_basics.h>")
layer_case(file_directly_in_src Version.h "${gui_basics}" "" refuse
    "gui: engine file Version.h includes the JUCE GUI module <juce_gui_basics/juce_gui_basics.h>")
layer_case(engine_includes_gui_module core/modules/Processor.cpp "#include <juce_gui_extra/juce_gui_extra.h>" "" refuse
    "gui: engine file core/modules/Processor.cpp includes the JUCE GUI module <juce_gui_extra/juce_gui_extra.h>")
layer_case(engine_includes_processors_module core/modules/Processor.h
    "#include <juce_audio_processors/juce_audio_processors.h>" "" refuse
    "gui: engine file core/modules/Processor.h includes the JUCE GUI module <juce_audio_processors/juce_audio_processors.h>")
layer_case(engine_includes_ui_subfolder modules/effects/Delay.h "#include \"nodegraph/ui/NodeEditor.h\"" "" refuse
    "gui: engine file modules/effects/Delay.h includes \"nodegraph/ui/NodeEditor.h\" of the GUI layer")
layer_case(engine_includes_toolkit_header core/modules/Processor.cpp "#include \"ui/widgets/Knob.h\"" "" refuse
    "gui: engine file core/modules/Processor.cpp includes \"ui/widgets/Knob.h\" of the GUI layer")
layer_case(engine_includes_gui_free_toolkit_header core/modules/Processor.cpp "#include \"ui/widgets/Dialogs.h\"" "" refuse
    "gui: engine file core/modules/Processor.cpp includes \"ui/widgets/Dialogs.h\" of the GUI layer")
layer_case(base_includes_ui_subfolder core/events/Event.h "#include \"nodegraph/ui/NodeEditor.h\"" "" refuse
    "layer: base file core/events/Event.h includes \"nodegraph/ui/NodeEditor.h\" of the ui layer")
layer_case(toolkit_includes_engine ui/widgets/Dialogs.h "${processor}" "" pass "")
layer_case(toolkit_and_editor_include_each_other ui/widgets/Dialogs.h "#include \"nodegraph/ui/NodeEditor.h\""
    "" pass "")
layer_case(new_folder_cycle core/modules/Processor.cpp "#include \"modules/effects/Delay.h\"" "" refuse
    "cycle: src/core and src/modules include each other: core/modules/Processor.cpp includes \"modules/effects/Delay.h\"")
layer_case(allowed_folder_cycle core/modules/Processor.cpp "#include \"modules/effects/Delay.h\""
    "modules <-> core   # either order" pass "")
layer_case(allowed_file_violation core/modules/Processor.cpp "${gui_basics}"
    "core/modules/Processor.cpp -> juce_gui_basics/juce_gui_basics.h   # being removed" pass "")
layer_case(allow_list_covers_only_its_file core/modules/Processor.h "${gui_basics}"
    "core/modules/Processor.cpp -> juce_gui_basics/juce_gui_basics.h" refuse
    "gui: engine file core/modules/Processor.h includes the JUCE GUI module")
layer_case(stale_entry_warns "" "" "core/modules/Gone.cpp -> juce_gui_basics/juce_gui_basics.h" pass
    "core/modules/Gone.cpp -> juce_gui_basics/juce_gui_basics.h")
layer_case(malformed_allow_list_line "" "" "core/modules/Processor.cpp includes juce_gui_basics" refuse
    "Layer check: line 2 of the allow-list;core/modules/Processor.cpp includes juce_gui_basics")

# The toolkit stays the GUI layer when a library compiles it.
set(tree "${KOBU_LAYER_TEST_DIR}/listed_toolkit_folder")
make_scratch_tree("${tree}")
file(APPEND "${tree}/src/CMakeLists.txt" "kobu_add_folder(kobu_engine ui/widgets)\n")
file(APPEND "${tree}/src/modules/effects/Delay.h" "#include \"ui/widgets/Dialogs.h\"\n")
run_check("${tree}" result output)
expect(listed_toolkit_folder refuse
    "gui: engine file modules/effects/Delay.h includes \"ui/widgets/Dialogs.h\" of the GUI layer"
    "${result}" "${output}")

# An engine folder's ui/ subfolder includes the toolkit, and the toolkit includes that engine
# folder: the GUI layer points down, no cycle.
set(tree "${KOBU_LAYER_TEST_DIR}/editor_and_toolkit_no_cycle")
make_scratch_tree("${tree}")
file(APPEND "${tree}/src/nodegraph/ui/NodeEditor.h" "#include \"ui/widgets/Knob.h\"\n")
file(APPEND "${tree}/src/ui/widgets/Dialogs.h" "#include \"nodegraph/graph/Node.h\"\n")
run_check("${tree}" result output)
expect(editor_and_toolkit_no_cycle pass "" "${result}" "${output}")

# --- The folder order, on scratch trees -------------------------------------------------------

# A page with the scratch tree's folders in order, lowest first: update, core, modules,
# nodegraph, ui; <text> is added inside the section (after the list).
function(write_order_page tree text)
    file(WRITE "${tree}/framework.md" "# The framework

## Layout

1. `core`: a numbered item outside the section counts for nothing.

## The order of the folders

Lowest first.

1. `update`: the base.
2. `core`: the module tree.
3. `modules`: the modules.
4. `nodegraph`: the node graph.
5. `ui`: the interface.
${text}
## Notes

- `ui <-> update`: a pair outside the section counts for nothing.
")
endfunction()

# order_case(<name> <file> <line appended to it> <text of the page> <pass|refuse> <output text>)
function(order_case name file line page_text expected text)
    set(tree "${KOBU_LAYER_TEST_DIR}/${name}")
    make_scratch_tree("${tree}")
    write_order_page("${tree}" "${page_text}")
    if(NOT file STREQUAL "")
        file(APPEND "${tree}/src/${file}" "${line}\n")
    endif()
    run_check("${tree}" result output)
    expect("${name}" "${expected}" "${text}" "${result}" "${output}")
    set(failures ${failures} PARENT_SCOPE)
endfunction()

set(node "#include \"nodegraph/graph/Node.h\"")
set(editor "#include \"nodegraph/ui/NodeEditor.h\"")

order_case(order_clean_tree "" "" "" pass "")
order_case(order_includes_lower_folder nodegraph/graph/Node.h "#include \"modules/effects/Delay.h\"" "" pass "")
order_case(order_includes_higher_folder modules/effects/Delay.h "${node}" "" refuse
    "order: modules/effects/Delay.h includes \"nodegraph/graph/Node.h\" of src/nodegraph, which the folder order puts above src/modules")
# A file of an engine folder's ui/ subfolder (the GUI layer, which the cycle rule leaves out)
# is held to the order as well.
order_case(order_gui_file_includes_higher_folder modules/effects/ui/DelayEditor.h "${editor}" "" refuse
    "order: modules/effects/ui/DelayEditor.h includes \"nodegraph/ui/NodeEditor.h\" of src/nodegraph")
order_case(order_named_pair modules/effects/Delay.h "${node}"
    "\nA pair that remains:\n\n- `nodegraph <-> modules`: a reason.\n" pass "")
# The page names "ui <-> update" under another heading: no pair of the order.
order_case(order_pair_named_outside_section update/Updater.h "#include \"ui/widgets/Dialogs.h\"" "" refuse
    "order: update/Updater.h includes \"ui/widgets/Dialogs.h\" of src/ui, which the folder order puts above src/update")

# A folder that the order does not list, and a page without an order.
set(tree "${KOBU_LAYER_TEST_DIR}/order_folder_missing")
make_scratch_tree("${tree}")
write_order_page("${tree}" "")
file(WRITE "${tree}/src/streaming/Reader.h" "#pragma once\n#include \"update/Updater.h\"\n")
run_check("${tree}" result output)
expect(order_folder_missing refuse "order: src/streaming is not in the folder order" "${result}" "${output}")

set(tree "${KOBU_LAYER_TEST_DIR}/order_page_without_order")
make_scratch_tree("${tree}")
file(WRITE "${tree}/framework.md" "# The framework\n\n## Layout\n\n1. `update`: no order here.\n")
run_check("${tree}" result output)
expect(order_page_without_order refuse "Layer check: no folder order in" "${result}" "${output}")

# --- A copy of the real tree --------------------------------------------------------------

set(real "${KOBU_LAYER_TEST_DIR}/real")
file(COPY "${KOBU_REPOSITORY}/src" DESTINATION "${real}")
file(COPY "${KOBU_REPOSITORY}/cmake/LayerAllowList.txt" DESTINATION "${real}")
file(COPY "${KOBU_REPOSITORY}/docs/framework.md" DESTINATION "${real}")

run_check("${real}" result output)
expect(real_tree_unchanged pass "" "${result}" "${output}")

# A header of src/modules, and headers below it: of a base-layer folder, and of the GUI layer of
# src/complexdata, which the order puts before src/modules.
file(GLOB_RECURSE modules_headers RELATIVE "${real}/src" "${real}/src/modules/*.h")
file(STRINGS "${real}/src/CMakeLists.txt" base_lines REGEX "kobu_add_folder\\(kobu_base ")
set(base_header)
foreach(base_line IN LISTS base_lines)
    if(base_line MATCHES "kobu_add_folder\\(kobu_base ([^ )]+)\\)")
        file(GLOB headers RELATIVE "${real}/src" "${real}/src/${CMAKE_MATCH_1}/*.h")
        if(headers)
            list(GET headers 0 base_header)
            break()
        endif()
    endif()
endforeach()
file(GLOB complexdata_gui_headers RELATIVE "${real}/src" "${real}/src/complexdata/ui/*.h")
if(NOT base_header OR NOT modules_headers OR NOT complexdata_gui_headers)
    list(APPEND failures "real_tree: needs a header in a base-layer folder, one in src/modules and one in src/complexdata/ui")
else()
    list(GET modules_headers 0 modules_header)
    list(GET complexdata_gui_headers 0 complexdata_gui_header)

    set(tree "${KOBU_LAYER_TEST_DIR}/real_base")
    file(COPY "${real}/" DESTINATION "${tree}")
    file(APPEND "${tree}/src/${base_header}" "\n#include \"${modules_header}\"\n")
    run_check("${tree}" result output)
    expect(real_tree_base_includes_modules refuse
        "layer: base file ${base_header} includes \"${modules_header}\" of the engine layer"
        "${result}" "${output}")

    set(tree "${KOBU_LAYER_TEST_DIR}/real_order")
    file(COPY "${real}/" DESTINATION "${tree}")
    file(APPEND "${tree}/src/${complexdata_gui_header}" "\n#include \"${modules_header}\"\n")
    run_check("${tree}" result output)
    expect(real_tree_breaks_the_order refuse
        "order: ${complexdata_gui_header} includes \"${modules_header}\" of src/modules, which the folder order puts above src/complexdata"
        "${result}" "${output}")
endif()

# The include matrix (scripts/include-matrix.sh): on the real tree nothing outside the GUI layer
# includes src/ui; an engine header that includes the toolkit is named and fails the check.
find_program(KOBU_BASH bash REQUIRED)
set(matrix_script "${KOBU_REPOSITORY}/scripts/include-matrix.sh")
execute_process(COMMAND "${KOBU_BASH}" "${matrix_script}" --check "${KOBU_REPOSITORY}/src"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
expect(include_matrix_real_tree pass "Nothing outside the GUI layer includes src/ui." "${result}" "${output}")

set(matrix_tree "${KOBU_LAYER_TEST_DIR}/matrix")
make_scratch_tree("${matrix_tree}")
file(APPEND "${matrix_tree}/src/modules/effects/Delay.h" "#include \"ui/widgets/Knob.h\"\n")
execute_process(COMMAND "${KOBU_BASH}" "${matrix_script}" --check "${matrix_tree}/src"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
expect(include_matrix_engine_includes_toolkit refuse
    "modules/effects/Delay.h includes \"ui/widgets/Knob.h\"" "${result}" "${output}")

if(failures)
    list(JOIN failures "\n\n" text)
    message(FATAL_ERROR "Layer check test failed:\n${text}")
endif()
message(STATUS "Layer check test passed")
