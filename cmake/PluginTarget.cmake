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
