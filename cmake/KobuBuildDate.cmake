# cmake -DOUTPUT=<header> -P KobuBuildDate.cmake
#
# Writes the day of this build into a header, in the compiler's __DATE__ form ("Jan  5 2027"),
# and only when it differs from what the header holds: the few files that show the build date
# compile again once a day, not at every build. __DATE__ itself cannot serve, as the compiler
# cache is told to ignore it (a file taken from the cache would keep the day of its first
# compile). SOURCE_DATE_EPOCH, when set, gives the day, as for a reproducible build.
if(NOT OUTPUT)
    message(FATAL_ERROR "KobuBuildDate.cmake: OUTPUT is not set")
endif()

# The day of SOURCE_DATE_EPOCH is the day in UTC, as the compiler gives it, so that a
# reproducible build writes the same header in every time zone; otherwise it is the local day.
set(zone "")

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(zone UTC)
endif()

string(TIMESTAMP month "%b" ${zone})
string(TIMESTAMP day "%d" ${zone})
string(TIMESTAMP year "%Y" ${zone})
string(REGEX REPLACE "^0" " " day "${day}")

set(content "// Written by cmake/KobuBuildDate.cmake at each build.\n#pragma once\n\n#define KOBU_BUILD_DATE \"${month} ${day} ${year}\"\n")
set(old "")

if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()

if(NOT old STREQUAL content)
    file(WRITE "${OUTPUT}" "${content}")
endif()
