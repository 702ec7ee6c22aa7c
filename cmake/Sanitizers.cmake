# KZV_SANITIZE builds everything (the JUCE modules, every library, the plug-ins and the tests)
# with one sanitizer set: "address" (AddressSanitizer with UndefinedBehaviorSanitizer) or
# "thread" (ThreadSanitizer). The host tests load the built plug-ins into the test process, so
# the plug-ins carry the same instrumentation as the program that loads them.
# scripts/test.sh --sanitize=address|thread builds such a tree in its own folder and runs it.
set(KZV_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, address (with undefined) or thread")
set_property(CACHE KZV_SANITIZE PROPERTY STRINGS "" address thread)

if(KZV_SANITIZE STREQUAL "address")
    set(KZV_SANITIZER_FLAGS -fsanitize=address,undefined)
elseif(KZV_SANITIZE STREQUAL "thread")
    set(KZV_SANITIZER_FLAGS -fsanitize=thread)
elseif(NOT KZV_SANITIZE STREQUAL "")
    message(FATAL_ERROR "KZV_SANITIZE is \"${KZV_SANITIZE}\"; use address or thread")
endif()

if(KZV_SANITIZER_FLAGS)
    # Frame pointers and line tables make the reports' stacks complete and readable.
    add_compile_options(${KZV_SANITIZER_FLAGS} -fno-omit-frame-pointer -g)
    add_link_options(${KZV_SANITIZER_FLAGS})
endif()

# KZV_FUZZ adds the libFuzzer targets of tests/fuzz (one per door of outside input) and builds
# everything else with libFuzzer's coverage instrumentation, so that the fuzzer sees into the
# product and JUCE alike. Clang only; scripts/fuzz.sh builds such a tree, with KZV_SANITIZE
# "address", in build-fuzz/ and runs the targets.
option(KZV_FUZZ "Build the libFuzzer targets of tests/fuzz (clang)" OFF)

if(KZV_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "KZV_FUZZ needs clang (CC=clang CXX=clang++); the compiler is ${CMAKE_CXX_COMPILER_ID}")
    endif()

    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
