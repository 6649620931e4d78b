# JUCE compiled with its VST3 and VST hosts switched on, for code that loads the built plug-ins
# as a DAW does (the host-level tests and the hosted benchmark). The plug-in must not carry the
# hosts, so this is a second JUCE library, compiled once per tree and built only when something
# links it. Modal loops are on so that a caller can run the message loop for a while, as a
# host's idle time does.
#
# Not made under a sanitizer: the plug-in brings its own copy of JUCE into the process.
if(AURELITH_SANITIZER)
    return()
endif()

add_library(aurelith_host_juce STATIC EXCLUDE_FROM_ALL)
target_link_libraries(aurelith_host_juce
    PRIVATE
        juce::juce_audio_processors
        juce::juce_dsp
    PUBLIC
        aurelith_vst2_host_headers
        PkgConfig::AURELITH_SYSTEM_LIBS
        juce::juce_recommended_config_flags)
target_compile_definitions(aurelith_host_juce
    PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_VST=1
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0
        JUCE_USE_CURL=0
        JUCE_WEB_BROWSER=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    INTERFACE
        $<TARGET_PROPERTY:aurelith_host_juce,COMPILE_DEFINITIONS>)
target_compile_options(aurelith_host_juce PRIVATE ${AURELITH_FST_COMPILE_OPTIONS})
get_target_property(_host_juce_include_dirs juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)
target_include_directories(aurelith_host_juce SYSTEM PUBLIC ${_host_juce_include_dirs})
set_target_properties(aurelith_host_juce PROPERTIES
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
