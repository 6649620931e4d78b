# The VST3 and VST 2.4 plug-ins built on aurelith_core.
