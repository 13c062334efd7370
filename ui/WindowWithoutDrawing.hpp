#pragma once
// The base of the Windows editor window: DPF's plain top-level widget, which draws
// nothing (see WindowWithoutDrawing.cpp), with its window's declaration, whose native
// handle the web view is a child of. DPF includes this header as its custom UI widget
// (cmake/WindowsBuild.cmake).

#include "TopLevelWidget.hpp"
#include "Window.hpp"
