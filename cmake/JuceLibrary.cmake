# JUCE is compiled exactly once per build tree, into the static library aurelith_core, together
# with the plug-in's own code. The plug-in, the tests, the tools and the benchmarks all link it.

add_library(aurelith_core STATIC)

find_package(PkgConfig REQUIRED)
pkg_check_modules(AURELITH_SYSTEM_LIBS REQUIRED IMPORTED_TARGET libpng zlib libjpeg freetype2 fontconfig)

target_link_libraries(aurelith_core
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_dsp
        juce::juce_opengl
        juce::juce_gui_extra
    PUBLIC
        PkgConfig::AURELITH_SYSTEM_LIBS
        juce::juce_recommended_config_flags)

target_compile_definitions(aurelith_core
    PUBLIC
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_FLAC=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    INTERFACE
        $<TARGET_PROPERTY:aurelith_core,COMPILE_DEFINITIONS>)

target_include_directories(aurelith_core
    PUBLIC
        "${CMAKE_SOURCE_DIR}"
    INTERFACE
        $<TARGET_PROPERTY:aurelith_core,INCLUDE_DIRECTORIES>)

# JUCE's module headers are system headers for our warning flags.
get_target_property(_juce_include_dirs juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)
target_include_directories(aurelith_core SYSTEM PUBLIC ${_juce_include_dirs})

set_target_properties(aurelith_core PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
