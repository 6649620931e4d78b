# The VST 2.4 interface headers that JUCE's VST client and VST host include, generated at
# configure time in the build tree over Debian's fst-dev (a free re-implementation of them).
#
#   vst2sdk/pluginterfaces/vst2.x/   for the plug-in, over the installed fst.h
#   vst2host/pluginterfaces/vst2.x/  for hosting, over a copy of fst.h whose speaker arrangement
#                                    holds the 8 slots that JUCE's host code assumes it has
#
# Both come from cmake/vst2/aeffectx.h.in, so they agree: where fst has only a placeholder value
# or a guessed layout for a name that JUCE's VST client uses, the template declares the real one
# in its place, and static assertions hold every exchanged struct to the real layout.
#
# fst.h also notes its open questions with #warning, which GCC reports even from system headers
# (and a popped pragma does not hide); targets that compile JUCE's VST code add
# AURELITH_FST_COMPILE_OPTIONS.

find_path(AURELITH_FST_INCLUDE_DIR pluginterfaces/fst/fst.h
    DOC "Folder holding pluginterfaces/fst/fst.h (Debian package fst-dev)")
if(NOT AURELITH_FST_INCLUDE_DIR)
    message(FATAL_ERROR "fst.h not found: install the Debian package fst-dev (scripts/install-deps.sh)")
endif()

set(AURELITH_FST_COMPILE_OPTIONS -Wno-cpp)
set(AURELITH_VST2_SDK_DIR "${CMAKE_BINARY_DIR}/vst2sdk")
set(AURELITH_VST2_HOST_SDK_DIR "${CMAKE_BINARY_DIR}/vst2host")

set(_fst_header "${AURELITH_FST_INCLUDE_DIR}/pluginterfaces/fst/fst.h")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_fst_header}")

# JUCE includes both headers inside its own namespace; everything lives in aeffectx.h.
function(_aurelith_write_vst2_headers dir fst_include)
    set(AURELITH_FST_HEADER "${fst_include}")
    configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/vst2/aeffectx.h.in"
        "${dir}/pluginterfaces/vst2.x/aeffectx.h" @ONLY)
    configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/vst2/aeffect.h.in"
        "${dir}/pluginterfaces/vst2.x/aeffect.h" COPYONLY)
endfunction()

_aurelith_write_vst2_headers("${AURELITH_VST2_SDK_DIR}" "pluginterfaces/fst/fst.h")

file(READ "${_fst_header}" _fst_text)
set(_open_array "t_fstSpeakerProperties speakers[];")
string(FIND "${_fst_text}" "${_open_array}" _open_array_at)
if(_open_array_at EQUAL -1)
    message(FATAL_ERROR "${_fst_header} no longer declares '${_open_array}'; revisit cmake/Vst2Shim.cmake")
endif()
string(REPLACE "${_open_array}" "t_fstSpeakerProperties speakers[8];" _fst_text "${_fst_text}")
set(_fst8_header "${AURELITH_VST2_HOST_SDK_DIR}/pluginterfaces/fst8/fst.h")
file(WRITE "${_fst8_header}.tmp" "${_fst_text}")
configure_file("${_fst8_header}.tmp" "${_fst8_header}" COPYONLY)
_aurelith_write_vst2_headers("${AURELITH_VST2_HOST_SDK_DIR}" "pluginterfaces/fst8/fst.h")

# Include paths of code that includes the hosting headers (the plug-in's come from
# juce_set_vst2_sdk_path, whose imported target makes them system paths).
add_library(aurelith_vst2_host_headers INTERFACE)
target_include_directories(aurelith_vst2_host_headers SYSTEM INTERFACE "${AURELITH_VST2_HOST_SDK_DIR}")

juce_set_vst2_sdk_path("${AURELITH_VST2_SDK_DIR}")
target_include_directories(juce_vst2_sdk INTERFACE "${AURELITH_FST_INCLUDE_DIR}")
