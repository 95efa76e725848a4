/*
 * Reports the input method's keyboard height on demand and, once a listener is set, on each change
 * of the keyboard's rectangle or visibility.
 */
#include "platform/InputMethodKeyboardHeight.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QRectF>

#include <cmath>

namespace lumeno::platform {

namespace {
QInputMethod *inputMethod()
{
    // Null without a GUI application, for example under a plain QCoreApplication; height() then
    // answers 0.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::inputMethod()
                                                                         : nullptr;
}
} // namespace

InputMethodKeyboardHeight::~InputMethodKeyboardHeight()
{
    // The connections have the input method as their context while the lambda holds this, so they
    // would outlive the object if not cut here.
    QObject::disconnect(m_rectangle);
    QObject::disconnect(m_visible);
}

int InputMethodKeyboardHeight::height() const
{
    QInputMethod *im = inputMethod();
    if (!im || !im->isVisible())
        return 0;
    return static_cast<int>(std::lround(im->keyboardRectangle().height()));
}

void InputMethodKeyboardHeight::setListener(Listener listener)
{
    QObject::disconnect(m_rectangle);
    QObject::disconnect(m_visible);
    m_listener = std::move(listener);
    QInputMethod *im = inputMethod();
    if (!im || !m_listener)
        return;
    auto report = [this] {
        if (m_listener)
            m_listener(height());
    };
    m_rectangle = QObject::connect(im, &QInputMethod::keyboardRectangleChanged, im, report);
    m_visible = QObject::connect(im, &QInputMethod::visibleChanged, im, report);
}

} // namespace lumeno::platform
