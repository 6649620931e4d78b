# The VST3 and VST 2.4 plug-ins: JUCE's plug-in clients around the shared code in aurelith_core.
# AAX is added only when AURELITH_AAX_SDK_PATH names an AAX SDK; nothing AAX is built here.

include(cmake/Vst2Shim.cmake)

set(AURELITH_AAX_SDK_PATH "" CACHE PATH "Avid AAX SDK folder; when set, the AAX plug-in is built too")
set(aurelith_plugin_formats VST3 VST)
if(AURELITH_AAX_SDK_PATH)
    juce_set_aax_sdk_path("${AURELITH_AAX_SDK_PATH}")
    list(APPEND aurelith_plugin_formats AAX)
endif()

juce_add_plugin(Aurelith4
    PRODUCT_NAME "Aurelith 4"
    COMPANY_NAME "Corvanta"
    COMPANY_WEBSITE "https://corvanta.example"
    COMPANY_EMAIL "support@corvanta.example"
    BUNDLE_ID "example.corvanta.aurelith4"
    AAX_IDENTIFIER "example.corvanta.aurelith4"
    PLUGIN_MANUFACTURER_CODE CvCv
    PLUGIN_CODE AuRl
    VERSION 4.1.0
    FORMATS ${aurelith_plugin_formats}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Fx Reverb
    VST2_CATEGORY kPlugCategEffect
    AAX_CATEGORY ePlugInCategory_Reverb ePlugInCategory_Effect
    COPY_PLUGIN_AFTER_BUILD FALSE)

# JUCE and all of our own code come from aurelith_core; the wrappers add only JUCE's client code.
target_link_libraries(Aurelith4 PUBLIC aurelith_core)

# The VST 2.4 plug-in is loaded by file name, so it carries no "lib" prefix.
set_target_properties(Aurelith4_VST PROPERTIES PREFIX "")
target_compile_options(Aurelith4_VST PRIVATE ${AURELITH_FST_COMPILE_OPTIONS})
