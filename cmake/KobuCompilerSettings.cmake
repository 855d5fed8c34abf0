# Compiler settings shared by every target, and the strict warning set of our own code.

include(KobuUnityBuild)

# ccache, when present. The launcher settings make a clone in another folder hit the cache:
# paths below the source tree are hashed relative to it, and the time macros that JUCE's
# sources use do not defeat the cache. The unity batches include their files by paths relative
# to the repository (cmake/KobuUnityBuild.cmake), so a fresh clone finds a batch that another
# clone compiled in ccache's direct mode, without running the preprocessor over it. (The depend
# mode, which also skips the preprocessor on a miss, compiled no faster here.)
#
# clang's precompiled headers name their files by absolute path, and clang refuses one whose
# files are not where it says: under clang (the realtime leg) each build folder compiles its own
# headers, and ccache hashes a checksum of what went into a header instead of the header itself
# (cmake/KobuClangCcache.sh, which also makes relative the path of the header's text that CMake
# hands clang and ccache would hash as it is).
find_program(KOBU_CCACHE ccache)
if(KOBU_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(_kobu_ccache_env
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
        "CCACHE_NOHASHDIR=1"
        "CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime,pch_defines"
        "CCACHE_COMPILERCHECK=content")
    set(_kobu_ccache ${KOBU_CCACHE})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        list(APPEND _kobu_ccache_env "CCACHE_PCH_EXTSUM=1")
        set(_kobu_ccache "${CMAKE_SOURCE_DIR}/cmake/KobuClangCcache.sh" "${CMAKE_SOURCE_DIR}/" ${KOBU_CCACHE})
    endif()
    set(CMAKE_C_COMPILER_LAUNCHER   ${CMAKE_COMMAND} -E env ${_kobu_ccache_env} ${_kobu_ccache})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${_kobu_ccache_env} ${_kobu_ccache})
endif()

