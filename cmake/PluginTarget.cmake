# The plug-in's modules from DPF's CMake module, for both builds. On Linux: VST3, LV2
# and the JACK standalone with DPF's editor entry. On Windows: the VST3 module, whose
# editor (WebView2, no drawing backend) cmake/WindowsBuild.cmake adds.
add_subdirectory(${DPF_SOURCE_DIR} ${CMAKE_BINARY_DIR}/dpf EXCLUDE_FROM_ALL)
if(WIN32)
  dpf_add_plugin(Rotanova
    TARGETS vst3
    FILES_DSP plugin/RotanovaPlugin.cpp)
else()
  dpf_add_plugin(Rotanova
    TARGETS vst3 lv2 jack
    UI_TYPE cairo
    FILES_DSP plugin/RotanovaPlugin.cpp
    FILES_UI ui/RotanovaUI.cpp)
endif()
target_include_directories(Rotanova PUBLIC plugin)
target_link_libraries(Rotanova-dsp PUBLIC rotanova_core)

# Our entries in front of DPF's VST3 factory and LV2 descriptor (plugin/Vst3ModuleMain.cpp,
# plugin/Lv2ModuleMain.cpp include DPF's plug-in main): the module compiles ours in place of it.
function(rotanova_use_plugin_entry target entry)
  get_target_property(sources ${target} SOURCES)
  list(TRANSFORM sources REPLACE ".*/distrho/DistrhoPluginMain\\.cpp$" "${PROJECT_SOURCE_DIR}/${entry}")
  set_property(TARGET ${target} PROPERTY SOURCES ${sources})
  target_include_directories(${target} PRIVATE ${DPF_ROOT_DIR}/distrho ${DPF_ROOT_DIR}/distrho/src
                                                "${PROJECT_SOURCE_DIR}/plugin" "${PROJECT_SOURCE_DIR}/engine")
endfunction()
rotanova_use_plugin_entry(Rotanova-vst3 plugin/Vst3ModuleMain.cpp)
if(NOT WIN32)
  rotanova_use_plugin_entry(Rotanova-lv2 plugin/Lv2ModuleMain.cpp)
endif()
