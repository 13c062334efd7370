# The Windows x86-64 build, cross-compiled with cmake/mingw-w64-x86_64.cmake.
# It makes the VST3 module (bin/Rotanova.vst3/Contents/x86_64-win/Rotanova.vst3) with
# the plug-in object and its real-time engine but without the editor: the editor's web
# view needs WebView2, so hosts show their generic editor for the parameters. The
# editor's Windows platform layer is built and tested here all the same, so the editor
# later only adds the web view.

add_compile_definitions(ROTANOVA_WITHOUT_UI)

# Windows programs of this build run under Wine in a prefix of the build's own.
set(CMAKE_CROSSCOMPILING_EMULATOR env "ROTANOVA_WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix"
  "${PROJECT_SOURCE_DIR}/tools/windows/wine-run.sh")

add_subdirectory(${DPF_SOURCE_DIR} ${CMAKE_BINARY_DIR}/dpf EXCLUDE_FROM_ALL)
dpf_add_plugin(Rotanova
  TARGETS vst3
  FILES_DSP plugin/RotanovaPlugin.cpp)
target_include_directories(Rotanova PUBLIC plugin)
target_link_libraries(Rotanova-dsp PUBLIC rotanova_core)

# The editor's operating-system layer and the OS-neutral editor code built on it.
add_library(rotanova_platform_windows STATIC
  ui/platform/PlatformWindows.cpp
  ui/platform/WideText.cpp
  ui/platform/DragSource.cpp
  ui/platform/FileData.cpp)
target_include_directories(rotanova_platform_windows PUBLIC ui/platform)
target_link_libraries(rotanova_platform_windows PUBLIC ole32 shell32 uuid)

# The offline renderer, as a Windows program: the reference the test host's shared
# cases compare the module with under Wine.
add_library(rotanova_render STATIC tools/Render.cpp)
target_include_directories(rotanova_render PUBLIC tools)
target_link_libraries(rotanova_render PUBLIC rotanova_core)
add_executable(rotanova-render tools/rotanova-render.cpp)
target_link_libraries(rotanova-render PRIVATE rotanova_render -static)
set_target_properties(rotanova-render PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

if(ROTANOVA_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
endif()
