// The drawing half of DPF's widget library for an editor window that draws nothing:
// the web view covers the whole window. DPF ships this half only for Cairo and OpenGL;
// the Windows build has neither and uses pugl's stub backend (cmake/WindowsBuild.cmake).

#include "SubWidgetPrivateData.hpp"
#include "TopLevelWidgetPrivateData.hpp"
#include "WindowPrivateData.hpp"

START_NAMESPACE_DGL

void SubWidget::PrivateData::display(uint, uint, double) { }

void TopLevelWidget::PrivateData::display() { }

void Window::PrivateData::renderToPicture(const char*, const GraphicsContext&, uint, uint) { }

// An empty context: nothing draws into it.
const GraphicsContext& Window::PrivateData::getGraphicsContext() const noexcept
{
    return reinterpret_cast<const GraphicsContext&>(graphicsContext);
}

END_NAMESPACE_DGL
