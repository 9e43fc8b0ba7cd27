#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs action on the first visible top-level window whose object name or class is `name` once
// it shows, polling while a modal loop runs; once only.
inline void WhenShown(const QString& name, std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, action] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible()
                && (widget->objectName() == name || QString::fromLatin1(widget->metaObject()->className()) == name)) {
                timer->stop();
                timer->deleteLater();
                action(widget);
                return;
            }
        }
    });
    timer->start();
}

// The push button of a window with that caption.
inline QAbstractButton* ButtonOf(QWidget* window, const QString& caption)
{
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->text() == caption)
            return button;
    return nullptr;
}
