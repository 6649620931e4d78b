#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
 #include <dlfcn.h>
#endif

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

   #if defined(__SANITIZE_ADDRESS__)
    // Keeps Mesa's software driver mapped until exit, so that LeakSanitizer can name its
    // leaks and lsan.supp can pass over them; unloaded, they show as an unknown module.
    dlopen ("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
   #endif

    // JUCE runs the desktop's file dialog as the program "zenity" found on the PATH: the
    // stand-in in fake-dialog goes first, so that each test answers its dialogs itself.
    const auto* path = std::getenv ("PATH");
    setenv ("PATH", (std::string (AURELITH_FAKE_DIALOG_DIR) + ":" + (path != nullptr ? path : "")).c_str(), 1);
    unsetenv ("KDE_FULL_SESSION");

    // Listing the tests at build time needs no display.
    std::optional<juce::ScopedJuceInitialiser_GUI> gui;
    if (! ::testing::GTEST_FLAG (list_tests))
        gui.emplace();

    return RUN_ALL_TESTS();
}
