/*
 * Connects one callback to the signals of a normal quit and of a session logout.
 */
#include "ui/sessionend.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace tlm {

void WriteAtSessionEnd(QObject* Context, const std::function<void()>& Write) {
  if (!QCoreApplication::instance()) return;
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, Context, Write);
  // A QCoreApplication without a GUI yields null here and gets only aboutToQuit.
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QObject::connect(gui, &QGuiApplication::commitDataRequest, Context,
                     [Write](QSessionManager&) { Write(); });
  }
}

}  // namespace tlm
