# Mends the Turtle files that JUCE 7.0.5's LV2 manifest helper writes into a bundle, so that
# they validate (lv2_validate) and the manifest carries the plug-in's version:
#
#   dsp.ttl       the plug-in is also a doap:Project, the subject of its doap:maintainer and
#                 doap:release; its parameters lose the port properties (groups, enumeration)
#                 that only ports may have;
#   ui.ttl        ui:noUserResize is a feature, not extension data, and opts:interface is
#                 extension data, not a feature: each leaves the list it does not belong to;
#   manifest.ttl  the plug-in's lv2:minorVersion and lv2:microVersion, which lilv reads from
#                 the manifest to choose between bundles of the same plug-in, and a definition
#                 of the state key that the default preset's state is stored under.
#
#   cmake -DBUNDLE=<dir.lv2> -DPLUGIN_URI=<uri> -DVERSION=<a.b.c> -P KobuFixLv2Turtle.cmake
#
# Each change looks for the exact text the helper writes and fails the build when it is not
# there (a JUCE that writes other text needs a look), unless the change is already made.

foreach(var BUNDLE PLUGIN_URI VERSION)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "KobuFixLv2Turtle: ${var} is not set")
    endif()
endforeach()

# JUCE's mapping: the last two parts of the version are the minor and micro versions.
string(REPLACE "." ";" _parts "${VERSION}")
list(LENGTH _parts _count)
set(_minor 0)
set(_micro 0)
if(_count GREATER 1)
    math(EXPR _i "${_count} - 2")
    list(GET _parts ${_i} _minor)
endif()
if(_count GREATER 0)
    math(EXPR _i "${_count} - 1")
    list(GET _parts ${_i} _micro)
endif()

function(_kobu_edit_turtle file done_marker find replace)
    file(READ "${BUNDLE}/${file}" text)

    string(FIND "${text}" "${done_marker}" _done)
    if(NOT _done EQUAL -1)
        return()
    endif()

    string(FIND "${text}" "${find}" _at)
    if(_at EQUAL -1)
        message(FATAL_ERROR "KobuFixLv2Turtle: ${BUNDLE}/${file} does not hold the expected text:\n${find}")
    endif()

    string(REPLACE "${find}" "${replace}" text "${text}")
    file(WRITE "${BUNDLE}/${file}" "${text}")
endfunction()

set(_tab "\t")

# dsp.ttl: the plug-in's classes.
file(READ "${BUNDLE}/dsp.ttl" _dsp)
string(REGEX MATCH "\n${_tab}a lv2:[A-Za-z]*Plugin ;\n" _class "${_dsp}")
if(_class STREQUAL "" AND NOT _dsp MATCHES "doap:Project")
    message(FATAL_ERROR "KobuFixLv2Turtle: ${BUNDLE}/dsp.ttl declares no plug-in class")
endif()
if(NOT _class STREQUAL "")
    string(REPLACE " ;\n" " , doap:Project ;\n" _classWithProject "${_class}")
    _kobu_edit_turtle(dsp.ttl "doap:Project" "${_class}" "${_classWithProject}")
endif()

# ui.ttl: the two lists.
_kobu_edit_turtle(ui.ttl "${_tab}lv2:extensionData\n${_tab}${_tab}ui:idleInterface ,\n${_tab}${_tab}opts:interface ,\n${_tab}${_tab}ui:resize ;"
    "${_tab}lv2:extensionData\n${_tab}${_tab}ui:idleInterface ,\n${_tab}${_tab}opts:interface ,\n${_tab}${_tab}ui:noUserResize ,\n${_tab}${_tab}ui:resize ;"
    "${_tab}lv2:extensionData\n${_tab}${_tab}ui:idleInterface ,\n${_tab}${_tab}opts:interface ,\n${_tab}${_tab}ui:resize ;")

_kobu_edit_turtle(ui.ttl "${_tab}lv2:optionalFeature\n${_tab}${_tab}ui:noUserResize ,\n${_tab}${_tab}opts:options ;"
    "${_tab}lv2:optionalFeature\n${_tab}${_tab}ui:noUserResize ,\n${_tab}${_tab}opts:interface ,\n${_tab}${_tab}opts:options ;"
    "${_tab}lv2:optionalFeature\n${_tab}${_tab}ui:noUserResize ,\n${_tab}${_tab}opts:options ;")

# manifest.ttl: the version, and the state key of the default preset.
_kobu_edit_turtle(manifest.ttl "lv2:minorVersion"
    "<${PLUGIN_URI}>\n${_tab}a lv2:Plugin ;\n"
    "<${PLUGIN_URI}>\n${_tab}a lv2:Plugin ;\n${_tab}lv2:minorVersion ${_minor} ;\n${_tab}lv2:microVersion ${_micro} ;\n")

_kobu_edit_turtle(manifest.ttl "<${PLUGIN_URI}:StateString>\n${_tab}a rdf:Property"
    "@prefix xsd:"
    "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n@prefix xsd:")

file(READ "${BUNDLE}/manifest.ttl" _manifest)
string(FIND "${_manifest}" "<${PLUGIN_URI}:StateString>\n${_tab}a rdf:Property" _defined)
if(_defined EQUAL -1)
    file(APPEND "${BUNDLE}/manifest.ttl"
        "\n<${PLUGIN_URI}:StateString>\n"
        "${_tab}a rdf:Property ;\n"
        "${_tab}rdfs:label \"State\" ;\n"
        "${_tab}rdfs:comment \"The plug-in's whole state, as it saves it for a host.\" ;\n"
        "${_tab}rdfs:range xsd:string .\n")
endif()

# dsp.ttl: the parameters. pg:group and lv2:portProperty describe ports; the helper writes
# them on the plug-in's parameters (lv2:Parameter) too, where they are out of their domain.
file(READ "${BUNDLE}/dsp.ttl" _dsp)
string(REGEX REPLACE "\n${_tab}pg:group [^ \n]+ ;" "" _dsp "${_dsp}")
string(REGEX REPLACE "\n${_tab}lv2:portProperty lv2:enumeration [^;\n]*;" "" _dsp "${_dsp}")
file(WRITE "${BUNDLE}/dsp.ttl" "${_dsp}")
