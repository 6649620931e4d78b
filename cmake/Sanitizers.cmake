# AURELITH_SANITIZER=address (ASan + UBSan) or thread (TSan) instruments every target,
# JUCE included, so that races and memory faults inside callbacks are seen too.

set(AURELITH_SANITIZER "" CACHE STRING "Sanitizer build: address, thread or empty")

if(AURELITH_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(AURELITH_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT AURELITH_SANITIZER STREQUAL "")
    message(FATAL_ERROR "Unknown AURELITH_SANITIZER '${AURELITH_SANITIZER}'")
endif()