# Links go through LLVM's lld (Debian's lld, installed by scripts/install-deps.sh) where the
# compiler can use it: it links the test executables and the plug-in three to five times faster
# than GNU ld, and links are all that the compiler cache cannot store.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KOBU_HAVE_LLD)
if(KOBU_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# Functions marked [[gnu::hot]] (the script interpreter's statements, expressions and store
# checks that every loop pass runs) sit together in one part of the program, as GNU ld's own
# layout does: spread over the whole program, the code of a script's loop took more than the
# eight ways of a few sets of the instruction cache and was fetched again on every pass.
if(KOBU_HAVE_LLD)
    check_linker_flag(CXX "-fuse-ld=lld;-Wl,-z,keep-text-section-prefix" KOBU_HAVE_LLD_TEXT_PREFIX)
    if(KOBU_HAVE_LLD_TEXT_PREFIX)
        add_link_options(-Wl,-z,keep-text-section-prefix)
    endif()
endif()

# Static libraries are thin archives: the archive lists its objects where they are instead of
# holding a copy of each. The engine's archive is hundreds of megabytes in a sanitizer build,
# and writing it anew after every change of one of its objects took longer than most links.
foreach(_kobu_language IN ITEMS C CXX)
    set(CMAKE_${_kobu_language}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${_kobu_language}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# Links run in a pool of their own, a few at a time: a sanitizer build's test executables link
# together at the end of the build, each against the whole instrumented engine, and as many of
# them as there are compile jobs ran the machine out of memory. One link per 6 GiB of the memory
# available when the build is configured (KOBU_LINK_JOBS sets the number).
set(KOBU_LINK_JOBS "" CACHE STRING "Links that may run at the same time (empty: from the memory)")
set(_kobu_link_jobs "${KOBU_LINK_JOBS}")
if(NOT _kobu_link_jobs)
    cmake_host_system_information(RESULT _kobu_available_mib QUERY AVAILABLE_PHYSICAL_MEMORY)
    math(EXPR _kobu_link_jobs "${_kobu_available_mib} / 6144")
    if(_kobu_link_jobs LESS 1)
        set(_kobu_link_jobs 1)
    endif()
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS kobu_link=${_kobu_link_jobs})
set(CMAKE_JOB_POOL_LINK kobu_link)

# Every function and object in its own section, so that the plug-in's link can drop what it
# does not reach. __FILE__ relative to the repository: GoogleTest's assertions record it in every
# test file, and an absolute path would make each clone in another folder compile them anew
# instead of taking them from the cache (test code finds the repository through
# tests/support/SourceTree.h). ccache hands the compiler the search folders below the repository
# relative to the build folder (../src for src/), so a file found through one is named from there:
# the second map makes those names relative to the repository as well. The options of every
# target, JUCE's included.
file(RELATIVE_PATH _kobu_source_from_build "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
string(REGEX REPLACE "/+$" "" _kobu_source_from_build "${_kobu_source_from_build}")
set(KOBU_COMMON_COMPILE_OPTIONS -ffunction-sections -fdata-sections
    "-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=")
if(_kobu_source_from_build)
    list(APPEND KOBU_COMMON_COMPILE_OPTIONS "-fmacro-prefix-map=${_kobu_source_from_build}/=")
endif()

# GCC collects its own garbage from the first 128 MB of its heap on; an unoptimised sanitizer
# batch of ours spent a tenth of its compile time there (the optimised release batches gain
# little). Collected only past 2 GB, a batch takes about 100 MB more memory, well inside what
# scripts/build.sh leaves a job. The objects are the same.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND KOBU_COMMON_COMPILE_OPTIONS --param=ggc-min-expand=200 --param=ggc-min-heapsize=2097152)
endif()

# clang writes the time it was made into a precompiled header (ccache asks for
# -fno-pch-timestamp wherever it sees one). ccache now hashes a checksum of the header's files in
# its place (see the launcher above); hashed itself, the time stamp alone made every object of
# the realtime leg miss.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND KOBU_COMMON_COMPILE_OPTIONS "SHELL:-Xclang -fno-pch-timestamp")
endif()

# JUCE's plug-in instance header has a constructor template that clang 20 and later only accept
# when templates are parsed where they are used (the realtime leg and the libFuzzer binaries).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 20)
    list(APPEND KOBU_COMMON_COMPILE_OPTIONS -fdelayed-template-parsing -Wno-delayed-template-parsing-in-cxx20)
endif()

# The sanitizer legs check our own code. KOBU_SANITIZER_OPTIONS are the options of our code;
# KOBU_JUCE_COMPILE_OPTIONS those of JUCE (kobu_juce, cmake/KobuJuce.cmake), which a sanitizer
# only instruments where its reports need it; KOBU_JUCE_AS_RELEASE: JUCE compiled exactly as in
# the release build.
#
# Our code compiles with line tables only and frame pointers: the reports keep every frame with
# its function and line, at a fraction of the time and memory that -O3 with full debug
# information takes. The optimisation level is the leg's (it comes after
# CMAKE_CXX_FLAGS_RELEASE's -O3 and wins; the release flags themselves stay as they are, for
# JUCE): -O0 under ThreadSanitizer (with GCC a sixth less compile time than -O1, the stress
# tests running as fast) and under AddressSanitizer with UBSan (GCC's UBSan checks took more
# than twice as long to compile through the optimiser; the folders whose code the longest fuzz
# tests run compile at -O1, see src/CMakeLists.txt); scripts/test.sh compiles both legs with
# clang, in less time than GCC (the fuzz leg's build 906 seconds of one core instead of 1,513,
# the stress leg's engine 315 instead of 546), their tests as fast or faster; -O1 under
# clang's RealtimeSanitizer (its -O0 runs the audio paths five times slower; the interface's
# code, which the leg's tests hardly run, compiles at -O0 there, in half the time, see
# src/CMakeLists.txt).
set(KOBU_SANITIZER_OPTIONS)
set(KOBU_JUCE_COMPILE_OPTIONS)
set(KOBU_JUCE_AS_RELEASE ON)
if(KOBU_ENABLE_TSAN OR KOBU_ENABLE_ASAN)
    set(KOBU_SANITIZER_OPTIONS -O0 -g1 -fno-omit-frame-pointer)
elseif(KOBU_ENABLE_RTSAN)
    set(KOBU_SANITIZER_OPTIONS -O1 -g1 -fno-omit-frame-pointer)
endif()

# ThreadSanitizer must see every thread, lock and atomic, JUCE's as well (its threads, message
# queue, locks and listener lists): JUCE is instrumented too, at -O1 with line tables (its -O3
# takes twice as long to compile under the sanitizer).
if(KOBU_ENABLE_TSAN)
    list(APPEND KOBU_SANITIZER_OPTIONS -fsanitize=thread)
    set(KOBU_JUCE_COMPILE_OPTIONS -O1 -g1 -fno-omit-frame-pointer -fsanitize=thread)
    set(KOBU_JUCE_AS_RELEASE OFF)
    add_link_options(-fsanitize=thread)
endif()

# AddressSanitizer and UndefinedBehaviorSanitizer (kobu_warnings below) for our own code only,
# with either compiler (clang's UBSan also checks conversions of floating-point values to
# integers, which GCC's -fsanitize=undefined leaves out).
# JUCE needs no instrumentation for their reports on our code: every allocation and free, JUCE's
# too, goes through the sanitizer's allocator with its red zones, and the memory functions
# JUCE calls are intercepted; what is lost is a report of a bad access inside JUCE's own
# compiled code, which the leg does not check. (libstdc++ annotates no containers unless
# _GLIBCXX_SANITIZE_VECTOR is defined, so no container-overflow reports arise from std::
# types shared by instrumented and uninstrumented code.) JUCE is then compiled with the release
# build's options (-O3: its own calls to the inline functions of its headers stay inlined, and
# do not reach our instrumented copies of them; at -O0 they did, and UBSan stopped the tests in
# JUCE's own arithmetic).
if(KOBU_ENABLE_ASAN)
    list(APPEND KOBU_SANITIZER_OPTIONS -fsanitize=address)
    add_link_options(-fsanitize=address,undefined)
    # The sanitizer runtime as a shared library, as GCC links it: JUCE links the plug-in
    # libraries with --no-undefined, and clang leaves the runtime out of a shared library
    # (expecting the program to bring its static copy). The programs find it in clang's own
    # folder. The libFuzzer binaries (which build no plug-in) keep the static runtime.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT KOBU_BUILD_FUZZERS)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
                        OUTPUT_VARIABLE KOBU_CLANG_RUNTIME_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
        add_link_options(-shared-libsan "-Wl,-rpath,${KOBU_CLANG_RUNTIME_DIR}")
    endif()
endif()

# RealtimeSanitizer: a function marked KOBU_NONBLOCKING (see RealtimeContext.h), and everything
# it calls, stops the program with a stack the moment it allocates, frees, locks a mutex,
# sleeps or makes a blocking system call. Needs clang 20 or later (Debian's clang-22). Its
# instrumentation only marks the entry and exit of the functions that carry the attribute
# (nonblocking or blocking), of which JUCE has none; the checks themselves are the runtime's
# interceptors of malloc, free, locks and system calls, which see JUCE's calls as well. JUCE is
# compiled without the sanitizer, unoptimised (a third of the compile time of -O1) and with line
# tables for the stacks.
if(KOBU_ENABLE_RTSAN)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 20)
        message(FATAL_ERROR "KOBU_ENABLE_RTSAN needs clang 20 or later: "
                            "configure with CC=clang-22 CXX=clang++-22")
    endif()
    list(APPEND KOBU_SANITIZER_OPTIONS -fsanitize=realtime)
    set(KOBU_JUCE_COMPILE_OPTIONS -O0 -g1)
    set(KOBU_JUCE_AS_RELEASE OFF)
    add_link_options(-fsanitize=realtime)
endif()

add_compile_options(${KOBU_COMMON_COMPILE_OPTIONS} ${KOBU_SANITIZER_OPTIONS})

# The test executables of the release build compile unoptimised: the code they test, the
# engine's and the programs', is -O3 as the product has it, and the tests' own code at -O3 was
# more than half of the whole build (a batch takes a third of that time at -O0, half at -O1).
# The sanitizer legs build their tests as they build the rest of our code.
#
# Unoptimised, each unity batch compiles its own copy of every inline function and template it
# uses: the release build's test executables compile in batches of 64 files (two batches of 32
# in one took 15 % less time, and 2.4 GB of memory), the sanitizer legs' in batches of 32. Test
# files therefore keep their helpers' names apart from those of the other files of their area,
# as the leg executables need them apart across all areas.
#
# A test file that uses an inline function or a template of the engine compiles its own copy
# of it, and the linker keeps the first copy it reads, the test's: the engine's code then calls
# the unoptimised copy wherever it did not inline it. Test executables whose tests run the
# engine's DSP for long (OPTIMISED, see tests/CMakeLists.txt) are therefore optimised: the node
# graph's tests instantiate the node types' templates that its parameter sweeps render minutes
# of audio through, and a sweep took six times as long with them unoptimised. -O1 is enough:
# the node graph's 1,282 tests ran in 74 s on one core, as at the engine's -O3 (75 s), and a
# batch of them compiles in little more than half the time (25 s instead of 46).
set(KOBU_TEST_COMPILE_OPTIONS)
set(KOBU_OPTIMISED_TEST_COMPILE_OPTIONS)
set(KOBU_TEST_UNITY_BATCH_SIZE 32)
if(NOT KOBU_SANITIZER_OPTIONS)
    set(KOBU_TEST_COMPILE_OPTIONS -O0)
    set(KOBU_OPTIMISED_TEST_COMPILE_OPTIONS -O1)
    set(KOBU_TEST_UNITY_BATCH_SIZE 64)
endif()

# Our own code: strict warnings, treated as errors. JUCE's headers come in as system headers
# and are not affected.
add_library(kobu_warnings INTERFACE)
target_compile_options(kobu_warnings INTERFACE
    -Wall -Wextra -Wpedantic
    -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align -Wunused -Wnull-dereference
    -Wno-missing-field-initializers)

# clang reports the deprecation of a function that libstdc++ 12 itself calls from std::stable_sort
# at every sort of ours: nothing our code could change.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(kobu_warnings INTERFACE -Wno-deprecated-declarations)
endif()

if(KOBU_ENABLE_ASAN)
    target_compile_options(kobu_warnings INTERFACE -fsanitize=undefined)
endif()

# Warnings are errors, except in the fuzzer builds, which only report them. There our own code
# carries libFuzzer's coverage counters, so that the fuzzers are guided by the parsers they test.
if(KOBU_BUILD_FUZZERS)
    target_compile_options(kobu_warnings INTERFACE -fsanitize=fuzzer-no-link)
else()
    target_compile_options(kobu_warnings INTERFACE -Werror)
endif()

# JUCE's headers take most of the time of compiling a file of ours, so every target parses them
# once, into a precompiled header. The engine's holds the modules that engine code may use; the
# GUI modules are only in the precompiled header of programs and tests, so that engine code
# that used the GUI without including it would still fail to compile.
set(KOBU_ENGINE_PCH_HEADERS
    <juce_core/juce_core.h>
    <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h>
    <juce_audio_basics/juce_audio_basics.h>
    <juce_audio_formats/juce_audio_formats.h>
    <juce_graphics/juce_graphics.h>
    <juce_dsp/juce_dsp.h>)

set(KOBU_PROGRAM_PCH_HEADERS
    ${KOBU_ENGINE_PCH_HEADERS}
    <juce_gui_basics/juce_gui_basics.h>
    <juce_gui_extra/juce_gui_extra.h>
    <juce_audio_processors/juce_audio_processors.h>)

# The headers of our own that most test files include (with all they include: the main
# controller, the processor and module chains, the node graph's process data and parameters,
# the complex data types, the dispatch and threading helpers): parsed once, into the tests'
# precompiled header, instead of once per unity batch. (In the engine's own precompiled header
# they made its optimised batches slower: each batch then carried all of them.)
set(KOBU_TEST_PCH_HEADERS
    ${KOBU_PROGRAM_PCH_HEADERS}
    <gtest/gtest.h>
    <gmock/gmock.h>
    [["frontend/controller/MainController.h"]]
    [["nodegraph/core/ProcessData.h"]]
    [["complexdata/FilterDataObject.h"]]
    [["complexdata/Table.h"]]
    [["complexdata/SimpleRingBuffer.h"]]
    [["complexdata/SliderPackData.h"]]
    [["complexdata/ExternalDataHolder.h"]]
    [["core/modulation/Modulator.h"]]
    [["core/modules/Chain.h"]]
    [["nodegraph/modulation/SignalSource.h"]]
    [["nodegraph/modulation/ParameterProperties.h"]]
    [["nodegraph/modulation/ParameterInitData.h"]]
    [["nodegraph/core/PrepareSpecs.h"]]
    [["core/modulation/ModulationBuffers.h"]]
    [["core/effects/RoutableProcessor.h"]]
    [["complexdata/ValueToTextConverter.h"]]
    [["nodegraph/routing/EventDataStorage.h"]])

# 64 files a unity batch. Every batch compiles its own copy of each inline function and
# template it uses (and the sanitizers instrument every copy), and parses the headers of ours
# that the precompiled header leaves out: four batches of eight in one took a quarter less time
# under AddressSanitizer and UBSan, and at the release build's -O3 a third less (30.0 s of one
# core for four batches of the sampler's files, 18.5 s for the same files in one batch, 1.2 GB of
# memory); batches of 64 instead of 32 took the ThreadSanitizer build's engine a sixth less. The
# objects' code is the same but for what GCC inlines across the files of a batch. Files of a
# batch share their anonymous namespaces: a file's helpers need names that no other file of its
# library uses at the same level.
set(KOBU_LIBRARY_UNITY_BATCH_SIZE 64)

# Framework libraries are compiled as unity builds in batches; that is by far the cheapest way
# to compile many small files that all include JUCE's large headers. They are compiled alike,
# so the first library's precompiled header serves the others too.
function(kobu_configure_library target)
    target_link_libraries(${target} PRIVATE kobu_warnings)
    get_property(pch_owner GLOBAL PROPERTY KOBU_LIBRARY_PCH_OWNER)
    if(pch_owner)
        target_precompile_headers(${target} REUSE_FROM ${pch_owner})
    else()
        target_precompile_headers(${target} PRIVATE ${KOBU_ENGINE_PCH_HEADERS})
        set_property(GLOBAL PROPERTY KOBU_LIBRARY_PCH_OWNER ${target})
    endif()
    kobu_unity_build(${target} ${KOBU_LIBRARY_UNITY_BATCH_SIZE})
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# The programs' precompiled header (kobu_program_pch) and the tests' (kobu_test_pch: the
# programs' headers, GoogleTest's, and the engine headers that most test files include,
# KOBU_TEST_PCH_HEADERS, with the tests' options) are each made once per build, by a target of
# its own, and reused by every executable that takes one: the headers are parsed once, not once
# per executable. Their definitions are those of the programs: a program with a precompiled
# header defines JUCE_STANDALONE_APPLICATION=1 (the compiler refuses the header otherwise,
# -Winvalid-pch). They compile as the programs do (-fPIE, where a library takes -fPIC): a header
# precompiled with other code-model options does not fit them.
function(_kobu_add_shared_pch name description)
    cmake_parse_arguments(ARG "" "" "HEADERS;OPTIONS;LIBRARIES" ${ARGN})
    if(TARGET ${name})
        return()
    endif()
    set(source "${CMAKE_BINARY_DIR}/${name}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// Makes ${description}.\n")
    add_library(${name} OBJECT "${source}")
    target_link_libraries(${name} PRIVATE kobu_engine kobu_warnings ${ARG_LIBRARIES})
    target_compile_definitions(${name} PRIVATE JUCE_STANDALONE_APPLICATION=1)
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${name} PRIVATE ${ARG_OPTIONS} -fPIE)
endfunction()

