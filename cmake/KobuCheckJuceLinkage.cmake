# Fails the configure step when a target other than kobu_juce links one of JUCE's module
# targets: each such link would silently compile JUCE a second time into that target.

function(_kobu_collect_targets dir out)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _kobu_collect_targets("${sub}" sub_targets)
        list(APPEND targets ${sub_targets})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(kobu_check_juce_linkage)
    _kobu_collect_targets("${CMAKE_SOURCE_DIR}" all_targets)

    set(forbidden)
    foreach(module IN LISTS KOBU_JUCE_MODULES)
        list(APPEND forbidden "${module}" "juce::${module}")
    endforeach()

    foreach(target IN LISTS all_targets)
        # kobu_juce itself, and JUCE's own targets (modules linking their dependencies).
        if(target STREQUAL "kobu_juce" OR target MATCHES "^(juce_|pkgconfig_)")
            continue()
        endif()
        get_target_property(type ${target} TYPE)
        set(links)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(links ${target} LINK_LIBRARIES)
        endif()
        get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
        foreach(lib IN LISTS links interface_links)
            if(lib IN_LIST forbidden)
                message(FATAL_ERROR
                    "Target '${target}' links the JUCE module '${lib}', which would compile JUCE "
                    "again. Link kobu_juce instead.")
            endif()
        endforeach()
    endforeach()
endfunction()
