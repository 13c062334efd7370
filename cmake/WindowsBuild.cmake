# The Windows x86-64 build, cross-compiled with cmake/mingw-w64-x86_64.cmake.
# It makes the VST3 module (bin/Rotanova.vst3/Contents/x86_64-win/Rotanova.vst3) with
# the plug-in object, its real-time engine and the editor: the page in Microsoft
# WebView2 (ui/webview/WebView2WebView.cpp), which the module finds on the user's
# machine when the editor opens. Without a WebView2 runtime the editor stays empty and
# the plug-in plays as ever.

# Windows programs of this build run under Wine in a prefix of the build's own.
set(CMAKE_CROSSCOMPILING_EMULATOR env "ROTANOVA_WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix"
  "${PROJECT_SOURCE_DIR}/tools/windows/wine-run.sh")

include(cmake/PluginTarget.cmake)

# DPF's widget library without a drawing backend (pugl's stub backend): the editor's
# window draws nothing itself, the web view covers it. DPF's CMake module offers only
# the Cairo and OpenGL variants, neither of which this build needs or has.
set(dgl_dir "${DPF_SOURCE_DIR}/dgl")
add_library(rotanova_dgl STATIC
  ${dgl_dir}/src/Application.cpp
  ${dgl_dir}/src/ApplicationPrivateData.cpp
  ${dgl_dir}/src/Color.cpp
  ${dgl_dir}/src/EventHandlers.cpp
  ${dgl_dir}/src/Geometry.cpp
  ${dgl_dir}/src/ImageBase.cpp
  ${dgl_dir}/src/ImageBaseWidgets.cpp
  ${dgl_dir}/src/Layout.cpp
  ${dgl_dir}/src/Resources.cpp
  ${dgl_dir}/src/SubWidget.cpp
  ${dgl_dir}/src/SubWidgetPrivateData.cpp
  ${dgl_dir}/src/TopLevelWidget.cpp
  ${dgl_dir}/src/TopLevelWidgetPrivateData.cpp
  ${dgl_dir}/src/Widget.cpp
  ${dgl_dir}/src/WidgetPrivateData.cpp
  ${dgl_dir}/src/Window.cpp
  ${dgl_dir}/src/WindowPrivateData.cpp
  ${dgl_dir}/src/pugl.cpp
  ui/WindowWithoutDrawing.cpp)
target_include_directories(rotanova_dgl PUBLIC "${dgl_dir}" "${dgl_dir}/src/pugl-upstream/include")
target_include_directories(rotanova_dgl PRIVATE "${dgl_dir}/src")
target_compile_definitions(rotanova_dgl PUBLIC HAVE_DGL NOMINMAX)
target_compile_options(rotanova_dgl PUBLIC -mstackrealign)
target_link_libraries(rotanova_dgl PUBLIC Rotanova gdi32 comdlg32)
set_target_properties(rotanova_dgl PROPERTIES C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN TRUE)
# The plug-in's framework code sees the editor too. DPF counts an editor as embeddable
# only with one of its drawing backends; this one draws nothing and embeds all the same.
target_compile_definitions(Rotanova PUBLIC HAVE_DGL DISTRHO_PLUGIN_HAS_EMBED_UI=1
  DISTRHO_UI_USE_CUSTOM=1 DISTRHO_UI_CUSTOM_INCLUDE_PATH="WindowWithoutDrawing.hpp"
  DISTRHO_UI_CUSTOM_WIDGET_TYPE=DGL_NAMESPACE::TopLevelWidget)
target_include_directories(Rotanova PUBLIC ui)

# The editor's operating-system layer and the OS-neutral editor code built on it.
add_library(rotanova_platform_windows STATIC
  ui/platform/PlatformWindows.cpp
  ui/platform/WideText.cpp
  ui/platform/DragSource.cpp
  ui/platform/FileData.cpp)
target_include_directories(rotanova_platform_windows PUBLIC ui/platform)
target_link_libraries(rotanova_platform_windows PUBLIC ole32 shell32 uuid)

# The web view on WebView2 (its own declarations of the interfaces it uses).
add_library(rotanova_webview2 STATIC
  ui/webview/WebView2WebView.cpp
  ui/webview/WebView2Runtime.cpp)
target_include_directories(rotanova_webview2 PUBLIC ui ui/webview)
target_link_libraries(rotanova_webview2 PUBLIC rotanova_platform_windows ole32 advapi32 user32 version)
set_target_properties(rotanova_webview2 PROPERTIES CXX_VISIBILITY_PRESET hidden)

# The page, built by page/ and embedded as a data URL (the page's own tests run in the
# Linux build).
add_subdirectory(page)
set(editor_page_source "${CMAKE_BINARY_DIR}/ui/EditorPage.cpp")
add_custom_command(OUTPUT "${editor_page_source}"
  COMMAND ${CMAKE_COMMAND} -DPAGE=${ROTANOVA_PAGE_HTML} -DOUTPUT=${editor_page_source}
          -P ${PROJECT_SOURCE_DIR}/ui/EmbedPage.cmake
  DEPENDS "${ROTANOVA_PAGE_HTML}" rotanova-page ${PROJECT_SOURCE_DIR}/ui/EmbedPage.cmake
  COMMENT "Embedding the editor page"
  VERBATIM)

# The editor: the web window and its message channel, window storage and clip export.
add_library(rotanova_editor STATIC
  ui/RotanovaUI.cpp
  ui/PluginWebWindow.cpp
  ui/HostSizeRequests.cpp
  ui/ClipExport.cpp
  ui/MakerLink.cpp
  ui/PageCalls.cpp
  ui/PluginMessageQueue.cpp
  ui/SizeRequest.cpp
  ui/WindowStorage.cpp
  "${editor_page_source}")
target_include_directories(rotanova_editor PUBLIC ui)
target_link_libraries(rotanova_editor PUBLIC rotanova_dgl rotanova_webview2 rotanova_engine rotanova_factory_programs)
set_target_properties(rotanova_editor PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN TRUE)

# The module gets DPF's editor entry beside its plug-in entry, as dpf_add_plugin does
# for a plug-in with a UI.
target_sources(Rotanova-vst3 PRIVATE ${DPF_SOURCE_DIR}/distrho/DistrhoUIMain.cpp)
target_link_libraries(Rotanova-vst3 PRIVATE rotanova_editor)

# The offline renderer, as a Windows program: the reference the test host's shared
# cases compare the module with under Wine.
add_subdirectory(tools)
target_link_libraries(rotanova-render PRIVATE -static)

if(ROTANOVA_BUILD_TESTS)
  add_subdirectory(tests)
endif()