# Test and tool executables: strict warnings too, unity builds for the larger ones. A program of
# one unity batch parses JUCE once anyway and gets no precompiled header. TEST: a test
# executable, compiled with the tests' options and precompiled header; OPTIMISED: a test
# executable compiled optimised (see KOBU_TEST_COMPILE_OPTIONS), with a precompiled header of
# the same headers of its own.
function(kobu_configure_executable target)
    cmake_parse_arguments(ARG "TEST;OPTIMISED" "" "" ${ARGN})
    target_link_libraries(${target} PRIVATE kobu_warnings)
    set(batch 8)
    set(options)
    set(pch kobu_test_pch)
    if(ARG_OPTIMISED)
        set(ARG_TEST ON)
        set(pch kobu_test_optimised_pch)
        set(options ${KOBU_OPTIMISED_TEST_COMPILE_OPTIONS})
    elseif(ARG_TEST)
        set(options ${KOBU_TEST_COMPILE_OPTIONS})
    endif()
    if(ARG_TEST)
        set(batch ${KOBU_TEST_UNITY_BATCH_SIZE})
    endif()
    kobu_unity_build(${target} ${batch})

    target_compile_options(${target} PRIVATE ${options})

    get_target_property(sources ${target} SOURCES)
    list(LENGTH sources numSources)

    if(numSources GREATER 8)
        if(ARG_TEST)
            _kobu_add_shared_pch(${pch} "a precompiled header of the tests" HEADERS ${KOBU_TEST_PCH_HEADERS}
                                 OPTIONS ${options} LIBRARIES GTest::gtest GTest::gmock)
            target_precompile_headers(${target} REUSE_FROM ${pch})
        else()
            _kobu_add_shared_pch(kobu_program_pch "the programs' precompiled header" HEADERS ${KOBU_PROGRAM_PCH_HEADERS})
            target_precompile_headers(${target} REUSE_FROM kobu_program_pch)
        endif()
    endif()
endfunction()
