# Makes a patched copy of one source file: cmake -DSOURCE=... -DPATCH=... -DOUTPUT=... -P this.
# The copy gets plain line ends first, so that a patch file with plain line ends applies to a
# source written with Windows line ends.

foreach(var SOURCE PATCH OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "KobuApplyPatch: ${var} is not set")
    endif()
endforeach()

find_program(KOBU_PATCH_PROGRAM patch REQUIRED)

file(READ "${SOURCE}" content)
string(REPLACE "\r\n" "\n" content "${content}")
file(WRITE "${OUTPUT}.orig" "${content}")

execute_process(
    COMMAND "${KOBU_PATCH_PROGRAM}" --silent --batch --forward --no-backup-if-mismatch --reject-file=- --output=${OUTPUT}.new "${OUTPUT}.orig" "${PATCH}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)

file(REMOVE "${OUTPUT}.orig")

if(NOT result EQUAL 0)
    file(REMOVE "${OUTPUT}.new")
    message(FATAL_ERROR "The patch ${PATCH} does not apply to ${SOURCE}:\n${output}")
endif()

file(RENAME "${OUTPUT}.new" "${OUTPUT}")
