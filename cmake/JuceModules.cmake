# The JUCE modules, compiled once into one static library that every test program
# and every plug-in target links. Module configuration lives here and only here.
set(KZV_JUCE_MODULES
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_audio_basics
    juce::juce_audio_formats
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_audio_processors)

# The VST2 interface comes from Debian's FST headers through a small include shim.
set(KZV_VST2_SHIM_DIR "${PROJECT_SOURCE_DIR}/platform/vst2")
juce_set_vst2_sdk_path("${KZV_VST2_SHIM_DIR}")

# JUCE 7.0.5's MessageManager::Lock lets the message thread still signal a lock that the thread
# which took it has already released and destroyed: its exit now waits for the message to be
# done with the lock. Its Linux event loop calls a descriptor's callback only when poll() sees
# the descriptor ready, which input its reader has already buffered never makes it (the events
# Xlib reads into its queue while it waits for a reply): a descriptor that brings the user's
# input can now say that such input waits, and the loop handles it at its next step, in a host's
# run loop too; and each step handles input before messages, so that a frame drawn in a step that
# a VST2 host's idle call runs shows the input that came since the last. Its timer thread woke ten
# times a second whatever its timers: it now sleeps until the first timer is due, or is added.
include("${CMAKE_CURRENT_LIST_DIR}/JuceModulePatches.cmake")
kzv_patch_juce_module(juce_events
    "${PROJECT_SOURCE_DIR}/cmake/juce-patches/message-manager-lock-exit.patch"
    "${PROJECT_SOURCE_DIR}/cmake/juce-patches/event-loop-input-sources.patch"
    "${PROJECT_SOURCE_DIR}/cmake/juce-patches/timer-thread-sleeps-until-due.patch")

# JUCE 7.0.5's X11 layer walks up the window tree from windows that may be a host's (the one with
# the keyboard focus, its own ancestors) and asks for the focus on windows a host may destroy
# meanwhile; an Xlib request's error goes to the host's handler, which in a GTK host ends the
# process. Those requests now go over the display's XCB connection, their errors coming back to
# the caller. And a window that hears of its focus after one of its controls took the keyboard
# (the press that focused it handled first) no longer takes the keyboard from that control.
# Events already in Xlib's or XCB's queue (read in by a sync, a round trip or a search of the
# queue in a message's callback, such as the exposure a closing pop-up menu leaves, or by a checked
# window query) waited for the next input to reach the connection, so that a closed menu's
# picture stayed on the editor: the event loop now asks for them too. Without DISPLAY the X11
# layer connected to ":0" by itself, whose server going away then ended the host: it now connects
# to no display. On a display no window manager has run on, a window's protocols and state named
# atoms that did not exist, and the errors ended the host: the window manager's standard atoms are
# now created. Every window's repaint timer ran a hundred times a second from its creation to its
# end, also while the window was hidden and had nothing to paint: it now runs only while something
# waits to be painted. Without an XSETTINGS manager, the desktop's scale factor and whether its
# theme is dark were asked of dconf and gsettings in child processes forked from the host's
# process: they are no longer asked.
kzv_patch_juce_module(juce_gui_basics
    "${PROJECT_SOURCE_DIR}/cmake/juce-patches/x11-checked-window-queries.patch"
    "${PROJECT_SOURCE_DIR}/cmake/juce-patches/component-peer-focus-gain.patch"
    "${PROJECT_SOURCE_DIR}/cmake/juce-patches/x11-queued-events.patch"
    "${PROJECT_SOURCE_DIR}/cmake/juce-patches/x11-no-display-without-display-variable.patch"
    "${PROJECT_SOURCE_DIR}/cmake/juce-patches/x11-window-manager-atoms.patch"
    "${PROJECT_SOURCE_DIR}/cmake/juce-patches/x11-repaint-timer-on-demand.patch"
    "${PROJECT_SOURCE_DIR}/cmake/juce-patches/x11-desktop-settings-without-child-processes.patch")

add_library(juce_modules STATIC)

target_link_libraries(juce_modules
    PRIVATE
        ${KZV_JUCE_MODULES}
    PUBLIC
        juce::juce_recommended_config_flags)

# Debian's JUCE leaves out its bundled copies of these libraries and uses the system's; its
# web streams (the update check's https requests) go through the system's libcurl.
find_package(PkgConfig REQUIRED)
pkg_check_modules(JUCE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    zlib libpng libjpeg flac vorbis vorbisenc vorbisfile ogg libcurl)
target_link_libraries(juce_modules PUBLIC PkgConfig::JUCE_SYSTEM_LIBS)

# JUCE loads Xlib itself at run time; the checked window requests reach the display's connection
# through Xlib's XCB bridge.
find_package(X11 REQUIRED)
target_link_libraries(juce_modules PUBLIC X11::X11_xcb X11::xcb)

target_compile_definitions(juce_modules
    PUBLIC
        JUCE_USE_CURL=1
        JUCE_WEB_BROWSER=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        # The host conformance tests load the built plug-ins through JUCE's own hosting.
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_VST=1
    INTERFACE
        $<TARGET_PROPERTY:juce_modules,COMPILE_DEFINITIONS>)

target_include_directories(juce_modules
    PUBLIC
        "${KZV_VST2_SHIM_DIR}"
    INTERFACE
        $<TARGET_PROPERTY:juce_modules,INCLUDE_DIRECTORIES>)

# FST marks its undocumented entries with #warning; they say nothing about our code.
target_compile_options(juce_modules PRIVATE -Wno-cpp)

set_target_properties(juce_modules PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
